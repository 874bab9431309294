#include "objectdatabase.h"

#include <QDebug>
#include <QSqlError>

// UDSSettings<line>: sid, active, sessions, userlevels. Sessions and user levels are texts the
// database stores without looking into them.

bool ObjectDataBase::writeUDSRow(quint8 line, UDS::SID sid, const bool *active,
                                 const QString *sessions, const QString *levels,
                                 const char *caller)
{
    bool storedActive = false;
    QString storedSessions;
    QString storedLevels;
    SqlRows query;
    if (execBound(query,
                  QStringLiteral("select active,sessions,userlevels from UDSSettings%1 where sid = ?")
                      .arg(line),
                  {int(sid)})
        && query.next()) {
        storedActive = query.value(0).toLongLong() != 0;
        storedSessions = query.value(1).toString();
        storedLevels = query.value(2).toString();
    }

    const QString sql = QStringLiteral("insert or replace into UDSSettings%1 values(?,?,?,?)").arg(line);
    if (!execBound(query, sql,
                   {int(sid), (active ? *active : storedActive) ? 1 : 0,
                    sessions ? *sessions : storedSessions, levels ? *levels : storedLevels})) {
        qCDebug(lcDatabase) << caller << sql << query.lastError().text();
        return false;
    }
    return true;
}

bool ObjectDataBase::setUDSServiceActive(quint8 line, UDS::SID sid, bool active)
{
    return !blockUpdates && writeUDSRow(line, sid, &active, nullptr, nullptr, Q_FUNC_INFO);
}

bool ObjectDataBase::setUDSServiceSessions(quint8 line, UDS::SID sid, const QString &sessions)
{
    return !blockUpdates && writeUDSRow(line, sid, nullptr, &sessions, nullptr, Q_FUNC_INFO);
}

bool ObjectDataBase::setUDSServiceUserLevels(quint8 line, UDS::SID sid, const QString &levels)
{
    return !blockUpdates && writeUDSRow(line, sid, nullptr, nullptr, &levels, Q_FUNC_INFO);
}

bool ObjectDataBase::isUDSServiceActive(quint8 line, UDS::SID sid)
{
    return readValue(QStringLiteral("select active from UDSSettings%1 where sid = ?").arg(line),
                     {int(sid)})
               .toLongLong()
           != 0;
}

QString ObjectDataBase::getUDSServiceSessions(quint8 line, UDS::SID sid)
{
    return readValue(QStringLiteral("select sessions from UDSSettings%1 where sid = ?").arg(line),
                     {int(sid)})
        .toString();
}

QString ObjectDataBase::getUDSServiceUserLevels(quint8 line, UDS::SID sid)
{
    return readValue(QStringLiteral("select userlevels from UDSSettings%1 where sid = ?").arg(line),
                     {int(sid)})
        .toString();
}

quint8 ObjectDataBase::getActiveUDSServiceCount(quint8 line)
{
    SqlRows query;
    if (!execQuery(query, QStringLiteral("select active, sid from UDSSettings%1").arg(line)))
        return 0;
    quint8 count = 0;
    while (query.next()) {
        if (query.value(0).toLongLong() == 1)
            ++count;
    }
    return count;
}
