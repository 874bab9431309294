/*
 * Edits a CANopen device configuration file in INI form through one QSettings object. setDCFFile
 * must succeed first: it loads the file, strips every stored parameter value and denotation, and
 * puts the new object in place. Until then the other methods write nothing. The add, set, delete
 * and update calls change the object in memory, addressing sections by a lowercase four-digit hex
 * index, optionally followed by "sub" and a hex subindex. writeFile syncs the object to disk and
 * reports whether that worked.
 */
#include "dcfwriter.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

const char *const commissioningSection = "DeviceComissioning";
const char *const optionalObjectsSection = "OptionalObjects";

QString indexSection(ushort index)
{
    // Lowercase and zero-padded to four hex digits, so index 0x1A00 becomes "1a00".
    return QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0'));
}

QString upperIndexSection(ushort index)
{
    return indexSection(index).toUpper();
}

QString subSection(ushort index, uchar subIndex)
{
    // The subindex is written in hex without padding: index 0x1A00 with subindex 10 gives
    // "1a00suba".
    return QStringLiteral("%1sub%2").arg(indexSection(index)).arg(subIndex, 0, 16);
}

bool isListPosition(const QString &key)
{
    // True for keys such as "1" or "12" and false for "SupportedObjects"; this is how the numbered
    // entries of the optional-object list are found.
    return !key.isEmpty() && std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

DCFWriter::DCFWriter(QObject *parent)
    : QObject(parent)
{
}

DCFWriter::~DCFWriter() = default;

bool DCFWriter::setDCFFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    // Parented to this writer, so it is deleted along with the writer.
    auto *opened = new QSettings(fileName, QSettings::IniFormat, this);
    if (opened->status() != QSettings::NoError) {
        delete opened;
        return false;
    }
    // The file keeps only the values and denotations set from now on.
    const QStringList keys = opened->allKeys();
    for (const QString &key : keys) {
        // The match is a case-insensitive substring of the full key including its section, such as
        // "1a00sub1/ParameterValue".
        if (key.contains(QLatin1String("parametervalue"), Qt::CaseInsensitive)
            || key.contains(QLatin1String("denotation"), Qt::CaseInsensitive))
            opened->remove(key);
    }
    // The previous object is dropped only after the new one has opened, so a failed call leaves
    // the old file in use.
    delete settings;
    settings = opened;
    return true;
}

bool DCFWriter::existSection(const QString &section) const
{
    // The comparison ignores case, so a file that spells the section "1A00" still counts for index
    // 0x1A00. This needs settings to be set, which the callers check.
    return settings->childGroups().contains(section, Qt::CaseInsensitive);
}

bool DCFWriter::existIndex(ushort index)
{
    if (!settings)
        return false;
    return existSection(indexSection(index));
}

bool DCFWriter::existSub(ushort index, uchar subIndex)
{
    if (!settings)
        return false;
    return existSection(subSection(index, subIndex));
}

bool DCFWriter::addIndex(ushort index, CAN::CANopenDataType, CANopen::ObjectCode objectCode, QString name,
                         uchar subNumber)
{
    if (!settings)
        return false;
    const QString section = indexSection(index);
    settings->setValue(section + QLatin1String("/ParameterName"), name);
    settings->setValue(section + QLatin1String("/ObjectType"), QString::number(int(objectCode)));
    settings->setValue(section + QLatin1String("/SubNumber"), QString::number(subNumber));
    return true;
}

bool DCFWriter::addNVArray(ushort index, CAN::CANopenDataType, QString name, uchar subNumber)
{
    if (!settings)
        return false;
    const QString section = indexSection(index);
    settings->setValue(section + QLatin1String("/ParameterName"), name);
    settings->setValue(section + QLatin1String("/ObjectType"), QStringLiteral("8"));
    settings->setValue(section + QLatin1String("/SubNumber"), QString::number(subNumber));
    return true;
}

void DCFWriter::writeSubKeys(const QString &section, CAN::CANopenDataType dataType, const QString &name,
                             const QString &accessType, bool pdoMapping)
{
    settings->setValue(section + QLatin1String("/ParameterName"), name);
    settings->setValue(section + QLatin1String("/ObjectType"), QStringLiteral("7"));
    settings->setValue(section + QLatin1String("/Denotation"), name);
    // The data type is written as lowercase hex with a 0x prefix, so 7 becomes "0x7". The
    // denotation starts out equal to the name.
    settings->setValue(section + QLatin1String("/DataType"), QStringLiteral("0x%1").arg(uint(dataType), 0, 16));
    settings->setValue(section + QLatin1String("/PDOMapping"), pdoMapping ? QStringLiteral("0x1") : QStringLiteral("0x0"));
    settings->setValue(section + QLatin1String("/AccessType"), accessType);
}

bool DCFWriter::addNVSub(ushort index, uchar subIndex, CAN::CANopenDataType dataType, QString name,
                         QString accessType, QString value)
{
    if (!settings)
        return false;
    const QString section = subSection(index, subIndex);
    // PDO mapping is marked for every subindex except 0.
    writeSubKeys(section, dataType, name, accessType, subIndex != 0);
    // An empty value writes no ParameterValue key, and since setDCFFile removed them all, the
    // entry stays without one.
    if (!value.isEmpty())
        settings->setValue(section + QLatin1String("/ParameterValue"), value);
    return true;
}

