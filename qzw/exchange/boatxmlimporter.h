#pragma once

#include "basedataimporter.h"

#include "database/objectdatabase.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <utility>

class QXmlStreamReader;

// Imports an NMEA 2000 PGN list in XML (one "PGNInfo" element per parameter group with its
// "Field" elements) into one line: a transmit PGN per group and an SPN per field, placed by
// its BitOffset where it gives one (else behind the field before it), with "Reserved" SPNs in
// the bits no field covers; signed fields get a signed type, 32- and 64-bit floating-point
// fields a real one, text fields (STRING_...) an octet string of their length, and fields
// that hold no number (BINARY, ...) an integer type, named; a field's description becomes
// its SPN's. A field without a bit length is a text of variable length, and so is one of bit
// length 0, behind which the fields keep their BitOffset; a field whose width
// has no data type of its own becomes several SPNs that together cover it; a group defined
// again replaces the earlier definition (or the line's own); a set of fields that repeats is
// imported once; a group without a PGN number, and a field outside any group, is left out; an
// element given twice in a group or field keeps its first text. A group's "Priority" (0 to 7)
// and "TransmissionInterval" (milliseconds) become its priority and cycle time wherever they
// stand in it; a group without a priority has priority 0, and one without an interval (sent
// irregularly) no cycle time. A priority that is no number from 0 to 7 and an interval that
// is no number are not imported, and an interval longer than 65535 ms is imported as that, as
// the DBC import does. Each of these is named in a remark with the file and the lines, and
// so, in one remark, is what a line does not keep: a field's resolution, offset, unit, value
// texts and the value it must have to select its definition ("Match"), a group's transport
// other than a single frame or the ISO 11783 one, and a group's note that its definition is
// incomplete. Afterwards every transmit PGN of the line without SPNs, or with an SPN without
// a data type, is removed, and the removed groups are named in one message. Everything happens in one
// transaction: a broken document, or one without a group, changes nothing.
class BoatXMLImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    BoatXMLImporter();

    static constexpr qint64 maxFileSize = 256 * 1024 * 1024;

public Q_SLOTS:
    void doImport() override;

protected:
    // An XML file carries its own encoding.
    bool readsEightBitText() const override { return false; }

private:
    bool readDocument(QXmlStreamReader &reader);
    // PGN number of the group (0 when none was read).
    quint32 readPGNInfo(QXmlStreamReader &reader, bool &ok);
    quint32 readField(QXmlStreamReader &reader, quint32 pgn, bool &ok);
    // Takes an element of the group that is read wherever it stands; false for another one.
    bool readGroupElement(QXmlStreamReader &reader);
    // Writes the group being read with its priority and cycle time, then its fields; false
    // when a write failed or a position would not fit.
    bool finishGroup(QXmlStreamReader &reader);
    bool removeIncompleteGroups(QStringList &removed);
    QStringList remarks(const QStringList &removed) const;

    // Queues one SPN for the field; false when the group has too many.
    bool addField(QXmlStreamReader &reader, quint32 pgn, const ObjectDataBase::SPN &spn);
    // Writes the queued fields of the group in the order of their bits; false when a write
    // failed or a position would not fit.
    bool writeFields(QXmlStreamReader &reader);

    struct QueuedField
    {
        ObjectDataBase::SPN spn;
        quint32 number = 0;
        bool hasOffset = false; // else it follows the field before it in the file
        bool zeroLength = false; // BitLength 0: a text that leaves the later offsets standing
        quint32 offset = 0;
        QString where; // "line <n>: <pgn> <name>", for the remarks
    };
    // The group being read: its record is written when it ends, since its priority and
    // interval may stand behind its fields.
    struct Group
    {
        quint32 pgn = 0; // 0: none, or one that is not imported
        qint64 line = 0;
        ObjectDataBase::PGN record;
        // The first of each element readGroupElement takes, with its line.
        QHash<QString, std::pair<qint64, QString>> texts;
        QStringList missing;
        // Where its item goes among rawValueFields: before its fields'.
        qsizetype itemAt = 0;
    };
    Group group;
    QList<QueuedField> queued;
    quint32 queuedPgn = 0;
    // BitOffset of the field being read; its first SPN takes it.
    bool fieldHasOffset = false;
    quint32 fieldOffset = 0;
    // The field being read gives the bit length 0 (or one that is no number).
    bool fieldZeroLength = false;

    quint32 fieldCounter = 0;
    // Items of the remarks, each "line <n>: ..." of the file.
    QStringList variableFields;
    QStringList zeroLengthFields;
    QStringList splitFields;
    QStringList replacedDefinitions;
    QStringList unsignedFields;
    QStringList integerFloats;
    QStringList rawValueFields;
    QStringList withoutNumber;
    QStringList noNumberFields;
    QStringList overlapping;
    QStringList outsideFields;
    QStringList repeatedElements;
    int scaled = 0;
    int withUnit = 0;
    int withLookup = 0;
    int withMatch = 0;
    int otherTransport = 0;
    int incompleteGroups = 0;
    // Line of the last definition of each PGN.
    QHash<quint32, qint64> definedPgns;
    // Per PGN of the last definition: its repeating sets, as "<n> field(s)".
    QMap<quint32, QStringList> repeatingSets;
    // Per PGN of the last definition: its priority or interval that was not taken as given.
    QMap<quint32, QString> refusedPriorities;
    QMap<quint32, QString> unreadIntervals;
    QMap<quint32, QString> cutIntervals;
};
