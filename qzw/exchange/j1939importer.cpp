#include "j1939importer.h"

#include "eightbittext.h"
#include "helper.h"
#include "exchange/exchangelog.h"
#include "odlane/canopentypes.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 receive = ObjectDataBase::DirectionReceive;
constexpr int recordFields = 30;

// Decimal number of a whole text; ok false for anything else.
quint32 decimal(const QString &text, bool *ok = nullptr)
{
    bool read = false;
    const quint64 value = Helper::toUnsignedDecimal(text, &read);
    read = read && value <= 0xFFFFFFFFu;
    if (ok)
        *ok = read;
    return read ? quint32(value) : 0;
}

// Start bit of one position ("2" or "2.5"); false when no byte or bit is given.
bool singlePosition(const QString &text, quint16 &start)
{
    bool byteOk = false;
    bool bitOk = true;
    const int dot = text.indexOf(QLatin1Char('.'));
    const quint32 byte = decimal(dot < 0 ? text : text.left(dot), &byteOk);
    quint32 bit = 1;
    if (dot >= 0)
        bit = decimal(text.mid(dot + 1), &bitOk);
    // A start beyond 16 bits would wrap onto another bit.
    if (!byteOk || !bitOk || byte == 0 || bit == 0 || byte > 0x2000 || bit > 8)
        return false;
    start = quint16((byte - 1) * 8 + (bit - 1));
    return true;
}

// PGN or SPN field of a record: decimal ("0100" is 100), or hexadecimal with "0x"; ok false
// for anything else.
quint32 numberOfField(const QString &text, bool *ok)
{
    const QString trimmed = text.trimmed();
    bool read = false;
    const quint64 value = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                              ? Helper::toUInt64(trimmed, &read)
                              : Helper::toUnsignedDecimal(trimmed, &read);
    read = read && value <= 0xFFFFFFFFu;
    *ok = read;
    return read ? quint32(value) : 0;
}

} // namespace

J1939Importer::J1939Importer() = default;

bool J1939Importer::getCycleTimeAndInhibitTime(quint16 &cycleTime, quint16 &inhibitTime,
                                               const QString &text, QStringList *notes)
{
    // A number with its unit, with or without a blank between them ("100 ms", "100ms"); a
    // number inside a word ("J1939-71") or without a word after it is no time.
    static const QRegularExpression time(
        QStringLiteral("(?<![\\w.])(\\d+(?:\\.\\d+)?)(?:\\s*([A-Za-z]+))?"));
    const auto note = [notes](const QString &item) {
        if (notes)
            *notes << item;
    };
    const bool inhibitText = text.contains(QLatin1String("faster"));
    QList<quint16> values;
    QRegularExpressionMatchIterator it = time.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString unit = match.captured(2);
        if (unit.isEmpty()) {
            // A rate that is a bare number says neither ms nor s.
            if (match.captured(0) == text.trimmed())
                note(tr("\"%1\" has no unit; the time was not taken").arg(match.captured(0)));
            continue;
        }
        const QString lower = unit.toLower();
        double factor = 0;
        if (lower == QLatin1String("ms") || lower.startsWith(QLatin1String("msec")) || lower.startsWith(QLatin1String("millisec")))
            factor = 1;
        else if (lower == QLatin1String("s") || lower.startsWith(QLatin1String("sec")))
            factor = 1000;
        else if (lower == QLatin1String("min") || lower == QLatin1String("mins") || lower.startsWith(QLatin1String("minute")))
            factor = 60000;
        else if (lower == QLatin1String("h") || lower == QLatin1String("hr") || lower == QLatin1String("hrs")
                 || lower.startsWith(QLatin1String("hour")))
            factor = 3600000;
        if (factor == 0) {
            note(tr("\"%1\": the unit \"%2\" is no unit of time; the time was not taken")
                     .arg(match.captured(0), unit));
            continue;
        }
        const double ms = match.captured(1).toDouble() * factor;
        const double rounded = std::round(ms);
        if (rounded > 0xFFFF) {
            note(tr("\"%1\" is longer than 65535 ms, the longest a group holds, and was taken as "
                    "65535 ms").arg(match.captured(0)));
            values << quint16(0xFFFF);
            continue;
        }
        // "0.1 s" is 100 ms, though not exactly so in binary.
        if (std::fabs(rounded - ms) > 1e-6)
            note(tr("\"%1\" was rounded to %2 ms").arg(match.captured(0)).arg(qint64(rounded)));
        values << quint16(rounded);
    }
    if (values.size() == 1) {
        (inhibitText ? inhibitTime : cycleTime) = values.at(0);
        return true;
    }
    if (values.size() == 2) {
        cycleTime = values.at(0);
        inhibitTime = values.at(1) > values.at(0) ? 0 : values.at(1);
        return true;
    }
    if (values.size() > 2)
        qCDebug(lcExchange) << "UNhandled: " << values;
    return false;
}

