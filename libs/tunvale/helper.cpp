/*
 * Moves settings and local data from earlier versions and an older organisation name, and offers
 * number parsing, hex and float text conversions, CRC routines and escaping for C source. On
 * construction, initSettings runs the migration in a fixed order: it copies the data folder first,
 * then stores the versioned settings name as an application property. currentSettingsName reads
 * that property back for the settings steps that follow. Settings move key by key between
 * QSettings stores, found on Windows in the registry and elsewhere in the settings folder. The
 * conversion, CRC and escaping helpers keep no state.
 */
#include "helper.h"

#include "atomicfile.h"
#include "scriptrunner.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>

#include <array>
#include <cstring>

const char Helper::csvDescLinebreak[] = "<br/>";

namespace {

// Dynamic properties on the application object: initSettings sets them, and currentSettingsName
// reads the first back, so the settings name need not be passed around.
const QString appNameWithVersionProperty = QStringLiteral("AppNameWithVersion");
const QString appSettingsVersionProperty = QStringLiteral("AppSettingsVersion");
// Organisation names under which earlier data folders and settings may lie:
// copyStandardPathContent tries the short name, then the long one, and convertSettings uses only
// the short one.
const QString oldOrganisation = QStringLiteral("quessa");
const QString oldOrganisationLong = QStringLiteral("quessa GmbH");

QString currentSettingsName()
{
    // Empty before initSettings has set the property, or when no application object exists.
    return qApp ? qApp->property(appNameWithVersionProperty.toUtf8().constData()).toString()
                : QString();
}

// Names of the settings stores kept under the organisation, sorted by UTF-16 code units.
QStringList organisationStores(const QString &organisation)
{
    QStringList groups;
#ifdef Q_OS_WIN
    // On Windows each application's settings are one registry key under the organisation, read
    // here in the 32-bit view.
    QSettings registry(QStringLiteral("\\HKEY_CURRENT_USER\\SOFTWARE\\%1\\").arg(organisation),
                       QSettings::Registry32Format);
    groups = registry.childGroups();
#else
    // Elsewhere QSettings keeps one file per application in the organisation's folder.
    const QFileInfo probe(QSettings(organisation, QStringLiteral("probe")).fileName());
    // The suffix of a probe store's file name tells which files in that folder are stores: with
    // suffix "conf", the file "MyTool_2.5.conf" yields the store "MyTool_2.5".
    const QString suffix = QLatin1Char('.') + probe.suffix();
    const QStringList files = probe.absoluteDir().entryList(
            QStringList() << QLatin1Char('*') + suffix, QDir::Files, QDir::Unsorted);
    for (const QString &file : files)
        groups << file.chopped(suffix.size());
#endif
    // Sorting makes the choice in handleOldVersionSettingsToNewOne independent of registry or
    // directory order.
    groups.sort(Qt::CaseSensitive);
    return groups;
}

void copyAllKeys(const QSettings &source, QSettings &target)
{
    // Keys only present in target are kept; sync() writes target out before the caller goes on.
    const QStringList keys = source.allKeys();
    for (const QString &key : keys)
        target.setValue(key, source.value(key));
    target.sync();
}

// CRC-32 table of polynomial 0x6938392D, most significant bit first.
constexpr std::array<quint32, 256> makeJ1939SafetyTable()
{
    std::array<quint32, 256> table{};
    // Entry i is the register after byte i has passed through eight shift steps, so
    // j1939SafetyCrcUpdate handles a whole byte with one lookup.
    for (quint32 i = 0; i < 256; ++i) {
        quint32 reg = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x6938392Du : (reg << 1);
        table[i] = reg;
    }
    return table;
}
constexpr std::array<quint32, 256> j1939SafetyTable = makeJ1939SafetyTable();

// Qt accepts "0b" for base 0; texts here follow the C rule, which has no binary prefix.
bool hasBinaryPrefix(const QString &trimmed)
{
    // One sign may stand before the prefix, so "-0b1" and "+0B1" are refused as well.
    int start = 0;
    if (trimmed.startsWith(QLatin1Char('+')) || trimmed.startsWith(QLatin1Char('-')))
        start = 1;
    return trimmed.mid(start, 2).compare(QLatin1String("0b"), Qt::CaseInsensitive) == 0;
}

template<typename T, typename Convert>
T parseNumber(const QString &text, bool *ok, Convert convert)
{
    const QString trimmed = text.trimmed();
    bool converted = false;
    T value = 0;
    // A refused binary prefix never reaches convert, so converted stays false.
    if (!hasBinaryPrefix(trimmed))
        value = convert(trimmed, &converted);
    // Any failure yields 0 with *ok false, whatever convert returned.
    if (!converted)
        value = 0;
    if (ok)
        *ok = converted;
    return value;
}

} // namespace

