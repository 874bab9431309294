/*
 * Checks one CANopen line. checkCANopenLine resets the per-line state held in the checker (line,
 * database, error count, limit check, granularity), keeps a snapshot of the line's tables for the
 * whole run, and calls the individual steps in a fixed order. Each step reports through error(),
 * which counts, or report(), which does not. Settings read once at the start, such as CAN FD and
 * bitwise mapping, reach the PDO steps in a ModelCheckerLineState. checkEveryObject runs the
 * per-object checks in one database transaction and reports corrections lost when the commit
 * fails.
 */
#include "helper.h"
#include "modelchecker.h"
#include "modelchecker_p.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include <QCoreApplication>
#include <QSettings>

#include <utility>

// A null corrected is replaced by a local flag, so every step can set it without testing the
// pointer.
quint32 ModelChecker::checkCANopenLine(quint8 lineNumber, ObjectDataBase *db, bool *corrected)
{
    bool correctedLocal = false;
    if (!corrected)
        corrected = &correctedLocal;

    line = lineNumber;
    database = db;
    // errorCount starts at 0 for each line, so the return value counts only this line's errors.
    // emcyRoutingReported is not reset here, which keeps the EMCY routing error to one per
    // checker.
    errorCount = 0;
    limitCheck = false;
    granularity = 8;
    ModelCheckerLineState state;
    // The line check rewrites existing sub-objects only; it adds and deletes none.
    const LineSnapshotScope snapshot(*this, true);

    // checkDefaultValues sends its messages itself and only returns their number, so the number is
    // added here.
    errorCount += checkDefaultValues();

    if (ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("limit_check")))
        limitCheck = true;
    if (database) {
        // Granularity stays 8 without a database; otherwise it is the line's description setting,
        // cut to 8 bits.
        granularity = quint8(Helper::toInt64(database->getDescriptionSetting(QStringLiteral("Granularity"), line)));
    }
    state.canFd = ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));
    // The PDO size limit grows eightfold with CAN FD.
    state.pdoSizeLimit = state.canFd ? 512 : 64;
    state.bitwiseMappingEnabled = ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("bitwise_mapping"));
    {
        // The auto-correction switch comes from user settings stored under the organization name
        // and the application property AppNameWithVersion, which is empty without an application
        // object. It defaults to false, so corrections stay enabled.
        QSettings settings(QCoreApplication::organizationName(),
                           qApp ? qApp->property("AppNameWithVersion").toString() : QString());
        autoCorrectionDisabled = settings.value(QStringLiteral("General/disableautocorrection"), false).toBool();
    }

    checkInstalledStackVersion(misc(QStringLiteral("costackpath")));

    checkNodeId();
    checkCanBuffers();

    // Applies on any line but 0 when nmtmaster is 2. "0,1" passes, while "1" is an error.
    if (line != 0 && Helper::toInt64(general(QStringLiteral("nmtmaster"))) == 2
        && !general(QStringLiteral("co_ml_ms")).contains(QLatin1Char(','))) {
        error(tr("<strong>Error: </strong>General Settings: The ML master/slave settings size must be specified individually for each line. (e.g 0,1)"));
    }

    checkMandatoryObjects(state.canFd);

    if (hasIdx(0x1F81)) {
        const QString maxSlaves = general(QStringLiteral("max_slave_assignment")).trimmed();
        const quint16 maxCount = quint16(Helper::toDecimal(maxSlaves));
        // An empty or zero count skips the check. A count of 5 with sub-indices 1 to 3 is an
        // error, since 3 < 5.
        if (!maxSlaves.isEmpty() && maxCount != 0 && subIndexList(0x1F81, 1).size() < maxCount) {
            error(tr("<strong>Error: </strong>Object 0x1f81: Value of 'max slave Assigment count' may not exceed number of subindices of object 0x1f81."));
        }
    }

    checkGapFreeObjects();

    // Tests bit 30 of the 0x1005 sub-index 0 default.
    if ((Helper::toUInt64(subDefault(0x1005, 0)) & 0x40000000u) && !hasIdx(0x1006))
        error(tr("<strong>Error: </strong>Object 0x1006 must be present, if SYNC producer bit is set in object 0x1005."));

    // Applies only with CAN FD and the USDO server switched on for this line; a stored connection
    // count of 0 is then an error.
    if (state.canFd
        && ValueRanges::switchOn(QStringLiteral("GeneralSettings"), QStringLiteral("usdo_server_enabled"),
                                 generalForLine(QStringLiteral("usdo_server_enabled")))
        && quint16(Helper::toInt64(generalForLine(QStringLiteral("usdo_server_cnt")))) == 0) {
        error(tr("<strong>Error: </strong>Number of USDO server connections must be at least 1."));
    }

    checkStoreRestore();

    // Not counted: a master (nmtmaster 1) without 0x102A only gets a warning.
    if (Helper::toInt64(general(QStringLiteral("nmtmaster"))) == 1 && !hasIdx(0x102A)) {
        report(tr("Warning: Object 0x%1: The object 0x102A (NMT inhibit time) is highly recommended for masters. It may be added via 'Add Communication Service'.")
                   .arg(hex4(0x102A)));
    }

    checkIdentity();

    if (hasIdx(0x1003) && !hasIdx(0x1014)) {
        error(tr("<strong>Error: </strong>Object 0x%1: This object can only be used, if object 0x1014 exists as well.")
                  .arg(hex4(0x1003)));
    }

    checkEmergencyConsumer();

    // Objects outside the carried range are reported first. The per-object checks and their
    // corrections then run before the PDO checks, and checkMappingFlags reads the verdicts those
    // PDO checks leave in state.
    checkUncarriedObjects();
    checkEveryObject(corrected);

    checkPdos(state, corrected);
    checkMappingFlags(state);

    // tpdoFct and rpdoFct are true when a setting is blank. The error comes when exactly one of
    // the two names is set; both blank or both set pass. With V4 core headers the test is skipped.
    if (general(QStringLiteral("use_core_headers")) != QLatin1String("V4")) {
        const bool tpdoFct = general(QStringLiteral("fct_pdo")).trimmed().isEmpty();
        const bool rpdoFct = general(QStringLiteral("fct_pdo_receive")).trimmed().isEmpty();
        if (tpdoFct != rpdoFct)
            error(tr("<strong>Error: </strong>Both static RPDO and TPDO event indication functions have to be defined."));
    }

    checkEmcyRouting();
    // Passes the current line and database, so the assignments it makes leave both unchanged.
    checkPredefinedCobId(line, database);

    return errorCount;
}

