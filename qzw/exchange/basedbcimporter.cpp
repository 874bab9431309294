/*
 * Reads a DBC file into plain per-message tables for the importer that asked for it, and does not
 * write them to the project itself. readFile parses the file through DbcReader. It then drops what
 * cannot become a frame: messages of independent signals, identifiers beyond 29 bits and signals
 * of 0 bits. It settles cycle times and collects a remark for each kind of information a line
 * cannot keep. doImport runs readFile with directions kept and copies every message into tables
 * keyed by identifier: name, comment, DLC, source line, cycle time, whether it is received and its
 * signals in start-bit order. It emits the remarks through importError and marks the run as
 * yielding without writes.
 */
#include "basedbcimporter.h"

#include "dbckit/dbcreader.h"

#include "eightbittext.h"
#include "helper.h"
#include "exchange/exchangelog.h"
#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// True when the signal's range says nothing its bits and scaling do not say already: none
// given ([0|0]), or the whole range of its raw values.
bool rangeOfItsBits(const DbcSignal &signal)
{
    // A range of [0|0] is taken as no range given at all.
    if (signal.minimum == 0 && signal.maximum == 0)
        return true;
    // A raw range is worked out only for integer signals of 1 to 64 bits; a float, or an odd
    // length, with a range given counts as ranged.
    if (signal.valueType != 0 || signal.length == 0 || signal.length > 64)
        return false;
    // span is 2 to the power of length: 8 bits give raw 0 to 255 unsigned, or -128 to 127 signed.
    const double span = std::ldexp(1.0, int(signal.length));
    const double rawMinimum = signal.isSigned ? -span / 2 : 0;
    const double rawMaximum = (signal.isSigned ? span / 2 : span) - 1;
    // For example, 8 bits unsigned with factor 0.5 and offset -10 give low -10 and high 117.5.
    double low = signal.offset + signal.factor * rawMinimum;
    double high = signal.offset + signal.factor * rawMaximum;
    // A negative factor turns the ends round.
    if (low > high)
        std::swap(low, high);
    // A relative tolerance, absolute below 1, so that the rounding in the file's decimal text
    // still matches the computed ends.
    const auto same = [](double a, double b) {
        return std::fabs(a - b) <= 1e-9 * qMax(1.0, qMax(std::fabs(a), std::fabs(b)));
    };
    return same(signal.minimum, low) && same(signal.maximum, high);
}

} // namespace

BASEDBCImporter::BASEDBCImporter() = default;

QString BASEDBCImporter::deviceNode(const DbcDatabase &db)
{
    // The device node counts only when the attribute names a node the file declares; otherwise it
    // is empty.
    const QString node = dbcAttribute(db.attributes, QStringLiteral("vorlin_device"));
    return !node.isEmpty() && db.nodes.contains(node) ? node : QString();
}

bool BASEDBCImporter::sentByDevice(const DbcMessage &message, const QString &device)
{
    // With no device every message counts as sent, so nothing is marked received.
    return device.isEmpty() || message.transmitter == device || message.transmitters.contains(device);
}

