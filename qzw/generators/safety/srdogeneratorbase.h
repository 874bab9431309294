#pragma once

#include "generation/abstractgenerator.h"

#include "odlane/canopentypes.h"

#include <QList>
#include <QMap>
#include <QString>

class QTextStream;

// What both writers of gen_srdo.c share: the choice of lines, one reading of the project's
// SRDOs per run, and the declaration and default-value texts that both files carry.
//
// An SRDO of a line is its object 0x1300 + N (N 1..64); its mapping object is 0x1380 + N and
// its signature sub-index N of 0x13FF. Odd mapping sub-indices carry the normal data, even
// ones the inverted data. Every read names its line; the database's current line is never
// used.
class SrdoGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    ~SrdoGeneratorBase() override;

    // True unless gen_srdo.c exists and is not writable.
    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

protected:
    SrdoGeneratorBase();

    // The sub-object a mapping entry addresses; an absent one keeps these defaults.
    struct MappedVariable
    {
        QString name;
        quint16 dataType = CAN::DT_UNSIGNED8;
    };
    struct MappingEntry
    {
        QString valueText; // default value of the mapping sub-index as stored
        quint32 value = 0; // index << 16 | sub-index << 8 | bit length; 0 when no number
        MappedVariable variable;
        quint16 mappedIndex() const { return quint16(value >> 16); }
        quint8 mappedSubIndex() const { return quint8((value >> 8) & 0xFF); }
    };
    struct MappingObject
    {
        QMap<quint8, MappingEntry> entries; // existing sub-indices from 1 on
        // Entry count, kept in 8 bits.
        quint8 count() const { return quint8(entries.size()); }
        // Sub-index k read by number: an absent one reads as an empty value.
        MappingEntry byNumber(int subIndex) const { return entries.value(quint8(subIndex)); }
    };
    struct Srdo
    {
        quint16 index = 0;
        QString direction;   // sub-index 1
        QString refreshTime; // sub-index 2
        QString srvt;        // sub-index 3
        QString cobId1;      // sub-index 5
        QString cobId2;      // sub-index 6
        QString signature;   // 0x13FF, sub-index N
        MappingObject mapping;
        quint8 number() const { return quint8(index - 0x1300); }
        quint16 mappingIndex() const { return quint16(index + 0x80); }
        // Directions whose low byte is 0, 1 or 2 get mapping code.
        bool hasMappingCode() const;
    };
    struct LineData
    {
        quint8 line = 0;
        QList<Srdo> srdos;                     // 0x1301..0x1340, ascending
        QMap<quint16, MappingObject> mappings; // every object 0x1381..0x13C0
    };

    // Line 1 with more than one object: multi-line over every line below 32 with more than
    // one object; otherwise single-line over line 0.
    void buildLineList();
    // Reads every SRDO and mapping object of the lines of lineList, once.
    void readProject();
    const LineData *lineData(quint8 lineNumber) const;
    const Srdo *findSrdo(quint8 lineNumber, quint16 srdoIndex) const;

    // "_line" L in multi-line output, else empty.
    QString lineSuffix(quint8 lineNumber) const;
    // "static CO_SRDO_DATA_T srdoN..." and the mapping table of every SRDO.
    QString dataDefinitionText() const;
    // Declarations of the mapped variables of 0x1381..0x13C0, optionally static, optionally
    // with the "_temp" copies of the normal entries.
    QString odVariablesText(bool staticVariables, bool withTemporaries) const;
    // The COB-IDs of an SRDO in its default-value statements.
    static QString firstCobId(const Srdo &srdo);
    static QString secondCobId(const Srdo &srdo);
    static QString cobIdText(const QString &value);
    // " >> 8u" and so on: the shift that takes byte number "byte" of a value to the low byte.
    static QString shiftText(int byte);

    QString outputPath() const;

    QList<quint8> lineList;
    quint8 singleLine = 0;
    QList<LineData> lines; // in lineList order

private:
    bool hasMoreThanOneObject(quint8 lineNumber);
};
