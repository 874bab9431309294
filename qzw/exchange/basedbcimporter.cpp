#include "basedbcimporter.h"

#include "dbckit/dbcreader.h"

#include "helper.h"
#include "exchange/exchangelog.h"
#include "odlane/canopentypes.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// True when the signal's range says nothing its bits and scaling do not say already: none
// given ([0|0]), or the whole range of its raw values.
bool rangeOfItsBits(const DbcSignal &signal)
{
    if (signal.minimum == 0 && signal.maximum == 0)
        return true;
    if (signal.valueType != 0 || signal.length == 0 || signal.length > 64)
        return false;
    const double span = std::ldexp(1.0, int(signal.length));
    const double rawMinimum = signal.isSigned ? -span / 2 : 0;
    const double rawMaximum = (signal.isSigned ? span / 2 : span) - 1;
    double low = signal.offset + signal.factor * rawMinimum;
    double high = signal.offset + signal.factor * rawMaximum;
    if (low > high)
        std::swap(low, high);
    const auto same = [](double a, double b) {
        return std::fabs(a - b) <= 1e-9 * qMax(1.0, qMax(std::fabs(a), std::fabs(b)));
    };
    return same(signal.minimum, low) && same(signal.maximum, high);
}

} // namespace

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

    // Its identifier is no frame's: its signals would land on a CAN-ID or PGN of their own.
    QStringList independent;
    for (qsizetype m = db.messages.size() - 1; m >= 0; --m) {
        if (!isIndependentSignalsMessage(db.messages.at(m)))
            continue;
        for (const DbcSignal &signal : db.messages.at(m).signalList)
            independent << signal.name;
        db.messages.removeAt(m);
    }
    if (!independent.isEmpty())
        remarks << tr("%n signal(s) of %1 belong to no frame (VECTOR__INDEPENDENT_SIG_MSG) and were "
                      "not imported:\n%2", nullptr, int(independent.size()))
                       .arg(path, listed(independent));

    QStringList bigEndian;
    QStringList oddFloats;
    int scaled = 0;
    int ranged = 0;
    int withUnit = 0;
    int described = 0;
    for (const DbcMessage &message : std::as_const(db.messages)) {
        for (const DbcSignal &signal : message.signalList) {
            const QString named = QStringLiteral("%1 (%2)").arg(signal.name, message.name);
            if (signal.bigEndian)
                bigEndian << named;
            if (signal.valueType != 0 && signalDataType(signal, signal.isSigned) != CAN::DT_REAL32
                && signalDataType(signal, signal.isSigned) != CAN::DT_REAL64)
                oddFloats << named;
            scaled += signal.factor != 1 || signal.offset != 0;
            ranged += !rangeOfItsBits(signal);
            withUnit += !signal.unit.isEmpty();
            described += !signal.valueDescriptions.isEmpty();
        }
    }
    if (!oddFloats.isEmpty())
        remarks << tr("%n floating-point signal(s) of %1 have a width of neither 32 nor 64 bits and "
                      "were imported as integers:\n%2", nullptr, int(oddFloats.size()))
                       .arg(path, listed(oddFloats));
    if (scaled + ranged + withUnit + described > 0) {
        QStringList parts;
        if (scaled > 0)
            parts << tr("the factor and offset of %n signal(s)", nullptr, scaled);
        if (ranged > 0)
            parts << tr("the minimum and maximum of %n signal(s)", nullptr, ranged);
        if (withUnit > 0)
            parts << tr("the unit of %n signal(s)", nullptr, withUnit);
        if (described > 0)
            parts << tr("the value descriptions of %n signal(s)", nullptr, described);
        remarks << tr("A line keeps raw values only; these were not imported from %1: %2.")
                       .arg(path, parts.join(QLatin1String(", ")));
    }
    if (!bigEndian.isEmpty())
        remarks << tr("The byte order of %n big-endian signal(s) of %1 was not kept; each was "
                      "placed on the lowest bits it covers:\n%2", nullptr, int(bigEndian.size()))
                       .arg(path, listed(bigEndian));
    return true;
}

bool BASEDBCImporter::isIndependentSignalsMessage(const DbcMessage &message)
{
    // Bit 30 beside the extended flag is no CAN identifier.
    return message.name == QLatin1String("VECTOR__INDEPENDENT_SIG_MSG") || message.id == 0xC0000000u;
}

ushort BASEDBCImporter::signalDataType(const DbcSignal &signal, bool isSigned)
{
    if (signal.valueType == 1 && signal.length == 32)
        return CAN::DT_REAL32;
    if (signal.valueType == 2 && signal.length == 64)
        return CAN::DT_REAL64;
    return getDataTypeForBitSize(quint16(qMin<quint32>(signal.length, 0xFFFF)), isSigned);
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
            s.dataType = signalDataType(*signal, signal->isSigned);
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
