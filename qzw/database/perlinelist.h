#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a project line carries: the value of its GeneralSettings item "line<n>type".
enum class LineType : int {
    Unknown = 0,
    CANopen = 1,
    J1939 = 2,
    RawCAN = 4,
    CANopenJ1939 = 5,
};

// What a line holds, each written by the outputs of one protocol: objects (CANopen), PGNs
// (J1939), CAN-IDs (raw CAN).
enum class LineContent {
    Objects,
    Pgns,
    CanIds,
};

// The lines of a project and their types, decided in one place.
namespace ProjectLines {

// Lines are nodes below this; 254 is the object clipboard and 255 the profile/staging node.
constexpr quint8 MaxLines = 32;

inline bool isProjectLine(quint8 node)
{
    return node < MaxLines;
}

// The project lines among nodes, ascending.
QList<quint8> fromNodes(const QList<quint8> &nodes);

// The stored "line<n>type" text read as a decimal number; anything else is Unknown.
LineType lineType(const QString &stored);
// Whether the stored text is a type this system writes: 1, 2, 4 or 5, or 0 for a line whose
// protocol is not chosen yet (the EnergyBus edition adds its lines so). "3" or "x" is none.
bool isKnownType(const QString &stored);
// Why the project cannot take stored as the type of line, naming both; empty when it can (a
// known type, or none stored, which the open completes).
QString typeRefusal(quint8 line, const QString &stored);
QString lineTypeItem(quint8 line);

bool carriesCANopen(LineType type);
bool carriesJ1939(LineType type);
bool carriesRawCAN(LineType type);

// The one rule of which content a line takes: objects a line that carries CANopen, or a J1939
// line whose objects the CiA 510 SDO server serves (cia510Server: J1939Settings
// "cia510serversupport" is 1); PGNs a line that carries J1939; CAN-IDs a raw-CAN line. A line
// without a type takes nothing: no output reads it.
bool takes(LineType type, LineContent content, bool cia510Server);
// The protocol of the type as messages name it ("CANopen", "CANopen and J1939", ...); empty
// for a line without a type.
QString protocolName(LineType type);

} // namespace ProjectLines

// A setting that holds one comma-separated element per project line. Element k belongs to the
// k-th project line in ascending line order, so removing a line removes its element and moves
// the later ones down. A line without its own element takes the last element; an empty
// element takes the item's default. Elements are stored as written (not trimmed).
class PerLineList
{
public:
    PerLineList(const QString &stored, const QList<quint8> &lines, const QString &defaultValue);

    // The default of an empty element: the item's default in the range table (the buffer
    // sizes), none for names and for the periodic-identifier CAN-ID (empty is its "none"), and
    // 0 for every other list, which holds numbers.
    static QString defaultFor(const QString &item);
    // The position of line among lines; a line that is not one of them takes the position it
    // would be inserted at.
    static int position(const QList<quint8> &lines, quint8 line);

    // The element of line after the rules above.
    QString element(quint8 line) const;
    // The element of line as stored (a missing one is the last; an empty one stays empty), for
    // checks that tell an unset element from a set one.
    QString storedElement(quint8 line) const;
    // One element per project line, in line order.
    QStringList elements() const;

    // True when line holds value already, so writing it changes nothing any line reads (an
    // empty element written back as the default it shows, a line's inherited element).
    bool keeps(quint8 line, const QString &value) const;
    // Stored text with line's element replaced (missing elements before it are filled with
    // the element each of those lines reads today).
    QString withElement(quint8 line, const QString &value) const;
    // Stored text once line has become a project line: it keeps the element it read so far.
    QString withLineAdded(quint8 line) const;
    // Stored text once line is removed; lines must still contain it.
    QString withLineRemoved(quint8 line) const;
    // Stored text cut to one element per line (unchanged when it has no more).
    QString trimmed() const;

private:
    QString stored;
    QStringList pieces;
    QList<quint8> lines;
    QString defaultValue;
};
