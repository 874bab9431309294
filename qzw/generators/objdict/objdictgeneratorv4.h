#pragma once

#include "objdictgeneratorbase.h"

// Writes gen_objdict.c for the V4 stack (CORE_ names, a data specification column of its own
// in od_description) and, when string defaults are wanted, gen_user.h. Run, members and the
// table writers are those of the classic generator; the head and the description columns
// are the V4 ones. A failure is an error of the run and leaves the previous file in place.
class ObjDictGeneratorV4 : public ObjDictGeneratorBase
{
    Q_OBJECT

public:
    explicit ObjDictGeneratorV4(bool compactArrayDescription = false);

    // "CORE_DTYPE_U32" ...; TIME_OF_DAY turns into UNSIGNED48 in sub.
    static QString getDataTypeName(ObjectDataBase::SUBINDEX_DATA_T &sub);
    // "CO_DSPEC_VAR" ...: the stack service or the table that holds the value.
    QString getDataSpecification(ObjectDataBase::SUBINDEX_DATA_T &sub, quint8 lineNumber, quint16 index,
                                 quint8 subIndex);

protected:
    bool prepareOutputFile() override;
    QString descriptionTypeColumns(ObjectDataBase::SUBINDEX_DATA_T &sub, quint8 lineNumber, quint16 index,
                                   quint8 subIndex) override;
    // The CORE_DTYPE_ name of the mapped sub-object (of a default record when it is missing).
    QString pdoEntryType(quint8 lineNumber, quint16 index, quint8 subIndex, bool transmit) override;
    QString pdoFillerType() const override { return QStringLiteral("CORE_DTYPE_NON_NUMERIC"); }
    // A run without line list reads the USDO settings of line 0 (and keeps line 0 in the list).
    QString staticIndicationPointers() override;

public:
    // Check block after a stack call that returns retVal, indented by indent blanks.
    static void writeRetValCheck(QTextStream &stream, quint8 indent);
    // The definition of serviceInitVars.
    QString writeServiceInitVars();
    // The count members of CO_SERVICE_INIT_VAL_T from the objects up to the node-ID list,
    // each behind indent.
    static QString serviceCountMembers(const QString &indent);
    // The service initialisation of one line of a multi-line device (calls with canLine):
    // its od_assign part starts at assignmentOffset, which grows by the line's assigned
    // objects, as descriptionCount grows by its sub-objects; options: the start function
    // has start options (pCoOptions with a master flag).
    QString writeCanOpenLineInit(quint8 lineNumber, quint16 &assignmentOffset, quint16 &descriptionCount,
                                 bool options);
    // The service initialisation of a single-line device.
    QString writeCanOpenInit();

protected:
    // coCanOpenStackInit (or ...Para) of a single-line device.
    bool writeStackInitSingleLine() override;
    // Line table, common, per-line, dispatcher and finishing functions of a multi-line device.
    bool writeStackInitMultiLine() override;
    void writeLineUsdoClientInit(QTextStream &stream, quint8 lineNumber) override;

private:
    // USDO clients of the line: usdo_client_cnt (low 16 bits) and usdo_client_enabled set.
    bool usdoClientsConfigured(quint8 lineNumber);
};
