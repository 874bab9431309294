/*
 * Reads the stored "line<n>type" values as line types and decides which content each type takes.
 * It also reads and rewrites comma-separated settings that hold one element per project line.
 * PerLineList splits the stored text once in its constructor and keeps the project lines sorted.
 * Every accessor finds a line's element by counting the project lines below it through position().
 * The with... methods and trimmed() leave the object unchanged and return new stored text; reading
 * that text needs a new PerLineList.
 */
#include "perlinelist.h"
#include "valueranges.h"

#include "helper.h"

#include <QCoreApplication>

#include <algorithm>

// ---- ProjectLines ------------------------------------------------------------------------------

QList<quint8> ProjectLines::fromNodes(const QList<quint8> &nodes)
{
    QList<quint8> lines;
    for (quint8 node : nodes) {
        // Nodes at or above MaxLines are dropped here, so the clipboard and staging nodes never
        // get an element.
        if (isProjectLine(node))
            lines.append(node);
    }
    // Sorting makes element k belong to the k-th lowest line whatever order the nodes come in,
    // e.g. {5, 0, 254, 2} gives {0, 2, 5}.
    std::sort(lines.begin(), lines.end());
    return lines;
}

LineType ProjectLines::lineType(const QString &stored)
{
    // Each case label is the enum cast back to int, so the matched numbers are the enum's own
    // values; 3 or any other number falls to Unknown.
    switch (Helper::toDecimal(stored)) {
    case int(LineType::CANopen):
        return LineType::CANopen;
    case int(LineType::J1939):
        return LineType::J1939;
    case int(LineType::RawCAN):
        return LineType::RawCAN;
    case int(LineType::CANopenJ1939):
        return LineType::CANopenJ1939;
    default:
        return LineType::Unknown;
    }
}

bool ProjectLines::isKnownType(const QString &stored)
{
    bool ok = false;
    const qint64 number = Helper::toDecimal(stored, &ok);
    // ok keeps a text that does not parse from passing the comparison with 0, so only a text that
    // reads as 0 counts as the unset type, although lineType() returns Unknown for it.
    return ok && (number == int(LineType::Unknown) || lineType(stored) != LineType::Unknown);
}

QString ProjectLines::typeRefusal(quint8 line, const QString &stored)
{
    // An empty value is not refused.
    if (stored.isEmpty() || isKnownType(stored))
        return QString();
    // The two-argument arg() fills %2 and %3 in one pass, so a "%3" inside stored is not replaced
    // again.
    return QCoreApplication::translate("ProjectLines",
                                       "Line %1 has the type \"%2\" (GeneralSettings %3), which is none of 0 (no "
                                       "protocol), 1 (CANopen), 2 (J1939), 4 (raw CAN) and 5 (CANopen and J1939).")
        .arg(line)
        .arg(stored, lineTypeItem(line));
}

QString ProjectLines::lineTypeItem(quint8 line)
{
    return QStringLiteral("line%1type").arg(line);
}

bool ProjectLines::carriesCANopen(LineType type)
{
    return type == LineType::CANopen || type == LineType::CANopenJ1939;
}

bool ProjectLines::carriesJ1939(LineType type)
{
    return type == LineType::J1939 || type == LineType::CANopenJ1939;
}

bool ProjectLines::carriesRawCAN(LineType type)
{
    return type == LineType::RawCAN;
}

bool ProjectLines::takes(LineType type, LineContent content, bool cia510Server)
{
    switch (content) {
    case LineContent::Objects:
        // A combined CANopen and J1939 line takes objects through carriesCANopen; a plain J1939
        // line takes them only with the server.
        return carriesCANopen(type) || (type == LineType::J1939 && cia510Server);
    case LineContent::Pgns:
        return carriesJ1939(type);
    case LineContent::CanIds:
        return carriesRawCAN(type);
    }
    // Reached only for a content value outside the enum's three members.
    return false;
}

QString ProjectLines::protocolName(LineType type)
{
    switch (type) {
    case LineType::CANopen:
        return QCoreApplication::translate("ProjectLines", "CANopen");
    case LineType::J1939:
        return QCoreApplication::translate("ProjectLines", "J1939");
    case LineType::RawCAN:
        return QCoreApplication::translate("ProjectLines", "raw CAN");
    case LineType::CANopenJ1939:
        return QCoreApplication::translate("ProjectLines", "CANopen and J1939");
    case LineType::Unknown:
        break;
    }
    return QString();
}

