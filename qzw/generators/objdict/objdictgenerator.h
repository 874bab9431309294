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

    // Check block after a stack call that returns retVal, indented by indent blanks.
    static void writeRetValCheck(QTextStream &stream, quint8 indent);

protected:
    bool prepareOutputFile() override;
    QString descriptionTypeColumns(ObjectDataBase::SUBINDEX_DATA_T &sub, quint8 lineNumber, quint16 index,
                                   quint8 subIndex) override;
    // Data type and service in one macro ("CO_DTYPE_U8_VAR"), padded to 18 characters.
    QString getDataTypeMacro(ObjectDataBase::SUBINDEX_DATA_T &sub, quint8 lineNumber, quint16 index,
                             quint8 subIndex);

    // Classic mapping entries flag numeric TPDO values; RPDO entries are always numeric.
    QString pdoEntryType(quint8 lineNumber, quint16 index, quint8 subIndex, bool transmit) override;
    QString pdoFillerType() const override { return QStringLiteral("CO_FALSE"); }

    // Stack initialisation: coCanOpenStackInit (coCanOpenStackInitPara when the NMT role is
    // chosen at run time) of a single-line device.
    bool writeStackInitSingleLine() override;

    // CO_SERVICE_INIT_VAL_T serviceInitVars up to its last member line, which lastMember holds.
    void writeServiceInitValues(QTextStream &stream, bool multi, const QString &lastMember);

    // Start functions of a multi-line device: coCanOpenStackInit (or ...Para), the common
    // part, the dispatcher, one function per line and the PDO-routing finish.
    bool writeStackInitMultiLine() override;
    void writeLineUsdoClientInit(QTextStream &stream, quint8 lineNumber) override;

    QString staticIndicationPointers() override;
};