bool DCFWriter::addSub(ushort index, uchar subIndex, CAN::CANopenDataType dataType, QString name,
                       QString accessType, bool pdoMapping, QString value)
{
    if (!settings)
        return false;
    const QString section = subSection(index, subIndex);
    writeSubKeys(section, dataType, name, accessType, pdoMapping);
    if (!value.isEmpty()) {
        // For subindex 0 the value also becomes the DefaultValue.
        if (subIndex == 0)
            settings->setValue(section + QLatin1String("/DefaultValue"), value);
        settings->setValue(section + QLatin1String("/ParameterValue"), value);
    }
    return true;
}

bool DCFWriter::delIndex(ushort index)
{
    if (!settings)
        return false;
    // Both spellings are removed, since a file may write the index as "1a00" or "1A00".
    settings->remove(indexSection(index));
    settings->remove(upperIndexSection(index));
    return true;
}

bool DCFWriter::delSub(ushort index, uchar subIndex)
{
    if (!settings)
        return false;
    const QString section = subSection(index, subIndex);
    // Three spellings are removed: for index 0x1A00 with subindex 0x1A these are "1a00sub1a",
    // "1A00SUB1A" and "1A00sub1A".
    settings->remove(section);
    settings->remove(section.toUpper());
    settings->remove(upperIndexSection(index) + QLatin1String("sub") + QString::number(subIndex, 16).toUpper());
    return true;
}

QString DCFWriter::resolveSection(ushort index, uchar subIndex) const
{
    const QStringList sections = settings->childGroups();
    // The exact spellings are tried in order. For subindex 0 the bare index section is tried as
    // well.
    QStringList candidates{subSection(index, subIndex),
                           upperIndexSection(index) + QLatin1String("sub") + QString::number(subIndex, 16)};
    if (subIndex == 0)
        candidates << indexSection(index) << upperIndexSection(index);
    // With no exact hit, the last candidate is kept and matched case-insensitively below. For
    // example, index 0x100A with subindex 0x1A finds a section named "100ASUB1A" through the
    // candidate "100Asub1a".
    QString taken = candidates.last();
    for (const QString &candidate : std::as_const(candidates)) {
        if (sections.contains(candidate)) {
            taken = candidate;
            break;
        }
    }
    // The file may spell the section in any letter case.
    for (const QString &section : sections) {
        if (section.compare(taken, Qt::CaseInsensitive) == 0)
            return section;
    }
    // Empty when the file has no such section in any letter case.
    return QString();
}

bool DCFWriter::setParameterValue(ushort index, uchar subIndex, QString value, QString denotation)
{
    if (!settings)
        return false;
    const QString section = resolveSection(index, subIndex);
    // A missing section is not an error: nothing is written and true is returned. An empty value
    // or denotation leaves that key as it is.
    if (section.isEmpty())
        return true;
    if (!value.isEmpty())
        settings->setValue(section + QLatin1String("/ParameterValue"), value);
    if (!denotation.isEmpty())
        settings->setValue(section + QLatin1String("/Denotation"), denotation);
    return true;
}

bool DCFWriter::setDenotation(ushort index, uchar subIndex, QString denotation)
{
    if (!settings)
        return false;
    const QString section = resolveSection(index, subIndex);
    if (!section.isEmpty() && !denotation.isEmpty())
        settings->setValue(section + QLatin1String("/Denotation"), denotation);
    return true;
}

void DCFWriter::updateDeviceCommisioning(ushort baudrate, uchar netNumber, const QString &networkName, uchar nodeId,
                                         const QString &nodeName)
{
    if (!settings)
        return;
    // These values go into the commissioning section as plain decimal integers, not hex.
    settings->beginGroup(QString::fromLatin1(commissioningSection));
    settings->setValue(QStringLiteral("Baudrate"), int(baudrate));
    settings->setValue(QStringLiteral("NodeID"), int(nodeId));
    settings->setValue(QStringLiteral("NetNumber"), int(netNumber));
    settings->setValue(QStringLiteral("NetworkName"), networkName);
    settings->setValue(QStringLiteral("NodeName"), nodeName);
    settings->endGroup();
}

void DCFWriter::updateOptionalObjects(QList<ushort> indices)
{
    if (!settings)
        return;
    settings->beginGroup(QString::fromLatin1(optionalObjectsSection));
    // Every numbered entry goes, also beyond a count that a file states wrongly or in hex.
    const QStringList keys = settings->childKeys();
    for (const QString &key : keys) {
        if (isListPosition(key))
            settings->remove(key);
    }
    // The list is sorted and duplicates are dropped: {0x1800, 0x1000, 0x1800} writes 1=0x1000,
    // 2=0x1800 and SupportedObjects=2.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (int position = 0; position < indices.size(); ++position)
        settings->setValue(QString::number(position + 1),
                           QStringLiteral("0x%1").arg(indices.at(position), 4, 16, QLatin1Char('0')));
    settings->setValue(QStringLiteral("SupportedObjects"), int(indices.size()));
    settings->endGroup();
}

void DCFWriter::updateOtherSettings(QString group, QString key, QString value)
{
    if (!settings)
        return;
    // Writes into any section and key, replacing whatever value was there.
    settings->setValue(group + QLatin1Char('/') + key, value);
}

bool DCFWriter::writeFile()
{
    // With no file loaded there is nothing to write, which counts as success.
    if (!settings)
        return true;
    // The status after sync reports a failed write, for example to a read-only file.
    settings->sync();
    return settings->status() == QSettings::NoError;
}
