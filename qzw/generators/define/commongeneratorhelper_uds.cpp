/*
 * Builds the C text of the UDS initialisation for both stack variants: the per-line session and
 * security-level tables, the common structure udsServiceInitVars, one udsLine<n> structure per
 * line, and the calls that hand them to udsStackInit_common and udsStackInit_line. activeServices
 * reads a line's services from the database into Service records. The table, name and count
 * functions work only on that list, so a table and the name and row count that udsLine<n> carries
 * agree when they get the same list. initVars strings these together. The v4 flag selects
 * file-level structures with one-tab members; classic text is indented for a function body.
 */
#include "commongeneratorhelper_p.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include "helper.h"

#include <QStringList>

namespace UdsInitText {

namespace {

// Inclusive bounds of the identifiers activeServices scans; the loop counter is an int, so
// reaching 0xFE ends the loop cleanly.
constexpr quint8 firstSid = 0x10;
constexpr quint8 lastSid = 0xFE;

// Sub-function rows of the services that have them; every other service has one row.
QStringList sessionSubFunctions(quint8 sid, bool v4)
{
    // ECUReset gets three rows in the classic stack and five in V4, and RoutineControl gets three.
    // Any other service, for example 0x22, returns an empty list, which appendRows turns into a
    // single row headed 0u.
    if (sid == UDS::ECUReset) {
        QStringList rows{QStringLiteral("UDS_SUB_RESET_HR"), QStringLiteral("UDS_SUB_RESET_KOFFONR"),
                         QStringLiteral("UDS_SUB_RESET_SR")};
        if (v4)
            rows << QStringLiteral("UDS_SUB_RESET_ERPSD") << QStringLiteral("UDS_SUB_RESET_DRPSD");
        return rows;
    }
    if (sid == UDS::RoutineControl)
        return {QStringLiteral("UDS_ROUTINE_CTRL_START"), QStringLiteral("UDS_ROUTINE_CTRL_STOP"),
                QStringLiteral("UDS_ROUTINE_CTRL_REQ_RESULT")};
    return {};
}

// In V4 the session table therefore has five ECUReset rows while the security-level table has
// three, and securityLevelEntryCount counts those same three.
QStringList securitySubFunctions(quint8 sid)
{
    // The security-level table knows only the three classic reset kinds, in V4 too.
    return sessionSubFunctions(sid, false);
}

QString sidText(quint8 sid)
{
    // Two lowercase hex digits with zero padding, so 0x2E gives "0x2e" and 0x10 gives "0x10".
    return QStringLiteral("0x%1").arg(sid, 2, 16, QLatin1Char('0'));
}

// Rows of one service: the same list after the head of every sub-function row.
void appendRows(QString &text, const Service &service, const QStringList &subFunctions,
                const QString &list, bool v4)
{
    // Example, classic, ECUReset with list "{UDS_SUB_SESSION_DS}, 1u},\n": a comment line, then
    // three pairs "\t\t{ 0x11, UDS_SUB_RESET_HR,\n" and "\t\t\t{UDS_SUB_SESSION_DS}, 1u},\n".
    // Every row ends in ",\n", which closeTable depends on.
    const QString indent = v4 ? QStringLiteral("\t") : QStringLiteral("\t\t");
    text += indent + QStringLiteral("/* ") + service.name + QStringLiteral(" */\n");
    const QStringList heads = subFunctions.isEmpty() ? QStringList{QStringLiteral("0u")} : subFunctions;
    for (const QString &sub : heads) {
        text += indent + QStringLiteral("{ ") + sidText(service.sid) + QStringLiteral(", ") + sub
                + QStringLiteral(",\n");
        text += indent + QLatin1Char('\t') + list;
    }
}

// Only valid after at least one row; callers return early for an empty table. Example: "...1u},\n"
// becomes "...1u}" followed by "\n\t};\n\n" (classic) or "\n};\n\n" (V4).
QString closeTable(QString text, bool v4)
{
    text.chop(2); // the ",\n" of the last row
    text += v4 ? QStringLiteral("\n};\n\n") : QStringLiteral("\n\t};\n\n");
    return text;
}

} // namespace

// Sessions and user levels stay as the stored comma-separated text; the table functions split and
// convert them later.
QList<Service> activeServices(ObjectDataBase *database, quint8 line, QMap<UDS::SID, QString> &names)
{
    QList<Service> services;
    for (int sid = firstSid; sid <= lastSid; ++sid) {
        const UDS::SID id = UDS::SID(sid);
        if (!database->isUDSServiceActive(line, id))
            continue;
        Service service;
        service.sid = quint8(sid);
        service.name = names[id];
        service.sessions = database->getUDSServiceSessions(line, id);
        service.userLevels = database->getUDSServiceUserLevels(line, id);
        services << service;
    }
    return services;
}

// Must get the same v4 flag as sessionTable so that the count matches the rows written. Example:
// services 0x10, 0x11 and 0x31 give 1+5+3 = 9 rows in V4 and 1+3+3 = 7 in the classic stack.
int sessionRowCount(const QList<Service> &services, bool v4)
{
    int rows = 0;
    for (const Service &service : services)
        rows += qMax(1, int(sessionSubFunctions(service.sid, v4).size()));
    return rows;
}

// Only services with user levels count, and ECUReset counts three in both variants. Example: 0x11
// and 0x27 with levels, and 0x22 without, give 3+1 = 4.
int securityLevelEntryCount(const QList<Service> &services)
{
    quint8 rows = 0;
    for (const Service &service : services) {
        if (!service.userLevels.isEmpty())
            rows += quint8(qMax(1, int(securitySubFunctions(service.sid).size())));
    }
    return rows;
}

// Only the low byte counts, so 0x101 becomes UDS_SUB_SESSION_DS. Values above 0x40 are written
// relative to it, so 0x45 gives "UDS_SUB_SESSION_MANU_40 + 0x05". Values such as 0 or 0x10 stay as
// hex literals like "0x10".
QString subSessionName(uint session)
{
    const quint8 value = quint8(session);
    switch (value) {
    case 1:
        return QStringLiteral("UDS_SUB_SESSION_DS");
    case 2:
        return QStringLiteral("UDS_SUB_SESSION_PRGS");
    case 3:
        return QStringLiteral("UDS_SUB_SESSION_EXTDS");
    case 4:
        return QStringLiteral("UDS_SUB_SESSION_SSDS");
    case 0x40:
        return QStringLiteral("UDS_SUB_SESSION_MANU_40");
    default:
        break;
    }
    if (value > 0x40)
        return QStringLiteral("UDS_SUB_SESSION_MANU_40 + 0x%1").arg(value - 0x40, 2, 16, QLatin1Char('0'));
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

QString sessionTableName(quint8 line)
{
    return QStringLiteral("sessionTbl_%1").arg(line);
}

// Returns the C literal NULL, so initVars can write the name into udsLine<n> whether or not the
// table exists.
QString securityLevelTableName(quint8 line, const QList<Service> &services)
{
    if (securityLevelEntryCount(services) == 0)
        return QStringLiteral("NULL");
    return QStringLiteral("securityLvlTbl_%1").arg(line);
}

// Example: a service with sessions "1,3" gets the list "{UDS_SUB_SESSION_DS,
// UDS_SUB_SESSION_EXTDS}, 2u},". The count is the number of comma-separated parts, truncated to 8
// bits.
QString sessionTable(quint8 line, const QList<Service> &services, bool v4)
{
    // A table without rows would not be valid C; the line structure then points to none.
    if (services.isEmpty())
        return QString();
    QString text;
    if (v4)
        text += QStringLiteral("/* UDS Service in Sessions table (line %1) */\n").arg(line);
    text += (v4 ? QStringLiteral("static") : QStringLiteral("\tstatic"))
            + QStringLiteral(" UDS_REQ_SESSION_TYPE_TABLE_T\t") + sessionTableName(line) + QStringLiteral("[] = {\n");
    for (const Service &service : services) {
        // Without sessions the service is allowed in the default session only.
        const QString sessions = service.sessions.isEmpty() ? QStringLiteral("1") : service.sessions;
        const QStringList parts = sessions.split(QLatin1Char(','));
        QStringList names;
        for (const QString &part : parts)
            names << subSessionName(Helper::toUInt32(part));
        const QString list = QLatin1Char('{') + names.join(QStringLiteral(", "))
                             + QStringLiteral("}, %1u},\n").arg(quint8(parts.size()));
        appendRows(text, service, sessionSubFunctions(service.sid, v4), list, v4);
    }
    return closeTable(text, v4);
}

// Rows exist only for services with user levels, so a line can have a session table but no
// security-level table.
QString securityLevelTable(quint8 line, const QList<Service> &services, bool v4)
{
    if (securityLevelEntryCount(services) == 0)
        return QString();
    QString text;
    if (v4)
        text += QStringLiteral("/* UDS Service in security level table (line %1) */\n").arg(line);
    text += (v4 ? QStringLiteral("static") : QStringLiteral("\tstatic"))
            + QStringLiteral(" UDS_SECURITY_LEVEL_TABLE_T\t") + securityLevelTableName(line, services)
            + QStringLiteral("[] = {\n");
    for (const Service &service : services) {
        if (service.userLevels.isEmpty())
            continue;
        // Each level as the check reads it; an empty one would leave a hole in the initialiser
        // and stands as 0, as an empty session does.
        QStringList parts = service.userLevels.split(QLatin1Char(','));
        for (QString &part : parts) {
            // A level that does not read as a number becomes 0. Example: "1,,3" gives "{1, 0, 3},
            // 3u}".
            const SettingCText level = ValueRanges::cText(ValueRanges::securityLevel(), part);
            part = level.form == SettingCText::Form::Number ? level.text : QStringLiteral("0");
        }
        const QString list = QLatin1Char('{') + parts.join(QStringLiteral(", "))
                             + QStringLiteral("}, %1u},\n").arg(quint8(parts.size()));
        appendRows(text, service, securitySubFunctions(service.sid), list, v4);
    }
    return closeTable(text, v4);
}

bool udsUsed(ObjectDataBase *database)
{
    // The server switch or the client switch alone is enough to produce all the UDS text.
    return ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported"))
           || ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"));
}

QString initVars(ObjectDataBase *database, QMap<UDS::SID, QString> &names, bool v4)
{
    if (!udsUsed(database))
        return QString();
    // A missing or zero server version is treated as version 1. The version decides which members
    // the udsLine structures get.
    quint8 version = quint8(Helper::toUInt32(ValueRanges::generalValue(database, QStringLiteral("udsserver_version"))));
    if (version == 0)
        version = 1;
    const QList<quint8> lines = database->getLineList();
    const bool clients = ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"));

    // One count per project line, in line order. Every count is 0 when the client switch is off.
    QStringList clientCounts;
    for (quint8 line : lines) {
        // Read as the check reads it: "0x2" is two clients.
        const quint8 count = clients ? quint8(ValueRanges::generalNumber(
                                               QStringLiteral("uds_client_cnt"),
                                               database->getGeneralSettingForLine(QStringLiteral("uds_client_cnt"), line)))
                                     : 0;
        clientCounts << QString::number(count);
    }

    const QString member = v4 ? QStringLiteral("\t") : QStringLiteral("\t\t");
    QString text;
    if (v4) {
        text += QStringLiteral("\n/* UDS common initialization structure */ \n");
        text += QStringLiteral("static CORE_CONST UDS_SERVICE_INIT_VAL_T udsServiceInitVars = {\n");
    } else {
        text += QStringLiteral("\t/* UDS common initialization structure */ \n");
        text += QStringLiteral("\tconst UDS_SERVICE_INIT_VAL_T udsServiceInitVars = {\n");
    }
    // Example: version 3 and two lines whose client counts are 2 and 0 give "3u," and then
    // "{2,0}".
    text += member + QStringLiteral("%1u,\n").arg(version);
    text += member + QLatin1Char('{') + clientCounts.join(QLatin1Char(',')) + QStringLiteral("}\n");
    text += v4 ? QStringLiteral("};\n\n") : QStringLiteral("\t};\n\n");

    // Each line's services are read once, for its tables and its structure. Structures
    // before version 3 name no table, and an unused static table fails a -Werror build.
    QMap<quint8, QList<Service>> servicesOf;
    // Services are read only from version 3 on, and only for lines with active services. Each
    // line's list is kept in servicesOf so the tables and the counts below come from one reading.
    for (quint8 line : lines) {
        if (version < 3)
            break;
        servicesOf.insert(line, activeServices(database, line, names));
        const QList<Service> &services = servicesOf[line];
        // A line without active services writes neither table; its structure below then holds NULL
        // and 0 for both.
        if (services.isEmpty())
            continue;
        text += sessionTable(line, services, v4);
        text += QLatin1Char('\n');
        text += securityLevelTable(line, services, v4);
    }

    // One element per line, by the line's position among the project lines, like every
    // per-line setting: removing a line moves the later lines' CAN-IDs down with them.
    auto list = [&](const char *item) { return database->getGeneralSettingList(QLatin1String(item)); };
    const PerLineList requestIds = list("uds_physical_request_id");
    const PerLineList responseIds = list("uds_physical_response_id");
    const PerLineList functionalIds = list("uds_functional_request_id");
    const PerLineList requestExt = list("uds_physical_request_ext_addr");
    const PerLineList responseExt = list("uds_physical_response_ext_addr");
    const PerLineList functionalExt = list("uds_functional_request_ext_addr");
    const PerLineList addressing = list("uds_ext_addressing");
    const PerLineList rdbipIds = list("uds_rdbip_canid");

    auto number = [](const QString &entry) { return QString::number(Helper::toUInt32(entry)); };
    // The physical request and response ids fill four members in the order request, response,
    // response, request. The functional request id follows, then the response id again.
    for (quint8 line : lines) {
        const QString request = number(requestIds.element(line));
        const QString response = number(responseIds.element(line));
        if (v4) {
            text += QStringLiteral("/* UDS CAN-IDs for line %1 */\n").arg(line);
            text += QStringLiteral("CORE_CONST UDS_CONFIG_INIT_VAL_T\tudsLine%1 = {\n").arg(line);
        } else {
            text += QStringLiteral("\t/* UDS CAN-IDs for line %1 */\n").arg(line);
            text += QStringLiteral("\tconst UDS_CONFIG_INIT_VAL_T\tudsLine%1 = {\n").arg(line);
        }
        text += member + request + QStringLiteral("u,\n");
        text += member + response + QStringLiteral("u,\n");
        text += member + response + QStringLiteral("u,\n");
        text += member + request + QStringLiteral("u,\n");
        text += member + number(functionalIds.element(line)) + QStringLiteral("u,\n");
        // In version 1 this is the last member, so it ends without a comma.
        text += member + response + (version >= 2 ? QStringLiteral("u,\n") : QStringLiteral("u\n"));

        // Only in V4 from version 4 on. An empty stored element writes 0x3FFFFFFF; any other
        // element is converted as a 64-bit number and cut to 32 bits.
        if (v4 && version >= 4) {
            // An empty element: the line has no such CAN-ID.
            const QString rdbip = rdbipIds.storedElement(line);
            const quint32 id = rdbip.isEmpty() ? 0x3FFFFFFFu : quint32(Helper::toUInt64(rdbip));
            text += member + QString::number(id) + QStringLiteral("u,\n");
        }
        // From version 2 on: the extended addresses in the same request, response, functional,
        // response order as the ids, then the ISO-TP format. Setting 0, 1 or 2 selects normal,
        // normal fixed or extended.
        if (version >= 2) {
            const QString responseAddress = number(responseExt.element(line));
            text += member + number(requestExt.element(line)) + QStringLiteral("u,\n");
            text += member + responseAddress + QStringLiteral("u,\n");
            text += member + number(functionalExt.element(line)) + QStringLiteral("u,\n");
            text += member + responseAddress + QStringLiteral("u,\n");
            switch (Helper::toDecimal(addressing.element(line))) {
            case 0:
                text += member + QStringLiteral("ISOTP_FORMAT_NORMAL,\n");
                break;
            case 1:
                text += member + QStringLiteral("ISOTP_FORMAT_NORMAL_FIXED,\n");
                break;
            case 2:
                text += member + QStringLiteral("ISOTP_FORMAT_EXTENDED,\n");
                break;
            default:
                break;
            }
        }
        // From version 3 on: the session table and its row count, then the security-level table
        // name and its entry count. securityLevelTableName writes NULL when that line has no
        // security-level rows.
        if (version >= 3) {
            const QList<Service> &services = servicesOf[line];
            // The count is that of the rows written: a line without rows has no table.
            const int rows = sessionRowCount(services, v4);
            if (rows == 0) {
                text += member + QStringLiteral("NULL,\n") + member + QStringLiteral("0,\n");
                text += member + QStringLiteral("NULL,\n") + member + QStringLiteral("0,\n");
            } else {
                text += member + sessionTableName(line) + QStringLiteral(",\n");
                text += member + QString::number(quint8(rows)) + QStringLiteral(",\n");
                text += member + securityLevelTableName(line, services) + QStringLiteral(",\n");
                text += member + QString::number(securityLevelEntryCount(services)) + QStringLiteral(",\n");
            }
        }
        // From version 4 on, the line's own uds_server_active switch ends the structure, without a
        // trailing comma.
        if (version >= 4) {
            const bool active = ValueRanges::switchOn(QStringLiteral("GeneralSettings"), QStringLiteral("uds_server_active"),
                                                      database->getGeneralSettingForLine(QStringLiteral("uds_server_active"), line));
            text += member + (active ? QStringLiteral("CO_TRUE\n") : QStringLiteral("CO_FALSE\n"));
        }
        text += v4 ? QStringLiteral("};\n\n") : QStringLiteral("\t};\n\n");
    }
    return text;
}

// V4 text uses four-space indentation; the classic text uses tabs and adds a blank line. Both
// return from the enclosing function when the call fails.
QString commonInit(ObjectDataBase *database, bool v4)
{
    if (!udsUsed(database))
        return QString();
    if (v4)
        return QStringLiteral("    /* UDS common initialization */ \n"
                              "    retVal = udsStackInit_common(&udsServiceInitVars);\n"
                              "    if (retVal != RET_OK) {\n"
                              "    \treturn(retVal);\n"
                              "    }\n");
    return QStringLiteral("\t/* UDS common initialization */ \n"
                          "\tretVal = udsStackInit_common(&udsServiceInitVars);\n"
                          "\tif (retVal != RET_OK) {\n"
                          "\t\treturn(retVal);\n"
                          "\t}\n"
                          "\n");
}

QString lineInit(ObjectDataBase *database, quint8 line, bool multiLine, bool v4)
{
    if (!udsUsed(database))
        return QString();
    const QString call = multiLine ? QStringLiteral("retVal = udsStackInit_line(%1, &udsLine%1);\n").arg(line)
                                   : QStringLiteral("retVal = udsStackInit_line(&udsLine%1);\n").arg(line);
    if (v4)
        return QStringLiteral("    /* UDS line initialization */ \n    ") + call
               + QStringLiteral("    if (retVal != RET_OK) {\n"
                                "    \treturn(retVal);\n"
                                "    }\n"
                                "\n");
    return QStringLiteral("\t/* UDS line initialization */ \n\t") + call
           + QStringLiteral("\tif (retVal != RET_OK) {\n"
                            "\t\treturn(retVal);\n"
                            "\t}\n"
                            "\n");
}

// The text touches udsLine0 only, so it fits single-line output, and it ends at the closing brace
// with no newline.
QString canIdSetup()
{
    return QStringLiteral("    /* setup CAN-IDs */\n"
                          "    if (udsLine0.serverPhysAddrReqCanID == 0u)  {\n"
                          "        udsLine0.serverPhysAddrReqCanID = CFG_UDS_REQ_ID();\n"
                          "    }\n"
                          "    if (udsLine0.serverPhysAddrRespCanID == 0u)  {\n"
                          "        udsLine0.serverPhysAddrRespCanID = CFG_UDS_RES_ID();\n"
                          "    }\n"
                          "    if (udsLine0.serverFuncAddrReqCanID == 0u)  {\n"
                          "        udsLine0.serverFuncAddrReqCanID = CFG_UDS_FUNC_ID();\n"
                          "    }");
}

} // namespace UdsInitText
