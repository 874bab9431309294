#pragma once

#include <QList>
#include <QString>

#include <functional>

class ObjectDataBase;
class PGNGeneratorBase;
class QIODevice;
class QTextStream;

// What the multi-protocol sources of both stacks write alike: the kinds of line of the
// project, the PGN and raw CAN configuration tables and the pieces of the start functions
// that differ only in the names of the stack.
namespace MultiProtocolSections {

// The names of a stack flavour in the start functions.
struct StackNames
{
    const char *protocolType;     // prefix of the protocol bits: "MP_PROT_TYPE_"
    const char *invalidParameter; // return code of a missing protocol list
    const char *notInitialized;   // return code of a protocol the build leaves out
    const char *watchdog;         // watchdog macro after a start call
    const char *lineVariable;     // loop variable over the lines ...
    const char *lineCount;        // ... and its bound
};
extern const StackNames classicNames;
extern const StackNames v4Names;

struct LineKinds
{
    bool canOpen = false; // a CANopen or CANopen + J1939 line
    bool j1939 = false;   // a J1939 line (a CANopen + J1939 line counts once its PGN tables exist)
    bool rawCan = false;  // a raw CAN line
};
LineKinds scanLines(ObjectDataBase *db);

// Hands db to the owned PGN generator, which only writes sections into the multi-protocol
// file and never runs on its own.
void preparePgnSections(PGNGeneratorBase &pgn, ObjectDataBase *db);
// Appends the PGN sections to device; the caller has flushed what its stream holds. With
// readSafety the safe groups are left out of the tables. True when a J1939 line got its
// line record.
bool writePgnSections(PGNGeneratorBase &pgn, QIODevice *device, bool multiLine, bool readSafety);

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

// The entry function's check of the protocol list and of the protocol of every CANopen,
// J1939 and raw CAN line in lines.
void writeProtocolTypeChecks(QTextStream &s, ObjectDataBase *db, const QList<quint8> &lines,
                             const StackNames &names);
// The loop that copies the protocol (and with fd the CAN FD mode) of every line into
// commonInitVars.
void writeProtocolTypeCopy(QTextStream &s, bool fd, const StackNames &names);
// The CANopen and J1939 start of the single line 0 of both protocols, selected at run time by
// *pProtType; canOpen and j1939 write the statements inside each branch.
void writeProtocolLineInit(QTextStream &s, const StackNames &names, const std::function<void()> &canOpen,
                           const std::function<void()> &j1939);
// The J1939 start of that line: managedInit (may be empty) stands between the common and the
// line call. A CAM11/CAM21 SDO server of a file withDictionary sets up line 0's objects and
// subObjects when CANopen is not started.
void writeJ1939ProtocolInit(QTextStream &s, ObjectDataBase *db, const StackNames &names, const QString &managedInit,
                            bool withDictionary, quint16 objects, quint16 subObjects);

// J1939 setting cia510serversupport is 1.
bool cia510Server(ObjectDataBase *db);
// Setting isotp_connection_cnt (low byte) asks for ISO-TP connections.
bool isoTpConfigured(ObjectDataBase *db);

// Check block after a start call, as the dictionary generator of the flavour writes it.
using RetValCheck = void (*)(QTextStream &, quint8);
// In the function of a J1939 line: the line's dictionary of a CAM11/CAM21 SDO server (a file
// withDictionary, a line with objects), its od_assign part starting at assignOffset. True
// when written.
bool writeCia510LineOdInit(QTextStream &s, ObjectDataBase *db, bool withDictionary, quint16 assignOffset,
                           quint16 objects, quint16 subObjects);
// In the function of a line: ISO-TP with isoTp, then udsLineInit (nothing when empty).
void writeIsoTpAndUds(QTextStream &s, bool isoTp, const QString &udsLineInit, RetValCheck check);
// The body of the finish function: PDO routing when active, else emptyComment.
void writeFinishBody(QTextStream &s, ObjectDataBase *db, const char *emptyComment, RetValCheck check);

} // namespace MultiProtocolSections
