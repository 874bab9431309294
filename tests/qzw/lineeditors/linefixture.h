/*
 * Sets up a new project with a given number of lines of one line type for the line editor tests,
 * and builds PGN and SPN records that set only the fields a test names. TX and RX are short names
 * for the database's direction values.
 */
#pragma once

// A new project with J1939 line 0, for the line editor tests.

#include "database/objectdatabase.h"
#include "database/perlinelist.h"

#include <QTest>

#include <memory>

inline constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
inline constexpr quint8 RX = ObjectDataBase::DirectionReceive;

// Each line from 0 to lines-1 gets a node and a line-type setting; the && chain stops at the first
// failure, and the caller then gets nullptr along with a warning that carries the database's last
// error.
inline std::unique_ptr<ObjectDataBase> newLineProject(LineType type = LineType::J1939, quint8 lines = 1)
{
    // QSignalSpy can record a ChangeSet argument of updateNotify only if this type is registered.
    qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    auto db = std::make_unique<ObjectDataBase>();
    bool ok = db->createNewDataBase();
    for (quint8 line = 0; line < lines; ++line)
        ok = ok && db->addNode(line, ObjectDataBase::NODE_DATA_T())
             && db->setGeneralSetting(ProjectLines::lineTypeItem(line), QString::number(int(type)));
    if (!ok)
        qWarning() << "fixture project not built:" << db->getLastError();
    return ok ? std::move(db) : nullptr;
}

inline ObjectDataBase::PGN pgnRecord(const QString &name, quint8 direction)
{
    ObjectDataBase::PGN pgn;
    pgn.name = name;
    pgn.direction = direction;
    return pgn;
}

// bitsize defaults to 0 when a test gives no size.
inline ObjectDataBase::SPN spnRecord(const QString &name, quint16 datatype, quint16 bitposition, quint16 bitsize = 0)
{
    ObjectDataBase::SPN spn;
    spn.name = name;
    spn.datatype = datatype;
    spn.bitposition = bitposition;
    spn.bitsize = bitsize;
    return spn;
}
