#include "edsparser.h"

#include "cohelper.h"

#include "helper.h"

#include <QRegularExpression>

namespace {

const QString nodeIdVariable = QStringLiteral("$NODEID");

// Sub-index 0 holds the highest sub-index, so an array has at most 254 entries.
constexpr quint32 maxCompactEntries = 254;

quint32 readNumber(const QString &text)
{
    return Helper::toUInt32(text);
}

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

quint16 EdsParser::readDataType(const QString &section) const
{
    const QString text = ini.value(section, QStringLiteral("DataType"));
    bool ok = false;
    const quint32 code = Helper::toUInt32(text, &ok);
    if (ok)
        return quint16(code);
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
    sub.pdoMapping = readNumber(ini.value(section, QStringLiteral("PDOMapping"))) != 0;

    const quint32 flags = readNumber(ini.value(section, QStringLiteral("ObjFlags")));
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

    static const QRegularExpression objectName(QStringLiteral("^([0-9a-f]{4})$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression subName(QStringLiteral("^([0-9a-f]{4})sub([0-9a-f]{1,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);

    // index -> section name, and index -> (sub-index -> section name), both sorted.
    QMap<quint16, QString> objects;
    QMap<quint16, QMap<quint8, QString>> subObjects;
    const QStringList sections = ini.sectionNames();
    for (const QString &section : sections) {
        QRegularExpressionMatch match = objectName.match(section);
        if (match.hasMatch()) {
            objects.insert(quint16(match.captured(1).toUInt(nullptr, 16)), section);
            continue;
        }
        match = subName.match(section);
        if (match.hasMatch()) {
            subObjects[quint16(match.captured(1).toUInt(nullptr, 16))]
                .insert(quint8(match.captured(2).toUInt(nullptr, 16)), section);
        }
    }

    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const quint16 index = it.key();
        const QString &section = it.value();

        CANopen::CANopenIndex object;
        object.index = index;
        object.objectType = COHelper::string2objectCode(ini.value(section, QStringLiteral("ObjectType")));
        object.dataType = readDataType(section);
        object.parameterName = ini.value(section, QStringLiteral("ParameterName"));
        object.subNumber = quint8(qMin<quint32>(readNumber(ini.value(section, QStringLiteral("SubNumber"))), 255));
        object.compactSubObj = quint8(qMin(readNumber(ini.value(section, QStringLiteral("CompactSubObj"))),
                                           maxCompactEntries));
        object.accessType = COHelper::normalizeAccessType(ini.value(section, QStringLiteral("AccessType")));
        object.defaultValue = normalizeNodeIdExpression(ini.value(section, QStringLiteral("DefaultValue")));
        object.pdoMapping = readNumber(ini.value(section, QStringLiteral("PDOMapping"))) != 0;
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