quint16 J1939Importer::parseLength(const QString &text, bool *variable)
{
    if (variable)
        *variable = false;
    if (!text.contains(QLatin1String("Variable"))) {
        // "2 bits", "1 byte", "2 Bytes" and "1 byte 4 bits" (12); a bare figure is bits.
        // Annex figures are decimal. Any other word ("3 words": the annex gives bytes and
        // bits only) makes the length unreadable (0), so that it is named, not misread.
        const QStringList parts = text.simplified().split(QLatin1Char(' '));
        bool read = false;
        quint64 bits = decimal(parts.at(0), &read);
        if (parts.size() > 1) {
            bits = 0;
            for (qsizetype k = 0; read && k < parts.size(); k += 2) {
                const quint64 figure = decimal(parts.at(k), &read);
                const QString unit = parts.value(k + 1).toLower();
                if (unit == QLatin1String("byte") || unit == QLatin1String("bytes"))
                    bits += figure * 8;
                else if (unit == QLatin1String("bit") || unit == QLatin1String("bits"))
                    bits += figure;
                else
                    read = false;
            }
        }
        return read && bits <= 0xFFFF ? quint16(bits) : 0; // too long to hold: no length
    }
    static const QRegularExpression bytes(
        QStringLiteral("to\\s*([0-9]{1,3}(?:\\s[0-9]{3})*\\s?[0-9]{1,3})\\s*bytes"));
    const QRegularExpressionMatch match = bytes.match(text);
    if (!match.hasMatch())
        return 0;
    if (variable)
        *variable = true;
    QString figure = match.captured(1);
    figure.remove(QRegularExpression(QStringLiteral("\\s")));
    const quint64 bits = quint64(decimal(figure)) * 8;
    return bits <= 0xFFFF ? quint16(bits) : 0;
}

quint32 J1939Importer::parseGroupLength(const QString &text)
{
    bool ok = false;
    const quint32 bytes = decimal(text.trimmed().section(QLatin1Char(' '), 0, 0), &ok);
    // A length beyond 16 bits is no length of a group.
    return ok && bytes <= 0xFFFF ? bytes * 8 : 0;
}

quint16 J1939Importer::parsePosition(const QString &text, bool *valid)
{
    QString first = text.trimmed();
    if (first.contains(QLatin1Char('-')) && first.contains(QLatin1Char('.'))) {
        first = first.section(QLatin1Char('-'), 0, 0);
    } else if (first.contains(QLatin1Char(','))) {
        first = first.section(QLatin1Char(','), 0, 0);
    } else if (!first.contains(QLatin1Char('.')) && first.contains(QLatin1Char('-'))) {
        first = first.section(QLatin1Char('-'), 0, 0);
    }
    // A range before "," ("3-4,6") still starts at its first byte.
    if (first.contains(QLatin1Char('-')))
        first = first.section(QLatin1Char('-'), 0, 0);
    quint16 start = 0;
    const bool ok = singlePosition(first, start);
    if (valid)
        *valid = ok;
    return ok ? start : 0;
}