// ---- PerLineList -------------------------------------------------------------------------------

PerLineList::PerLineList(const QString &stored, const QList<quint8> &lines,
                         const QString &defaultValue)
    : stored(stored),
      pieces(stored.isEmpty() ? QStringList() : stored.split(QLatin1Char(','), Qt::KeepEmptyParts)),
      lines(ProjectLines::fromNodes(lines)),
      defaultValue(defaultValue)
{
}

QString PerLineList::defaultFor(const QString &item)
{
    // The list's own table holds it; the items are named alike in both settings tables.
    const QString general = ValueRanges::defaultValue(QStringLiteral("GeneralSettings"), item);
    // The first non-empty default wins: GeneralSettings, then J1939Settings.
    if (!general.isEmpty())
        return general;
    const QString j1939 = ValueRanges::defaultValue(QStringLiteral("J1939Settings"), item);
    if (!j1939.isEmpty())
        return j1939;
    // Names have none, nor has the periodic-identifier CAN-ID, whose empty element is the
    // "none" the generator writes for it; every other list holds numbers.
    return item == QLatin1String("co_node_id_fct") || item == QLatin1String("uds_rdbip_canid") ? QString()
                                                                                                : QStringLiteral("0");
}

int PerLineList::position(const QList<quint8> &lines, quint8 line)
{
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [line](quint8 other) { return ProjectLines::isProjectLine(other) && other < line; }));
}

QString PerLineList::storedElement(quint8 line) const
{
    if (pieces.isEmpty())
        return QString();
    const int at = position(lines, line);
    return at < pieces.size() ? pieces.at(at) : pieces.constLast();
}

QString PerLineList::element(quint8 line) const
{
    const QString piece = storedElement(line);
    // Trimming is for the blank check only; a non-blank piece is returned with its spaces.
    return piece.trimmed().isEmpty() ? defaultValue : piece;
}

QStringList PerLineList::elements() const
{
    QStringList result;
    for (quint8 line : lines)
        result.append(element(line));
    return result;
}

bool PerLineList::keeps(quint8 line, const QString &value) const
{
    // A blank element is written as the value it shows, so it is stored plainly.
    const QString stored = storedElement(line);
    // E.g. with an empty stored element and default "0", keeps(line, "0") is true.
    return stored == value || (stored.isEmpty() && element(line) == value);
}

QString PerLineList::withElement(quint8 line, const QString &value) const
{
    QStringList result = pieces;
    const int at = position(lines, line);
    // A line without an element so far read the last one; it keeps reading it.
    const QString fill = pieces.isEmpty() ? QString() : pieces.constLast();
    while (result.size() <= at)
        result.append(fill);
    result[at] = value;
    return result.join(QLatin1Char(','));
}

QString PerLineList::withLineAdded(quint8 line) const
{
    QList<quint8> with = lines;
    if (!with.contains(line))
        with.append(line);
    // Nothing stored, or an element for every line already: nothing to give.
    if (pieces.isEmpty() || pieces.size() >= with.size())
        return stored;
    const int at = position(lines, line);
    QStringList result = pieces;
    if (at < pieces.size()) {
        // The piece the line read so far is duplicated, so it keeps that piece and the later lines
        // keep theirs, which gives "a,b,b".
        result.insert(at, pieces.at(at));
    } else {
        while (result.size() <= at)
            result.append(pieces.constLast());
    }
    return result.join(QLatin1Char(','));
}

QString PerLineList::withLineRemoved(quint8 line) const
{
    const int at = position(lines, line);
    // Nothing changes when line is no project line, when it has no own piece (it read the last
    // one) or when only one piece is left.
    if (!lines.contains(line) || at >= pieces.size() || pieces.size() <= 1)
        return stored;
    QStringList result = pieces;
    result.removeAt(at);
    return result.join(QLatin1Char(','));
}

QString PerLineList::trimmed() const
{
    // At least one element is kept even with no lines. E.g. "a,b,c,d" with lines {0, 2} becomes
    // "a,b".
    const int count = qMax<int>(1, int(lines.size()));
    if (pieces.size() <= count)
        return stored;
    return pieces.mid(0, count).join(QLatin1Char(','));
}
