#pragma once

#include "dravel/uds.h"

#include <QList>
#include <QMap>
#include <QString>

class ObjectDataBase;

// The texts both stack variants share; v4 selects the CORE_ names and the V4 layout.
namespace CommonInitText {

QString commonInitVars(ObjectDataBase *database, bool v4);
quint8 protocolVersion(ObjectDataBase *database, int kind, bool v4);

} // namespace CommonInitText

// UDS server and client texts of both stack variants (classic: indented for a function body;
// V4: structures at file level).
namespace UdsInitText {

// One active service of a line, as its tables need it.
struct Service
{
    quint8 sid = 0;
    QString name;
    QString sessions;
    QString userLevels;
};

// The services that get table rows: active ones from 0x10 to 0xFE, ascending. Each read once
// per text. names gains an empty entry for an identifier it does not know.
QList<Service> activeServices(ObjectDataBase *database, quint8 line, QMap<UDS::SID, QString> &names);

// Rows of the session table (0: no table) and of the security-level table.
int sessionRowCount(const QList<Service> &services, bool v4);
int securityLevelEntryCount(const QList<Service> &services);

QString sessionTable(quint8 line, const QList<Service> &services, bool v4);
QString securityLevelTable(quint8 line, const QList<Service> &services, bool v4);
QString sessionTableName(quint8 line);
QString securityLevelTableName(quint8 line, const QList<Service> &services);
QString subSessionName(uint session);

bool udsUsed(ObjectDataBase *database);
QString initVars(ObjectDataBase *database, QMap<UDS::SID, QString> &names, bool v4);
QString commonInit(ObjectDataBase *database, bool v4);
QString lineInit(ObjectDataBase *database, quint8 line, bool multiLine, bool v4);
QString canIdSetup();

} // namespace UdsInitText