void J1939Importer::doImport()
{
    beginImport();
    qCDebug(lcExchange) << Q_FUNC_INFO << "Importing " << importFile;
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);

    QFile file(importFile);
    if (importFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        failImport(tr("The file %1 could not be opened: %2").arg(importFile, file.errorString()));
        finishImport();
        return;
    }
    if (file.size() > maxFileSize) {
        failImport(tr("The file %1 is larger than %2 bytes and was not imported.").arg(importFile).arg(maxFileSize));
        finishImport();
        return;
    }
    const QByteArray data = file.read(maxFileSize);
    if (file.error() != QFileDevice::NoError) {
        failImport(tr("The file %1 could not be read: %2").arg(importFile, file.errorString()));
        finishImport();
        return;
    }
    // Annexes exported on Windows come in Windows-1252, whose section sign is no UTF-8.
    QStringList remarks;
    EightBitText::Encoding encoding = EightBitText::Encoding::Utf8;
    const QString text = EightBitText::decode(data, &encoding);
    if (encoding == EightBitText::Encoding::Windows1252)
        remarks << EightBitText::windows1252Remark(importFile);

    const bool written = dataBase->runInTransaction([&]() { return importText(text, remarks); });
    remarks << layoutRemarks();
    if (!written)
        failImport(tr("The content of %1 could not be written into the project; nothing was "
                      "imported: %2").arg(importFile, dataBase->getLastError()));
    for (const QString &remark : std::as_const(remarks))
        Q_EMIT importError(remark);
    if (written && !hasGroups())
        failImport(tr("The file %1 holds no J1939DA record with a PGN; nothing was imported.").arg(importFile));
    finishImport();
}

void J1939Importer::prepareGroups()
{
    const QList<quint32> tx = dataBase->getPGNList(line, transmit);
    const QList<quint32> rx = dataBase->getPGNList(line, receive);
    transmitBefore = QSet<quint32>(tx.cbegin(), tx.cend());
    receiveBefore = QSet<quint32>(rx.cbegin(), rx.cend());
    groups.clear();
    groupIndex.clear();
    currentGroup = -1;
    currentPGN = 0xFFFFFFFF;
    for (QStringList *items : {&spellings, &unplaced, &unreadLengths, &moved, &beyondLength, &overfull,
                               &unnumbered, &unlabelled, &repeatedSpns, &heldAlready, &priorities, &rates,
                               &otherHeads})
        items->clear();
}

QString J1939Importer::recordAt(int sourceLine) const
{
    return tr("line %1").arg(sourceLine);
}

bool J1939Importer::importText(const QString &text, QStringList &remarks)
{
    prepareGroups();
    QStringList skipped;
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QChar separator(0x00A7);
    for (int k = 0; k < lines.size(); ++k) {
        QString line = lines.at(k);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        QStringList fields = line.split(separator);
        if (fields.size() < 3)
            continue;
        const int firstLine = k + 1;
        // A record runs on over the following lines until it has all its fields.
        while (fields.size() < recordFields && k + 1 < lines.size() && line.size() <= maxRecordLength) {
            QString next = lines.at(++k);
            if (next.endsWith(QLatin1Char('\r')))
                next.chop(1);
            line += next;
            fields = line.split(separator);
        }
        if (fields.size() < recordFields) {
            remarks << tr("The record of %1 that begins in line %2 has only %3 of its %4 fields and "
                          "was not imported.").arg(importFile).arg(firstLine).arg(fields.size()).arg(recordFields);
            continue;
        }

        if (fields.at(29) != QLatin1String("J1939DA")) {
            skipped << tr("line %1: it comes from the document \"%2\", not from J1939DA").arg(firstLine).arg(fields.at(29));
            continue;
        }
        bool ok = false;
        const quint32 pgn = numberOfField(fields.at(4), &ok);
        if (!ok) {
            skipped << (fields.at(4).trimmed().isEmpty()
                            ? tr("line %1: it names no PGN").arg(firstLine)
                            : tr("line %1: its PGN \"%2\" is no number").arg(firstLine).arg(fields.at(4)));
            continue;
        }
        // PGNs have 18 bits, SPNs 19, priorities 3: a larger number is no such value.
        const auto above = [](const QString &text, quint64 maximum) {
            bool number = false;
            const quint64 value = numberOfField(text, &number);
            return number && value > maximum;
        };
        if (pgn > 0x3FFFF || above(fields.at(17), 0x7FFFF) || above(fields.at(14), 7)) {
            remarks << tr("%1, line %2: the PGN, SPN or priority of the record is out of range; the "
                          "record was not imported.").arg(importFile).arg(firstLine);
            continue;
        }
        // Every record repeats its group's head: the first counts, another is named.
        GroupHead head;
        head.record.name = fields.at(6) + QLatin1Char(' ') + fields.at(5);
        bool priorityRead = false;
        const quint32 priority = decimal(fields.at(14).trimmed(), &priorityRead);
        head.record.priority = takePriority(priorityRead, priority, fields.at(14), pgn, firstLine);
        head.priorityGiven = priorityRead;
        head.rateGiven = takeRates(head.record, fields.at(12), pgn, firstLine);
        head.record.direction = transmit;
        head.lengthBits = parseGroupLength(fields.at(13));
        beginGroup(pgn, head, true, firstLine);
        noteSpelling(fields.at(4).trimmed(), firstLine);
        recordLine = firstLine;
        handleSPNData(pgn, fields);
    }
    if (!skipped.isEmpty())
        remarks << tr("%n record(s) of %1 were not imported:\n%2", nullptr, int(skipped.size()))
                       .arg(importFile, listed(skipped));
    return writeGroups();
}

