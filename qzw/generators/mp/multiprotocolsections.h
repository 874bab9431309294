#pragma once

#include <QString>

class ObjectDataBase;
class QTextStream;

// What the multi-protocol sources of both stacks write alike: the kinds of line of the
// project, the raw CAN configuration tables and the PDO routing test of the finish function.
namespace MultiProtocolSections {

struct LineKinds
{
    bool canOpen = false; // a CANopen or CANopen + J1939 line
    bool j1939 = false;   // a J1939 line (a CANopen + J1939 line counts once its PGN tables exist)
    bool rawCan = false;  // a raw CAN line
};
LineKinds scanLines(ObjectDataBase *db);

// Total of transmit and receive CAN-IDs over all lines.
int canIdCount(ObjectDataBase *db);

// Transmit and receive tables and the rawcanConfig structure of every raw CAN line.
// hexFormat: the translated "0x%1" of the identifier comments. The V4 stack takes the
// structure of every line (after "/* rawCAN configuration */"); the classic one only when
// the file holds any CAN-ID (skipStructures otherwise).
enum class Structures { Classic, ClassicWithoutIds, V4 };
void writeRawCanConfiguration(QTextStream &s, ObjectDataBase *db, bool multiLine, Structures structures,
                              const QString &hexFormat);

// Whether the finish function starts PDO routing: routing objects, mapping objects and
// dynamically mapped PDOs all present.
bool pdoRoutingActive(ObjectDataBase *db);

} // namespace MultiProtocolSections
