/*
 * Gives the editor tests a new project database with chosen lines, plus helpers that add objects,
 * sub-indices and default values through the same db. open() must succeed before the helpers are
 * used. deliverChanges() waits so that queued change notifications are handled before a test
 * checks their effect.
 */
#pragma once

#include "database/objectdatabase.h"

#include <QCoreApplication>
#include <QTest>

// A fresh project with the given lines and helpers to fill it, for the editor tests.
struct ProjectFixture
{
    ObjectDataBase db;

    bool open(std::initializer_list<quint8> lines = {0})
    {
        if (!db.createNewDataBase())
            return false;
        // The hasNode check makes repeated line numbers in the list harmless.
        for (quint8 line : lines)
            if (!db.hasNode(line) && !db.addNode(line, ObjectDataBase::NODE_DATA_T()))
                return false;
        return true;
    }

    // Sub-indices are named "Sub 0", "Sub 1" and so on; the first failed write returns false and
    // keeps whatever was already added.
    bool addObject(quint8 line, quint16 index, const QString &name, std::initializer_list<quint8> subs = {},
                   quint8 objectType = 7, const QString &deviceClass = QString())
    {
        ObjectDataBase::INDEX_DATA_T object;
        object.name = name;
        object.objecttype = objectType;
        object.device_class = deviceClass;
        if (!db.addIndex(line, index, object))
            return false;
        for (quint8 sub : subs) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            record.name = QStringLiteral("Sub %1").arg(sub);
            if (!db.addSubIndex(line, index, sub, record))
                return false;
        }
        return true;
    }

    // Fetches the existing record so that only the default value changes, then writes it back with
    // addSubIndex.
    bool setValue(quint8 line, quint16 index, quint8 sub, const QString &value)
    {
        ObjectDataBase::SUBINDEX_DATA_T record;
        db.getSubIndex(line, index, sub, record);
        record.defaultvalue = value;
        return db.addSubIndex(line, index, sub, record);
    }
};

// Makes the queued change sets of the database and the page's coalescing run.
inline void deliverChanges(int ms = 120)
{
    // qWait keeps the event loop running, so timers and queued calls fire during the wait; a wait
    // that is too short lets a test check before they have run.
    QTest::qWait(ms);
}