void J1939Importer::handleSPNData(uint /*pgn*/, const QStringList &items)
{
    SpnRow row;
    row.numberText = items.value(17);
    row.number = numberOfField(row.numberText, &row.hasNumber);
    row.name = items.value(18).trimmed();
    row.lengthText = items.value(19);
    row.bits = parseLength(row.lengthText, &row.variable);
    row.positionText = items.value(16);
    row.start = parsePosition(row.positionText, &row.hasPosition);
    row.sourceLine = recordLine;
    addSpnRow(row);
}

bool J1939Importer::headTaken(quint32 pgn) const
{
    const auto found = groupIndex.constFind(pgn);
    return found != groupIndex.constEnd() && groups.at(found.value()).headLine != 0;
}

void J1939Importer::compareHead(Group &group, const GroupHead &head, int sourceLine)
{
    const ObjectDataBase::PGN &kept = group.head.record;
    const ObjectDataBase::PGN &other = head.record;
    QStringList given;
    QStringList first;
    // What a record leaves blank (or gives in no readable form) it does not say otherwise.
    if (!other.name.trimmed().isEmpty() && other.name != kept.name) {
        given << tr("label \"%1\"").arg(other.name);
        first << tr("label \"%1\"").arg(kept.name);
    }
    if (head.priorityGiven && other.priority != kept.priority) {
        given << tr("priority %1").arg(other.priority);
        first << tr("priority %1").arg(kept.priority);
    }
    if (head.rateGiven && (other.cycletime_ms != kept.cycletime_ms || other.inhibittime_ms != kept.inhibittime_ms)) {
        given << tr("cycle time %1 ms, inhibit time %2 ms").arg(other.cycletime_ms).arg(other.inhibittime_ms);
        first << tr("cycle time %1 ms, inhibit time %2 ms").arg(kept.cycletime_ms).arg(kept.inhibittime_ms);
    }
    // A data length is taken from the first record that gives one.
    if (group.head.lengthBits == 0) {
        group.head.lengthBits = head.lengthBits;
    } else if (head.lengthBits != 0 && head.lengthBits != group.head.lengthBits) {
        given << tr("data length %1 bits").arg(head.lengthBits);
        first << tr("data length %1 bits").arg(group.head.lengthBits);
    }
    if (!given.isEmpty())
        otherHeads << tr("%1: PGN %2 with %3; %4 gave %5")
                          .arg(recordAt(sourceLine)).arg(group.pgn)
                          .arg(given.join(QLatin1String(", ")), recordAt(group.headLine),
                               first.join(QLatin1String(", ")));
}

void J1939Importer::beginGroup(quint32 pgn, const GroupHead &head, bool addRecord, int sourceLine)
{
    auto found = groupIndex.constFind(pgn);
    if (found == groupIndex.constEnd()) {
        found = groupIndex.insert(pgn, groups.size());
        Group group;
        group.pgn = pgn;
        groups << group;
    }
    currentGroup = found.value();
    Group &group = groups[currentGroup];
    // The first record that adds the group gives its name, rate, priority and data length,
    // however far apart its records stand; a later one that says otherwise is named.
    if (addRecord && group.headLine != 0) {
        compareHead(group, head, sourceLine);
    } else if (addRecord || !group.added) {
        const quint32 lengthBits = head.lengthBits != 0 ? head.lengthBits : group.head.lengthBits;
        group.head = head;
        group.head.lengthBits = lengthBits;
        if (addRecord)
            group.headLine = sourceLine;
    }
    group.added = group.added || addRecord;
    currentGroupAdds = addRecord;
    currentPGN = pgn;
}

