#include "objectdatabase.h"

#include <QDebug>
#include <QSqlError>

// UDSSettings<line>: sid, active, sessions, userlevels. Sessions and user levels are texts the
// database stores without looking into them.

bool ObjectDataBase::writeUDSRow(quint8 line, UDS::SID sid, bool active, const QString &sessions,
                                 const QString &levels, const char *caller)
{
    QSqlQuery query = newQuery();
    const QString sql = QStringLiteral("insert or replace into UDSSettings%1 values(?,?,?,?)").arg(line);
    if (!execBound(query, sql, {int(sid), active ? 1 : 0, sessions, levels})) {
        qDebug() << caller << sql << query.lastError().text();
        return false;
    }
    return true;
}

void ObjectDataBase::setUDSServiceActive(quint8 line, UDS::SID sid, bool active)
{
    if (blockUpdates)
        return;
    QString sessions;
    QString levels;
    QSqlQuery query = newQuery();
    if (execBound(query,
                  QStringLiteral("select sessions,userlevels from UDSSettings%1 where sid = ?").arg(line),
                  {int(sid)})
        && query.next()) {
        sessions = query.value(0).toString();
        levels = query.value(1).toString();
    }
    writeUDSRow(line, sid, active, sessions, levels, Q_FUNC_INFO);
}

void ObjectDataBase::setUDSServiceSessions(quint8 line, UDS::SID sid, const QString &sessions)
{
    if (blockUpdates)
        return;
    bool active = false;
    QString levels;
    QSqlQuery query = newQuery();
    if (execBound(query,
                  QStringLiteral("select active,userlevels from UDSSettings%1 where sid = ?").arg(line),
                  {int(sid)})
        && query.next()) {
        active = query.value(0).toLongLong() != 0;
        levels = query.value(1).toString();
    }
    writeUDSRow(line, sid, active, sessions, levels, Q_FUNC_INFO);
}

void ObjectDataBase::setUDSServiceUserLevels(quint8 line, UDS::SID sid, const QString &levels)
{
    if (blockUpdates)
        return;
    bool active = false;
    QString sessions;
    QSqlQuery query = newQuery();
    if (execBound(query,
                  QStringLiteral("select active,sessions from UDSSettings%1 where sid = ?").arg(line),
                  {int(sid)})
        && query.next()) {
        active = query.value(0).toLongLong() != 0;
        sessions = query.value(1).toString();
    }
    writeUDSRow(line, sid, active, sessions, levels, Q_FUNC_INFO);
}

bool ObjectDataBase::isUDSServiceActive(quint8 line, UDS::SID sid)
{
    QSqlQuery query = newQuery();
    return execBound(query, QStringLiteral("select active from UDSSettings%1 where sid = ?").arg(line),
                     {int(sid)})
           && query.next() && query.value(0).toLongLong() != 0;
}

QString ObjectDataBase::getUDSServiceSessions(quint8 line, UDS::SID sid)
{
    QSqlQuery query = newQuery();
    if (execBound(query, QStringLiteral("select sessions from UDSSettings%1 where sid = ?").arg(line),
                  {int(sid)})
        && query.next())
        return query.value(0).toString();
    return QString();
}

QString ObjectDataBase::getUDSServiceUserLevels(quint8 line, UDS::SID sid)
{
    QSqlQuery query = newQuery();
    if (execBound(query,
                  QStringLiteral("select userlevels from UDSSettings%1 where sid = ?").arg(line),
                  {int(sid)})
        && query.next())
        return query.value(0).toString();
    return QString();
}

quint8 ObjectDataBase::getActiveUDSServiceCount(quint8 line)
{
    QSqlQuery query = newQuery();
    if (!execQuery(query, QStringLiteral("select active, sid from UDSSettings%1").arg(line)))
        return 0;
    quint8 count = 0;
    while (query.next()) {
        if (query.value(0).toLongLong() == 1)
            ++count;
    }
    return count;
}
