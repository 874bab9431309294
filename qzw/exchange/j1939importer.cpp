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
    overfullGroups.clear();
    const bool written = dataBase->runInTransaction([&]() { return importText(text, remarks); });
    if (!overfullGroups.isEmpty())
        remarks << overfullGroupsRemark();
    if (!written)
        failImport(tr("The content of %1 could not be written into the project; nothing was "
                      "imported: %2").arg(importFile, dataBase->getLastError()));
    for (const QString &remark : std::as_const(remarks))
        Q_EMIT importError(remark);
    finishImport();
}

QString J1939Importer::overfullGroupsRemark() const
{
    return tr("%1: the parameter group(s) %2 have more SPNs than the 65536 positions of a group; "
              "those beyond were not imported.")
        .arg(importFile, overfullGroups.join(QLatin1String(", ")));
}

void J1939Importer::prepareGroups()
{
    const QList<quint32> tx = dataBase->getPGNList(line, transmit);
    const QList<quint32> rx = dataBase->getPGNList(line, receive);
    transmitBefore = QSet<quint32>(tx.cbegin(), tx.cend());
    receiveBefore = QSet<quint32>(rx.cbegin(), rx.cend());
}

bool J1939Importer::importText(const QString &text, QStringList &remarks)
{
    prepareGroups();
    dummyCounter = 0x7E100;
    runningPosition = 0;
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

        bool ok = false;
        const quint32 pgn = decimal(fields.at(4), &ok);
        if (!ok || pgn == 0 || fields.at(29) != QLatin1String("J1939DA"))
            continue;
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
            ObjectDataBase::PGN record;
            record.name = fields.at(6) + QLatin1Char(' ') + fields.at(5);
            record.priority = quint8(decimal(fields.at(14)));
            getCycleTimeAndInhibitTime(record.cycletime_ms, record.inhibittime_ms, fields.at(12));
            record.direction = transmit;
            if (!beginGroup(pgn, record, true))
                return false;
        }
        handleSPNData(pgn, fields);
    }
    return finishGroup(true);
}

void J1939Importer::handleSPNData(uint /*pgn*/, const QStringList &items)
{
    SpnRow row;
    row.number = Helper::toUInt32(items.value(17));
    row.name = items.value(18).trimmed();
    row.bits = parseLength(items.value(19), &row.variable);
    row.start = parsePosition(items.value(16), &row.hasPosition);
    addSpnRow(row);
}

bool J1939Importer::beginGroup(quint32 pgn, const ObjectDataBase::PGN &record, bool addRecord)
{
    if (!finishGroup(false))
        return false;
    groupOpen = true;
    groupAdded = addRecord;
    groupPgn = pgn;
    groupRecord = record;
    groupRows.clear();
    currentPGN = pgn;
    runningPosition = 0;
    dummyCounter = 10000;
    return true;
}

void J1939Importer::addSpnRow(const SpnRow &row)
{
    if (groupOpen && !row.name.isEmpty())
        groupRows << row;
}

QString J1939Importer::dummyName(quint16 chunkBits, quint16 /*restBits*/) const
{
    return tr("dummy%1").arg(chunkBits);
}

bool J1939Importer::finishGroup(bool lastGroup)
{
    if (!groupOpen)
        return true;
    groupOpen = false;
    const quint32 pgn = groupPgn;

    // Only a PGN the line had, or that this import wrote, can hold SPNs already.
    const bool known = transmitBefore.contains(pgn);
    if (groupAdded && (!groupRows.isEmpty() || lastGroup)) {
        if (!dataBase->addPGN(line, pgn, groupRecord))
            return false;
        transmitBefore.insert(pgn);
    }
    if (!lastGroup) {
        // A parameter group left without SPNs goes, in either direction.
        for (const quint8 direction : {transmit, receive}) {
            if ((direction == transmit && groupAdded && !groupRows.isEmpty())
                || !(direction == transmit ? transmitBefore : receiveBefore).contains(pgn)
                || !dataBase->hasPGN(line, pgn, direction)
                || !dataBase->getSPNList(line, pgn, direction).isEmpty())
                continue;
            if (!dataBase->deletePGN(line, pgn, direction))
                return false;
            qCDebug(lcExchange) << "remove PGN" << pgn << "with 0 SPNs";
        }
    }
    if (!groupAdded || groupRows.isEmpty())
        return true;

    // A group that comes again puts its SPNs after those it has.
    const QList<quint32> existing = known ? dataBase->getSPNList(line, pgn, transmit) : QList<quint32>();
    // Positions are 16 bits: SPNs beyond them are left out, not wrapped onto the first ones.
    quint32 position = quint32(existing.size());
    const auto full = [&]() {
        if (position <= 0xFFFF)
            return false;
        overfullGroups << QString::number(pgn);
        return true;
    };
    QSet<quint32> used(existing.cbegin(), existing.cend());
    for (const SpnRow &row : std::as_const(groupRows))
        used.insert(row.number);

    for (const SpnRow &row : std::as_const(groupRows)) {
        // Every gap gets fillers, so each SPN starts at its printed position; a row without
        // a position follows the one before.
        if (row.hasPosition && row.start > runningPosition) {
            ushort gap = ushort(row.start - runningPosition);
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
                if (full())
                    return true;
                dummy.pos = quint16(position++);
                while (used.contains(dummyCounter))
                    ++dummyCounter;
                used.insert(dummyCounter);
                if (!dataBase->addSPN(line, pgn, transmit, dummyCounter++, dummy))
                    return false;
                runningPosition = quint16(runningPosition + chunk);
                gap = rest;
            }
        }
        runningPosition = quint16(runningPosition + row.bits);

        if (full())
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
