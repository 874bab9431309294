/*
 * Converts PDO-mapping values to and from the text of CSV object lists and the XDD accessPDO
 * attribute. The CSV form keeps all five known types and writes any other number as its digits,
 * while the XDD form folds Default and unknown numbers into "tr".
 */
#include "pdomapping.h"

#include "helper.h"

QString PDOMapping::getCSVStringValue() const
{
    switch (value) {
    case NoMapping:
        return QStringLiteral("no");
    case Optional:
        return QStringLiteral("optional");
    case Default:
        return QStringLiteral("default");
    case RPDO:
        return QStringLiteral("rpdo");
    case TPDO:
        return QStringLiteral("tpdo");
    default:
        return QString::number(value);
    }
}

PDOMapping PDOMapping::fromCSVString(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("optional") || t == QLatin1String("yes") || t == QLatin1String("true")
        || t == QLatin1String("tr"))
        return PDOMapping(Optional);
    if (t == QLatin1String("default"))
        return PDOMapping(Default);
    if (t == QLatin1String("rpdo") || t == QLatin1String("r"))
        return PDOMapping(RPDO);
    if (t == QLatin1String("tpdo") || t == QLatin1String("t"))
        return PDOMapping(TPDO);
    bool ok = false;
    const quint64 number = Helper::toUnsignedDecimal(t, &ok);
    // Numbers up to 255 fit the quint8 value, so "7" gives an unknown type that getCSVStringValue
    // writes back as "7"; "300" or any unmatched text yields NoMapping.
    if (ok && number <= 0xFF)
        return PDOMapping(PDOMappingType(number));
    return PDOMapping();
}

QString PDOMapping::getXDDStringValue() const
{
    switch (value) {
    case NoMapping:
        return QStringLiteral("no");
    case RPDO:
        return QStringLiteral("r");
    case TPDO:
        return QStringLiteral("t");
    default:
        return QStringLiteral("tr");
    }
}

PDOMapping PDOMapping::fromXDDString(const QString &text)
{
    // Matching is case-sensitive and untrimmed; "no" and any other text give the default,
    // NoMapping.
    if (text == QLatin1String("tr"))
        return PDOMapping(Optional);
    if (text == QLatin1String("r"))
        return PDOMapping(RPDO);
    if (text == QLatin1String("t"))
        return PDOMapping(TPDO);
    return PDOMapping();
}
