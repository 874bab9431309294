/*
 * Checks a project database before code generation for one J1939 line or one raw CAN line,
 * reporting problems through error() and warnings through report(). Both entry points first set
 * the members line, database and errorCount, so later lookups such as j1939ForLine and every
 * message refer to that line, and both return errorCount. signalProblems is shared by both
 * checkers: it turns a signal's implementation kind and data type into problem flags, and each
 * checker words its own message. checkJ1939Line fills the database's SPN cache before it scans PGN
 * contents and clears it just before returning.
 */
#include "helper.h"
#include "modelchecker.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include <odlane/cohelper.h>

namespace {

// Index 0 is receive and index 1 is transmit; pgnLists in checkJ1939Line uses the same order, so
// pgnLists[i] always belongs to directions[i].
const quint8 directions[] = {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit};

QString pgnHex(quint32 pgn)
{
    // Lower-case hex padded with zeros to at least four digits, while wider numbers keep all their
    // digits: 0x0E00 gives "0e00", 0xFED8 gives "fed8" and 0x3FFFF gives "3ffff".
    return QStringLiteral("%1").arg(pgn, 4, 16, QLatin1Char('0'));
}

} // namespace

const QList<quint32> &ModelChecker::stackHandledPgns()
{
    // Built once on the first call and returned by const reference, so every caller shares this
    // one list.
    static const QList<quint32> pgns{0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500};
    return pgns;
}

// Only implementation 0 (managed) and 2 (application variable) are examined, and any other value
// yields no flags. The flags combine, so a type-2 J1939 signal can have VariableNameMissing and
// NoApplicationCType together. NoManagedArray can never appear together with either of the other
// two flags.
ModelChecker::SignalProblems ModelChecker::signalProblems(const ObjectDataBase::SPN &signal, bool j1939)
{
    // Without an array or a C type the generated files name a variable or type the stack
    // does not define.
    SignalProblems problems;
    if (signal.implementation == 0) {
        // J1939 and raw CAN look up managed array types in different tables, and a result of 0
        // counts as no managed array for this type and size.
        const quint16 managed = j1939 ? COHelper::managedSpnArrayType(signal.datatype, signal.bitsize)
                                      : COHelper::managedArrayType(signal.datatype, signal.bitsize);
        if (managed == 0)
            problems |= SignalProblem::NoManagedArray;
    } else if (signal.implementation == 2) {
        // A name made only of whitespace counts as missing.
        if (signal.varname.trimmed().isEmpty())
            problems |= SignalProblem::VariableNameMissing;
        if (j1939 && !COHelper::hasSignalVariableCType(signal.datatype, signal.bitsize))
            problems |= SignalProblem::NoApplicationCType;
    }
    return problems;
}

