#pragma once

#include "basedataimporter.h"

#include "database/objectdatabase.h"

#include <QList>
#include <QSet>
#include <QStringList>

// Imports the J1939 digital annex in its converted text form (records of "§"-separated
// fields) into one line: a transmit PGN per parameter group, an SPN per named parameter and
// "dummy" SPNs in the bits no parameter covers, so that every SPN starts at its printed
// position. Also the base of the workbook import, which shares the rate, length and
// position rules and the writing of one parameter group. The whole import is one
// transaction.
class J1939Importer : public BaseDataImporter
{
    Q_OBJECT

public:
    J1939Importer();

    // Cycle and inhibit time in ms from a transmission-rate text ("100 ms", "0.5 s", "no
    // faster than 100 ms", ...). False, and nothing stored, for no time or for three or more.
    static bool getCycleTimeAndInhibitTime(quint16 &cycleTime, quint16 &inhibitTime,
                                           const QString &text);
    // Bits of a length text ("2 bits", "4 bytes", "Variable - up to 1785 bytes"); *variable
    // is set for the variable form.
    static quint16 parseLength(const QString &text, bool *variable = nullptr);
    // 0-based start bit of a position text ("1", "2.5", "3-4", "5.1-6.8", "1,3"); 0 and
    // *valid false when the text names no byte (empty, letters, byte 0).
    static quint16 parsePosition(const QString &text, bool *valid = nullptr);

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
        QString name;
        quint16 bits = 0;
        bool variable = false;
        bool hasPosition = false;
        quint16 start = 0;
    };

    // Notes the line's PGNs before the import, so that new groups need no queries.
    void prepareGroups();
    // Starts a parameter group; the previous one is written first. addRecord false: the
    // group's PGN is neither added nor given SPNs (the annex defines it elsewhere).
    bool beginGroup(quint32 pgn, const ObjectDataBase::PGN &record, bool addRecord);
    void addSpnRow(const SpnRow &row);
    // Writes the open group. A group without named SPNs is dropped (and a PGN of its number
    // without SPNs removed in both directions), except the file's last group.
    bool finishGroup(bool lastGroup);
    // Name of a filler of chunkBits of a gap, with restBits of the gap still to come.
    virtual QString dummyName(quint16 chunkBits, quint16 restBits) const;

    // Variable-length parameters become strings (type 121) carrying their bits.
    bool variableLengthAsString = false;
    quint32 dummyCounter = 0x7E100;
    quint32 currentPGN = 0xFFFFFFFF;
    quint16 runningPosition = 0;
    // Groups whose SPNs beyond the 256 positions were left out; the importer reports them.
    QStringList overfullGroups;
    QString overfullGroupsRemark() const;

private:
    bool importText(const QString &text, QStringList &remarks);

    QSet<quint32> transmitBefore; // transmit PGNs of the line before the import, and written since
    QSet<quint32> receiveBefore;
    bool groupOpen = false;
    bool groupAdded = true;
    quint32 groupPgn = 0;
    ObjectDataBase::PGN groupRecord;
    QList<SpnRow> groupRows;
};
