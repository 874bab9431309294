/*
 * Checks the CANopen object dictionary entries of the current line (the members line and database)
 * for things the generated tables, the EDS file or the stack cannot hold. checkArrays validates an
 * object and its sub-index 0, then runs checkObjects on every sub-index. Unless
 * autoCorrectionDisabled is set, it writes fixes back to the database, sets the caller's flag and,
 * when collectCorrections is on, records the index in passCorrections. fixedSubIndexCount decides
 * whether sub-index 0 must equal the highest sub-index, and both checkArrays and
 * hasFixedSubIndexCount use it. checkNameExpressions evaluates name and variable-name expressions.
 */
#include "helper.h"
#include "modelchecker.h"
#include "odlane/cohelper.h"

#include "database/objectdatabase.h"

namespace {

// Matched exactly and case-sensitively by QStringList::contains, so "RW" is rejected.
const QStringList &validAccessTypes()
{
    static const QStringList types = {QStringLiteral("ro"), QStringLiteral("const"), QStringLiteral("rw"),
                                      QStringLiteral("rwr"), QStringLiteral("rww"), QStringLiteral("wo")};
    return types;
}

// Whether sub-index 0 must equal the highest sub-index, judged on sub-index 0 as read (a
// default record when it is missing).
bool fixedSubIndexCount(quint16 index, const ObjectDataBase::SUBINDEX_DATA_T &sub0)
{
    // The pre-defined error field counts its entries at run time.
    if (index == 0x1003)
        return false;
    // A PDO mapping with "rw" access on sub-index 0 is exempt. Otherwise the stored count must
    // match only below 253: a default of 254 is exempt, while a default of 4 must equal the
    // highest sub-index. The value is cut to 8 bits first.
    if (COHelper::isPdoMappingIndex(index)) {
        if (sub0.accesstype == QLatin1String("rw")) // dynamic mapping
            return false;
        // 0xFD and above mark multiplexed PDO mappings.
        return quint8(Helper::toUInt64(sub0.defaultvalue)) < 253;
    }
    // Every other index, apart from 0x1003, must keep its count.
    return true;
}

} // namespace

// False without a database or when sub-index 0 cannot be read. It uses the given lineNumber, not
// the member line.
bool ModelChecker::isDynamicMapping(quint8 lineNumber, quint16 index)
{
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    return database && database->getSubIndex(lineNumber, index, 0, sub0)
           && sub0.accesstype == QLatin1String("rw");
}

bool ModelChecker::hasFixedSubIndexCount(quint8 lineNumber, quint16 index)
{
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    // Sub-index 0 is read only where the result depends on it. If the read is skipped or fails,
    // the default record decides.
    if (database && index != 0x1003 && COHelper::isPdoMappingIndex(index))
        database->getSubIndex(lineNumber, index, 0, sub0);
    return fixedSubIndexCount(index, sub0);
}

// One error per stored index from 0 up to one below FirstCarriedIndex.
void ModelChecker::checkUncarriedObjects()
{
    // However they came there (an old file, a tool that wrote the database), objects below the
    // carried range would be stored and saved yet never reach the device.
    for (const quint16 index : indexList(0, ObjectDataBase::FirstCarriedIndex - 1))
        error(tr("<strong>Error: </strong>Object 0x%1: No output carries an object below 0x%2: neither "
                 "gen_objdict.c nor the EDS file would hold it. Move it to 0x%2 or above, or delete it.")
                  .arg(hex4(index), hex4(ObjectDataBase::FirstCarriedIndex)));
}