bool BASEDBCImporter::readFile(const QString &path, DbcDatabase &db, QString &error,
                               QStringList &remarks, bool directionsKept)
{
    if (path.isEmpty()) {
        error = tr("No readable DBC file has been given for the import.");
        return false;
    }
    DbcReader reader;
    if (!reader.parseFile(path)) {
        error = tr("The file %1 could not be read as a DBC file: %2").arg(path, reader.errorString());
        return false;
    }
    // Remarks are gathered only after a successful parse; a failed parse leaves db as it was.
    db = reader.database();
    if (reader.readAsWindows1252())
        remarks << EightBitText::windows1252Remark(path);
    const QStringList warnings = reader.warnings();
    if (!warnings.isEmpty())
        remarks << tr("%n line(s) of %1 could not be read and were skipped:\n%2", nullptr,
                      int(warnings.size()))
                       .arg(path, listed(warnings));

    // Its identifier is no frame's: its signals would land on a CAN-ID or PGN of their own.
    QStringList independent;
    // Walks backwards so that removeAt never shifts a message not yet visited; prepend over the
    // reversed signals keeps the list in file order.
    for (qsizetype m = db.messages.size() - 1; m >= 0; --m) {
        if (!isIndependentSignalsMessage(db.messages.at(m)))
            continue;
        const QList<DbcSignal> &list = db.messages.at(m).signalList;
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            independent.prepend(atLine(it->sourceLine, it->name));
        db.messages.removeAt(m);
    }
    if (!independent.isEmpty())
        remarks << tr("%n signal(s) of %1 belong to no frame (VECTOR__INDEPENDENT_SIG_MSG) and were "
                      "not imported:\n%2", nullptr, int(independent.size()))
                       .arg(path, listed(independent));

    // Cut to 29 bits, such an identifier would name another frame (3758096639 would be 0xFF).
    QStringList beyondIds;
    // The same backward walk and prepend as above, so the list stays in file order.
    for (qsizetype m = db.messages.size() - 1; m >= 0; --m) {
        const DbcMessage &message = db.messages.at(m);
        if (message.frameId() <= 0x1FFFFFFFu)
            continue;
        beyondIds.prepend(atLine(message.sourceLine, tr("%1 (identifier %2)").arg(message.name).arg(message.id)));
        db.messages.removeAt(m);
    }
    // Kept apart from remarks so that the error for a file left without messages can still give
    // this reason.
    QString beyondRemark;
    if (!beyondIds.isEmpty()) {
        beyondRemark = tr("%n message(s) of %1 have an identifier beyond the 29 bits of an extended CAN "
                          "identifier (bit 31 aside, which marks an extended frame) and were not imported "
                          "with their signals:\n%2", nullptr, int(beyondIds.size()))
                           .arg(path, listed(beyondIds));
        remarks << beyondRemark;
    }
    QStringList noBits;
    for (DbcMessage &message : db.messages) {
        for (const DbcSignal &signal : std::as_const(message.signalList)) {
            if (signal.length == 0)
                noBits << atLine(signal.sourceLine, QStringLiteral("%1 (%2)").arg(signal.name, message.name));
        }
        // The zero-length signals are listed first and then removed, so no later step sees them.
        message.signalList.removeIf([](const DbcSignal &signal) { return signal.length == 0; });
    }
    if (!noBits.isEmpty())
        remarks << tr("%n signal(s) of %1 have a length of 0 bits, which holds no value, and were not "
                      "imported:\n%2", nullptr, int(noBits.size()))
                       .arg(path, listed(noBits));

    // An empty or foreign file reads as a DBC without frames: that is no successful import.
    if (db.messages.isEmpty()) {
        // When every message had an identifier beyond 29 bits, the error names that reason too.
        error = tr("The file %1 holds no message (BO_) that can be imported; nothing was imported.").arg(path);
        if (!beyondRemark.isEmpty())
            error += QLatin1Char('\n') + beyondRemark;
        return false;
    }
    // Without kept directions the device is empty, and realNodes then drops only empty names and
    // the no-node name.
    const QString device = directionsKept ? deviceNode(db) : QString();

    // Runs after the removals above, so only messages that will be imported are checked and
    // remarked on.
    takeCycleTimes(path, db, remarks);

    QStringList bigEndian;
    QStringList oddFloats;
    QStringList unsignedNow;
    QStringList valuesLost;
    QStringList nodes;
    QStringList extendedMultiplexing;
    int scaled = 0;
    int ranged = 0;
    int withUnit = 0;
    int described = 0;
    int sent = 0;
    int received = 0;
    // Empty names, the no-node name, the device itself and repeated names are no loss, so they are
    // left out; the order of first mention is kept.
    const auto realNodes = [&device](const QStringList &names) {
        QStringList result;
        for (const QString &name : names) {
            if (!name.isEmpty() && name != dbcNoNode() && name != device && !result.contains(name))
                result << name;
        }
        return result;
    };
    for (const DbcMessage &message : std::as_const(db.messages)) {
        const QStringList senders = realNodes(QStringList(message.transmitter) + message.transmitters);
        if (!senders.isEmpty()) {
            nodes << atLine(message.sourceLine, tr("%1 (sent by %2)").arg(message.name, senders.join(QLatin1String(", "))));
            ++sent;
        }
        for (const DbcSignal &signal : message.signalList) {
            const QString named = QStringLiteral("%1 (%2)").arg(signal.name, message.name);
            const QString entry = atLine(signal.sourceLine, named);
            if (signal.bigEndian)
                bigEndian << entry;
            // A float whose width gives no real type comes back as an integer type, so it is
            // listed as imported as an integer.
            const ushort type = signalDataType(signal);
            if (signal.valueType != 0 && type != CAN::DT_REAL32 && type != CAN::DT_REAL64)
                oddFloats << entry;
            else if (signal.valueType == 0 && signal.isSigned && !COHelper::isSigned(type))
                unsignedNow << atLine(signal.sourceLine, tr("%1, %n bit(s)", nullptr, int(signal.length)).arg(named));
            // One signal may add to several counters but enters valuesLost only once; each bool
            // adds 0 or 1.
            const bool isScaled = signal.factor != 1 || signal.offset != 0;
            const bool isRanged = !rangeOfItsBits(signal);
            scaled += isScaled;
            ranged += isRanged;
            withUnit += !signal.unit.isEmpty();
            described += !signal.valueDescriptions.isEmpty();
            if (isScaled || isRanged || !signal.unit.isEmpty() || !signal.valueDescriptions.isEmpty())
                valuesLost << entry;
            const QStringList receivers = realNodes(signal.receivers);
            if (!receivers.isEmpty()) {
                nodes << atLine(signal.sourceLine,
                                tr("%1 (received by %2)").arg(named, receivers.join(QLatin1String(", "))));
                ++received;
            }
            if (!signal.multiplexerName.isEmpty())
                extendedMultiplexing << atLine(signal.multiplexerLine,
                                               tr("%1 (multiplexed by %2 at %3)")
                                                   .arg(named, signal.multiplexerName,
                                                        signal.multiplexerRanges.join(QLatin1String(", "))));
        }
    }
    if (!oddFloats.isEmpty())
        remarks << tr("%n floating-point signal(s) of %1 have a width of neither 32 nor 64 bits and "
                      "were imported as integers:\n%2", nullptr, int(oddFloats.size()))
                       .arg(path, listed(oddFloats));
    if (!unsignedNow.isEmpty())
        remarks << tr("%n signed signal(s) of %1 have a width without a signed data type and were "
                      "imported as unsigned:\n%2", nullptr, int(unsignedNow.size()))
                       .arg(path, listed(unsignedNow));
    // Each part names one kind of loss with its own count, so the remark reads, for example, "the
    // factor and offset of 3 signal(s), the unit of 2 signal(s)".
    if (!valuesLost.isEmpty()) {
        QStringList parts;
        if (scaled > 0)
            parts << tr("the factor and offset of %n signal(s)", nullptr, scaled);
        if (ranged > 0)
            parts << tr("the minimum and maximum of %n signal(s)", nullptr, ranged);
        if (withUnit > 0)
            parts << tr("the unit of %n signal(s)", nullptr, withUnit);
        if (described > 0)
            parts << tr("the value descriptions of %n signal(s)", nullptr, described);
        remarks << rawValuesRemark(path, parts, valuesLost);
    }
    if (!nodes.isEmpty()) {
        QStringList parts;
        if (sent > 0)
            parts << tr("the senders of %n message(s)", nullptr, sent);
        if (received > 0)
            parts << tr("the receivers of %n signal(s)", nullptr, received);
        remarks << tr("A line has no nodes; these were not imported from %1: %2.\n%3")
                       .arg(path, parts.join(QLatin1String(", ")), listed(nodes));
    }
    // Signals with SG_MUL_VAL_ keep only the name suffix from projectSignalName, not the
    // multiplexer signal or its ranges.
    if (!extendedMultiplexing.isEmpty())
        remarks << tr("%n signal(s) of %1 are multiplexed by another signal than their message's "
                      "multiplexer (SG_MUL_VAL_); a line keeps only the multiplexer value in their "
                      "name, not the signal and values given:\n%2", nullptr, int(extendedMultiplexing.size()))
                       .arg(path, listed(extendedMultiplexing));
    if (!bigEndian.isEmpty())
        remarks << tr("The byte order of %n big-endian signal(s) of %1 was not kept; each was "
                      "placed on the lowest bits it covers:\n%2", nullptr, int(bigEndian.size()))
                       .arg(path, listed(bigEndian));
    return true;
}

