#pragma once

#include "basedataimporter.h"

#include <QPointer>
#include <QSet>

class BASEDBCImporter;

// Imports a DBC file into a raw-CAN line: one CAN-ID per message (a received one when the
// file names the device's node and another node sends it, else a transmit one) and one data
// element per signal, with "padding" elements in the gaps and, for a frame shorter than 8
// bytes, up to its length; comments become the descriptions of CAN-IDs and elements. An
// identifier above 0x7FF without the DBC's extended mark is taken as extended and named. The
// file is read by a BASEDBCImporter run inside this importer's run; the writes form one
// transaction.
class RawCanDBCImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    RawCanDBCImporter();
    ~RawCanDBCImporter() override;

    // The project's flag of an extended (29-bit) identifier.
    static constexpr quint32 extendedFlag = 0x20000000;
    // CAN-ID of the identifier as written in a DBC file (bit 31 marks an extended frame there).
    static quint32 canIdOf(quint32 dbcIdentifier);

public Q_SLOTS:
    void doImport() override;

private:
    bool importCanId(quint32 dbcIdentifier);
    // "line <n>: <message name> (<what>)", for the remarks.
    QString messageEntry(quint32 dbcIdentifier, const QString &what = QString()) const;

    QPointer<BASEDBCImporter> reader;
    QSet<quint32> importedIds;
    QSet<QString> usedVariableNames;
    QStringList tooManyElements;
    // Signals left out because they start beyond the last position, with file and line.
    QStringList beyondPositions;
    // Messages shorter than 8 bytes whose signals do not fit that length.
    QStringList longerThanDlc;
};
