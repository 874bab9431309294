/*
 * Gives the V4 generators the UDS and common initialisation texts by forwarding every call to the
 * shared CommonInitText and UdsInitText functions with the V4 flag set. The only state is the
 * database and a SID name map filled once at construction. The per-line table getters each read
 * the line's services from the database again. Their results agree with one another and with
 * getUdsInitVars only while the database stays unchanged between calls.
 */
#include "commongeneratorhelperv4.h"
#include "commongeneratorhelper_p.h"

#include "database/objectdatabase.h"

// The name map is filled here once. Later calls to activeServices add an empty entry for any
// identifier that the map does not name.
CommonGeneratorHelperV4::CommonGeneratorHelperV4(ObjectDataBase *database, QObject *parent)
    : QObject(parent), database(database), sidNames(UDSSIDDefinitions::getSIDNames())
{
}

CommonGeneratorHelperV4::~CommonGeneratorHelperV4() = default;

QString CommonGeneratorHelperV4::getCommonInitVars()
{
    return CommonInitText::commonInitVars(database, true);
}

quint8 CommonGeneratorHelperV4::getProtocolVersion(int kind)
{
    return CommonInitText::protocolVersion(database, kind, true);
}

QString CommonGeneratorHelperV4::getUdsInitVars()
{
    return UdsInitText::initVars(database, sidNames, true);
}

QString CommonGeneratorHelperV4::getUdsCommonInit()
{
    return UdsInitText::commonInit(database, true);
}

QString CommonGeneratorHelperV4::getUdsLineInit(uchar line, bool multiLine)
{
    return UdsInitText::lineInit(database, line, multiLine, true);
}

QString CommonGeneratorHelperV4::getSessionTable(uchar line)
{
    return UdsInitText::sessionTable(line, UdsInitText::activeServices(database, line, sidNames), true);
}

QString CommonGeneratorHelperV4::getSecurityLevelTable(uchar line)
{
    return UdsInitText::securityLevelTable(line, UdsInitText::activeServices(database, line, sidNames), true);
}

QString CommonGeneratorHelperV4::getSessionTableName(uchar line)
{
    return UdsInitText::sessionTableName(line);
}

QString CommonGeneratorHelperV4::getSecurityLevelTableName(uchar line)
{
    return UdsInitText::securityLevelTableName(line, UdsInitText::activeServices(database, line, sidNames));
}

// Counts the rows in the V4 layout, five for ECUReset, which is the same count that getUdsInitVars
// writes into udsLine<n>.
QString CommonGeneratorHelperV4::getSessionTableRowCount(uchar line)
{
    return QString::number(
        UdsInitText::sessionRowCount(UdsInitText::activeServices(database, line, sidNames), true));
}

QString CommonGeneratorHelperV4::getSecurityLevelEntryCount(uchar line)
{
    return QString::number(
        UdsInitText::securityLevelEntryCount(UdsInitText::activeServices(database, line, sidNames)));
}

QString CommonGeneratorHelperV4::getSubSessionName(uint session)
{
    return UdsInitText::subSessionName(session);
}

QString CommonGeneratorHelperV4::getUdsCanIdSetup()
{
    return UdsInitText::canIdSetup();
}