Helper::Helper(quint8 versionDepth)
{
    initSettings(versionDepth);
}

void Helper::initSettings(quint8 versionDepth)
{
    // Runs before the settings name exists, since it needs only the organisation and application
    // names.
    if (!copyStandardPathContent())
        qDebug() << Q_FUNC_INFO << "copying not succeeded";

    // Example: version "2.5.13" with versionDepth 2 keeps "2.5", and application "My Tool" gives
    // the settings name "MyTool_2.5"; depth 0 leaves "MyTool_".
    QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    while (parts.size() > versionDepth)
        parts.removeLast();
    const QString version = parts.join(QLatin1Char('.'));
    QString settingsName = QCoreApplication::applicationName() + QLatin1Char('_') + version;
    settingsName.remove(QLatin1Char(' '), Qt::CaseSensitive);

    // The migration below reads these properties back, so they must be set first.
    if (qApp) {
        qApp->setProperty(appSettingsVersionProperty.toUtf8().constData(), version);
        qApp->setProperty(appNameWithVersionProperty.toUtf8().constData(), settingsName);
    }

    // The older organisation is tried only when the current store already exists or no earlier
    // version's store is found; convertSettings does nothing once the current store holds keys.
    if (!handleOldVersionSettingsToNewOne())
        convertSettings();

    // Names expanded outside a generation or an import (editor pages) form the process's
    // first run.
    beginSubstitutionRun();
}

bool Helper::handleOldVersionSettingsToNewOne()
{
    const QString organisation = QCoreApplication::organizationName();
    const QString current = currentSettingsName();
    const QStringList groups = organisationStores(organisation);
    // A store under the current name means there is nothing to migrate.
    if (groups.contains(current, Qt::CaseSensitive))
        return false;

    const QString appName = QCoreApplication::applicationName();
    QString appNameNoBlanks = appName;
    appNameNoBlanks.remove(QLatin1Char(' '));
    QString source;
    // Each store whose name contains the application name, with or without blanks, matches, and
    // the last in the sorted list wins: "MyTool_2.4" is chosen over "MyTool_2.10", since '1' sorts
    // before '4'.
    for (const QString &group : groups) {
        if (group.contains(appName, Qt::CaseSensitive)
            || group.contains(appNameNoBlanks, Qt::CaseSensitive))
            source = group;
    }
    if (source.isEmpty())
        return false;

    QSettings from(organisation, source);
    QSettings to(organisation, current);
    // An empty source store is removed instead of copied, and true still keeps convertSettings
    // from running.
    if (from.allKeys().isEmpty()) {
        from.remove(QString());
        from.sync();
        return true;
    }
    copyAllKeys(from, to);
    return true;
}

void Helper::convertSettings()
{
    QSettings current(QCoreApplication::organizationName(), currentSettingsName());
    QSettings old(oldOrganisation, QCoreApplication::applicationName());
    // Keys already under the current name are never overwritten from the old organisation.
    if (!current.allKeys().isEmpty())
        return;
    // The old store is keyed by the bare application name, not the versioned one; an empty one is
    // removed.
    if (old.allKeys().isEmpty()) {
        old.remove(QString());
        old.sync();
        return;
    }
    copyAllKeys(old, current);
}