void ModelChecker::checkArrays(quint16 index, bool *corrected)
{
    bool correctedLocal = false;
    // When the caller passes null, this points at a local flag, so later writes need no null
    // check.
    if (!corrected)
        corrected = &correctedLocal;

    ObjectDataBase::INDEX_DATA_T object;
    readIndex(index, object);
    // first() is taken as the lowest and last() as the highest sub-index, so the code relies on
    // this list being ascending.
    const QList<quint8> subs = subIndexList(index, 0);
    const QString idx = hex4(index);

    // The object dictionary tables have a kind only for these; a file would not be written.
    if (object.objecttype != CANopen::OC_DOMAIN && object.objecttype != CANopen::OC_VAR
        && object.objecttype != CANopen::OC_ARRAY && object.objecttype != CANopen::OC_RECORD)
        error(tr("<strong>Error: </strong>Object 0x%1: The object type %2 is none of DOMAIN (2), VAR (7), "
                 "ARRAY (8) and RECORD (9); the stack cannot hold the object.")
                  .arg(idx)
                  .arg(object.objecttype));

    // VAR (7) skips the sub-index 0 checks. DOMAIN, ARRAY, RECORD and any unknown type go through
    // them.
    if (object.objecttype != 7) {
        if (subs.isEmpty()) {
            error(tr("<strong>Error: </strong>Object 0x%1: This array does not contain any sub-indices").arg(idx));
        } else if (subs.first() != 0) {
            // Nothing to correct: the entry that would hold the count does not exist.
            error(tr("<strong>Error: </strong>Object 0x%1-0: Sub-index 0 (the number of entries) of this array or record is missing.")
                      .arg(idx));
        } else {
            // Sub-index 0 is read once, and again only after a correction changed it.
            ObjectDataBase::SUBINDEX_DATA_T sub0;
            bool sub0Read = readSub(index, 0, sub0);
            const quint8 highest = subs.last();
            // The stored count is cut to 8 bits, so 0x105 reads as 5.
            const quint8 declared = quint8(Helper::toInt64(sub0.defaultvalue));
            // Example: sub-indices 0, 1, 2 and 5 with a stored count of 3 lead to writing "5".
            if (highest != declared && fixedSubIndexCount(index, sub0) && !autoCorrectionDisabled) {
                if (writeSubIndexDefault(index, 0, QString::number(highest))) {
                    report(tr("<i>Corrected: Object 0x%1</i>: The value of subindex 0 does not fit to the highest subindex.")
                               .arg(idx));
                    *corrected = true;
                    if (collectCorrections)
                        passCorrections.append(index);
                    // The record is reset before the read, so no old field survives if the read
                    // fails; sub0Read then reflects only the new read.
                    sub0 = ObjectDataBase::SUBINDEX_DATA_T();
                    sub0Read = readSub(index, 0, sub0);
                } else {
                    error(tr("<strong>Error: </strong>Object 0x%1: The correction could not be written to the project.")
                              .arg(idx));
                }
            }

            if (sub0Read) {
                const bool fixedCount = fixedSubIndexCount(index, sub0);
                // Uses the record as read after any correction, so a changed count can also change
                // fixedCount.
                if (!sub0.defaultineds && fixedCount)
                    error(tr("<strong>Error: </strong>Object 0x%1-0:The 'default value' flag must be set for this subindex.")
                              .arg(idx));
                // A const sub-index 0 that is neither implementation 1 nor 3 is rewritten as 1
                // (Managed Const). The copy is written, while sub0 itself keeps the old
                // implementation.
                if (sub0.implementation != 1 && sub0.implementation != 3 && fixedCount
                    && !autoCorrectionDisabled && sub0.accesstype == QLatin1String("const")) {
                    ObjectDataBase::SUBINDEX_DATA_T managed = sub0;
                    managed.implementation = 1;
                    if (database->addSubIndex(line, index, 0, managed)) {
                        report(tr("<i>Corrected: Object 0x%1-0</i>:'Managed Const' is used as implementation type for this subindex.")
                                   .arg(idx));
                        *corrected = true;
                        if (collectCorrections)
                            passCorrections.append(index);
                    } else {
                        error(tr("<strong>Error: </strong>Object 0x%1: The correction could not be written to the project.")
                                  .arg(idx));
                    }
                }
                // No warning only when the field is 2, or when it is 1 and defaultineds is set. A
                // value of 0, or 1 without the flag, warns.
                if (sub0.writedefaulttoeds != 2 && (sub0.writedefaulttoeds != 1 || !sub0.defaultineds))
                    report(tr("Warning: Object 0x%1-0:The defaultvalue of this subindex should be written into the EDS/XDD file.")
                               .arg(idx));
            }
        }
    }

    if (object.name.isEmpty())
        error(tr("<strong>Error: </strong>Object 0x%1: The object does not have a name. (Required for EDS)").arg(idx));
    // A VAR may hold only sub-index 0.
    if (object.objecttype == 7 && subs.size() > 1)
        error(tr("<strong>Error: </strong>Object 0x%1: The object is a VARIABLE but has multiple subindices.").arg(idx));

    // Runs for every sub-index, even after errors above.
    for (const quint8 sub : subs)
        checkObjects(index, sub, object.objecttype);
}

void ModelChecker::checkNameExpressions(quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    // Returns silently without a database or when the object cannot be read.
    if (!database || !readIndex(index, object))
        return;
    const QString idx = hex4(index);
    QString failure;
    ObjectDataBase::outputName(object.name, object.metadata, index, 0, line, &failure);
    if (!failure.isEmpty())
        error(tr("<strong>Error: </strong>Object 0x%1: The expression of the name \"%2\" fails: %3")
                  .arg(idx, object.name, failure));
    for (const quint8 subIndex : subIndexList(index, 0)) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        if (!readSub(index, subIndex, sub))
            continue;
        const QString si = hex2(subIndex);
        // Cleared before each evaluation, so only the current expression's message can be
        // reported.
        failure.clear();
        ObjectDataBase::outputName(sub.name, sub.metadata, index, subIndex, line, &failure);
        if (!failure.isEmpty())
            error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The expression of the name \"%3\" fails: %4")
                      .arg(idx, si, sub.name, failure));
        // Variable-name expressions exist only for implementation 2.
        if (sub.implementation != 2)
            continue;
        failure.clear();
        Helper::substituteVariables(sub.varname, index, subIndex, line, &failure);
        if (!failure.isEmpty())
            error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The expression of the variable name \"%3\" fails: %4")
                      .arg(idx, si, sub.varname, failure));
    }
}