void J1939Importer::noteSpelling(const QString &spelling, int sourceLine)
{
    if (currentGroup < 0)
        return;
    Group &group = groups[currentGroup];
    if (group.spellingLine == 0) {
        group.spelling = spelling;
        group.spellingLine = sourceLine;
    } else if (spelling != group.spelling && !group.otherSpellings.contains(spelling)) {
        group.otherSpellings.insert(spelling);
        spellings << tr("%1: PGN %2 written \"%3\", in %4 \"%5\"")
                         .arg(recordAt(sourceLine)).arg(group.pgn)
                         .arg(spelling, recordAt(group.spellingLine), group.spelling);
    }
}

void J1939Importer::addSpnRow(const SpnRow &row)
{
    if (currentGroup < 0 || !currentGroupAdds)
        return;
    Group &group = groups[currentGroup];
    // A record without SPN and label only describes its group. One with an SPN but no label
    // adds no SPN, as a made-up name would pass for the annex's; its bits are filled like any
    // other gap, so the SPNs behind it keep their place.
    if (row.name.isEmpty()) {
        if (!row.numberText.trimmed().isEmpty())
            unlabelled << tr("%1: PGN %2, SPN %3").arg(recordAt(row.sourceLine)).arg(group.pgn).arg(row.numberText.trimmed());
        return;
    }
    // SPN 0 is no stand-in for a number not given: the parameter is left out, and its bits
    // are filled like any other gap.
    if (!row.hasNumber) {
        unnumbered << tr("%1: PGN %2, %3 (SPN \"%4\")")
                          .arg(recordAt(row.sourceLine)).arg(group.pgn).arg(row.name, row.numberText);
        return;
    }
    // An SPN is one parameter of its group: the first record of it counts, a later one is
    // left out and its bits filled, not laid over the first.
    const auto first = group.spnLines.constFind(row.number);
    if (first != group.spnLines.constEnd()) {
        repeatedSpns << tr("%1: PGN %2, SPN %3 %4 (first in %5)")
                            .arg(recordAt(row.sourceLine)).arg(group.pgn).arg(row.number).arg(row.name, recordAt(*first));
        return;
    }
    group.spnLines.insert(row.number, row.sourceLine);
    group.rows << row;
}

quint8 J1939Importer::takePriority(bool read, quint32 value, const QString &text, quint32 pgn, int sourceLine)
{
    if (read)
        return quint8(value);
    // A group whose head is taken keeps its priority: this one is only compared with it.
    if (headTaken(pgn))
        return defaultPriority;
    // 0 would be the highest priority of all.
    priorities << tr("%1: PGN %2 (default priority \"%3\")").arg(recordAt(sourceLine)).arg(pgn).arg(text);
    return defaultPriority;
}

bool J1939Importer::takeRates(ObjectDataBase::PGN &record, const QString &text, quint32 pgn, int sourceLine)
{
    QStringList notes;
    const bool found = getCycleTimeAndInhibitTime(record.cycletime_ms, record.inhibittime_ms, text, &notes);
    if (headTaken(pgn))
        return found;
    for (const QString &note : std::as_const(notes))
        rates << tr("%1: %2").arg(recordAt(sourceLine), note);
    return found;
}

QString J1939Importer::dummyName(quint16 chunkBits, quint16 /*restBits*/) const
{
    return tr("dummy%1").arg(chunkBits);
}

bool J1939Importer::writeGroups()
{
    // The group of the file's last record stays even without SPNs.
    const qsizetype last = currentGroup;
    for (qsizetype k = 0; k < groups.size(); ++k) {
        if (!writeGroup(groups.at(k), k == last))
            return false;
    }
    return true;
}

bool J1939Importer::writeGroup(const Group &group, bool lastGroup)
{
    const quint32 pgn = group.pgn;
    const bool hasRows = group.added && !group.rows.isEmpty();
    // Only a PGN the line had can hold SPNs already.
    const bool known = transmitBefore.contains(pgn);
    if (group.added && (hasRows || lastGroup)) {
        if (!dataBase->addPGN(line, pgn, group.head.record))
            return false;
        transmitBefore.insert(pgn);
    }
    if (!lastGroup) {
        // A parameter group left without SPNs goes, in either direction.
        for (const quint8 direction : {transmit, receive}) {
            if ((direction == transmit && hasRows)
                || !(direction == transmit ? transmitBefore : receiveBefore).contains(pgn)
                || !dataBase->hasPGN(line, pgn, direction)
                || !dataBase->getSPNList(line, pgn, direction).isEmpty())
                continue;
            if (!dataBase->deletePGN(line, pgn, direction))
                return false;
            qCDebug(lcExchange) << "remove PGN" << pgn << "with 0 SPNs";
        }
    }
    return !hasRows || layOut(group, known);
}