namespace {

// The program's local data folder as it is under the given organisation name. Qt appends
// "/<organisation>/<application>" to the generic data folder; building the path here leaves
// the application's identity alone, which other threads may be reading.
QString localDataPathFor(const QString &organisation)
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty organisation or application name adds no path segment.
    if (!organisation.isEmpty())
        path += QLatin1Char('/') + organisation;
    if (!QCoreApplication::applicationName().isEmpty())
        path += QLatin1Char('/') + QCoreApplication::applicationName();
    return path;
}

} // namespace

bool Helper::copyStandardPathContent()
{
    const QString newPath = localDataPathFor(QCoreApplication::organizationName());
    QString oldPath = localDataPathFor(oldOrganisation);
    // The long old name is tried only when the short one has no folder.
    if (!QDir(oldPath).exists())
        oldPath = localDataPathFor(oldOrganisationLong);

    // An existing new folder is never merged into; true then means nothing needed copying.
    if (QDir(newPath).exists())
        return true;
    // When neither old folder exists, copyDir finds no entries but still creates the new folder
    // and returns true.
    return copyDir(QDir(oldPath), QDir(newPath));
}

bool Helper::copyDir(QDir source, QDir target)
{
    qDebug() << Q_FUNC_INFO << source.absolutePath();
    // mkpath creates missing parent folders too, and succeeds when the folder already exists.
    if (!QDir().mkpath(target.absolutePath()))
        return false;

    const QStringList files = source.entryList(QDir::Files, QDir::Unsorted);
    for (const QString &file : files) {
        // QFile::copy does not overwrite, so a file already present in the target stops the copy
        // with false.
        if (!QFile::copy(source.filePath(file), target.filePath(file)))
            return false;
    }

    bool result = true;
    const QStringList folders = source.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &folder : folders) {
        QDir from(source);
        QDir to(target);
        const bool entered = from.cd(folder);
        // mkdir fails on an existing subfolder, which sets result false; later subfolders are
        // still created but left empty, since copyDir is no longer called.
        const bool created = to.mkdir(folder);
        const bool enteredTarget = to.cd(folder);
        result = result && entered && created && enteredTarget;
        if (result)
            result = copyDir(from, to);
    }
    return result;
}

double Helper::getCurrenAppVersionAsDouble()
{
    QString version = QCoreApplication::applicationVersion();
    // Dots after the first are dropped: "1.2.3" becomes "1.23" and reads as 1.23; a version that
    // does not parse gives -1.
    while (version.count(QLatin1Char('.')) > 1)
        version.remove(version.lastIndexOf(QLatin1Char('.')), 1);
    bool ok = false;
    const double value = version.toDouble(&ok);
    return ok ? value : -1.0;
}