// With a null database nothing is checked and 0 is returned. specialPgns is taken by value and is
// only read.
quint32 ModelChecker::checkJ1939Line(quint8 lineNumber, ObjectDataBase *db, QList<quint32> specialPgns)
{
    line = lineNumber;
    database = db;
    // Starts from zero on each call, so the returned count covers only this line's checks.
    errorCount = 0;
    if (!database)
        return errorCount;

    // Read once; later it decides whether safety types above 2 are allowed.
    const bool canFd = ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));

    checkStoredSignals(true);
    if (ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("sorted_coblist")))
        error(tr("<strong>Error: </strong>Sorted COB list may not used with J1939 projects."));
    if (ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("drv_group_filter")))
        report(tr("<strong>Warning: </strong>Group filter is only useful for CANopen or mixed projects."));
    // Dynamic PGN support is an error only when the additional COB count field is blank after
    // trimming.
    if (ValueRanges::switchOn(database, QStringLiteral("J1939Settings"), QStringLiteral("dynsupport"))
        && general(QStringLiteral("additional_cob_count")).trimmed().isEmpty())
        error(tr("<strong>Error: </strong>Additional COBs need to be specific with dynamic PGN support."));

    // NAME fields and address of the line.
    if (j1939ForLine(QStringLiteral("identitynumber")).trimmed().isEmpty())
        error(tr("<strong>Error: </strong>Identity number not defined in J1939 configuration tab for line %1.").arg(line));
    // Trimmed once and used twice: first for the emptiness check, then for the comparison with the
    // reserved code.
    const QString manufacturer = j1939ForLine(QStringLiteral("manufacturercode")).trimmed();
    if (manufacturer.isEmpty())
        error(tr("<strong>Error: </strong>Manufacturer code not defined in J1939 configuration tab for line %1.").arg(line));
    // The converted number is cut to 16 bits before the comparison, so a value 65536 higher than
    // the reserved code also matches it.
    if (quint16(Helper::toDecimal(manufacturer)) == OwnJ1939ManufacturerCode)
        report(tr("<strong>Warning: The manufacturer code %1 (Vorlin) may not be used for production. </strong>")
                   .arg(OwnJ1939ManufacturerCode));
    if (j1939ForLine(QStringLiteral("ecuinstance")).trimmed().isEmpty())
        error(tr("<strong>Error: </strong>ECU instance not defined in J1939 configuration tab for line %1.").arg(line));
    if (j1939ForLine(QStringLiteral("functioninstance")).trimmed().isEmpty())
        error(tr("<strong>Error: </strong>Function instance not defined in J1939 configuration tab for line %1").arg(line));
    if (j1939ForLine(QStringLiteral("function")).trimmed().isEmpty())
        error(tr("<strong>Error: </strong>Function not defined in J1939 configuration tab for line %1.").arg(line));
    if (j1939ForLine(QStringLiteral("vehiclesystem")).trimmed().isEmpty())
        error(tr("<strong>Error: </strong>Vehicle system not defined in J1939 configuration tab for line %1.").arg(line));
    if (j1939ForLine(QStringLiteral("vehicleinstance")).trimmed().isEmpty())
        error(tr("<strong>Error: </strong>Vehicle instance not defined in J1939 configuration tab for line %1.").arg(line));
    if (j1939ForLine(QStringLiteral("industrygroup")).trimmed().isEmpty())
        error(tr("<strong>Error: </strong>Industry Group not defined in J1939 configuration tab for line %1.").arg(line));
    if (j1939ForLine(QStringLiteral("startaddress")).trimmed().isEmpty())
        error(tr("<strong>Error: </strong>An address needs to defined in the J1939 configuration for line %1.").arg(line));

    // The PGNs of both directions, read once for the three passes below.
    const QList<quint32> pgnLists[2] = {database->getPGNList(line, directions[0], false),
                                        database->getPGNList(line, directions[1], false)};

    // PGNs the J1939 stack handles itself.
    for (const QList<quint32> &pgns : pgnLists) {
        // Each direction is checked on its own, so a special PGN used in both directions is
        // reported twice.
        for (const quint32 special : std::as_const(specialPgns)) {
            if (pgns.contains(special))
                error(tr("<strong>Error: </strong>Special PGN %1/0x%2 is handled by the J1939 stack directly and may not be included in the signal definitions.")
                          .arg(special)
                          .arg(pgnHex(special))
                      + QStringLiteral("\n"));
        }
    }

    // These flags hold 1 or 0 and are tested with <= 0 or > 0 below.
    const qint64 bamSupport = ValueRanges::switchOn(database, QStringLiteral("J1939Settings"), QStringLiteral("bamsupport")) ? 1 : 0;
    const qint64 cmdtSupport = ValueRanges::switchOn(database, QStringLiteral("J1939Settings"), QStringLiteral("cmdtsupport")) ? 1 : 0;
    const qint64 safetySupport = ValueRanges::switchOn(database, QStringLiteral("J1939Settings"), QStringLiteral("safetysupport")) ? 1 : 0;
    // The SPN reads in the loops below run between this call and clearSPNCache at the end; any
    // early return added in between would leave the cache filled.
    database->cacheAllSPNs(line);
    // The bits the chosen stack sends, as gen_pgn.c and the DBC file place them.
    const ObjectDataBase::SpnLayout layout = database->j1939SpnLayout();

    // Contents and lengths of the PGNs; of each PGN past 64 bits the first SPN beyond them.
    QStringList longPgns;
    // The direction is copied into a local here because the SPN loop further down declares its own
    // i, which hides this one.
    for (int i = 0; i < 2; ++i) {
        const quint8 direction = directions[i];
        for (const quint32 pgnNumber : pgnLists[i]) {
            ObjectDataBase::PGN pgn;
            database->getPGN(line, pgnNumber, direction, pgn);
            // Label used in messages, e.g. "65240/0xfed8" for PGN 0xFED8.
            const QString pg = QStringLiteral("%1/0x%2").arg(pgnNumber).arg(pgnHex(pgnNumber));
            // A PGN has 18 bits; a larger number (an older project's) reaches no frame.
            if (pgnNumber > 0x3FFFF)
                error(tr("<strong>Error: </strong>PG (%1) is outside the PGN range 0 to 0x3FFFF (0 to 262143).")
                          .arg(pg));
            if (pgn.name.isEmpty())
                report(tr("<strong>Warning: </strong>The PGN %1 des not have a name.").arg(pgnNumber));
            // A safety type of 0 counts as unassigned. Types above 2 need CAN FD, so on classical
            // CAN only 1 and 2 pass.
            if (pgn.issafe) {
                if (pgn.safetytype == 0)
                    error(tr("<strong>Error: </strong>PG (%1) A safety type needs to be assigned to this PGN.").arg(pg));
                else if (!canFd && pgn.safetytype > 2)
                    error(tr("<strong>Error: </strong>PG (%1) This safety type is not supported with classical CAN.").arg(pg));
            }

            // The FD trailer formats and assurance data types the stack knows.
            constexpr quint8 trailerFormatCount = 6;
            constexpr quint8 assuranceTypeCount = 4;
            // Valid values are 0 to 5 for the trailer format and 0 to 3 for the assurance type.
            if (pgn.FD_TrailerFormat >= trailerFormatCount)
                error(tr("<strong>Error: </strong>PG (%1) has the unknown FD trailer format %2.").arg(pg).arg(pgn.FD_TrailerFormat));
            if (pgn.FD_AssuranceType >= assuranceTypeCount)
                error(tr("<strong>Error: </strong>PG (%1) has the unknown FD assurance data type %2.").arg(pg).arg(pgn.FD_AssuranceType));

            // The PGN is as long as its data reach where the stack sends the SPNs (and
            // gen_pgn.c and the DBC file place them), gaps and overlaps as the stack has them;
            // the sum of their widths misses a gap.
            const QList<ObjectDataBase::SPN> spns = database->getSPNRecords(line, pgnNumber, direction);
            // startBits is parallel to spns: startBits.at(i) is where spns.at(i) starts.
            const QList<quint16> startBits = ObjectDataBase::spnStartBits(spns, layout);
            quint32 bitLength = 0;
            qsizetype firstPast64 = -1;
            for (qsizetype i = 0; i < spns.size(); ++i) {
                const ObjectDataBase::SPN &spn = spns.at(i);
                const quint32 width = ObjectDataBase::packedLengthBits(spn.datatype, spn.bitsize);
                // bitLength is the furthest end reached, not a sum. SPNs at bit 0 (8 bits) and bit
                // 16 (8 bits) give 24, so the gap counts. SPNs at bit 0 (16 bits) and bit 8 (8
                // bits) give 16, so the overlap is not counted twice.
                bitLength = qMax(bitLength, quint32(startBits.at(i)) + width);
                // Remembers the SPN whose end first passes bit 64. With packed SPNs of 32, 32 and
                // 8 bits the ends are 32, 64 and 72, so index 2 is kept.
                if (firstPast64 < 0 && bitLength > 64)
                    firstPast64 = i;
                // A string of no length takes no bits: the next SPN lands on it, and nothing
                // of it is sent. (A signal without any type the generator refuses itself.)
                if (width == 0 && spn.datatype != CAN::DT_UNKNOWN) {
                    QString typeName = COHelper::index2DataTypeString(spn.datatype);
                    if (typeName.isEmpty())
                        typeName = QString::number(spn.datatype);
                    error(tr("<strong>Error: </strong>The SPN %1 in PGN %2 of type %3 has a bit size of 0: it "
                             "would take no bits of the PGN and send nothing.")
                              .arg(spn.spnnumber)
                              .arg(pgnNumber)
                              .arg(typeName));
                }
                // 0 is the position of an SPN that was never placed; another one the stack
                // does not follow is said, as the bits sent differ from what the project holds.
                if (spn.bitposition != 0 && startBits.at(i) != spn.bitposition) {
                    // The explanation depends on the layout: packed placement ignores the stored
                    // positions entirely, while the other layout falls back to sequential
                    // placement.
                    const QString why = layout == ObjectDataBase::SpnLayout::Packed
                                            ? tr("the classic stack's mapping table has no positions and sends "
                                                 "the SPNs one after another")
                                            : tr("the first two SPNs of the PGN both start at bit 0, so its SPNs "
                                                 "are laid out one after another (realign the positions to keep "
                                                 "them)");
                    report(tr("<strong>Warning: </strong>The SPN %1 in PG (%2) is stored at bit %3 but is sent "
                              "and written to the DBC file at bit %4: %5.")
                               .arg(spn.spnnumber)
                               .arg(pg)
                               .arg(spn.bitposition)
                               .arg(startBits.at(i))
                               .arg(why));
                }
            }
            // The loop body runs only for safe PGNs. When safety support is off it warns once per
            // PGN and stops. A safe PGN with no SPNs gets neither the warning nor any error.
            for (const ObjectDataBase::SPN &spn : std::as_const(spns)) {
                if (!pgn.issafe)
                    break;
                if (safetySupport <= 0) {
                    report(tr("<strong>Warning: </strong>PG (%1) shall be transmitted as SDM but SHM support is not activated.").arg(pg));
                    break;
                }
                // Checked for each SPN, so a PGN with several managed SPNs gets one error per SPN.
                if (spn.implementation == 0)
                    error(tr("<strong>Error: </strong>PG (%1) transmitted as SDM may not contain managed variables.").arg(pg));
                const quint16 type = spn.datatype;
                if (type == CAN::DT_UNKNOWN || type == CAN::DT_VISIBLE_STRING || type == CAN::DT_DOMAIN
                    || type == CAN::DT_VIS_STRING_NULL || type == CAN::DT_VIS_STRING_ASTERIKS)
                    error(tr("<strong>Error: </strong>PG (%1) contains unsuppported data types.").arg(pg));
            }
            // bitLength only grows inside the loop above, so whenever it exceeds 64, firstPast64
            // was set and spns.at(firstPast64) is valid.
            if (bitLength > 64) {
                longPgns << tr("PG (%1) from SPN %2 on").arg(pg).arg(spns.at(firstPast64).spnnumber);
                // Raised only when safety support is on; without it the PGN already got the
                // warning above.
                if (safetySupport > 0 && pgn.issafe)
                    error(tr("<strong>Error: </strong>PG (%1) transmitted as SDM may not exceed 64 bit.").arg(pg));
            }
        }
    }

    // Long PGNs need only one of BAM or CMDT. All of them are listed in a single error, e.g. "Past
    // bit 64: PG (…) from SPN … on, PG (…) from SPN … on".
    if (!longPgns.isEmpty() && bamSupport <= 0 && cmdtSupport <= 0)
        error(tr("<strong>Error: </strong>Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined.")
              + QLatin1Char(' ')
              + tr("Past bit 64: %1.").arg(longPgns.join(QLatin1String(", "))));
    // Read as the generator writes it: 0x10 is 16 packets.
    const QString packets = QStringLiteral("cmdtpackets");
    // The count is cut to 8 bits, so 256 also ends up as 0 and is rejected.
    if (cmdtSupport > 0 && quint8(ValueRanges::j1939Number(packets, j1939(packets))) == 0)
        error(tr("<strong>Error: </strong>CMDT packet count should not be 0 in J1939 configuration."));

    // Names, variable names and order of the SPNs.
    for (int i = 0; i < 2; ++i) {
        const quint8 direction = directions[i];
        for (const quint32 pgnNumber : pgnLists[i]) {
            // Restarts for each PGN. The order follows getSPNList, and equal positions are allowed
            // because only a strict decrease is an error.
            quint16 lastPosition = 0;
            for (const quint32 spnNumber : database->getSPNList(line, pgnNumber, direction)) {
                ObjectDataBase::SPN spn;
                // An SPN that cannot be read is skipped without a message and does not move
                // lastPosition.
                if (!database->getSPN(line, pgnNumber, direction, spnNumber, spn))
                    continue;
                const SignalProblems problems = signalProblems(spn, true);
                if (problems & SignalProblem::VariableNameMissing)
                    error(tr("<strong>Error: </strong>The SPN %1 in PGN %2 needs a variable name.").arg(spnNumber).arg(pgnNumber));
                QString typeName = COHelper::index2DataTypeString(spn.datatype);
                if (typeName.isEmpty())
                    typeName = QString::number(spn.datatype);
                // The else only makes the two messages exclusive in code; the flags already
                // exclude each other, since they come from implementations 0 and 2.
                if (problems & SignalProblem::NoManagedArray)
                    error(tr("<strong>Error: </strong>The SPN %1 in PGN %2 of type %3 cannot be a managed variable: the J1939 stack keeps no managed variables of this type.")
                              .arg(spnNumber)
                              .arg(pgnNumber)
                              .arg(typeName));
                else if (problems & SignalProblem::NoApplicationCType)
                    error(tr("<strong>Error: </strong>The SPN %1 in PGN %2 of type %3 cannot be an application variable: the J1939 stack has no C type for it.")
                              .arg(spnNumber)
                              .arg(pgnNumber)
                              .arg(typeName));
                const QString name = spn.name.trimmed();
                // The leading-digit test looks at the first character after trimming, so " 1abc"
                // is warned about as well.
                if (name.isEmpty())
                    report(tr("<strong>Warning: </strong>The SPN %1 in PGN %2 needs a name.").arg(spnNumber).arg(pgnNumber));
                else if (name.at(0).isDigit())
                    report(tr("<strong>Warning: </strong>The name of SPN %1 in PGN %2 should not start with a number.")
                               .arg(spnNumber)
                               .arg(pgnNumber));
                if (spn.bitposition < lastPosition)
                    error(tr("<strong>Error: </strong>The SPN %1 in PGN %2: position not in ascending order.")
                              .arg(spnNumber)
                              .arg(pgnNumber));
                lastPosition = spn.bitposition;
            }
        }
    }

    // Pairs with cacheAllSPNs above; the errors found do not affect this step.
    database->clearSPNCache();
    return errorCount;
}

