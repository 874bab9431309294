#include "edsparser.h"

#include "cohelper.h"

#include "helper.h"

#include <QRegularExpression>

namespace {

const QString nodeIdVariable = QStringLiteral("$NODEID");

// Sub-index 0 holds the highest sub-index, so an array has at most 254 entries.
constexpr quint32 maxCompactEntries = 254;

} // namespace

EdsParser::EdsParser(QObject *parent) : QObject(parent)
{
}

QString EdsParser::normalizeNodeIdExpression(const QString &text)
{
    if (!text.contains(nodeIdVariable, Qt::CaseInsensitive))
        return text;
    QString expression = text;
    expression.replace(nodeIdVariable, nodeIdVariable, Qt::CaseInsensitive);
    expression.remove(QRegularExpression(QStringLiteral("\\s")));
    const QString suffix = QStringLiteral("+") + nodeIdVariable;
    if (expression.endsWith(suffix) && expression.count(nodeIdVariable) == 1
        && expression.size() > suffix.size())
        expression = nodeIdVariable + QLatin1Char('+') + expression.left(expression.size() - suffix.size());
    return expression;
}

bool EdsParser::parseObjectSectionName(const QString &name, quint16 &index, int &subIndex)
{
    static const QRegularExpression objectName(QStringLiteral("^([0-9a-f]{4})(?:sub([0-9a-f]{1,2}))?$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = objectName.match(name);
    if (!match.hasMatch())
        return false;
    index = quint16(match.captured(1).toUInt(nullptr, 16));
    subIndex = match.captured(2).isEmpty() ? -1 : int(match.captured(2).toUInt(nullptr, 16));
    return true;
}

quint16 EdsParser::readDataType(const QString &section) const
{
    const QString text = ini.value(section, QStringLiteral("DataType"));
    bool ok = false;
    const quint32 code = Helper::toUInt32(text, &ok);
    if (ok)
        return quint16(code); // at most 0xFFFF, checked when the file was loaded
    return COHelper::mapDataTypeString(text);
}

CANopenSubindex EdsParser::readSubObject(const QString &section, quint16 index, quint8 subIndex) const
{
    CANopenSubindex sub;
    sub.index = index;
    sub.subIndex = subIndex;
    sub.dataType = readDataType(section);
    sub.accessType = COHelper::normalizeAccessType(ini.value(section, QStringLiteral("AccessType")));
    sub.parameterName = ini.value(section, QStringLiteral("ParameterName"));
    sub.hasDefaultValue = ini.contains(section, QStringLiteral("DefaultValue"));
    sub.defaultValue = normalizeNodeIdExpression(ini.value(section, QStringLiteral("DefaultValue")));
    sub.hasParameterValue = ini.contains(section, QStringLiteral("ParameterValue"));
    sub.parameterValue = normalizeNodeIdExpression(ini.value(section, QStringLiteral("ParameterValue")));
    sub.denotation = ini.value(section, QStringLiteral("Denotation"));
    sub.pdoMapping = Helper::toUInt32(ini.value(section, QStringLiteral("PDOMapping"))) != 0;

    const quint32 flags = Helper::toUInt32(ini.value(section, QStringLiteral("ObjFlags")));
    sub.refuseWrite = flags & 0x1;
    sub.refuseRead = flags & 0x2;

    const QString low = ini.value(section, QStringLiteral("LowLimit"));
    const QString high = ini.value(section, QStringLiteral("HighLimit"));
    if (!low.isEmpty() || !high.isEmpty()) {
        sub.hasLimits = true;
        QString typeLow;
        QString typeHigh;
        COHelper::getDefaultLimits(sub.dataType, typeLow, typeHigh);
        sub.lowLimit = low.isEmpty() ? typeLow : normalizeNodeIdExpression(low);
        sub.highLimit = high.isEmpty() ? typeHigh : normalizeNodeIdExpression(high);
    }
    return sub;
}

bool EdsParser::LoadEds(const QString &path)
{
    error.clear();
    if (!ini.load(path)) {
        error = ini.errorString();
        return false;
    }

    // index -> section name, and index -> (sub-index -> section name), both sorted.
    QMap<quint16, QString> objects;
    QMap<quint16, QMap<quint8, QString>> subObjects;
    const QStringList sections = ini.sectionNames();
    for (const QString &section : sections) {
        quint16 index = 0;
        int subIndex = -1;
        if (!parseObjectSectionName(section, index, subIndex))
            continue;
        // A data type number beyond 16 bits would be cut to another type.
        bool number = false;
        const QString dataType = ini.value(section, QStringLiteral("DataType"));
        if (Helper::toUInt64(dataType, &number) > 0xFFFF && number) {
            error = tr("[%1] DataType=%2 is no data type: the numbers end at 0xFFFF.").arg(section, dataType);
            return false;
        }
        if (subIndex < 0)
            objects.insert(index, section);
        else
            subObjects[index].insert(quint8(subIndex), section);
    }

    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const quint16 index = it.key();
        const QString &section = it.value();

        CANopen::CANopenIndex object;
        object.index = index;
        object.objectType = COHelper::string2objectCode(ini.value(section, QStringLiteral("ObjectType")));
        object.dataType = readDataType(section);
        object.parameterName = ini.value(section, QStringLiteral("ParameterName"));
        object.subNumber = quint8(qMin<quint32>(Helper::toUInt32(ini.value(section, QStringLiteral("SubNumber"))), 255));
        object.compactSubObj = quint8(qMin(Helper::toUInt32(ini.value(section, QStringLiteral("CompactSubObj"))),
                                           maxCompactEntries));
        object.accessType = COHelper::normalizeAccessType(ini.value(section, QStringLiteral("AccessType")));
        object.defaultValue = normalizeNodeIdExpression(ini.value(section, QStringLiteral("DefaultValue")));
        object.pdoMapping = Helper::toUInt32(ini.value(section, QStringLiteral("PDOMapping"))) != 0;
        Q_EMIT newIndex(object);

        const bool structured = object.objectType == CANopen::OC_ARRAY
                                || object.objectType == CANopen::OC_RECORD;
        if (!structured) {
            Q_EMIT newSubIndex(readSubObject(section, index, 0));
            continue;
        }
        const QMap<quint8, QString> subs = subObjects.value(index);
        for (auto sub = subs.constBegin(); sub != subs.constEnd(); ++sub)
            Q_EMIT newSubIndex(readSubObject(sub.value(), index, sub.key()));
    }
    return true;
}

QMap<QString, QString> EdsParser::getCompactSubObjNames(quint16 index) const
{
    QMap<QString, QString> names;
    const QString section = QStringLiteral("%1Name").arg(index, 4, 16, QLatin1Char('0'));
    const QStringList keys = ini.keys(section);
    for (const QString &key : keys) {
        bool ok = false;
        const quint32 subIndex = Helper::toUInt32(key, &ok);
        if (ok && subIndex >= 1 && subIndex <= maxCompactEntries)
            names.insert(QString::number(subIndex), ini.value(section, key));
    }
    return names;
}