bool J1939Importer::layOut(const Group &group, bool known)
{
    const quint32 pgn = group.pgn;
    const auto named = [&](const SpnRow &row) {
        return tr("%1: PGN %2, SPN %3 %4").arg(recordAt(row.sourceLine)).arg(pgn).arg(row.number).arg(row.name);
    };

    // Each SPN starts where its record says; one without a position follows the SPN of the
    // record before it.
    struct Placed
    {
        const SpnRow *row;
        quint32 start;
    };
    // New SPNs come after those the group has; the bits are counted from the group's start.
    const QList<quint32> existing = known ? dataBase->getSPNList(line, pgn, transmit) : QList<quint32>();
    QSet<quint32> used(existing.cbegin(), existing.cend());
    QList<Placed> placed;
    placed.reserve(group.rows.size());
    quint32 previousEnd = 0;
    for (const SpnRow &row : group.rows) {
        const quint32 start = row.hasPosition ? row.start : previousEnd;
        if (!row.hasPosition)
            unplaced << tr("%1 (position \"%2\")").arg(named(row), row.positionText);
        if (row.bits == 0 && !row.variable && !row.lengthText.contains(QLatin1String("Variable")))
            unreadLengths << tr("%1 (length \"%2\")").arg(named(row), row.lengthText);
        previousEnd = start + row.bits;
        // An SPN the line's group holds already stays as it is, where it is: the record's
        // would replace it and move it behind the group's other SPNs.
        if (used.contains(row.number)) {
            heldAlready << named(row);
            continue;
        }
        placed << Placed{&row, start};
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.start < b.start; });

    // Positions are 16 bits: SPNs beyond them are left out, not wrapped onto the first ones.
    quint32 position = quint32(existing.size());
    const auto full = [&](const SpnRow &row) {
        if (position <= 0xFFFF)
            return false;
        overfull << tr("%1: PGN %2").arg(recordAt(row.sourceLine)).arg(pgn);
        return true;
    };
    for (const SpnRow &row : group.rows)
        used.insert(row.number);

    dummyCounter = 10000;
    quint32 running = 0;
    for (const Placed &entry : std::as_const(placed)) {
        const SpnRow &row = *entry.row;
        if (entry.start > running) {
            // Fillers only in the bits no SPN covers.
            ushort gap = ushort(qMin<quint32>(entry.start - running, 0xFFFF));
            while (gap > 0) {
                ushort rest = gap;
                ObjectDataBase::SPN dummy;
                dummy.datatype = getDataTypeAndRest(rest, false);
                const quint16 chunk = rest == 0 && gap > 64 ? gap : quint16(gap - rest);
                if (dummy.datatype == CAN::DT_OCTET_STRING)
                    dummy.bitsize = chunk; // an octet string carries its length
                dummy.name = dummyName(chunk, rest);
                dummy.varname = dummy.name;
                dummy.defaultvalue = QStringLiteral("0");
                dummy.implementation = 2;
                if (full(row))
                    return true;
                dummy.pos = quint16(position++);
                while (used.contains(dummyCounter))
                    ++dummyCounter;
                used.insert(dummyCounter);
                if (!dataBase->addSPN(line, pgn, transmit, dummyCounter++, dummy))
                    return false;
                running += chunk;
                gap = rest;
            }
        } else if (entry.start < running) {
            // One layout per group: an SPN on bits another covers follows it instead.
            moved << tr("%1 (bit %2 to %3)").arg(named(row)).arg(entry.start).arg(running);
        }
        const quint32 end = running + row.bits;
        if (group.head.lengthBits != 0 && end > group.head.lengthBits)
            beyondLength << tr("%1 (bits %2 to %3 of %4)")
                                .arg(named(row)).arg(running).arg(end - 1).arg(group.head.lengthBits);
        running = end;

        if (full(row))
            return true;
        ObjectDataBase::SPN spn;
        spn.pos = quint16(position++);
        spn.name = row.name;
        spn.defaultvalue = QStringLiteral("0");
        spn.implementation = 2;
        spn.varname = makeVariableName(pgn, row.name);
        if (variableLengthAsString && row.variable) {
            spn.datatype = CAN::DT_VIS_STRING_ASTERIKS;
            spn.bitsize = row.bits;
        } else {
            spn.datatype = getDataTypeForBitSize(row.bits, false);
            // No type of this width: the length must not get lost.
            if (spn.datatype == CAN::DT_UNKNOWN || spn.datatype == CAN::DT_OCTET_STRING)
                spn.bitsize = row.bits;
        }
        if (!dataBase->addSPN(line, pgn, transmit, row.number, spn))
            return false;
    }
    return true;
}

