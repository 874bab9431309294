#include "basedbcimporter.h"

#include "dbckit/dbcreader.h"

#include "helper.h"
#include "exchange/exchangelog.h"

#include <QDebug>

#include <algorithm>

BASEDBCImporter::BASEDBCImporter() = default;

bool BASEDBCImporter::readFile(const QString &path, DbcDatabase &db, QString &error,
                               QStringList &remarks)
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
    db = reader.database();
    const QStringList warnings = reader.warnings();
    if (!warnings.isEmpty())
        remarks << tr("%n line(s) of %1 could not be read and were skipped:\n%2", nullptr,
                      int(warnings.size()))
                       .arg(path, listed(warnings));
    QStringList bigEndian;
    for (const DbcMessage &message : std::as_const(db.messages)) {
        for (const DbcSignal &signal : message.signalList) {
            if (signal.bigEndian)
                bigEndian << QStringLiteral("%1 (%2)").arg(signal.name, message.name);
        }
    }
    if (!bigEndian.isEmpty())
        remarks << tr("The byte order of %n big-endian signal(s) of %1 was not kept; each was "
                      "placed on the lowest bits it covers:\n%2", nullptr, int(bigEndian.size()))
                       .arg(path, listed(bigEndian));
    return true;
}

QString BASEDBCImporter::projectSignalName(const DbcSignal &signal)
{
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
    std::stable_sort(list.begin(), list.end(), [](const DbcSignal *a, const DbcSignal *b) {
        return placedStartBit(*a) < placedStartBit(*b);
    });
    return list;
}

QString BASEDBCImporter::uniqueName(const QString &name, QSet<QString> &used)
{
    QString result = name;
    for (int n = 2; used.contains(result); ++n)
        result = name + QLatin1Char('_') + QString::number(n);
    used.insert(result);
    return result;
}

quint16 BASEDBCImporter::startBitOfLine(const QString &line)
{
    const QStringList fields = line.trimmed().split(QLatin1Char(' '));
    const int position = fields.value(2) != QLatin1String(":") ? 4 : 3;
    // A start the reader would refuse sorts first instead of wrapping.
    return quint16(Helper::toUnsignedAtMost(fields.value(position).section(QLatin1Char('|'), 0, 0), 0xFFFF));
}

bool BASEDBCImporter::lessByStartBit(const QString &first, const QString &second)
{
    return startBitOfLine(first) < startBitOfLine(second);
}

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
    if (!readFile(importFile, db, error, remarks)) {
        failImport(error);
        finishImport();
        return;
    }
    for (const DbcMessage &message : std::as_const(db.messages)) {
        canIds << message.id;
        messageNames.insert(message.id, message.name);
        const QString cycle = dbcAttribute(message.attributes, QStringLiteral("GenMsgCycleTime"));
        if (!cycle.isNull())
            cycleTimes.insert(message.id, Helper::toUInt32(cycle));
        QList<DBCSignal> &list = signalTable[message.id];
        for (const DbcSignal *signal : signalsInBitOrder(message)) {
            DBCSignal s;
            s.dataType = getDataTypeForBitSize(quint16(qMin<quint32>(signal->length, 0xFFFF)),
                                               signal->isSigned);
            s.factor = signal->factor;
            s.offset = signal->offset;
            s.minimum = signal->minimum;
            s.maximum = signal->maximum;
            s.startBit = placedStartBit(*signal);
            s.length = quint16(signal->length);
            s.unit = QLatin1Char('"') + signal->unit + QLatin1Char('"');
            s.name = projectSignalName(*signal);
            s.bigEndian = signal->bigEndian;
            s.sourceLine = signal->sourceLine;
            list << s;
        }
    }
    for (const QString &remark : std::as_const(remarks))
        Q_EMIT importError(remark);
    finishImport();
}
