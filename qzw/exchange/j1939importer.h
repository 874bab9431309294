#pragma once

#include "basedataimporter.h"

#include "database/objectdatabase.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

// Imports the J1939 digital annex in its converted text form (records of "§"-separated
// fields) into one line: a transmit PGN per parameter group, an SPN per named parameter and
// "dummy" SPNs in the bits no parameter covers. The SPNs of a group are laid out by the
// positions their records give, whatever the records' order and wherever in the file they
// stand; what cannot be laid out so (shared bits, bits beyond the group's data length, no
// position), a PGN written in two ways, an SPN without a label, an SPN a group gives twice
// (the first record is kept), an SPN the line's PGN holds already (the line's is kept) and a
// record whose label, priority, rate or data length differs from the group's first (which
// is kept) are named. Also the base of the workbook import,
// which shares the rate, length and position rules and the layout. The whole import is one
// transaction.
class J1939Importer : public BaseDataImporter
{
    Q_OBJECT

public:
    J1939Importer();

    // Cycle and inhibit time in ms from a transmission-rate text ("100 ms", "0.5 s", "1 min",
    // "100ms", "no faster than 100 ms", ...); ms, s, min and h are read. False, and nothing
    // stored, for no time or for three or more. notes gets what was not taken as written: a
    // fraction of a millisecond rounded, a time beyond 65535 ms cut to that, a number with a
    // unit that is none of these, or a rate that is a bare number (both left out).
    static bool getCycleTimeAndInhibitTime(quint16 &cycleTime, quint16 &inhibitTime,
                                           const QString &text, QStringList *notes = nullptr);
    // Bits of a length text ("2 bits", "4 bytes", "2 Bytes", "1 byte 4 bits",
    // "Variable - up to 1785 bytes"); the figures are decimal; *variable is set for the
    // variable form. A unit other than bits and bytes ("3 words") gives 0, as unreadable.
    static quint16 parseLength(const QString &text, bool *variable = nullptr);
    // 0-based start bit of a position text ("1", "2.5", "3-4", "5.1-6.8", "1,3"); 0 and
    // *valid false when the text names no byte (empty, letters, byte 0).
    static quint16 parsePosition(const QString &text, bool *valid = nullptr);
    // Bits of a parameter group's data length in bytes ("8"); 0 for a variable or no length.
    static quint32 parseGroupLength(const QString &text);

    // SAE J1939-21's default priority of a group that is no control message: taken for a
    // group whose default priority is not given or no number.
    static constexpr quint8 defaultPriority = 6;

    // Records longer than this without reaching their field count are refused.
    static constexpr int maxRecordLength = 64 * 1024;
    static constexpr qint64 maxFileSize = 256 * 1024 * 1024;

public Q_SLOTS:
    void doImport() override;
    // Takes the SPN fields (16 to 19) of one record of the current parameter group.
    void handleSPNData(uint pgn, const QStringList &items);

protected:
    struct SpnRow
    {
        quint32 number = 0;
        bool hasNumber = true;
        QString numberText; // as written, for the remarks
        QString name;
        quint16 bits = 0;
        bool variable = false;
        bool hasPosition = false;
        quint16 start = 0;
        QString positionText; // as written, for the remarks
        QString lengthText;
        int sourceLine = 0;   // line (text) or row (workbook) of the record
    };
    // What a record says of its parameter group.
    struct GroupHead
    {
        ObjectDataBase::PGN record;
        quint32 lengthBits = 0; // data length; 0 when variable or not given
        // The record gives a priority and a rate that read (else the record's are defaults).
        bool priorityGiven = false;
        bool rateGiven = false;
    };

    // Starts the import: notes the line's PGNs, so that new groups need no queries, and
    // forgets the groups and remarks of an earlier run.
    void prepareGroups();
    // Makes pgn the current group; a group that comes again continues where it stood. The
    // first record that adds the group gives its head; one of a later record (adjacent or
    // not) that differs is named. addRecord false: the rows that follow give the PGN no SPNs
    // (the annex defines it elsewhere).
    void beginGroup(quint32 pgn, const GroupHead &head, bool addRecord, int sourceLine);
    void addSpnRow(const SpnRow &row);
    // Notes how the current group's PGN is written in a record; a second way is named.
    void noteSpelling(const QString &spelling, int sourceLine);
    // Writes every group in the order of its first record. A group without named SPNs is
    // dropped (and a PGN of its number without SPNs removed in both directions), except the
    // group of the file's last record.
    bool writeGroups();
    // The group's priority of a default priority cell or field: as read when it is a number
    // (read), else defaultPriority, named with the record.
    quint8 takePriority(bool read, quint32 value, const QString &text, quint32 pgn, int sourceLine);
    // The group's cycle and inhibit time of a rate text; what was not taken as written is
    // named with the record. False when the text gives no time.
    bool takeRates(ObjectDataBase::PGN &record, const QString &text, quint32 pgn, int sourceLine);
    // The group's head was given by an earlier record: a later one's notes are not taken.
    bool headTaken(quint32 pgn) const;
    // Name of a filler of chunkBits of a gap, with restBits of the gap still to come.
    virtual QString dummyName(quint16 chunkBits, quint16 restBits) const;
    // "line <n>" (or "row <n>") of a record, for a remark.
    virtual QString recordAt(int sourceLine) const;
    // The layout's remarks, one per kind, each naming the file and its records' lines.
    QStringList layoutRemarks() const;
    // False when the file gave no parameter group: as a description file without a section,
    // nothing to import is no import.
    bool hasGroups() const { return !groups.isEmpty(); }
    // The rows of the current group give it SPNs.
    bool currentAdds() const { return currentGroupAdds; }

    // Variable-length parameters become strings (type 121) carrying their bits.
    bool variableLengthAsString = false;
    quint32 dummyCounter = 0x7E100;
    quint32 currentPGN = 0xFFFFFFFF;

private:
    struct Group
    {
        quint32 pgn = 0;
        GroupHead head;
        bool added = false; // some record of the group adds it
        QList<SpnRow> rows;
        QString spelling; // the PGN as its first record writes it
        int spellingLine = 0;
        QSet<QString> otherSpellings;
        QHash<quint32, int> spnLines; // SPN number -> record that gave it first
        int headLine = 0; // the record whose head was taken; 0 while none added the group
    };
    void compareHead(Group &group, const GroupHead &head, int sourceLine);

    bool importText(const QString &text, QStringList &remarks);
    bool writeGroup(const Group &group, bool lastGroup);
    bool layOut(const Group &group, bool known);

    QSet<quint32> transmitBefore; // transmit PGNs of the line before the import, and written since
    QSet<quint32> receiveBefore;
    QList<Group> groups;
    QHash<quint32, qsizetype> groupIndex;
    qsizetype currentGroup = -1;
    bool currentGroupAdds = false;
    int recordLine = 0; // of the record handleSPNData reads
    // Items of the layout's remarks.
    QStringList spellings;
    QStringList unplaced;
    QStringList unreadLengths;
    QStringList moved;
    QStringList beyondLength;
    QStringList overfull;
    QStringList unnumbered;
    QStringList unlabelled;
    QStringList repeatedSpns;
    QStringList heldAlready;
    QStringList priorities;
    QStringList rates;
    QStringList otherHeads;
};
