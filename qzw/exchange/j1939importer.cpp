#include "j1939importer.h"

#include "helper.h"
#include "exchange/exchangelog.h"
#include "odlane/canopentypes.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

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

// PGN field of a record: decimal, or hexadecimal with "0x"; ok false for anything else.
quint32 pgnOfField(const QString &text, bool *ok)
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
                                               const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '));
    QList<quint16> values;
    bool inhibitText = false;
    for (int k = 0; k < words.size(); ++k) {
        if (words.at(k).contains(QLatin1String("faster")))
            inhibitText = true;
        bool ok = false;
        double value = words.at(k).toDouble(&ok);
        if (!ok || k + 1 >= words.size())
            continue;
        if (words.at(k + 1).startsWith(QLatin1Char('s')))
            value *= 1000.0;
        // A time the project cannot hold in milliseconds is no time of this record.
        if (!(value >= 0 && value <= 0xFFFF))
            continue;
        values << quint16(value);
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
        const QStringList parts = text.split(QLatin1Char(' '));
        quint64 bits = Helper::toUInt32(parts.at(0));
        if (parts.size() == 2 && parts.at(1).startsWith(QLatin1String("byt")))
            bits *= 8;
        return bits <= 0xFFFF ? quint16(bits) : 0; // too long to hold: no length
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
    const QString text = QStringDecoder(QStringDecoder::Utf8).decode(data);

    QStringList remarks;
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
    for (QStringList *items : {&spellings, &unplaced, &unreadLengths, &moved, &beyondLength, &overfull})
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
        const quint32 pgn = pgnOfField(fields.at(4), &ok);
        if (!ok) {
            skipped << (fields.at(4).trimmed().isEmpty()
                            ? tr("line %1: it names no PGN").arg(firstLine)
                            : tr("line %1: its PGN \"%2\" is no number").arg(firstLine).arg(fields.at(4)));
            continue;
        }
        // PGNs have 18 bits, SPNs 19, priorities 3: a larger number is no such value.
        const auto above = [](const QString &text, quint64 maximum) {
            bool number = false;
            const quint64 value = Helper::toUnsignedDecimal(text, &number);
            return number && value > maximum;
        };
        if (pgn > 0x3FFFF || above(fields.at(17), 0x7FFFF) || above(fields.at(14), 7)) {
            remarks << tr("%1, line %2: the PGN, SPN or priority of the record is out of range; the "
                          "record was not imported.").arg(importFile).arg(firstLine);
            continue;
        }
        if (pgn != currentPGN) {
            GroupHead head;
            head.record.name = fields.at(6) + QLatin1Char(' ') + fields.at(5);
            head.record.priority = quint8(decimal(fields.at(14)));
            getCycleTimeAndInhibitTime(head.record.cycletime_ms, head.record.inhibittime_ms, fields.at(12));
            head.record.direction = transmit;
            head.lengthBits = parseGroupLength(fields.at(13));
            beginGroup(pgn, head, true);
        }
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
    row.number = Helper::toUInt32(items.value(17));
    row.name = items.value(18).trimmed();
    row.lengthText = items.value(19);
    row.bits = parseLength(row.lengthText, &row.variable);
    row.positionText = items.value(16);
    row.start = parsePosition(row.positionText, &row.hasPosition);
    row.sourceLine = recordLine;
    addSpnRow(row);
}

void J1939Importer::beginGroup(quint32 pgn, const GroupHead &head, bool addRecord)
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
    // The latest record of a group gives its name, rate and priority, as when it was added
    // anew; a data length is kept until another is given.
    const quint32 lengthBits = head.lengthBits != 0 ? head.lengthBits : group.head.lengthBits;
    group.head = head;
    group.head.lengthBits = lengthBits;
    group.added = group.added || addRecord;
    currentAdds = addRecord;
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
    if (currentGroup >= 0 && currentAdds && !row.name.isEmpty())
        groups[currentGroup].rows << row;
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
        placed << Placed{&row, start};
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed &a, const Placed &b) { return a.start < b.start; });

    // New SPNs come after those the group has; the bits are counted from the group's start.
    const QList<quint32> existing = known ? dataBase->getSPNList(line, pgn, transmit) : QList<quint32>();
    // Positions are 16 bits: SPNs beyond them are left out, not wrapped onto the first ones.
    quint32 position = quint32(existing.size());
    const auto full = [&](const SpnRow &row) {
        if (position <= 0xFFFF)
            return false;
        overfull << tr("%1: PGN %2").arg(recordAt(row.sourceLine)).arg(pgn);
        return true;
    };
    QSet<quint32> used(existing.cbegin(), existing.cend());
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
    if (!overfull.isEmpty())
        remarks << tr("%n parameter group(s) of %1 have more SPNs than the 65536 positions of a "
                      "group; those beyond were not imported:\n%2", nullptr, int(overfull.size()))
                       .arg(importFile, listed(overfull));
    return remarks;
}
