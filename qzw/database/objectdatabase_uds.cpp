/*
 * Stores per line, in the table UDSSettings<line>, one row per service id with an active flag and
 * the sessions and user levels texts. writeUDSRow reads any existing row, replaces only the fields
 * given by non-null pointers, writes the whole row with insert or replace, and announces only when
 * asked to and something changed. The three setters each change one field and are refused while
 * updates are blocked. The readers take one column by sid, and the count goes over every row of
 * the line's table.
 */
#include "objectdatabase.h"
#include "projectschema.h"

#include <QDebug>
#include <QSqlError>

// UDSSettings<line>: sid, active, sessions, userlevels. Sessions and user levels are texts the
// database stores without looking into them.

bool ObjectDataBase::writeUDSRow(quint8 line, UDS::SID sid, const bool *active,
                                 const QString *sessions, const QString *levels,
                                 const char *caller, bool announceChange)
{
    // A missing row reads as inactive with empty texts, and those values fill any field the caller
    // leaves out.
    bool storedActive = false;
    QString storedSessions;
    QString storedLevels;
    bool hadRow = false;
    SqlRows query;
    if (execBound(query,
                  QStringLiteral("select active,sessions,userlevels from UDSSettings%1 where sid = ?")
                      .arg(line),
                  {int(sid)})
        && query.next()) {
        storedActive = query.value(0).toLongLong() != 0;
        storedSessions = query.value(1).toString();
        storedLevels = query.value(2).toString();
        hadRow = true;
    }

    // A null pointer keeps the stored field, so setting only the sessions of a new row writes
    // active 0 and empty user levels.
    const bool newActive = active ? *active : storedActive;
    const QString &newSessions = sessions ? *sessions : storedSessions;
    const QString &newLevels = levels ? *levels : storedLevels;
    // Insert or replace lets one statement create the row or overwrite it, which is why every
    // field must already be known.
    const QString sql = ProjectSchema::insertStatement("UDSSettings", line, "insert or replace");
    if (!execBound(query, sql, {int(sid), newActive ? 1 : 0, newSessions, newLevels})) {
        // A failure is only logged with the caller's name, and no last error is set.
        qCDebug(lcDatabase) << caller << sql << query.lastError().text();
        return false;
    }
    // A service the user changed is unsaved work like any other setting; the defaults a new
    // line gets are part of the line's own announcement.
    if (announceChange
        && (!hadRow || newActive != storedActive || newSessions != storedSessions || newLevels != storedLevels)) {
        ChangeSet change;
        change.type = UDSSettingChanged;
        change.line = line;
        announce(change);
    }
    return true;
}

bool ObjectDataBase::setUDSServiceActive(quint8 line, UDS::SID sid, bool active)
{
    // Returns false while updates are blocked, and writeUDSRow is not called in that case.
    return !blockUpdates && writeUDSRow(line, sid, &active, nullptr, nullptr, Q_FUNC_INFO, true);
}

bool ObjectDataBase::setUDSServiceSessions(quint8 line, UDS::SID sid, const QString &sessions)
{
    return !blockUpdates && writeUDSRow(line, sid, nullptr, &sessions, nullptr, Q_FUNC_INFO, true);
}

bool ObjectDataBase::setUDSServiceUserLevels(quint8 line, UDS::SID sid, const QString &levels)
{
    return !blockUpdates && writeUDSRow(line, sid, nullptr, nullptr, &levels, Q_FUNC_INFO, true);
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
        // Counts only a stored 1, and a failed query returns 0, the same as a line with no active
        // service.
        if (query.value(0).toLongLong() == 1)
            ++count;
    }
    return count;
}