// Leaves each kept message with at most one GenMsgCycleTime attribute, holding a decimal number
// from 0 to 65535, or none at all.
void BASEDBCImporter::takeCycleTimes(const QString &path, DbcDatabase &db, QStringList &remarks)
{
    const QString name = QStringLiteral("GenMsgCycleTime");
    QStringList noNumber;
    QStringList cut;
    // A number of milliseconds, cut to what a line holds; false when it is none.
    const auto check = [&](QString &value, int line, const QString &owner) {
        bool ok = false;
        // Decimal, as every DBC number: "0100" is 100 ms, not 64; "0x" hexadecimal as some
        // tools write it.
        const QString trimmed = value.trimmed();
        const quint64 ms = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                               ? Helper::toUInt64(trimmed, &ok)
                               : Helper::toUnsignedDecimal(trimmed, &ok);
        const QString entry = atLine(line, tr("%1: \"%2\"").arg(owner, value));
        if (!ok) {
            noNumber << entry;
            return false;
        }
        // For example, "70000" becomes "65535" and is listed in cut, while "0100" becomes "100".
        if (ms > 0xFFFF) {
            cut << entry;
            value = QString::number(0xFFFF);
        } else {
            value = QString::number(ms);
        }
        return true;
    };

    // An attribute that a message does not set has its default (BA_DEF_DEF_).
    QString defaultValue;
    int defaultLine = 0;
    // The default is used only when it is defined for messages and is not empty; an unreadable
    // default is dropped, so messages without a value of their own then get none.
    const DbcAttributeDefinition *definition = db.attributeDefinition(name);
    if (definition && definition->object == DbcAttributeDefinition::Object::Message
        && !definition->defaultValue.isEmpty()) {
        defaultValue = definition->defaultValue;
        defaultLine = definition->defaultLine;
        if (!check(defaultValue, defaultLine, tr("the default")))
            defaultValue.clear();
    }
    for (DbcMessage &message : db.messages) {
        DbcAttributeValue *own = nullptr;
        // Only the last attribute of that name is checked and rewritten in place.
        for (DbcAttributeValue &attribute : message.attributes) {
            if (attribute.name == name)
                own = &attribute; // the last one counts
        }
        if (!own) {
            // A default of 0 is not copied, since a cycle time of 0 is not stored by doImport
            // anyway.
            if (!defaultValue.isEmpty() && defaultValue != QLatin1String("0"))
                message.attributes.append({name, defaultValue, defaultLine});
            continue;
        }
        // An unreadable value of its own removes every attribute of that name, so the default does
        // not take its place either.
        if (check(own->value, own->sourceLine, message.name))
            continue;
        message.attributes.removeIf([&name](const DbcAttributeValue &a) { return a.name == name; });
    }
    if (!noNumber.isEmpty())
        remarks << tr("%n cycle time(s) of %1 are no whole number of milliseconds and were not "
                      "imported; the messages concerned have none:\n%2", nullptr, int(noNumber.size()))
                       .arg(path, listed(noNumber));
    if (!cut.isEmpty())
        remarks << tr("%n cycle time(s) of %1 are longer than 65535 ms, the longest a line holds, "
                      "and were imported as 65535 ms:\n%2", nullptr, int(cut.size()))
                       .arg(path, listed(cut));
}