// Uses the same setup as checkJ1939Line and returns 0 for a null database. Signals go through
// signalProblems without the J1939 C type check, and there are no PGN, NAME or special-PGN checks.
quint32 ModelChecker::checkRawCanLine(quint8 lineNumber, ObjectDataBase *db)
{
    line = lineNumber;
    database = db;
    errorCount = 0;
    if (!database)
        return errorCount;

    checkStoredSignals(false);
    for (const quint8 direction : directions) {
        for (const quint32 canId : database->getCANIDList(line, direction)) {
            ObjectDataBase::CANID record;
            database->getCANID(line, canId, direction, record);
            // Bit 29 (0x20000000) is the extended-frame flag, and the lower 29 bits are the
            // identifier.
            const quint32 identifier = canId & 0x1FFFFFFFu;
            // Only standard frames are limited to 0x7FF. 0x800 without the flag is an error, while
            // 0x20000800 passes. The message shows the whole stored value.
            if (identifier > 0x7FF && !(canId & 0x20000000u))
                error(tr("<strong><font color='red'>Error: </font></strong> CAN-ID 0x%1 is higher then 0x7ff, but extended flag is not set.").arg(canId, 0, 16));

            for (const quint32 element : database->getDataElementList(line, canId, direction)) {
                ObjectDataBase::SPN signal;
                // Preset so the signal counts as an application variable if getDataElement leaves
                // this field unset.
                signal.implementation = 2;
                database->getDataElement(line, canId, direction, element, signal);
                const SignalProblems problems = signalProblems(signal, false);
                // signal.pos is shown plus one, so the first signal appears as # 1.
                if (problems & SignalProblem::VariableNameMissing)
                    error(tr("<strong><font color='red'>Error: </font></strong> Variable name missing for signal # %1 in CAN-ID 0x%2")
                                         .arg(int(signal.pos) + 1)
                                         .arg(identifier, 0, 16));
                if (problems & SignalProblem::NoManagedArray)
                    error(tr("<strong><font color='red'>Error: </font></strong> Signal # %1 in CAN-ID 0x%2 of type %3 cannot be a managed variable: the stack keeps no managed variables of this type.")
                              .arg(int(signal.pos) + 1)
                              .arg(identifier, 0, 16)
                              .arg(COHelper::index2DataTypeString(signal.datatype)));
            }
        }
    }
    return errorCount;
}
