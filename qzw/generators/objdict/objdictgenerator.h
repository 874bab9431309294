#pragma once

#include "objdictgeneratorbase.h"

// Writes gen_objdict.c for the classic stack: file head (and gen_user.h), variable and
// constant tables, object descriptions, assignment table, static PDO mapping tables and the
// structure of all OD variables. The file replaces the previous one only when the whole run
// succeeded; a failure is an error of the run (hasError / getErrorText).
class ObjDictGenerator : public ObjDictGeneratorBase
{
    Q_OBJECT

public:
    explicit ObjDictGenerator(bool compactArrayDescription = false);
    ~ObjDictGenerator() override;

    // Check block after a stack call that returns retVal, indented by indent blanks.
    static void writeRetValCheck(QTextStream &stream, quint8 indent);

public Q_SLOTS:
    void doJob() override;

protected:
    // Opens the output and writes the head; writes or removes gen_user.h. False (and the
    // run's error) when a file cannot be written.
    bool prepareOutputFile();

    // Variable tables; they fill the position maps the later sections read.
    bool writeManagedVariables();
    bool writeConstants();
    bool writeApplicationVariables();
    bool writeOdDataVariables();
    QString formatVariableComment(quint32 key) const;
    // One element of a numeric array (value parts as converted for the group); REAL32 values
    // carry realPrecision decimals, the extended-width groups take their macro form.
    QString numericElement(TypeGroup group, quint64 bits, qint64 signedValue, float real,
                           int realPrecision) const;

    // Object descriptions and assignment table.
    bool writeObjectDescriptions();
    bool writeObjectDescription(QTextStream &stream, quint8 lineNumber, quint16 index, quint8 subIndex,
                                quint8 &compactStart);
    bool writeOdAssignTable();
    bool writeObjectTypeEntries(QTextStream &stream, quint8 lineNumber, quint16 index, bool compact);
    QString getDataTypeMacro(ObjectDataBase::SUBINDEX_DATA_T &sub, quint8 lineNumber, quint16 index,
                             quint8 subIndex);
    static QString getAttributeMacro(quint16 dataType, const QString &accessType, const PDOMapping &mapping,
                                     bool defaultInEds, bool limitInEds, bool nvStorage, bool compact);
    quint16 getValueTableIndex(quint8 lineNumber, quint16 index, quint8 subIndex);

    // Static PDO mapping tables and the PDO initialisation calls that name them.
    bool writePdoMappingTables();
    void writeTpdoInit(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex);
    void writeRpdoInit(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex);
    // Start of a PDO initialisation call up to its mapping table argument; the PDO number.
    quint16 writePdoInitHead(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex,
                             bool transmit);
    // Whether writePdoMappingTables wrote the table named after this PDO (routed RPDO form
    // and TPDOs; a mapping that declares no entries gets no table).
    bool hasOwnMappingTable(quint8 lineNumber, quint16 communicationIndex);

    // Stack initialisation: coCanOpenStackInit (coCanOpenStackInitPara when the NMT role is
    // chosen at run time) of a single-line device, and j1939OdInit of the CAM11/CAM21 SDO server.
    bool writeStackInitSingleLine();
    bool writeJ1939OdInit();

    // Pieces of the stack initialisation; multi writes the per-line form (canLine argument).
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
    void writeServiceBlock(QTextStream &stream, quint8 lineNumber, ServiceBlock block, bool multi);
    // CO_SERVICE_INIT_VAL_T serviceInitVars up to its last member line, which lastMember holds.
    void writeServiceInitValues(QTextStream &stream, bool multi, const QString &lastMember);
    void writeLoadFunctionBlock(QTextStream &stream);

    // Sections of a later stage; each writes nothing yet and answers true.
    bool writeStringDefaultValues();
    bool writeUserOverwriteStringDefaults();
    bool writeStackInitMultiLine();
    bool writeUserOverwriteCobIdSettings();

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

private:
    bool writeUserHeader();
    void writeIndicationPointers(QTextStream &stream);
    bool routedRpdoForm(const QList<quint8> &pdoLines);
};