void ModelChecker::checkEveryObject(bool *corrected)
{
    // passRan tells whether runInTransaction actually called the pass. If it did not, the pass
    // runs afterwards without a transaction.
    bool passRan = false;
    const auto pass = [&]() {
        passRan = true;
        for (const quint16 index : indexList(0x1000, 0xFFFF)) {
            checkArrays(index, corrected);
            checkNameExpressions(index);
        }
        return true;
    };
    // Without a database indexList is empty, so the pass visits no object.
    if (!database) {
        pass();
        return;
    }
    // The corrections of the pass are committed together rather than each on its own. One
    // that fails is reported where it fails and leaves the others as they are; a commit that
    // fails takes them all back, so each is then reported as not written.
    passCorrections.clear();
    // While collectCorrections is set, the corrections of the pass are recorded in
    // passCorrections, so a failed commit can name them.
    collectCorrections = true;
    const bool committed = database->runInTransaction(pass);
    collectCorrections = false;
    // std::exchange takes the recorded list and leaves passCorrections empty for the next line.
    const QList<quint16> written = std::exchange(passCorrections, {});
    // Corrections to 0x1600 and 0x1A00 followed by a failed commit give two errors, one per
    // object.
    if (!committed && passRan) {
        for (const quint16 index : written)
            error(tr("<strong>Error: </strong>Object 0x%1: The correction could not be written to the project.")
                      .arg(hex4(index)));
    }
    // Without a transaction they are written one by one.
    if (!passRan)
        pass();
}

