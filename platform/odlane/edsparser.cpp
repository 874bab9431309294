#include "edsparser.h"

#include "cohelper.h"

#include "helper.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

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

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

bool EdsParser::parseObjectSectionName(const QString &name, quint16 &index, int &subIndex)
{
    // Four hex digits, then optionally "sub" and one or two hex digits; some tools write the
    // sub-index with leading zeros ("1018sub001").
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            // Matched as the expression does without regard to case (U+017F stands for 's').
            static const QRegularExpression objectName(QStringLiteral("^([0-9a-f]{4})(?:sub0*([0-9a-f]{1,2}))?$"),
                                                       QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch match = objectName.match(name);
            if (!match.hasMatch())
                return false;
            index = quint16(match.captured(1).toUInt(nullptr, 16));
            subIndex = match.hasCaptured(2) ? int(match.captured(2).toUInt(nullptr, 16)) : -1;
            return true;
        }
    }
    if (name.size() < 4)
        return false;
    quint32 objectIndex = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        const int digit = hexValue(name.at(i));
        if (digit < 0)
            return false;
        objectIndex = objectIndex * 16 + quint32(digit);
    }
    if (name.size() == 4) {
        index = quint16(objectIndex);
        subIndex = -1;
        return true;
    }
    const QStringView rest = QStringView(name).sliced(4);
    if (rest.size() < 4 || !rest.first(3).startsWith(QLatin1String("sub"), Qt::CaseInsensitive))
        return false;
    QStringView digits = rest.sliced(3);
    for (const QChar c : digits) {
        if (hexValue(c) < 0)
            return false;
    }
    while (digits.size() > 2 && digits.front() == QLatin1Char('0'))
        digits = digits.sliced(1);
    if (digits.size() > 2)
        return false;
    int sub = 0;
    for (const QChar c : digits)
        sub = sub * 16 + hexValue(c);
    index = quint16(objectIndex);
    subIndex = sub;
    return true;
}

namespace {

// An ObjectType the file gives that names none of the object codes; a missing one means VAR.
bool knownObjectType(const QString &text)
{
    bool known = false;
    COHelper::string2objectCode(text, &known);
    return known || text.trimmed().isEmpty();
}

} // namespace

namespace {

// A string that borrows the file's text, for the readers of numbers and keywords, which keep
// nothing of it; null for a missing key, as EdsIniFile::value gives it.
QString borrowed(QStringView text)
{
    return text.isNull() ? QString() : QString::fromRawData(text.data(), text.size());
}

} // namespace

QString EdsParser::faultOf(int section, bool dataTypeNeeded) const
{
    const QStringView objectType = ini.valueView(section, u"ObjectType");
    if (!knownObjectType(borrowed(objectType)))
        return tr("ObjectType \"%1\" is no object type").arg(objectType);
    // An access type it cannot name would be read as "ro"; a missing one stays the default.
    const QStringView accessType = ini.valueView(section, u"AccessType");
    bool knownAccess = false;
    COHelper::normalizeAccessType(borrowed(accessType), &knownAccess);
    if (!knownAccess && !accessType.trimmed().isEmpty())
        return tr("AccessType \"%1\" is no access type").arg(accessType);
    if (dataTypeNeeded && readDataType(section) == 0) {
        const QStringView dataType = ini.valueView(section, u"DataType");
        return dataType.isEmpty() ? tr("it has no DataType")
                                  : tr("DataType \"%1\" is no data type").arg(dataType);
    }
    return QString();
}

void EdsParser::note(const QString &section, const QString &what)
{
    notes << tr("line %1: section [%2] %3.").arg(ini.sectionLine(section)).arg(section, what);
}

quint16 EdsParser::readDataType(int section) const
{
    const QString text = borrowed(ini.valueView(section, u"DataType"));
    bool ok = false;
    const quint32 code = Helper::toUInt32(text, &ok);
    if (ok)
        return quint16(code); // at most 0xFFFF, checked when the file was loaded
    return COHelper::mapDataTypeString(text);
}

