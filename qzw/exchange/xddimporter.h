#pragma once

#include "basedataimporter.h"

// Reads a CiA 1311 device description (XDD) into one line: the objects and sub-objects of its
// CANopen FD object list and the product name. Only the element and attribute names the XDD
// generator writes are read (plus lowLimit and highLimit); everything else is passed over.
// DTDs are refused, so no entity of the file is ever expanded. Objects stored before an XML
// error stay; the error names the file and line.
class XDDImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    XDDImporter();

public Q_SLOTS:
    void doImport() override;
};
