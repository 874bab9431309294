/*
 * Builds the C initializer text of the common init structure and the protocol version numbers, for
 * either the classic (CO_/MP_) or the V4 (CORE_) stack. CommonGeneratorHelper serves the classic
 * stack only: every getter passes v4 false. It hands the UDS texts on to UdsInitText, together
 * with the SID names read once at construction.
 */
#include "commongeneratorhelper.h"
#include "commongeneratorhelper_p.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include "helper.h"

namespace CommonInitText {

namespace {

// The prefix follows the stack. A combined line names both protocols, e.g. "MP_PROT_TYPE_J1939 |
// MP_PROT_TYPE_CANOPEN", and an unlisted line type gives "..._UNKNOWN".
QString protocolType(LineType lineType, bool v4)
{
    const QString prefix = v4 ? QStringLiteral("CORE_PROT_TYPE_") : QStringLiteral("MP_PROT_TYPE_");
    switch (lineType) {
    case LineType::CANopen:
        return prefix + QStringLiteral("CANOPEN");
    case LineType::J1939:
        return prefix + QStringLiteral("J1939");
    case LineType::RawCAN:
        return prefix + QStringLiteral("RAWCAN");
    case LineType::CANopenJ1939:
        return prefix + QStringLiteral("J1939 | ") + prefix + QStringLiteral("CANOPEN");
    default:
        return prefix + QStringLiteral("UNKNOWN");
    }
}

} // namespace

QString commonInitVars(ObjectDataBase *database, bool v4)
{
    // Only real lines count: the clipboard and staging nodes must not lengthen the per-line
    // members, and the protocol list has to stay as long as the CAN FD flag list.
    const QList<quint8> lines = database->getLineList();
    const bool multiLine = lines.size() > 1;
    const QString core = v4 ? QStringLiteral("CORE_") : QStringLiteral("CO_");

    QString text;
    if (v4)
        text += QStringLiteral("/* core initialization settings */\n");
    text += core + QStringLiteral("COMMON_INIT_VAL_T    commonInitVars = {\n");
    // Kind 0 always answers 1, so the first member is always "1u".
    text += QStringLiteral("\t%1u,\n").arg(protocolVersion(database, 0, v4));
    text += QStringLiteral("\t{ %1REC_BUFFER_COUNTS },\n").arg(core);
    text += QStringLiteral("\t{ %1TR_BUFFER_COUNTS },\n").arg(core);
    text += QStringLiteral("\t{ %1COB_COUNTS }, \n").arg(core);

    const QString general = QStringLiteral("GeneralSettings");
    const bool udsServer = ValueRanges::switchOn(database, general, QStringLiteral("udsserver_supported"));
    // UDS is marked on every line as soon as either the server or the client is switched on.
    const bool uds = udsServer || ValueRanges::switchOn(database, general, QStringLiteral("udsclient_supported"));
    const QString udsSuffix = v4 ? QStringLiteral(" | CORE_PROT_TYPE_UDS")
                                 : QStringLiteral(" | MP_PROT_TYPE_UDS");
    auto lineEntry = [&](quint8 line) {
        QString entry = protocolType(database->getLineType(line), v4);
        if (uds)
            entry += udsSuffix;
        return entry;
    };
    QStringList types;
    if (multiLine) {
        for (quint8 line : lines)
            types << lineEntry(line);
    } else {
        types << lineEntry(0);
    }
    text += QStringLiteral("\t{ ") + types.join(QStringLiteral(", ")) + QLatin1Char('}');

    // The ISO-TP count members are also written when only the UDS server is on.
    const bool isoTp = ValueRanges::switchOn(database, general, QStringLiteral("isotp_supported")) || udsServer;
    if (isoTp) {
        text += QStringLiteral(",\n\t{ ISOTP_CLIENT_COUNTS },\n\t{ ISOTP_SERVER_COUNTS }");
        // V4 always ends the previous member with ",\n", so the flag list or the closing brace
        // follows directly. The classic stack writes its comma only in front of the flag list and
        // otherwise just a newline.
        if (v4)
            text += QStringLiteral(",\n");
    } else if (v4) {
        text += QStringLiteral(",\n");
    }

    if (ValueRanges::switchOn(database, general, QStringLiteral("canfd_supported"))) {
        QStringList flags;
        // One flag per entry of lines, e.g. two lines give "{ CO_TRUE, CO_TRUE }". V4 text uses
        // CO_TRUE as well.
        for (int i = 0; i < lines.size(); ++i)
            flags << QStringLiteral("CO_TRUE");
        if (!v4)
            text += QStringLiteral(",\n");
        text += QStringLiteral("\t{ ") + flags.join(QStringLiteral(", ")) + QStringLiteral(" }\n");
    } else if (!v4) {
        text += QLatin1Char('\n');
    }
    text += QStringLiteral("};\n\n");
    return text;
}

// Kind 0 gives 1, kind 1 gives 4 (classic) or 5 (V4), and kinds 2 and 3 give 5 or 6. Kind 5 reads
// the UDS server version setting. Any other kind gives 0.
quint8 protocolVersion(ObjectDataBase *database, int kind, bool v4)
{
    switch (kind) {
    case 0:
        return 1;
    case 1:
        return v4 ? 5 : 4;
    case 2:
    case 3:
        return v4 ? 6 : 5;
    case 5:
        // The setting is cut to its low 8 bits, so 258 would give 2.
        return quint8(Helper::toUInt32(ValueRanges::generalValue(database, QStringLiteral("udsserver_version"))));
    default:
        return 0;
    }
}

} // namespace CommonInitText

