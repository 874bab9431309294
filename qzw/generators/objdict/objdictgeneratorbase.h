#pragma once

#include "generation/abstractgenerator.h"

#include "database/objectdatabase.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <functional>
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
    // The memory specifier and storage class defaults every object dictionary file starts with,
    // in the classic stack's names.
    static QString memorySpecifierText();
    static QString cStringBody(const QString &text);

    static quint32 subKey(quint8 line, quint16 index, quint8 subIndex)
    {
        return (quint32(line) << 24) | (quint32(index) << 8) | subIndex;
    }
    static quint32 objectKey(quint8 line, quint16 index) { return (quint32(line) << 24) | index; }

    // Suffix of the stack service that serves a sub-object of a communication object
    // ("_SYNC", "_RPDO" ...); nullptr for the others.
    static const char *serviceSuffix(quint16 index, quint8 subIndex);
    // A static indication function pointer of the head: the setting naming the function, the
    // pointer's type and its variable.
    struct IndicationPointer
    {
        const char *item;
        const char *type;
        const char *variable;
    };
    // The includes of the applicationheader setting; names that cannot stand in an include
    // (empty parts of two blanks, quotes, line breaks) are left out.
    static void writeApplicationHeaders(QTextStream &stream, ObjectDataBase *database, bool angleBrackets = false);

public Q_SLOTS:
    // The run of both flavours: line mode, SRDO variables, then the sections in file order.
    // The file replaces the previous one only when no section failed.
    void doJob() override;