quint16 BASEDBCImporter::cycleTimeOf(const DbcMessage &message)
{
    // Reads the value takeCycleTimes left behind, at most 65535; 0 means the message has no cycle
    // time.
    return quint16(Helper::toUnsignedAtMost(dbcAttribute(message.attributes, QStringLiteral("GenMsgCycleTime")), 0xFFFF));
}

QString BASEDBCImporter::atLine(int line, const QString &text)
{
    return tr("line %1: %2").arg(line).arg(text);
}

// Matches either the VECTOR__INDEPENDENT_SIG_MSG name or the identifier 0xC0000000.
bool BASEDBCImporter::isIndependentSignalsMessage(const DbcMessage &message)
{
    // Bit 30 beside the extended flag is no CAN identifier.
    return message.name == QLatin1String("VECTOR__INDEPENDENT_SIG_MSG") || message.id == 0xC0000000u;
}

ushort BASEDBCImporter::signalDataType(const DbcSignal &signal)
{
    // A float gets a real type only at its exact width: a 16-bit float falls through to an integer
    // type for 16 bits.
    if (signal.valueType == 1 && signal.length == 32)
        return CAN::DT_REAL32;
    if (signal.valueType == 2 && signal.length == 64)
        return CAN::DT_REAL64;
    // The length is capped at 0xFFFF before it is narrowed, so that a larger length cannot wrap to
    // a small one.
    return getDataTypeForBitSize(quint16(qMin<quint32>(signal.length, 0xFFFF)), signal.isSigned);
}

QString BASEDBCImporter::projectSignalName(const DbcSignal &signal)
{
    // A multiplexed signal keeps its indicator in the name, e.g. "Speed m3", so signals of
    // different multiplexer values stay apart.
    if (signal.multiplexIndicator.isEmpty())
        return signal.name;
    return signal.name + QLatin1Char(' ') + signal.multiplexIndicator;
}