void ModelChecker::checkNodeId()
{
    // As stored: an empty element is no node-id, not the default 0.
    const QString nodeId = database ? database->getGeneralSettingList(QStringLiteral("co_node_id")).storedElement(line) : QString();
    const QString function = database ? database->getGeneralSettingList(QStringLiteral("co_node_id_fct")).storedElement(line) : QString();
    // Either a number or a function name satisfies the check; only both empty is an error.
    if (nodeId.isEmpty() && function.isEmpty()) {
        error(tr("<strong>Error: </strong>CANopen basic Stack Settings: No Node-Id specified for line %1: Specify a number between 1 and 127, or 255 for LSS or a function name like e.g. readDipSwitch in the line below.")
                  .arg(line));
    }
    // Each parenthesis is checked on its own, so "readDip()" gives two errors.
    if (function.contains(QLatin1Char('(')))
        error(tr("<strong>Error: </strong>CANopen basic Stack Settings: The name of the NodeId function may not include a (."));
    if (function.contains(QLatin1Char(')')))
        error(tr("<strong>Error: </strong>CANopen basic Stack Settings: The name of the NodeId function may not include a )."));
}

void ModelChecker::checkCanBuffers()
{
    bool ok = false;
    // Each buffer size is judged by ok from its own read, so the receive and transmit sizes each
    // give their own error.
    Helper::toUnsignedDecimal(generalForLine(QStringLiteral("receivebuffersize")), &ok);
    if (!ok)
        error(tr("<strong>Error: </strong>Common Settings: CAN receive buffer size must be specified individually for each line."));
    Helper::toUnsignedDecimal(generalForLine(QStringLiteral("transmitbuffersize")), &ok);
    if (!ok)
        error(tr("<strong>Error: </strong>Common Settings: CAN transmit buffer size must be specified individually for each line."));
}

void ModelChecker::checkMandatoryObjects(bool canFd)
{
    ObjectDataBase::INDEX_DATA_T deviceType;
    if (database)
        database->getIndex(line, 0x1000, deviceType);
    // With CAN FD, Device Type must have object type 8; otherwise it must have type 7.
    if (canFd) {
        if (deviceType.objecttype != 8)
            error(tr("<strong>Error: </strong>Object 0x%1 (Device Type) must be an ARRAY according to the CANopen FD specification.")
                      .arg(hex4(0x1000)));
    } else if (deviceType.objecttype != 7) {
        error(tr("<strong>Error: </strong>Object 0x%1 (Device Type) must be a VARIABLE according to the CANopen specification.")
                  .arg(hex4(0x1000)));
    }

    if (!hasIdx(0x1000))
        error(tr("<strong>Error: </strong>Object 0x%1 (Device Type) does not exist, but it is mandatory according to CANopen specification.")
                  .arg(hex4(0x1000)));
    if (!hasIdx(0x1001))
        error(tr("<strong>Error: </strong>Object 0x%1 (Error Register) does not exist, but it is mandatory according to CANopen specification.")
                  .arg(hex4(0x1001)));
    // Only the absence of both heartbeat and guard time is an error; either one suffices.
    if (!hasIdx(0x1017) && !hasIdx(0x100C))
        error(tr("<strong>Error: </strong>Object 0x%1 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them is mandatory.")
                  .arg(hex4(0x1017)));
}

void ModelChecker::checkGapFreeObjects()
{
    for (const quint16 index : {0x1016, 0x1028, 0x1F81}) {
        if (!hasIdx(index))
            continue;
        // Gap-free means the number of sub-indices from 1 up equals the last one: [1, 2, 3]
        // passes, while [1, 2, 4] has size 3 but ends at 4 and fails.
        const QList<quint8> subs = subIndexList(index, 1);
        // An object without entries above 0 has nothing that could leave a gap.
        if (!subs.isEmpty() && subs.size() != subs.last())
            error(tr("<strong>Error: </strong>Object 0x%1 may not have gaps.").arg(hex4(index)));
    }
}