QByteArray Helper::UTF8String2ByteArray(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Everything from the first NUL on is dropped, so the bytes end where a C string built from
    // them would.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

QString Helper::UTF8String2ArrayString(const QString &text)
{
    const QByteArray bytes = UTF8String2ByteArray(text);
    QStringList items;
    items.reserve(bytes.size());
    // Example: "Aé" gives {0x41, 0xc3, 0xa9}, and an empty text gives {}.
    for (const char byte : bytes)
        items << QStringLiteral("0x%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString Helper::UxxByteArray2String(QByteArray &data)
{
    QString text = QStringLiteral("0x");
    // Bytes are read last to first, so data is taken least significant byte first: bytes 34 12
    // give "0x1234", and an empty array gives "0x".
    for (qsizetype i = data.size() - 1; i >= 0; --i)
        text += QStringLiteral("%1").arg(quint8(data.at(i)), 2, 16, QLatin1Char('0'));
    return text;
}

QString Helper::byteArray2Octet(const QByteArray &data)
{
    // Lowercase hex pairs separated by single blanks, e.g. "0a ff".
    return QString::fromLatin1(data.toHex(' '));
}

QByteArray Helper::octet2ByteArray(const QString &text)
{
    QByteArray bytes;
    // Each blank-separated part gives one byte, empty parts included: "a  b" gives 0a 00 0b.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        // A part that is not hex, or that lies above 0xFF after masking to 16 bits, gives 0; the
        // mask makes "10041" read as 0x41.
        const quint32 low = part.toUInt(nullptr, 16) & 0xFFFF;
        bytes.append(char(low <= 0xFF ? low : 0));
    }
    return bytes;
}

QString Helper::floatToHexString(float value, bool bigEndian, bool &ok)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Printing the bits puts the most significant byte first, so little-endian swaps them: 1.0f
    // gives "3F800000" big-endian and "0000803F" little-endian.
    if (!bigEndian)
        bits = qbswap(bits);
    ok = true;
    return QStringLiteral("%1").arg(bits, 8, 16, QLatin1Char('0')).toUpper();
}

float Helper::hexStringtoFloat(QString &text, bool bigEndian, bool &ok)
{
    // Only a lowercase "0x" is removed, and the caller's string itself is changed.
    if (text.startsWith(QLatin1String("0x")))
        text.remove(0, 2);
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    if (bytes.size() > 4) {
        ok = false;
        return 0.0f;
    }
    // Short input is padded at the front: "3F80" becomes 00 00 3F 80, which gives 0x00003F80
    // big-endian and 0x803F0000 little-endian.
    while (bytes.size() < 4)
        bytes.prepend('\0');
    quint32 bits = 0;
    for (int i = 0; i < 4; ++i) {
        const quint32 byte = quint8(bytes.at(i));
        bits |= bigEndian ? byte << (8 * (3 - i)) : byte << (8 * i);
    }
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    ok = true;
    return value;
}

QString Helper::addLowerCaseUtoNumberLists(const QString &text)
{
    // Empty parts are dropped and blanks stay inside the parts: "1,,2" gives "1u,2u", and "1, 2"
    // gives "1u, 2u".
    QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &part : parts)
        part += QLatin1Char('u');
    return parts.join(QLatin1Char(','));
}

QString Helper::simplified(const QString &text)
{
    // Simplified already: no white space at either end, none but single blanks inside.
    bool afterSpace = true;
    // One scan decides whether QString::simplified would change anything; the text is returned
    // unchanged when it would not.
    for (const QChar c : text) {
        if (!c.isSpace()) {
            afterSpace = false;
        } else if (afterSpace || c != QLatin1Char(' ')) {
            return text.simplified();
        } else {
            afterSpace = true;
        }
    }
    // afterSpace still set at the end means a trailing blank, or an empty text, which is returned
    // as it is.
    return afterSpace && !text.isEmpty() ? text.simplified() : text;
}