QList<const DbcSignal *> BASEDBCImporter::signalsInBitOrder(const DbcMessage &message)
{
    QList<const DbcSignal *> list;
    list.reserve(message.signalList.size());
    for (const DbcSignal &signal : message.signalList)
        list << &signal;
    // The sort is stable, so signals with the same start bit keep the order of the file.
    std::stable_sort(list.begin(), list.end(), [](const DbcSignal *a, const DbcSignal *b) {
        return placedStartBit(*a) < placedStartBit(*b);
    });
    return list;
}

QString BASEDBCImporter::uniqueName(const QString &name, QSet<QString> &used)
{
    // Gives "X", then "X_2", "X_3" and so on, and records the result as used.
    QString result = name;
    for (int n = 2; used.contains(result); ++n)
        result = name + QLatin1Char('_') + QString::number(n);
    used.insert(result);
    return result;
}

quint16 BASEDBCImporter::startBitOfLine(const QString &line)
{
    // Takes an SG_ line split on single spaces. In "SG_ Speed : 0|16@1+" field 2 is ":", so
    // start|length is field 3 and the start is 0. In "SG_ Speed m1 : 8|8@1+" the indicator moves
    // it to field 4.
    const QStringList fields = line.trimmed().split(QLatin1Char(' '));
    const int position = fields.value(2) != QLatin1String(":") ? 4 : 3;
    // A start the reader would refuse sorts first instead of wrapping.
    return quint16(Helper::toUnsignedAtMost(fields.value(position).section(QLatin1Char('|'), 0, 0), 0xFFFF));
}

bool BASEDBCImporter::lessByStartBit(const QString &first, const QString &second)
{
    return startBitOfLine(first) < startBitOfLine(second);
}

// Compares the start bits doImport stored, which come from placedStartBit.
bool BASEDBCImporter::lessSignalByStartBit(const DBCSignal &first, const DBCSignal &second)
{
    return first.startBit < second.startBit;
}

void BASEDBCImporter::doImport()
{
    beginImport();
    qCDebug(lcExchange) << Q_FUNC_INFO << "Importing " << importFile;

    DbcDatabase db;
    QString error;
    QStringList remarks;
    // Directions are kept, so messages not sent by the device node can be marked as received
    // below.
    if (!readFile(importFile, db, error, remarks, true)) {
        failImport(error);
        finishImport();
        return;
    }
    const QString device = deviceNode(db);
    for (const DbcMessage &message : std::as_const(db.messages)) {
        // An identifier goes into receivedIds only when a device node is named and does not send
        // the message.
        canIds << message.id;
        if (!sentByDevice(message, device))
            receivedIds.insert(message.id);
        messageNames.insert(message.id, message.name);
        if (!message.comment.isEmpty())
            messageComments.insert(message.id, message.comment);
        dlcs.insert(message.id, message.dlc);
        messageLines.insert(message.id, message.sourceLine);
        // A cycle time of 0 is not stored, so a message without one has no entry.
        if (const quint16 cycle = cycleTimeOf(message))
            cycleTimes.insert(message.id, cycle);
        // Creates the entry even for a message without signals, so every identifier has a signal
        // list.
        QList<DBCSignal> &list = signalTable[message.id];
        for (const DbcSignal *signal : signalsInBitOrder(message)) {
            DBCSignal s;
            s.dataType = signalDataType(*signal);
            s.factor = signal->factor;
            s.offset = signal->offset;
            s.minimum = signal->minimum;
            s.maximum = signal->maximum;
            s.startBit = placedStartBit(*signal);
            s.length = quint16(signal->length);
            // The unit is stored wrapped in double quotes.
            s.unit = QLatin1Char('"') + signal->unit + QLatin1Char('"');
            s.name = projectSignalName(*signal);
            s.bigEndian = signal->bigEndian;
            s.sourceLine = signal->sourceLine;
            s.comment = signal->comment;
            list << s;
        }
    }
    // Remarks go through importError directly, not failImport, so they inform the caller without
    // failing the run.
    for (const QString &remark : std::as_const(remarks))
        Q_EMIT importError(remark);
    // The messages go to the importer that asked for them, which writes them.
    if (!canIds.isEmpty())
        yieldWithoutWrites();
    // readFile has refused a file without messages, so canIds is never empty here and the run is
    // never failed for writing nothing.
    finishImport();
}
