#pragma once

#include "generation/abstractgenerator.h"

#include "database/objectdatabase.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <memory>

class AtomicFile;
class QTextStream;

// One PDO mapping table; identical RPDO tables of a line are written once and shared.
struct PDOMappingTable
{
    struct Entry
    {
        QString variable;      // C expression of the mapped variable
        quint8 bitLength = 0;  // low byte of the mapping value
        quint8 valid = 0;      // 1 for an entry filled from the mapping
        quint32 mappingValue = 0;
    };

    quint8 count = 0;         // entries in use
    quint8 declaredCount = 0; // sub-index 0 of the mapping parameter as stated
    std::array<Entry, 64> entries;

    // count, declaredCount and the used entries (valid is not compared).
    bool operator==(const PDOMappingTable &other) const;
    bool operator!=(const PDOMappingTable &other) const { return !(*this == other); }
};

// What the object dictionary generators of both stack flavours share: the run's decisions
// (multi-line output, SRDO-mapped variables, CAN FD), the position maps that the variable
// tables fill and the later sections read, the one data-type grouping of the generated
// arrays, the PDO mapping look-ups and the C text helpers. The flavours add the writers of
// their own text.
//
// Every read names its line; the database's current line is never used or changed.
class ObjDictGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    ~ObjDictGeneratorBase() override;

    // True unless gen_objdict.c exists and is not writable.
    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // The CAM11/CAM21 SDO server form; set by the driver before the start.
    bool camSdoServerMode = false;

    // Typed array groups of the generated tables, by data type code.
    enum class TypeGroup : quint8 {
        U8, U16, U24, U32, U40, U48, U64, I8, I16, I24, I32, R32, // numeric groups
        VisibleString, OctetString, Utf8String, Domain,
        None
    };
    static constexpr int NumericGroupCount = 12;
    static TypeGroup typeGroup(quint16 dataType);
    static bool isNumericGroup(TypeGroup group) { return int(group) < NumericGroupCount; }
    // Data type whose values a numeric group holds (UNSIGNED8 for U8 ...); 0 for the others.
    static quint16 groupDataType(TypeGroup group);
    // "u8", "i16", "r32" ...: the suffix of the numeric arrays od_const_, od_, od_ptr_;
    // empty for the other groups.
    static QString groupSuffix(TypeGroup group);
    // Upper-case type name of the data type macros ("U8", "BOOL", "DOMAIN", "VS" ...).
    static QString dataTypeMacroName(quint16 dataType);

    // Forward to Helper's C-text escaper (kept for callers of these names).
    static QString commentText(const QString &text);
    static QString cStringBody(const QString &text);

    static quint32 subKey(quint8 line, quint16 index, quint8 subIndex)
    {
        return (quint32(line) << 24) | (quint32(index) << 8) | subIndex;
    }
    static quint32 objectKey(quint8 line, quint16 index) { return (quint32(line) << 24) | index; }

protected:
    explicit ObjDictGeneratorBase(bool compactArrayDescription);

    // ---- run decisions ------------------------------------------------------------------
    // multiLine and lineList from the project (line 1 with objects: multi-line).
    void decideLineMode();
    // Collects the variables mapped by the SRDO mapping objects 0x1380..0x13B0 when
    // static_srdo_data is 1; a run without line list reads line 0 when zeroWhenEmpty is set.
    void collectSrdoVariables(bool zeroWhenEmpty);
    bool isMultiLineOutput() const { return multiLine || generateML; }
    // Line letter of the table names in multi-line output ('a' + line; 'B'.. above 'z').
    QString lineSuffix(quint8 lineNumber) const;

    // Lines 0..31 with at least minObjects objects from 0x1000 on, ascending.
    QList<quint8> linesWithObjects(int minObjects);
    QList<quint16> objectsOf(quint8 lineNumber);

    // ---- shared predicates ----------------------------------------------------------------
    bool isStaticSrdoVariable(quint8 lineNumber, quint16 index, quint8 subIndex) const;
    static bool isWritableAccessType(const QString &accessType);
    // First sub-index of the object's run of identical trailing sub-objects that one compact
    // description entry covers; 255 when there is none.
    quint8 getCompactArrayStartSubIndex(quint8 lineNumber, quint16 index);
    // Whether a sub-object gets an od_description entry on this line.
    static bool isDescribed(quint8 lineNumber, const ObjectDataBase::SUBINDEX_DATA_T &sub);
    // Whether the object gets an od_assign entry: it has sub-objects and its sub-index 0,
    // when present, is no virtual object.
    bool hasAssignEntry(quint8 lineNumber, quint16 index);
    // Numbers of od_assign and od_description entries of the whole file.
    void countTableEntries(quint32 &assignCount, quint32 &descriptionCount);

    // ---- PDO mapping -----------------------------------------------------------------------
    // Static unless sub-index 0 of the mapping parameter exists with access type "rw".
    bool hasStaticMapping(quint8 lineNumber, quint16 communicationIndex);
    // Mapping value of one mapping sub-object (0 when absent or not a number).
    quint32 mappingValue(quint8 lineNumber, quint16 mappingIndex, quint8 subIndex);
    // Low 8 bits of sub-index 0 of a mapping parameter, read as a signed number.
    quint8 mappingCount(quint8 lineNumber, quint16 mappingIndex);
    // C expression addressing the variable of a mapped sub-object.
    QString getVariableReference(quint8 lineNumber, quint16 index, quint8 subIndex);
    // TPDO of the line that maps exactly this value (the last one found); 0 when none.
    quint16 findTpdoNumber(quint8 lineNumber, quint32 value);
    PDOMappingTable buildRpdoMapTable(quint8 lineNumber, quint16 communicationIndex);
    // Replaces reference by the shared table of the RPDO when one is in rpdoMapTables
    // (*found tells whether it did).
    bool findRpdoMapTable(quint8 lineNumber, quint16 communicationIndex, QString &reference,
                          bool *found = nullptr);

    // Settings as text, converted on use.
    int decimalSetting(const QString &item);     // not a number: 0
    qint64 prefixedSetting(const QString &item); // C-style base; not a number: 0

    // The stream of the open output file.
    QTextStream &out();

    std::unique_ptr<AtomicFile> outputFile;
    QMap<quint32, quint16> variableIndexMap;
    QMap<quint32, quint16> constIndexMap;
    QMap<quint32, quint16> lowLimitIndexMap;
    QMap<quint32, quint16> highLimitIndexMap;
    QMap<quint32, quint16> descriptionIndexMap;
    QMap<quint32, quint32> stringDefaultOffsetMap;
    QMap<quint32, quint32> stringDefaultSizeMap;
    std::array<QList<PDOMappingTable>, ObjectDataBase::MaxProjectLines> rpdoMapTables;
    QList<quint8> lineList;
    const bool compactArrayDescription;
    bool canFdSupported = false;
    bool staticSrdoData = false;

    struct SrdoVariable
    {
        quint8 line = 0;
        quint16 index = 0;
        quint8 subIndex = 0;
    };
    QList<SrdoVariable> srdoMappedVariables;

    QString outputPath() const;
};