CANopenSubindex EdsParser::readSubObject(int section, quint16 index, quint8 subIndex) const
{
    CANopenSubindex sub;
    sub.index = index;
    sub.subIndex = subIndex;
    sub.dataType = readDataType(section);
    sub.accessType = COHelper::normalizeAccessType(borrowed(ini.valueView(section, u"AccessType")));
    sub.parameterName = ini.valueView(section, u"ParameterName").toString();
    const QStringView defaultValue = ini.valueView(section, u"DefaultValue");
    sub.hasDefaultValue = !defaultValue.isNull();
    sub.defaultValue = normalizeNodeIdExpression(defaultValue.toString());
    const QStringView parameterValue = ini.valueView(section, u"ParameterValue");
    sub.hasParameterValue = !parameterValue.isNull();
    sub.parameterValue = normalizeNodeIdExpression(parameterValue.toString());
    sub.denotation = ini.valueView(section, u"Denotation").toString();
    sub.pdoMapping = Helper::toUInt32(borrowed(ini.valueView(section, u"PDOMapping"))) != 0;

    const quint32 flags = Helper::toUInt32(borrowed(ini.valueView(section, u"ObjFlags")));
    sub.refuseWrite = flags & 0x1;
    sub.refuseRead = flags & 0x2;

    const QStringView low = ini.valueView(section, u"LowLimit");
    const QStringView high = ini.valueView(section, u"HighLimit");
    if (!low.isEmpty() || !high.isEmpty()) {
        sub.hasLimits = true;
        QString typeLow;
        QString typeHigh;
        COHelper::getDefaultLimits(sub.dataType, typeLow, typeHigh);
        sub.lowLimit = low.isEmpty() ? typeLow : normalizeNodeIdExpression(low.toString());
        sub.highLimit = high.isEmpty() ? typeHigh : normalizeNodeIdExpression(high.toString());
    }
    return sub;
}

