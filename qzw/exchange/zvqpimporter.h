#pragma once

#include "basedataimporter.h"

// Imports one line of another project file (".zvqp", the text form ".zvqt" or a ".bak" backup)
// into the staging line 255 of the target database: the objects of the index range with their
// sub-objects, every PGN of the line with its SPNs, and its UDS settings. The PGNs of the
// index range in pgnDirection (0: both) are copied once more. The file is opened through the
// project's own open path into a private database that lives only during the run; a backup
// file is always read from its line 0. A file that cannot be opened fails the import.
class ZVQPImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    ZVQPImporter();

public Q_SLOTS:
    void doImport() override;

protected:
    // A project file is a database, or its text form that the project's own open path reads.
    bool readsEightBitText() const override { return false; }
};
