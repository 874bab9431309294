#pragma once

#include "basedataimporter.h"

// Reads a CiA 1311 device description (XDD) into one line: the objects and sub-objects of its
// CANopen FD object list, the vendor and product names and the file's creator, modifier and
// version (description settings). Only the element and attribute names the XDD
// generator writes are read (plus lowLimit and highLimit); everything else is passed over.
// Descriptions come from the parameters that objects and data elements name in uniqueIDRef; a
// reference to no parameter of the file, and a parameter repeating a uniqueID (the first is
// kept), are named. What the file cannot say (implementation,
// string size) is derived as the EDS reader derives it. A VAR without data elements takes its
// value from its own attributes; one whose data elements were all left out is left out too.
// DTDs are refused, so no entity of the file is ever expanded. An XML error refuses the file,
// naming its line. An object or data element without its index or sub-index, one that repeats
// an earlier one (the first is kept), one whose dataType, modification, accessUSDO or
// accessPDO names nothing, and a data element without dataType are left out; objects outside
// the index range too; each is named with its line. A VAR or ARRAY without dataType takes
// that of its value or entries, and a variable without accessUSDO is read-only; both are named.
class XDDImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    XDDImporter();

public Q_SLOTS:
    void doImport() override;

protected:
    // An XML file carries its own encoding.
    bool readsEightBitText() const override { return false; }
};