bool EdsParser::LoadEds(const QString &path)
{
    error.clear();
    notes.clear();
    deliveredAt.clear();
    if (!ini.load(path)) {
        error = ini.errorString();
        return false;
    }
    notes = ini.remarks();

    // The section of each object by index (-1: none), and the sub-objects' sections by
    // (index << 8 | sub-index), sorted.
    const QStringList sections = ini.sectionNames();
    deliveredAt.fill(false, sections.size());
    QList<int> objectAt(0x10000, -1);
    QList<std::pair<quint32, int>> subObjects;
    QHash<quint32, int> subObjectAt;
    subObjectAt.reserve(sections.size());
    static const QRegularExpression objectLike(QStringLiteral("^[0-9a-f]{4}sub"),
                                               QRegularExpression::CaseInsensitiveOption);
    for (int at = 0; at < int(sections.size()); ++at) {
        const QString &section = sections.at(at);
        quint16 index = 0;
        int subIndex = -1;
        if (!parseObjectSectionName(section, index, subIndex)) {
            if (objectLike.match(section).hasMatch())
                note(section, tr("names no sub-index 0 to FF and was left out"));
            continue;
        }
        // A data type number beyond 16 bits would be cut to another type.
        bool number = false;
        const QStringView dataType = ini.valueView(at, u"DataType");
        if (Helper::toUInt64(borrowed(dataType), &number) > 0xFFFF && number) {
            error = tr("[%1] DataType=%2 is no data type: the numbers end at 0xFFFF.").arg(section, dataType.toString());
            return false;
        }
        if (subIndex < 0) {
            objectAt[index] = at;
            continue;
        }
        const quint32 key = quint32(index) << 8 | quint8(subIndex);
        if (const auto seen = subObjectAt.constFind(key); seen != subObjectAt.cend()) {
            // "1018sub1" and "1018sub01" name the same entry.
            note(section, tr("repeats section [%1] of line %2 and was left out")
                              .arg(sections.at(*seen))
                              .arg(ini.sectionLine(sections.at(*seen))));
        } else {
            subObjectAt.insert(key, at);
            subObjects.append({key, at});
        }
    }
    std::sort(subObjects.begin(), subObjects.end());

    // Listed objects whose section is missing are not invented.
    for (const char *list : {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"}) {
        const QString listName = QLatin1String(list);
        const int listAt = ini.section(listName);
        for (const QString &key : ini.keys(listName)) {
            if (key.compare(QLatin1String("SupportedObjects"), Qt::CaseInsensitive) == 0)
                continue;
            bool ok = false;
            const quint64 index = Helper::toUInt64(borrowed(ini.valueView(listAt, key)), &ok);
            if (ok && index <= 0xFFFF && objectAt.at(qsizetype(index)) >= 0)
                continue;
            notes << tr("line %1: [%2] lists %3, which has no section; it was left out.")
                         .arg(ini.keyLine(listName, key))
                         .arg(listName, ini.value(listName, key));
        }
    }
    for (const auto &[key, at] : std::as_const(subObjects)) {
        const quint16 index = quint16(key >> 8);
        if (objectAt.at(index) >= 0)
            continue;
        note(sections.at(at), tr("has no object section [%1] and was left out")
                                  .arg(QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')).toUpper()));
    }

    QSet<quint16> compactIndices; // the objects delivered in compact storage
    qsizetype firstSub = 0; // of the object in hand, in subObjects
    for (quint32 index = 0; index <= 0xFFFF; ++index) {
        const int at = objectAt.at(index);
        if (at < 0)
            continue;
        while (firstSub < subObjects.size() && subObjects.at(firstSub).first >> 8 < index)
            ++firstSub;
        qsizetype endSub = firstSub;
        while (endSub < subObjects.size() && subObjects.at(endSub).first >> 8 == index)
            ++endSub;
        const QString &section = sections.at(at);

        CANopen::CANopenIndex object;
        object.index = quint16(index);
        object.objectType = COHelper::string2objectCode(borrowed(ini.valueView(at, u"ObjectType")));
        const bool structured = object.objectType == CANopen::OC_ARRAY
                                || object.objectType == CANopen::OC_RECORD;
        // A count that is no number would leave the array without entries; an empty one is none.
        const QStringView compactText = ini.valueView(at, u"CompactSubObj");
        bool compactRead = false;
        const quint64 compact = Helper::toUInt64(borrowed(compactText), &compactRead);
        QString fault = faultOf(at, !structured);
        if (fault.isEmpty() && structured && !compactRead && !compactText.trimmed().isEmpty())
            fault = tr("CompactSubObj \"%1\" is no number of entries").arg(compactText);
        // A section that is no object must not replace the object the project holds, and
        // its sub-objects have nothing to belong to.
        if (!fault.isEmpty()) {
            note(section, tr("was left out: %1").arg(fault));
            for (qsizetype sub = firstSub; sub < endSub; ++sub)
                note(sections.at(subObjects.at(sub).second),
                     tr("belongs to the object [%1], which was left out, and was left out with it").arg(section));
            continue;
        }
        object.dataType = readDataType(at);
        object.parameterName = ini.valueView(at, u"ParameterName").toString();
        object.subNumber = quint8(qMin<quint32>(Helper::toUInt32(borrowed(ini.valueView(at, u"SubNumber"))), 255));
        if (!structured && (compact > 0 || !compactRead) && !compactText.trimmed().isEmpty())
            note(section,
                 tr("has CompactSubObj=%1, which only an ARRAY or RECORD has; it was not read").arg(compactText));
        else if (compact > maxCompactEntries)
            note(section, tr("has CompactSubObj=%1, more than the %2 entries an array can hold; %2 were read")
                              .arg(compactText)
                              .arg(maxCompactEntries));
        object.compactSubObj = structured ? quint8(qMin<quint64>(compact, maxCompactEntries)) : 0;
        object.accessType = COHelper::normalizeAccessType(borrowed(ini.valueView(at, u"AccessType")));
        object.defaultValue = normalizeNodeIdExpression(ini.valueView(at, u"DefaultValue").toString());
        object.pdoMapping = Helper::toUInt32(borrowed(ini.valueView(at, u"PDOMapping"))) != 0;
        deliveredAt[at] = true;
        Q_EMIT newIndex(object);

        if (!structured) {
            Q_EMIT newSubIndex(readSubObject(at, object.index, 0));
            for (qsizetype sub = firstSub; sub < endSub; ++sub)
                note(sections.at(subObjects.at(sub).second),
                     tr("belongs to an object that is no ARRAY or RECORD and was left out"));
            continue;
        }
        // Compact storage describes sub-indices 0 to CompactSubObj in the object's section, as
        // the importer writes them. A sub-index given twice keeps its first statement, which
        // for these is the object's: a section of its own for one of them, or one beyond the
        // count that sub-index 0 holds, is left out, so the entries stay of one type and
        // sub-index 0 stays true.
        const bool compactObject = object.compactSubObj > 0;
        const QString kind =
            object.objectType == CANopen::OC_ARRAY ? QStringLiteral("ARRAY") : QStringLiteral("RECORD");
        if (compactObject) {
            compactIndices.insert(object.index);
            noteNamesBeyond(object.index, object.compactSubObj);
        }
        bool anyEntry = compactObject;
        for (qsizetype sub = firstSub; sub < endSub; ++sub) {
            const quint8 subIndex = quint8(subObjects.at(sub).first);
            const int subAt = subObjects.at(sub).second;
            if (const QString fault = faultOf(subAt, true); !fault.isEmpty()) {
                note(sections.at(subAt), tr("was left out: %1").arg(fault));
                continue;
            }
            if (!compactObject) {
                deliveredAt[subAt] = true;
                anyEntry = true;
                Q_EMIT newSubIndex(readSubObject(subAt, object.index, subIndex));
                continue;
            }
            if (subIndex > object.compactSubObj) {
                note(sections.at(subAt), tr("lies beyond the %1 entries of its compact %2 [%3] (CompactSubObj=%1), "
                                            "whose sub-index 0 holds %1, and was left out")
                                             .arg(object.compactSubObj)
                                             .arg(kind, section));
            } else if (const quint16 type = readDataType(subAt); subIndex > 0 && type != object.dataType) {
                note(sections.at(subAt),
                     tr("gives DataType 0x%1 against the DataType 0x%2 of its compact %5 [%3] "
                        "(CompactSubObj=%4); the %5's type was kept and the section left out")
                         .arg(type, 4, 16, QLatin1Char('0'))
                         .arg(object.dataType, 4, 16, QLatin1Char('0'))
                         .arg(section)
                         .arg(object.compactSubObj)
                         .arg(kind));
            } else {
                note(sections.at(subAt), tr("gives sub-index %1 again, which its compact %2 [%3] (CompactSubObj=%4) "
                                            "gives first; the compact entry was kept and the section left out")
                                             .arg(subIndex)
                                             .arg(kind, section)
                                             .arg(object.compactSubObj));
            }
        }
        // An ARRAY or RECORD has at least its sub-index 0. Only "SubNumber=0" states that the
        // object has none; any other file that gives none has lost them, and the object comes
        // empty.
        bool countRead = false;
        const quint64 count = Helper::toUInt64(borrowed(ini.valueView(at, u"SubNumber")), &countRead);
        if (!anyEntry && !(countRead && count == 0))
            note(section, tr("is %1 without sub-objects: no sub-object section [%2subN] of it could be read "
                             "and it has no CompactSubObj; it was imported with no sub-index")
                              .arg(object.objectType == CANopen::OC_ARRAY ? tr("an ARRAY") : tr("a RECORD"), section));
    }

    // The names and values of compact entries have no other place to go.
    static const QRegularExpression entryList(QStringLiteral("^([0-9a-f]{4})(name|value)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QString &section : sections) {
        if (section.size() != 8 && section.size() != 9)
            continue;
        const QRegularExpressionMatch match = entryList.match(section);
        if (match.hasMatch() && !compactIndices.contains(quint16(match.captured(1).toUInt(nullptr, 16))))
            note(section, tr("belongs to no compact ARRAY or RECORD [%1] and was left out").arg(match.captured(1)));
    }
    return true;
}

bool EdsParser::delivered(const QString &section) const
{
    const int at = ini.section(section);
    return at >= 0 && at < deliveredAt.size() && deliveredAt.at(at);
}

void EdsParser::noteNamesBeyond(quint16 index, quint8 entries)
{
    const QString section = QStringLiteral("%1Name").arg(index, 4, 16, QLatin1Char('0'));
    for (const QString &key : ini.keys(section)) {
        if (key.compare(QLatin1String("NrOfEntries"), Qt::CaseInsensitive) == 0)
            continue;
        bool ok = false;
        const quint32 subIndex = Helper::toUInt32(key, &ok);
        if (ok && subIndex >= 1 && subIndex <= entries)
            continue;
        notes << tr("line %1: [%2] %3=%4 names no entry 1 to %5 of the compact ARRAY and was left out.")
                     .arg(ini.keyLine(section, key))
                     .arg(ini.sectionNames().value(ini.section(section)), key, ini.value(section, key))
                     .arg(entries);
    }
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