QStringList J1939Importer::layoutRemarks() const
{
    QStringList remarks;
    if (!spellings.isEmpty())
        remarks << tr("%n record(s) of %1 write a PGN otherwise than an earlier record; both were "
                      "taken as one PGN:\n%2", nullptr, int(spellings.size()))
                       .arg(importFile, listed(spellings));
    if (!unplaced.isEmpty())
        remarks << tr("%n SPN(s) of %1 have no position that can be read and were placed behind the "
                      "SPN of the record before them:\n%2", nullptr, int(unplaced.size()))
                       .arg(importFile, listed(unplaced));
    if (!unreadLengths.isEmpty())
        remarks << tr("%n SPN(s) of %1 have a length that cannot be read and were taken as texts of "
                      "variable length:\n%2", nullptr, int(unreadLengths.size()))
                       .arg(importFile, listed(unreadLengths));
    if (!moved.isEmpty())
        remarks << tr("%n SPN(s) of %1 share bits with the SPN before them and were moved behind "
                      "it:\n%2", nullptr, int(moved.size()))
                       .arg(importFile, listed(moved));
    if (!beyondLength.isEmpty())
        remarks << tr("%n SPN(s) of %1 reach beyond the data length of their PGN:\n%2", nullptr,
                      int(beyondLength.size()))
                       .arg(importFile, listed(beyondLength));
    if (!unnumbered.isEmpty())
        remarks << tr("%n SPN(s) of %1 have no SPN number that can be read and were not "
                      "imported:\n%2", nullptr, int(unnumbered.size()))
                       .arg(importFile, listed(unnumbered));
    if (!unlabelled.isEmpty())
        remarks << tr("%n SPN(s) of %1 have no SP label and were not imported; the SPNs behind them "
                      "keep their bits:\n%2", nullptr, int(unlabelled.size()))
                       .arg(importFile, listed(unlabelled));
    if (!repeatedSpns.isEmpty())
        remarks << tr("%n SPN(s) of %1 repeat an SPN of the same PGN; the first record of each was "
                      "kept, these were not imported:\n%2", nullptr, int(repeatedSpns.size()))
                       .arg(importFile, listed(repeatedSpns));
    if (!heldAlready.isEmpty())
        remarks << tr("%n SPN(s) of %1 are held by their PGN in the line already; the line's were kept, "
                      "these were not imported:\n%2", nullptr, int(heldAlready.size()))
                       .arg(importFile, listed(heldAlready));
    if (!priorities.isEmpty())
        remarks << tr("%n parameter group(s) of %1 have no default priority that can be read and were "
                      "given priority %2, the default of J1939:\n%3", nullptr, int(priorities.size()))
                       .arg(importFile).arg(int(defaultPriority)).arg(listed(priorities));
    if (!otherHeads.isEmpty())
        remarks << tr("%n record(s) of %1 give their PGN another label, priority, rate or data length than the "
                      "first record of that PGN; the first record's were kept:\n%2", nullptr, int(otherHeads.size()))
                       .arg(importFile, listed(otherHeads));
    if (!rates.isEmpty())
        remarks << tr("%n transmission rate(s) of %1 were not taken as written:\n%2", nullptr, int(rates.size()))
                       .arg(importFile, listed(rates));
    if (!overfull.isEmpty())
        remarks << tr("%n parameter group(s) of %1 have more SPNs than the 65536 positions of a "
                      "group; those beyond were not imported:\n%2", nullptr, int(overfull.size()))
                       .arg(importFile, listed(overfull));
    return remarks;
}