void ModelChecker::checkObjects(quint16 index, quint8 subIndex, qint32 objectType)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    // Without a database, a default record is checked.
    if (database)
        database->getSubIndex(line, index, subIndex, sub);
    const QString idx = hex4(index);
    const QString si = hex2(subIndex);

    // Warns only for indices from 0x1000 up.
    if (!limitCheck && sub.limitineds && index >= 0x1000)
        report(tr("Warning: Object 0x%1-0x%2: Limit Check is activated, but it is deactivated in the global settings.")
                   .arg(idx, si));

    // Sub-index names are required only for ARRAY (8) and RECORD (9).
    if ((objectType == 8 || objectType == 9) && sub.name.isEmpty())
        error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The object does not have a name. (Required for EDS)")
                  .arg(idx, si));

    if (sub.implementation == 2) {
        if (sub.varname.isEmpty())
            error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The variable name is missing.").arg(idx, si));
        else if (sub.varname.contains(QLatin1Char(' ')) || sub.varname.contains(QLatin1Char(','))
                 || sub.varname.contains(QLatin1Char(';')))
            error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The variable name contains invalid characters like spaces or commas.")
                      .arg(idx, si));
    }

    if (!validAccessTypes().contains(sub.accesstype))
        error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The access type '%3' is invalid. Use ro, rw, const, wo, rww or rwr instead.")
                  .arg(idx, si, sub.accesstype));

    // Any access type containing 'w' (rw, rwr, rww, wo) conflicts with Managed Const.
    if (sub.implementation == 1 && sub.accesstype.contains(QLatin1Char('w')))
        error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The implementation type is Managed Const, but the access type allows write access.")
                  .arg(idx, si));

    // Octet strings, visible strings and unsupported types return early, while the domain case
    // clears this flag. UTF-8 and unknown types still reach the limit check.
    bool checkLimits = true;
    switch (sub.datatype) {
    case CAN::DT_OCTET_STRING:
        if (sub.implementation == 0)
            error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The implementation type 'Managed Variable' is not possible for octet strings.")
                      .arg(idx, si));
        return;
    case CAN::DT_VISIBLE_STRING:
        if (sub.implementation == 0)
            error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The implementation type 'Managed Variable' is not possible for visible strings. Use 'Managed Const' or 'Variable' instead.")
                      .arg(idx, si));
        return;
    case CAN::DT_UTF8_STRING:
        if (sub.implementation == 0)
            error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The implementation type 'Managed Variable' is not possible for UTF8 strings. Use 'Managed Const' or 'Variable' instead.")
                      .arg(idx, si));
        break;
    case CAN::DT_UNKNOWN:
        error(tr("<strong>Error: </strong>Object 0x%1-0x%2: Unknown or unsupported datatype.").arg(idx, si));
        break;
    case CAN::DT_DOMAIN:
        // A domain's data lies in the application's memory; the stack has no constant ones.
        if (sub.implementation == 1)
            error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The implementation type 'Managed Const' is not possible for domains. Use 'Variable' instead.")
                      .arg(idx, si));
        checkLimits = false;
        break;
    default:
        // The generated tables have no storage for these types: the generators would have to
        // name a data-type class the stack does not have.
        if (COHelper::storageDataType(sub.datatype) == 0) {
            const QString type = COHelper::isKnownDataType(sub.datatype)
                                     ? COHelper::index2DataTypeString(sub.datatype)
                                     : QStringLiteral("0x%1").arg(sub.datatype, 4, 16, QLatin1Char('0'));
            error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The data type %3 is not supported by the stack.")
                      .arg(idx, si, type));
            return;
        }
        break;
    }

    if (!checkLimits || !sub.limitineds)
        return;
    bool defaultOk = false;
    const qint64 low = Helper::toInt64(sub.lowlimit);
    // Only the default value's conversion is checked; a default that cannot be read skips the
    // range error.
    const qint64 value = Helper::toInt64(sub.defaultvalue, &defaultOk);
    const qint64 up = Helper::toInt64(sub.uplimit);
    // Example: limits 0 and 100 with a default of 150 are out of range and give an error, unless
    // the upper limit is 8388607.
    const bool outOfRange = low > value || up < value;
    // 0x7FFFFF as upper limit stands for "no upper limit" in 24-bit objects.
    if (outOfRange && defaultOk && up != 8388607)
        error(tr("<strong>Error: </strong>Object 0x%1-0x%2: The defaultvalue is not in the range of the limits.")
                  .arg(idx, si));
}