quint32 Helper::getSHM2CRC(const QByteArray &data)
{
    // Bitwise, most significant bit first, with polynomial 0x3AFF2FAD; the start value and final
    // XOR are all ones, so an empty array gives 0.
    quint32 reg = 0xFFFFFFFFu;
    for (const char byte : data) {
        reg ^= quint32(quint8(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x3AFF2FADu : (reg << 1);
    }
    return reg ^ 0xFFFFFFFFu;
}

quint32 Helper::j1939SafetyCrcUpdate(quint32 crc, const quint8 *data, quint32 length)
{
    // Nothing is inverted here: the caller supplies the start value and applies any final XOR, so
    // data can be fed in pieces.
    for (quint32 i = 0; i < length; ++i)
        crc = (crc << 8) ^ j1939SafetyTable[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

quint16 Helper::crc16Xmodem(const QByteArray &data)
{
    // Polynomial 0x1021, start value 0, no final XOR, most significant bit first; empty input
    // gives 0.
    quint16 reg = 0;
    for (const char byte : data) {
        reg ^= quint16(quint16(quint8(byte)) << 8);
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 0x8000u) ? quint16((reg << 1) ^ 0x1021u) : quint16(reg << 1);
    }
    return reg;
}

bool Helper::modifyLineEnding(QString fileName, QString lineEnding)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = in.readAll();
    // A read error fails the call before anything is written.
    const bool readOk = in.error() == QFile::NoError;
    in.close();
    if (!readOk)
        return false;
    // Only CR LF pairs are replaced, so lone CR or LF stay; lineEnding is taken as Latin-1.
    content.replace("\r\n", lineEnding.toLatin1());
    // The file is replaced only by a complete new one; a failed write leaves it as it was.
    return AtomicFile::writeFile(fileName, content);
}

quint32 Helper::toUInt32(const QString &text, bool *ok)
{
    // Base 0 follows the C rule: "0x1F" reads as hex, "017" as octal, anything else as decimal.
    return parseNumber<quint32>(text, ok, [](const QString &t, bool *c) { return t.toUInt(c, 0); });
}

qint32 Helper::toInt32(const QString &text, bool *ok)
{
    return parseNumber<qint32>(text, ok, [](const QString &t, bool *c) { return t.toInt(c, 0); });
}

quint64 Helper::toUInt64(const QString &text, bool *ok)
{
    return parseNumber<quint64>(text, ok, [](const QString &t, bool *c) { return t.toULongLong(c, 0); });
}

qint64 Helper::toInt64(const QString &text, bool *ok)
{
    return parseNumber<qint64>(text, ok, [](const QString &t, bool *c) { return t.toLongLong(c, 0); });
}

qint64 Helper::toDecimal(const QString &text, bool *ok)
{
    // Base 10 is fixed, so "017" reads as 17 and "0x1F" fails.
    return parseNumber<qint64>(text, ok, [](const QString &t, bool *c) { return t.toLongLong(c, 10); });
}

quint64 Helper::toUnsignedDecimal(const QString &text, bool *ok)
{
    return parseNumber<quint64>(text, ok, [](const QString &t, bool *c) { return t.toULongLong(c, 10); });
}

quint64 Helper::toUnsignedAtMost(const QString &text, quint64 maximum, bool *ok)
{
    bool read = false;
    const quint64 value = toUInt64(text, &read);
    // A value above maximum fails like unreadable text: *ok false and 0 returned.
    const bool fits = read && value <= maximum;
    if (ok)
        *ok = fits;
    return fits ? value : 0;
}

QString Helper::cCommentText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // Tabs are kept; every other character below 0x20, and DEL, becomes a blank.
    for (const QChar c : text) {
        // A NUL, a line break or another control character would end or break the comment line.
        result += (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F ? QLatin1Char(' ') : c;
    }
    // Repeated until none is left: breaking one pair may not create another ("*/*/").
    while (result.contains(QLatin1String("*/")) || result.contains(QLatin1String("/*"))) {
        result.replace(QLatin1String("*/"), QLatin1String("* /"));
        result.replace(QLatin1String("/*"), QLatin1String("/ *"));
    }
    return result;
}

QString Helper::cStringBody(const QString &text)
{
    QString result;
    // Works on the UTF-8 bytes, so a non-ASCII character becomes several escapes: "é" gives
    // "\303\251"; no surrounding quotes are added.
    const QByteArray bytes = text.toUtf8();
    for (const char c : bytes) {
        const uchar byte = uchar(c);
        // '?' is escaped so that two in a row cannot form a trigraph.
        if (byte == '"' || byte == '\\' || byte == '?') {
            result += QLatin1Char('\\');
            result += QLatin1Char(c);
        } else if (byte >= 0x20 && byte < 0x7F) {
            result += QLatin1Char(c);
        } else {
            // Octal escapes have a fixed length, unlike \x, which would swallow following digits.
            result += QStringLiteral("\\%1").arg(byte, 3, 8, QLatin1Char('0'));
        }
    }
    return result;
}
