#pragma once

#include "basedataimporter.h"

// Reads a CiA 1311 device description (XDD) into one line: the objects and sub-objects of its
// CANopen FD object list and the product name. Only the element and attribute names the XDD
// generator writes are read (plus lowLimit and highLimit); everything else is passed over.
// DTDs are refused, so no entity of the file is ever expanded. An XML error refuses the file,
// naming its line. An object or data element without its index or sub-index, one that repeats
// an earlier one (the first is kept), or one whose dataType, accessUSDO or accessPDO names
// nothing is left out; objects outside the index range too; each is named with its line.
class XDDImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    XDDImporter();

public Q_SLOTS:
    void doImport() override;
};