protected:
    // coreNames: the V4 stack's CORE_ names of the memory specifiers and its description
    // columns; otherwise the classic CO_ names.
    ObjDictGeneratorBase(bool compactArrayDescription, bool coreNames);

    // ---- sections of the file, in the order of the run ----------------------------------
    // Opens the output and writes the head; writes or removes gen_user.h. False (and the
    // run's error) when a file cannot be written.
    virtual bool prepareOutputFile() = 0;
    // Variable tables; they fill the position maps the later sections read.
    bool writeManagedVariables();
    bool writeConstants();
    // stringDefaultValues, the default bytes of the string application variables of the
    // lines with more than one object, each filling its variable's size.
    bool writeStringDefaultValues();
    bool writeApplicationVariables();
    // Object descriptions and assignment table; false with the run's error when an object
    // cannot be described.
    bool writeObjectDescriptions();
    bool writeOdAssignTable();
    // Static PDO mapping tables; identical static RPDO tables of a line are written once.
    bool writePdoMappingTables();
    bool writeOdDataVariables();
    // j1939OdInit of the CAM11/CAM21 SDO server; the same text for both flavours.
    bool writeJ1939OdInit();
    virtual bool writeStackInitMultiLine() = 0;
    virtual bool writeStackInitSingleLine() = 0;
    // The function that writes the configured COB-IDs over the predefined connection set:
    // genLoadIndication (V4) or userOverwriteCobIdSettings (classic).
    bool writeUserOverwriteCobIdSettings();
    // userOverwriteStringDefaultvalues, which copies them into the variables.
    bool writeUserOverwriteStringDefaults();
    // The dictionary tables of a file that holds them beside the sections of other protocols
    // (no string defaults, every PDO mapping table); stops at the first failed section.
    void writeDictionaryTables();
    // Replaces the previous file by the new one unless the run failed, then closes it.
    void finishOutputFile();

    // ---- PDO tables and calls --------------------------------------------------------------
    // Third column of a mapping entry: the data type of the mapped sub-object (V4) or the
    // classic numeric flag; and that of an unused entry.
    virtual QString pdoEntryType(quint8 lineNumber, quint16 index, quint8 subIndex, bool transmit) = 0;
    virtual QString pdoFillerType() const = 0;
    void writeTpdoInit(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex);
    void writeRpdoInit(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex);
    // Start of a PDO initialisation call up to its mapping table argument; the PDO number.
    quint16 writePdoInitHead(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex,
                             bool transmit);
    // Whether writePdoMappingTables wrote the table named after this PDO (routed RPDO form
    // and TPDOs; a mapping that declares no entries gets no table).
    bool hasOwnMappingTable(quint8 lineNumber, quint16 communicationIndex);
    bool routedRpdoForm(const QList<quint8> &pdoLines);

    // ---- pieces of the head ---------------------------------------------------------------
    // Opens the output and writes the head comment (title: the flavour's words after the
    // project), the standard includes and those of the stack; dataTypeInclude is the
    // datatype header of the CAM11/CAM21 SDO server form. False when the file cannot be
    // opened (the run's error).
    bool openOutputWithIncludes(const QString &title, const char *dataTypeInclude);
    // "/*", the title line, the date line and " */".
    void writeHeadComment(QTextStream &stream, const QString &title);
    // The prototypes of the per-line start functions of a multi-line device.
    void writeLineFunctionPrototypes(QTextStream &stream);
    // The head after the user header and the prototypes: EnergyBus and application headers,
    // memory specifiers, static indication pointers and the table counts.
    void writeHeadEnd(QTextStream &stream);
    // The defaults of the memory specifiers and of the watchdog macro, in the flavour's names.
    QString memorySpecifierDefinitions() const;
    // The definitions of the pointers whose setting names a function, in the flavour's
    // constant specifier.
    QString indicationPointerDefinitions(const IndicationPointer *pointers, int count) const;
    // The static indication pointers of the head, with the title line.
    virtual QString staticIndicationPointers() = 0;
    void writeApplicationHeaders(QTextStream &stream) { writeApplicationHeaders(stream, dataBase); }
    // CO_OD_ASSIGN_CNT and CO_OBJ_DESC_CNT: the entries the description writers will write.
    void writeObjectCounts(QTextStream &stream);
    // gen_user.h with the prototypes of the user functions; blankAfterIncludes is the
    // classic form.
    bool writeUserHeader(bool blankAfterIncludes);
    // Whether the UDS headers are included.
    bool udsIncluded();
    // "#include <gen_user.h>" and the file itself when overwrite_predef (whole, else the sum of
    // the per-line values) and generate_string_defaults ask for it; otherwise removes an old
    // gen_user.h. False when it cannot be written (the run's error).
    bool includeUserHeader(QTextStream &stream);
    // od_assign entries and sub-objects of a line, as handed to coOdInitOdPtr.
    void lineTableCounts(quint8 lineNumber, quint16 &objects, quint16 &subObjects);

    // ---- stack initialisation --------------------------------------------------------------
    // What the start functions of the two stacks write differently.
    struct StackFlavour
    {
        const char *watchdog;           // macro after each checked call
        const char *invalidParameter;   // return code of a bad argument
        const char *commonInit;         // common initialisation of the new init structure
        const char *lineType;           // type of the line loop's variable ...
        const char *lineVariable;       // ... the variable ...
        const char *lineCount;          // ... and its bound
        const char *isoTpInclude;       // ISO-TP header beside the UDS one
        const char *keptLoadFunction;   // statement for a load function left unregistered while
                                        // a store function is set; empty for none
        const char *usdoClientCall;     // USDO client start of a single-line device, as indented
        bool ledNeedsDynamic;           // LED module only with enable_dynamic 1
        bool guardingNeedsBootupManager; // guarding master only as boot-up manager
        bool singleLineConstantsOfLine0; // single-line calls name the constants of line 0
    };
    static const StackFlavour classicFlavour;
    static const StackFlavour v4Flavour;
    const StackFlavour &flavour() const { return coreNames ? v4Flavour : classicFlavour; }

    // Check block after a stack call that returns retVal, indented by indent blanks.
    static void writeRetValCheck(QTextStream &stream, quint8 indent, const StackFlavour &flavour);

    // The services a start function initialises one by one; each written only when the line
    // has its objects or the settings ask for it.
    enum class ServiceBlock : quint8 {
        ErrorControl, // error control, or node guarding without a producer heartbeat
        EmergencyProducer,
        Sync,
        EmergencyConsumer,
        Time,
        Tpdos,
        Rpdos,
        Srd,
        Gfc,
        Srdos,
        IsoTp,
        IdNegotiation,
        GuardingMaster,
        Led
    };
    // One service with its check block; multi writes the per-line form (canLine argument).
    void writeServiceBlock(QTextStream &stream, quint8 lineNumber, ServiceBlock block, bool multi);

    // The structure that carries the CAN FD modes: commonInitVars with the new init structure.
    static QString fdModesStructure(bool newInit);
    // Pieces of the start function of a single-line device: its head up to the retVal
    // declaration (para: the NMT role is chosen at run time), the common and variable
    // initialisation (udsCommonInit is written between them), and the body from the SDO
    // servers on: SDO (usdoClients: USDO clients are configured), the services from error
    // control to the guarding master, the load function and the NMT and LSS roles.
    void writeSingleLineFunctionHead(QTextStream &stream, bool para);
    void writeSingleLineVariableInit(QTextStream &stream, bool newInit, const QString &udsCommonInit);
    // The single-line SDO server start of a CAN FD stack: USDO or SDO server by the line's mode
    // in fdModes (the name of the init structure).
    static QString fdSdoServerInit(const QString &fdModes);
    void writeSingleLineServices(QTextStream &stream, quint8 lineNumber, const QString &fdModes, bool usdoClients,
                                 int nmtMaster, bool lss);
    // The NMT and LSS role statements that end a single-line start function: a fixed role, or
    // both roles behind the run-time master flag (nmtmaster 2).
    void writeNmtRoleInit(QTextStream &s, int nmtMaster, bool lss);
    // Registration of the load function, or its refusal without a store function.
    QString loadFunctionBlock();

    // Body of the start function of one line of a multi-line device (calls with canLine):
    // object dictionary pointers, SDO, services, LSS and NMT. The line's od_assign part starts
    // at assignmentOffset, which grows by its assigned objects; gives the line's sub-objects.
    // nmtMaster: the line's NMT role as the flavour reads it; options: the start function has
    // start options (pCoOptions with a master flag).
    quint16 writeLineInit(QTextStream &stream, quint8 lineNumber, quint16 &assignmentOffset, int nmtMaster,
                          bool options);
    // The USDO clients of one line in that body, after its SDO servers.
    virtual void writeLineUsdoClientInit(QTextStream &stream, quint8 lineNumber) = 0;
    // The start functions of a multi-line device, in file order: the entry function (para:
    // coCanOpenStackInitPara with the start options), the common function (locals after the
    // retVal declaration, udsCommonInit before the variable initialisation), the dispatcher,
    // one function per line (body writes what follows its head) and the PDO-routing finish.
    void writeMultiLineEntryFunction(QTextStream &stream, bool para);
    void writeMultiLineCommonFunction(QTextStream &stream, bool newInit, const QString &locals,
                                      const QString &udsCommonInit);
    void writeLineDispatcher(QTextStream &stream, const QList<quint8> &lines);
    void writeLineFunctions(QTextStream &stream, const QList<quint8> &lines, bool para,
                            const std::function<void(quint8)> &body);
    void writeFinishFunction(QTextStream &stream, const QList<quint8> &lines);

    // ---- table pieces ---------------------------------------------------------------------
    // text with the memory-specifier macros of the flavour: CO_CONST, CO_STORAGE_CLASS and
    // CO_CONST_STORAGE_CLASS become CORE_ names for the V4 stack.
    QString specifiers(const QString &text) const;
    // One entry of od_description; sets compactStart to the sub-index when the entry is
    // the compact one that ends the object.
    bool writeObjectDescription(QTextStream &stream, quint8 lineNumber, quint16 index, quint8 subIndex,
                                quint8 &compactStart);
    // The data type column(s) of a description entry (TIME_OF_DAY turns into UNSIGNED48 in sub).
    virtual QString descriptionTypeColumns(ObjectDataBase::SUBINDEX_DATA_T &sub, quint8 lineNumber,
                                           quint16 index, quint8 subIndex) = 0;
    bool writeObjectTypeEntries(QTextStream &stream, quint8 lineNumber, quint16 index, bool compact);
    static QString getAttributeMacro(quint16 dataType, const QString &accessType, const PDOMapping &mapping,
                                     bool defaultInEds, bool limitInEds, bool nvStorage, bool compact);
    quint16 getValueTableIndex(quint8 lineNumber, quint16 index, quint8 subIndex);
    QString formatVariableComment(quint32 key) const;
    // One element of a numeric array (value parts as converted for the group); REAL32 values
    // carry realPrecision decimals, the extended-width groups take their macro form.
    QString numericElement(TypeGroup group, quint64 bits, qint64 signedValue, float real,
                           int realPrecision) const;

    const bool coreNames;

    // ---- run decisions ------------------------------------------------------------------
    // multiLine and lineList from the project (more than one line: multi-line).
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
    // Position of the line's first entry in od_assign.
    quint16 assignOffset(quint8 lineNumber);
    // Lines that get a start function of their own in multi-line output: those with more
    // than one object, and the lines of the run (generateML alone lists line 0), so that
    // every function the start functions call is declared and defined.
    QList<quint8> initFunctionLines();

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

    // A setting as text in C-style base, converted on use; not a number: 0.
    qint64 prefixedSetting(const QString &item);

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

    // Written flags of the arrays, read by writeOdDataVariables.
    bool constWritten[NumericGroupCount] = {};
    bool managedWritten[NumericGroupCount] = {};
    bool pointerWritten[NumericGroupCount] = {};
    bool constVisStringWritten = false;
    bool constUtf8StringWritten = false;
    bool visStringWritten = false;
    bool utf8StringWritten = false;
    bool octetStringWritten = false;
    bool domainWritten = false;

    QString outputFileName() const override { return QStringLiteral("gen_objdict.c"); }
};