// The SID names are read here once, and every UDS table getter passes them on.
CommonGeneratorHelper::CommonGeneratorHelper(ObjectDataBase *database, QObject *parent)
    : QObject(parent), database(database), sidNames(UDSSIDDefinitions::getSIDNames())
{
}

CommonGeneratorHelper::~CommonGeneratorHelper() = default;

QString CommonGeneratorHelper::getCommonInitVars()
{
    return CommonInitText::commonInitVars(database, false);
}

quint8 CommonGeneratorHelper::getProtocolVersion(int kind)
{
    return CommonInitText::protocolVersion(database, kind, false);
}

QString CommonGeneratorHelper::getUdsInitVars()
{
    return UdsInitText::initVars(database, sidNames, false);
}

QString CommonGeneratorHelper::getUdsCommonInit()
{
    return UdsInitText::commonInit(database, false);
}

QString CommonGeneratorHelper::getUdsLineInit(uchar line, bool multiLine)
{
    return UdsInitText::lineInit(database, line, multiLine, false);
}

QString CommonGeneratorHelper::getSessionTable(uchar line)
{
    // Each table getter works out the line's active services anew on every call, so the results
    // follow the current database.
    return UdsInitText::sessionTable(line, UdsInitText::activeServices(database, line, sidNames), false);
}

QString CommonGeneratorHelper::getSecurityLevelTable(uchar line)
{
    return UdsInitText::securityLevelTable(line, UdsInitText::activeServices(database, line, sidNames), false);
}

QString CommonGeneratorHelper::getSessionTableName(uchar line)
{
    return UdsInitText::sessionTableName(line);
}

QString CommonGeneratorHelper::getSecurityLevelTableName(uchar line)
{
    return UdsInitText::securityLevelTableName(line, UdsInitText::activeServices(database, line, sidNames));
}

QString CommonGeneratorHelper::getSessionTableRowCount(uchar line)
{
    return QString::number(
        UdsInitText::sessionRowCount(UdsInitText::activeServices(database, line, sidNames), false));
}

QString CommonGeneratorHelper::getSecurityLevelEntryCount(uchar line)
{
    return QString::number(
        UdsInitText::securityLevelEntryCount(UdsInitText::activeServices(database, line, sidNames)));
}

QString CommonGeneratorHelper::getSubSessionName(uint session)
{
    return UdsInitText::subSessionName(session);
}
