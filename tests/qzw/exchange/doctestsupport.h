/*
 * Builds fixed J1939 test data: pgn and spn fill the database's PGN and SPN records from plain
 * arguments, and buildJ1939Fixture writes a set of PGNs and SPNs onto one line through addPGN and
 * addSPN for the documentation tests.
 */
#pragma once

// Shared steps of the documentation tests: a small J1939 line and a generator run.

#include "csvtestsupport.h"

namespace DocTest {

using PGN = ObjectDataBase::PGN;
using SPN = ObjectDataBase::SPN;

// Inhibit time and description default to 0 and a null string; the caller passes the PGN number
// both in the record and to addPGN.
inline PGN pgn(quint32 number, quint8 direction, const QString &name, quint16 cycle, quint8 priority,
               quint16 inhibit = 0, const QString &description = QString())
{
    PGN p;
    p.number = number;
    p.direction = direction;
    p.name = name;
    p.cycletime_ms = cycle;
    p.priority = priority;
    p.inhibittime_ms = inhibit;
    p.desc = description;
    return p;
}

inline SPN spn(quint8 pos, const QString &name, quint16 type, quint16 bits, const QString &varname = QString())
{
    SPN s;
    s.pos = pos;
    s.name = name;
    s.datatype = type;
    s.bitsize = bits;
    // Implementation is 2 when a variable name is given and 0 otherwise, so the two always agree.
    s.implementation = varname.isEmpty() ? 0 : 2;
    s.varname = varname;
    return s;
}

// Transmit 65226 with three SPNs, transmit 256 without SPNs, receive 65226 again (so one
// number in both directions) and receive 61444 with an application variable. Returns false
// when a write failed.
inline bool buildJ1939Fixture(ObjectDataBase *db, quint8 line = 0)
{
    // Each write stands before '&& ok', so every later write still runs after one fails, and ok
    // only records that one failed.
    const quint8 tx = ObjectDataBase::DirectionTransmit;
    const quint8 rx = ObjectDataBase::DirectionReceive;
    // The name holds a doubled space and a line break, and the description has blanks and a tab at
    // its ends, so generated text shows how such whitespace comes out.
    bool ok = db->addPGN(line, 65226, pgn(65226, tx, QStringLiteral("Active  Diagnostic\nTrouble Codes"), 1000, 6,
                                          50, QStringLiteral("  DM1 of the\tdevice  ")));
    ok = db->addSPN(line, 65226, tx, 1213, spn(0, QStringLiteral("Malfunction Indicator Lamp"), 100, 2)) && ok;
    ok = db->addSPN(line, 65226, tx, 1214, spn(1, QStringLiteral("Red Stop Lamp"), 100, 2, QStringLiteral("red_$I"))) && ok;
    ok = db->addSPN(line, 65226, tx, 1706, spn(2, QStringLiteral("No size"), 7, 0)) && ok;
    ok = db->addPGN(line, 256, pgn(256, tx, QStringLiteral("Transfer"), 0, 3, 0, QStringLiteral("x"))) && ok;
    ok = db->addPGN(line, 65226, pgn(65226, rx, QStringLiteral("DM1 received"), 1000, 6)) && ok;
    ok = db->addSPN(line, 65226, rx, 1213, spn(0, QStringLiteral("Lamp"), 100, 2)) && ok;
    ok = db->addPGN(line, 61444, pgn(61444, rx, QStringLiteral("EEC1"), 20, 3, 0, QStringLiteral("Engine <b>speed</b>"))) && ok;
    ok = db->addSPN(line, 61444, rx, 190, spn(0, QStringLiteral("Engine Speed"), 6, 16, QStringLiteral("engine_speed"))) && ok;
    ok = db->addSPN(line, 61444, rx, 899, spn(1, QStringLiteral("Torque mode"), 102, 4)) && ok;
    return ok;
}

} // namespace DocTest