void ModelChecker::checkStoreRestore()
{
    // When the application handles storing, defaults 0 to 3 are allowed in sub-indices 1 to 3 of
    // 0x1010 and 0x1011; otherwise only 0 and 1 are. A default of 2 passes only with the switch
    // on, and missing sub-objects and empty defaults are skipped.
    const bool byApplication =
        ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("1010autostore_by_application"));
    for (const quint16 index : {0x1010, 0x1011}) {
        if (!hasIdx(index))
            continue;
        for (const quint8 sub : {1, 2, 3}) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            if (!readSub(index, sub, record))
                continue;
            const QString &value = record.defaultvalue;
            if (value.isEmpty())
                continue;
            const quint32 number = Helper::toUInt32(value);
            if (byApplication) {
                if (number > 3)
                    error(tr("<strong>Error: </strong>Object 0x%1:%2 only default values between 0 and 3 are supported.")
                              .arg(hex4(index))
                              .arg(sub));
            } else if (number != 0 && number != 1) {
                error(tr("<strong>Error: </strong>Object 0x%1:%2 only default values between 0 and 1 are supported. Enable CO_AUTO_STORE_HANDLED_BY_APPLICATION to support other values")
                          .arg(hex4(index))
                          .arg(sub));
            }
        }
    }
}

void ModelChecker::checkIdentity()
{
    const QString identity = hex4(0x1018);
    ObjectDataBase::SUBINDEX_DATA_T vendor;
    readSub(0x1018, 1, vendor);
    if (vendor.defaultvalue.isEmpty()) {
        error(tr("<strong>Error: </strong>Object 0x%1-0x01: The value of subindex 1 (vendor-ID) is empty.")
                  .arg(identity));
    } else if (Helper::toUInt32(vendor.defaultvalue) == OwnVendorId) {
        report(tr("<strong>Warning: Object 0x%1-0x01: The vendor-ID 0x%2 (Vorlin) may not be used for production. </strong>")
                   .arg(identity)
                   .arg(OwnVendorId, 0, 16));
    }

    ObjectDataBase::SUBINDEX_DATA_T product;
    // Product code, revision number and serial number are checked only when their sub-objects
    // exist.
    if (readSub(0x1018, 2, product) && product.defaultvalue.isEmpty())
        error(tr("<strong>Error: </strong>Object 0x%1-0x02: The value of subindex 2 (product code) is empty.")
                  .arg(identity));
    ObjectDataBase::SUBINDEX_DATA_T revision;
    if (readSub(0x1018, 3, revision) && revision.defaultvalue.isEmpty())
        error(tr("<strong>Error: </strong>Object 0x%1-0x03: The value of subindex 3 (revision number) is empty.")
                  .arg(identity));
    ObjectDataBase::SUBINDEX_DATA_T serial;
    if (readSub(0x1018, 4, serial) && serial.implementation == 1)
        report(tr("<strong>Warning</strong>: Object 0x%1: The implementation type of subindex 4 (serial number) is 'Managed Const'. This is not useful in most cases.")
                   .arg(identity));
}

void ModelChecker::checkEmergencyConsumer()
{
    if (!hasIdx(0x1028))
        return;
    for (const quint8 sub : subIndexList(0x1028, 1)) {
        // A sub-index above 127 ends the loop, so only sub-indices 1 to 127 are checked.
        if (sub > 127)
            break;
        // An empty COB-ID reads as 0 and so is as unusable as an explicit 0.
        if (Helper::toUInt32(subDefault(0x1028, sub)) == 0)
            error(tr("<strong>Error: </strong>Object 0x%1-%2: The value of this sub index may not be 0x00000000.")
                      .arg(hex4(0x1028))
                      .arg(sub));
    }
}

void ModelChecker::checkEmcyRouting()
{
    if (!ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("emcy_routing")) || !database)
        return;
    int producers = 0;
    int consumers = 0;
    // Counts across every node of the project, not just this line, skipping node numbers 250 and
    // above. One producer object 0x1014 and one consumer object 0x1028 anywhere are enough.
    for (const quint8 node : database->getNodeList()) {
        if (node >= 250)
            continue;
        if (database->hasIndex(node, 0x1014))
            ++producers;
        if (database->hasIndex(node, 0x1028))
            ++consumers;
    }
    // The flag keeps the error to the first line checked, and only that line's count includes it.
    if (!emcyRoutingReported && (producers == 0 || consumers == 0)) {
        error(tr("<strong>Error: </strong>Both EMCY producer objects and EMCY consumer objects must be present to use EMCY routing."));
        emcyRoutingReported = true;
    }
}
