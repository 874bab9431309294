/*
 * Drives one generation of the define header. doJob reads the previous output file to carry over
 * its user-specific section and its generation counter, then writes the file head, the sections,
 * the user defines and the tail into outputFile and commits it. readPreviousFile and
 * readUserSection run before writeFileHead opens the new file; when the section cannot be carried
 * over, they stop the run through keepPreviousFile and the old file is left as it is. Warnings are
 * gathered in warnings and userTextWarnings, which prepareRun empties. The file also holds small
 * accessors over the settings database and the message-object counts getCANopenCobCount and
 * getJ1939CobCount.
 */
#include "definegeneratorbase.h"

#include "commongeneratorhelper.h"

#include "database/objectdatabase.h"

#include "atomicfile.h"
#include "eightbittext.h"
#include "database/valueranges.h"
#include "helper.h"
#include "generators/generatorslog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringDecoder>
#include <QTextStream>

namespace {

// These markers are matched against trimmed lines of the previous file, ignoring case, and written
// back verbatim by writeUserSectionAndTail.
constexpr QByteArrayView startMarker("/* user-specific section: start */");
constexpr QByteArrayView endMarker("/* user-specific section: end */");
// The last line of a generated file; a section without an end marker is cut before its last
// occurrence.
constexpr QByteArrayView guardEnd("#endif /* GEN_DEFINE_H */");

// The previous file is read whole; a header of a few hundred lines and the user's section,
// read in one pass, so that even a file near the cap takes a moment only.
constexpr qint64 maxPreviousBytes = 64 * 1024 * 1024;

// The comment the generator writes above the start marker: no user text stands above it.
constexpr QByteArrayView sectionComment("/* do not modify comments starting with 'user-specific section:' */");

// Whether a line, blanks around it aside, is the marker, in any letter case.
bool isMarker(QByteArrayView trimmed, QByteArrayView marker)
{
    return trimmed.size() == marker.size() && trimmed.compare(marker, Qt::CaseInsensitive) == 0;
}

QString lineRange(int first, int last)
{
    return first == last ? QCoreApplication::translate("DefineGeneratorBase", "line %1").arg(first)
                         : QCoreApplication::translate("DefineGeneratorBase", "lines %1 to %2").arg(first).arg(last);
}

// A wide encoding the previous file is written in, and how it was told.
struct WideText
{
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    int unit = 1; // bytes of a code unit
    QString note; // "UTF-16 little-endian text (by its byte-order mark)", ...; empty: 8-bit text
};

// Wide text is told by its byte-order mark or, without one, by the markers' common part spelled
// in that encoding at a character boundary; text that only looks wide by its NUL bytes is not
// read by a guess (note set, encoding Utf8).
WideText wideTextOf(const QByteArray &data)
{
    WideText wide;
    bool marked = false;
    // The name this returns is compared below with the names in encodings, and marked reports a
    // byte-order mark.
    const QString byNuls = EightBitText::wideEncodingOf(data, &marked);
    const struct
    {
        const char *name;
        QStringConverter::Encoding encoding;
        int unit;
        bool bigEndian;
    } encodings[] = {
        {"UTF-32 little-endian", QStringConverter::Utf32LE, 4, false},
        {"UTF-32 big-endian", QStringConverter::Utf32BE, 4, true},
        {"UTF-16 little-endian", QStringConverter::Utf16LE, 2, false},
        {"UTF-16 big-endian", QStringConverter::Utf16BE, 2, true},
    };
    // With a mark, the entry whose name matches is taken. A name that matches none leaves the
    // defaults and an empty note, so readPreviousFile uses the bytes as they are.
    if (marked) {
        for (const auto &e : encodings) {
            if (byNuls == QLatin1String(e.name)) {
                wide.encoding = e.encoding;
                wide.unit = e.unit;
                wide.note = EightBitText::wideTextNote(data);
            }
        }
        return wide;
    }
    const QByteArrayView common("user-specific section:");
    for (const auto &e : encodings) {
        QByteArray spelled;
        for (const char c : common) {
            QByteArray unit(e.unit, '\0');
            // Each ASCII character is padded to the code unit on the side given by the byte order.
            // For example, 'u' becomes "u\0" in UTF-16 little-endian, "\0u" in big-endian and
            // "u\0\0\0" in UTF-32 little-endian.
            unit[e.bigEndian ? e.unit - 1 : 0] = c;
            spelled += unit;
        }
        // The little-endian spelling also stands one byte into big-endian text: only a match at
        // a character boundary counts.
        for (qsizetype at = data.indexOf(spelled); at >= 0; at = data.indexOf(spelled, at + 1)) {
            // For example, the UTF-16 big-endian bytes "\0u\0s" contain the little-endian spelling
            // "u\0s" at offset 1, which is odd and is therefore rejected.
            if (at % e.unit == 0) {
                wide.encoding = e.encoding;
                wide.unit = e.unit;
                wide.note = QCoreApplication::translate("DefineGeneratorBase",
                                                        "%1 text without a byte-order mark (by its section markers)")
                                .arg(QLatin1String(e.name));
                return wide;
            }
        }
    }
    // The NUL bytes suggest wide text but no marker confirms an encoding: the note is set while
    // the encoding stays Utf8, which readPreviousFile refuses.
    if (!byNuls.isEmpty())
        wide.note = EightBitText::wideTextNote(data);
    return wide;
}

} // namespace

DefineGeneratorBase::DefineGeneratorBase(bool v4) : v4(v4)
{
}

DefineGeneratorBase::~DefineGeneratorBase() = default;

// Resets what a previous run left behind: the dynamic CAN event flag and both warning lists.
void DefineGeneratorBase::prepareRun()
{
    dynamicCanEventWritten = false;
    warnings.clear();
    userTextWarnings.clear();
    // Application settings are read here, in the driver's thread.
    if (!v4) {
        // The settings are keyed by the organization name and by the application's
        // AppNameWithVersion property; a missing entry gives the format "dd MM yyyy HH:mm:ss".
        QSettings settings(QCoreApplication::organizationName(),
                           qApp->property("AppNameWithVersion").toString());
        dateTimeFormat = settings
                             .value(QStringLiteral("General/date_time_format"),
                                    QStringLiteral("dd MM yyyy HH:mm:ss"))
                             .toString();
    }
}

void DefineGeneratorBase::warn(const QString &text)
{
    // General warnings and warnings about the user's text go into separate lists; both are also
    // logged.
    warnings << text;
    qCWarning(lcGenerators).noquote() << text;
}

void DefineGeneratorBase::warnUserText(const QString &text)
{
    userTextWarnings << text;
    qCWarning(lcGenerators).noquote() << text;
}

void DefineGeneratorBase::keepPreviousFile(const QString &reason)
{
    // Marks the run as failed and asks for the earlier output to be kept. It also drops any
    // section text read so far, so none of it is written.
    error = true;
    errorText = reason;
    keepEarlierOutput = true;
    userSection.clear();
    qCWarning(lcGenerators).noquote() << reason;
}

QList<quint8> DefineGeneratorBase::projectLines()
{
    return dataBase->getLineList();
}

quint32 DefineGeneratorBase::prefixedSetting(const QString &item)
{
    const QString table = QStringLiteral("GeneralSettings");
    // A switch item reads as 1 or 0; any other item is converted to an unsigned 32-bit value.
    if (ValueRanges::isSwitch(table, item))
        return ValueRanges::switchOn(dataBase, table, item) ? 1 : 0;
    return Helper::toUInt32(ValueRanges::generalValue(dataBase, item));
}

int DefineGeneratorBase::decimalJ1939Setting(const QString &item)
{
    const QString table = QStringLiteral("J1939Settings");
    if (ValueRanges::isSwitch(table, item))
        return ValueRanges::switchOn(dataBase, table, item) ? 1 : 0;
    // The J1939 counterpart of the switch-or-value reading, returned as an int instead of a
    // quint32.
    return int(Helper::toDecimal(ValueRanges::j1939Value(dataBase, item)));
}

quint32 DefineGeneratorBase::prefixedJ1939Setting(const QString &item)
{
    const QString table = QStringLiteral("J1939Settings");
    if (ValueRanges::isSwitch(table, item))
        return ValueRanges::switchOn(dataBase, table, item) ? 1 : 0;
    return Helper::toUInt32(ValueRanges::j1939Value(dataBase, item));
}

LineType DefineGeneratorBase::lineType(quint8 lineNumber)
{
    return dataBase->getLineType(lineNumber);
}

quint16 DefineGeneratorBase::indexCount(quint8 lineNumber, quint16 from, quint16 to)
{
    return quint16(dataBase->getIndexList(lineNumber, from, to).size());
}

quint16 DefineGeneratorBase::subIndexCount(quint8 lineNumber, quint16 index, quint8 from)
{
    return quint16(dataBase->getSubIndexList(lineNumber, index, from).size());
}

quint16 DefineGeneratorBase::configuredSlaveCount()
{
    // The max_slave_assignment setting; in getCANopenCobCount a nonzero value replaces the
    // sub-index count of index 0x1F81.
    return quint16(Helper::toUnsignedDecimal(dataBase->getGeneralSetting(QStringLiteral("max_slave_assignment"))));
}

void DefineGeneratorBase::forEachSubIndex(
    quint8 lineNumber, const std::function<void(quint16, const ObjectDataBase::SUBINDEX_DATA_T &)> &visit)
{
    // Visits each readable sub-index of every index from 0x1000 to 0xFFFF on the line; a sub-index
    // that cannot be read is skipped.
    dataBase->cacheAllSubs(lineNumber, 0);
    for (quint16 index : dataBase->getIndexList(lineNumber, 0x1000, 0xFFFF)) {
        for (quint8 subIndex : dataBase->getSubIndexList(lineNumber, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T data;
            if (dataBase->getSubIndex(lineNumber, index, subIndex, data))
                visit(index, data);
        }
    }
}

QString DefineGeneratorBase::settingListLiteral(const QString &table, const QString &item, const QStringList &elements,
                                               quint64 *sum)
{
    QStringList entries;
    for (const QString &element : elements) {
        // Each element is read as the check reads the setting; when sum is given, the value of
        // every element is added to it.
        const SettingCText value = ValueRanges::cText(table, item, element);
        // A blank element (a list without a default for it) stands for 0, as it counts.
        entries << (value.form == SettingCText::Form::Blank ? QStringLiteral("0u") : value.literal());
        if (sum)
            *sum += value.value;
    }
    return entries.join(QStringLiteral(", "));
}

QString DefineGeneratorBase::rangedListLiteral(const QString &item, const QStringList &elements)
{
    return settingListLiteral(QStringLiteral("GeneralSettings"), item, elements);
}

quint64 DefineGeneratorBase::rangedSetting(const QString &item)
{
    // Reads the scalar setting through generalNumber, the same way the check reads it.
    return ValueRanges::generalNumber(item, dataBase->getGeneralSetting(item));
}

quint64 DefineGeneratorBase::rangedSettingForLine(const QString &item, quint8 lineNumber)
{
    return ValueRanges::generalNumber(item, getPerLineSetting(item, lineNumber));
}

bool DefineGeneratorBase::lineSwitchOn(const QString &item, quint8 lineNumber)
{
    return ValueRanges::switchOn(QStringLiteral("GeneralSettings"), item, dataBase->getGeneralSettingForLine(item, lineNumber));
}

QString DefineGeneratorBase::countList(const QList<quint32> &values)
{
    QStringList entries;
    for (quint32 value : values)
        entries << QStringLiteral("%1u").arg(value);
    return entries.join(QStringLiteral(", "));
}


// ---- the job -----------------------------------------------------------------------------

void DefineGeneratorBase::doJob()
{
    busy = true;
    // readGenerateMLSetting and the CAN FD switch are read first, because the writers below use
    // them.
    readGenerateMLSetting();
    canFdSupported = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));
    {
        // A section that cannot be carried over ends the run before anything is written.
        QByteArray previous;
        // readUserSection also sets generationCount, which writeUserDefines needs, so both run
        // before anything is written. The inner scope releases the previous file's bytes before
        // the writers start.
        if (!readPreviousFile(previous) || !readUserSection(previous))
            return;
    }
    if (v4)
        scanDeviceProfiles();

    // If the output file cannot be opened, the run ends with nothing written.
    if (!writeFileHead())
        return;
    Q_EMIT progress(25);

    // A J1939-only project skips the line, device-class and static indication sections.
    if (!hasJ1939 || multiProtocol) {
        writeLineSettings();
        Q_EMIT progress(50);
        // The device-class section is written only for one particular application name.
        if (QCoreApplication::applicationName() == QLatin1String("EnergyBus Ombrel"))
            writeEnergyBusDefines();
        writeStaticIndicationDefines();
        Q_EMIT progress(75);
    }
    writeBufferDefines();
    if (hasJ1939 || multiProtocol)
        writeJ1939Defines();
    writeMultiLineDefines();
    writeUdsIsoTpDefines();
    writeVirtualObjectDefines();
    writeHardwareDefines();
    writeUserDefines();
    // In classic J1939 and multi-protocol projects, the J1939 timer interval follows the CANopen
    // timer define.
    if (!v4 && (hasJ1939 || multiProtocol))
        out() << "#define J1939_TIMER_INTERVAL\tCO_TIMER_INTERVAL\n";
    if (multiProtocol)
        writeCobDefines();
    // The user section and the tail close the include guard that writeFileHead opened; only then
    // is the file committed and released.
    writeUserSectionAndTail();

    commitOutputFile(*outputFile);
    outputFile.reset();
}

void DefineGeneratorBase::scanDeviceProfiles()
{
    // deviceProfileFound becomes true when the device type of any line has a low 16-bit value of
    // at least 401. For example, 0x00020191 has a low part of 0x0191, which is 401, so it is
    // found.
    deviceProfileFound = false;
    for (quint8 l : projectLines()) {
        // The device type is UNSIGNED32: its upper bits must not turn it into "no number".
        const quint32 deviceType = Helper::toUInt32(
            dataBase->getSubIndexDefaultValue(l, 0x1000, canFdSupported ? 1 : 0));
        if ((deviceType & 0xFFFF) >= 401) {
            deviceProfileFound = true;
            break;
        }
    }
}

// ---- the previous file ---------------------------------------------------------------------

bool DefineGeneratorBase::readPreviousFile(QByteArray &previous)
{
    previous.clear();
    QFile file(outputPath());
    // No previous file is not an error: previous stays empty, so no section and no counter are
    // carried over.
    if (!file.exists())
        return true;
    const QString name = QDir::toNativeSeparators(file.fileName());
    // kept returns false, so every refusal below can end the method with a single return.
    const auto kept = [&](const QString &why) {
        keepPreviousFile(tr("The previous file %1 %2; its user-specific section cannot be carried over, so the "
                            "file is left as it is.")
                             .arg(name, why));
        return false;
    };
    const auto unreadable = [&]() { return kept(tr("could not be read (%1)").arg(file.errorString())); };
    const auto tooLarge = [&]() { return kept(tr("is larger than %1 bytes").arg(maxPreviousBytes)); };
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    // The size is checked before reading, and the read asks for one byte more than the cap, so a
    // file that grew after the check is still caught.
    if (file.size() > maxPreviousBytes)
        return tooLarge();
    QByteArray data = file.read(maxPreviousBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return unreadable();
    if (data.size() > maxPreviousBytes) // a file that grew meanwhile
        return tooLarge();

    // The markers and the counter are found by their bytes, which wide text spells otherwise.
    const WideText wide = wideTextOf(data);
    // With no note the bytes are 8-bit text and are used as they are.
    if (wide.note.isEmpty()) {
        previous = std::move(data);
        return true;
    }
    // The text looks wide but no encoding was found, so it cannot be decoded and the file is
    // refused.
    if (wide.encoding == QStringConverter::Utf8)
        return kept(tr("is %1 and shows no section marker in that encoding (save it in UTF-8)").arg(wide.note));
    // Nothing of the user's is replaced unseen: a cut code unit or a lone surrogate stops.
    QStringDecoder decoder(wide.encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(data);
    // A trailing partial code unit makes the byte count not a multiple of the unit, e.g. 9 bytes
    // of UTF-16, and the file is refused.
    const bool whole = data.size() % wide.unit == 0;
    data.clear();
    if (decoder.hasError() || !whole || !text.isValidUtf16())
        return kept(tr("is %1 but holds bytes that are no such text (save it in UTF-8)").arg(wide.note));
    // Converted to UTF-8 so that the markers and the counter can be found byte by byte, like in an
    // 8-bit file.
    previous = text.toUtf8();
    warnUserText(tr("The previous file %1 is %2; its user-specific section is carried over converted to UTF-8.")
                     .arg(name, wide.note));
    return true;
}

bool DefineGeneratorBase::readUserSection(const QByteArray &previous)
{
    userSection.clear();
    // Stays 0 when no counter line is found, so writeUserDefines then writes 1.
    generationCount = 0;
    const qsizetype size = previous.size();
    const char *bytes = previous.constData();
    bool counterFound = false;

    bool inside = false;
    qsizetype from = 0;       // where the open section starts
    qsizetype textTo = 0;     // the end of its last line of text, line end included
    bool textEnded = true;    // whether that line has its line end
    int guard = 0;            // its last closing "#endif" line; 0: none yet
    qsizetype guardTo = 0;    // textTo and textEnded above that line
    bool guardEnded = true;
    int lastText = 0;         // the last line of text in the file
    int looseFirst = 0;       // outside a section: the lines of text since the last marker or
    int looseLast = 0;        // the generator's comment above the start marker; 0: none
    bool ended = false;       // a section has ended: nothing of the user's follows in a generated file
    int droppedFirst = 0;     // the lines of text after it outside a section, but the closing #endif
    int droppedLast = 0;

    // A UTF-8 mark is no part of the first line. "\r\n", "\n" and a lone "\r" each end a line,
    // as an editor may have saved any of them.
    qsizetype pos = previous.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (int number = 1; pos < size; ++number) {
        const qsizetype start = pos;
        qsizetype end = start;
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        qsizetype next = end;
        // For "x\r\ny" the first line ends at the '\r' and next skips both '\r' and '\n'; a lone
        // '\r' or '\n' is skipped alone.
        if (next < size && bytes[next++] == '\r' && next < size && bytes[next] == '\n')
            ++next;
        pos = next;
        // A blank line changes nothing; a file may hold millions of them.
        if (end == start)
            continue;
        const QByteArrayView text(bytes + start, end - start);
        const QByteArrayView trimmed = text.trimmed();
        if (trimmed.isEmpty())
            continue;

        lastText = number;
        // The counter's line is carried over by its value, wherever it stands.
        const bool counterLine = !counterFound && text.contains("GEN_GENERATION_COUNT");
        if (counterLine) {
            counterFound = true;
            generationCount = readOldGenerationCount(text);
        }
        if (inside) {
            if (isMarker(trimmed, endMarker)) {
                // The section is the bytes from the line after the start marker up to the start of
                // the end marker's line, blank lines included. A second section is appended to the
                // first.
                userSection += QByteArrayView(previous).sliced(from, start - from);
                inside = false;
                ended = true;
                looseFirst = 0;
                continue;
            }
            // Remembers where the text above an #endif guard line ended, in case no end marker
            // follows and the section has to be cut there.
            if (isMarker(trimmed, guardEnd)) {
                guard = number;
                guardTo = textTo;
                guardEnded = textEnded;
            }
            textTo = next;
            // textEnded is false only when the last line of text has no line end, which can happen
            // only at the end of the file.
            textEnded = next > end;
        } else if (isMarker(trimmed, startMarker)) {
            inside = true;
            // The section starts after the start marker's line; an earlier guard position does not
            // apply to it.
            from = textTo = next;
            textEnded = true;
            guard = 0;
        } else if (isMarker(trimmed, endMarker)) {
            // An end marker with nothing loose above it, e.g. right after the generator's comment
            // or after an earlier end marker, is ignored.
            if (looseFirst != 0) {
                const QString name = QDir::toNativeSeparators(outputPath());
                keepPreviousFile(tr("The user-specific section of %1 has no start marker above its end marker in "
                                    "line %2: %3 above it cannot be told apart from generated lines and would be "
                                    "lost, so the file is left as it is. Put \"%4\" on a line of its own above "
                                    "the section.")
                                     .arg(name)
                                     .arg(number)
                                     .arg(lineRange(looseFirst, looseLast), QLatin1String(startMarker)));
                return false;
            }
        } else if (isMarker(trimmed, sectionComment)) {
            looseFirst = 0;
        } else {
            // Any other text outside a section is loose; after a section has ended it is also
            // recorded as dropped, except for the counter line and the guard line.
            if (looseFirst == 0)
                looseFirst = number;
            looseLast = number;
            if (ended && !counterLine && !isMarker(trimmed, guardEnd)) {
                if (droppedFirst == 0)
                    droppedFirst = number;
                droppedLast = number;
            }
        }
    }
    const QString name = QDir::toNativeSeparators(outputPath());
    // Dropped text does not stop the run; it is only reported.
    if (droppedFirst != 0)
        warnUserText(tr("In %1, the text in %2 after the end marker of the user-specific section is not carried "
                        "over; only the lines between the markers are.")
                         .arg(name, lineRange(droppedFirst, droppedLast)));
    if (!inside)
        return true;

    // Without its end marker the section runs on into the file's own tail, which is written
    // anew: it ends before the last closing #endif and the blank lines above it.
    const qsizetype to = guard != 0 ? guardTo : textTo;
    userSection += QByteArrayView(previous).sliced(from, to - from);
    // Adds a line end to the last line if it had none, so that the end marker written after it
    // starts on its own line.
    if (!(guard != 0 ? guardEnded : textEnded))
        userSection += '\n';
    if (guard == 0) {
        warnUserText(tr("The user-specific section of %1 has no end marker; it is carried over up to the end "
                        "of the file.")
                         .arg(name));
        return true;
    }
    // What follows that #endif cannot go into the section: it would stand before the new one.
    QString text = tr("The user-specific section of %1 has no end marker; it is carried over up to "
                      "\"%2\" in line %3.")
                       .arg(name, QLatin1String(guardEnd))
                       .arg(guard);
    if (lastText == guard + 1)
        text += QLatin1Char(' ') + tr("Line %1 after it is not carried over.").arg(lastText);
    else if (lastText > guard)
        text += QLatin1Char(' ') + tr("Lines %1 to %2 after it are not carried over.").arg(guard + 1).arg(lastText);
    warnUserText(text);
    return true;
}

qint32 DefineGeneratorBase::readOldGenerationCount(QByteArrayView line)
{
    // The value after the last tab, without its "ul"; ASCII digits or no number at all.
    QByteArray value = line.sliced(line.lastIndexOf('\t') + 1).toByteArray();
    value.chop(2);
    return qint32(Helper::toInt64(QString::fromLatin1(value)));
}

// ---- file head, user defines, tail ---------------------------------------------------------

bool DefineGeneratorBase::writeFileHead()
{
    outputFile = openOutputFile(outputPath());
    if (!outputFile)
        return false;

    QTextStream &stream = out();
    const QString appName = QCoreApplication::applicationName();
    stream << "/*\n";
    // The project name and the date format are the user's text: escaped for the comment.
    stream << Helper::cCommentText(QStringLiteral(" * Stack definitions for %1 - generated by %2 %3%4")
                                       .arg(projectName, appName, appVersion, v4 ? QStringLiteral(" (v4)") : QString()))
           << "\n";
    if (v4) {
        // v4 writes the date in Qt's text format; classic uses the format read by prepareRun and
        // escapes it, because the user chose it.
        stream << " * " << QDateTime::currentDateTime().toString(Qt::TextDate) << "\n";
        stream << " */\n\n";
    } else {
        stream << " * " << Helper::cCommentText(QDateTime::currentDateTime().toString(dateTimeFormat)) << " */\n\n";
    }
    stream << "/* protect against multiple inclusion of the file */\n";
    stream << "#ifndef GEN_DEFINE_H\n";
    stream << "#define GEN_DEFINE_H 1\n\n";
    stream << "/* some information about the tool that has generated this file */\n";
    // For example, an application name with blanks becomes its upper-case form with underscores in
    // place of the blanks.
    stream << "#define GEN_TOOL_NAME\t" << appName.toUpper().replace(QLatin1Char(' '), QLatin1Char('_'))
           << "\n";
    const QStringList parts = appVersion.split(QLatin1Char('.'));
    QString version = QStringLiteral("0x");
    // Each of the first three version parts becomes two decimal digits. For example, "3.12.4"
    // gives 0x031204.
    for (int i = 0; i < 3; ++i) {
        const quint8 part = quint8(Helper::toDecimal(parts.value(i)));
        version += QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
    }
    stream << "#define GEN_TOOL_VERSION\t" << version << "ul\n";

    const bool uds = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported"))
                     || ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"));
    bool canOpenLine = false;
    bool j1939Line = false;
    bool rawCanLine = false;
    // The line types decide which protocol init-struct versions are written below.
    for (quint8 l : projectLines()) {
        const LineType type = lineType(l);
        canOpenLine |= ProjectLines::carriesCANopen(type);
        j1939Line |= ProjectLines::carriesJ1939(type);
        rawCanLine |= type == LineType::RawCAN;
    }
    CommonGeneratorHelper helper(dataBase);
    stream << "/* init struct versions */\n";
    // The common version is always written; the UDS, CANopen, J1939 and raw-CAN versions appear
    // only when that protocol is in use.
    stream << "#define GEN_COMMON_INIT_STRUCT_VERSION \t" << helper.getProtocolVersion(0) << "u\n";
    if (uds)
        stream << "#define GEN_UDS_INIT_STRUCT_VERSION \t" << helper.getProtocolVersion(5) << "u\n";
    if (canOpenLine)
        stream << "#define GEN_CANOPEN_INIT_STRUCT_VERSION \t" << helper.getProtocolVersion(2) << "u\n";
    if (j1939Line)
        stream << "#define GEN_J1939_INIT_STRUCT_VERSION \t" << helper.getProtocolVersion(3) << "u\n";
    if (rawCanLine)
        stream << "#define GEN_RAWCAN_INIT_STRUCT_VERSION \t" << helper.getProtocolVersion(1) << "u\n";
    stream << "\n";
    return true;
}

bool DefineGeneratorBase::writeUserDefines()
{
    QTextStream &stream = out();
    const QString userDefines = dataBase->getGeneralSetting(QStringLiteral("user_defines"));
    // A setting of a single character writes no block.
    if (userDefines.size() > 1) {
        stream << "/* application-specific defines as defined in Zymoplan */\n";
        stream << userDefines << "\n";
        stream << "/* end of application-specific defines */\n";
        stream << "\n";
    }
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("generate_generation_counter")))
        stream << "#define GEN_GENERATION_COUNT\t" << (quint32(generationCount) + 1u) << "ul\n";
    if (v4 && decimalSetting(QStringLiteral("overwrite_predef")) != 0)
        stream << "#define GEN_OVERWRITE_PREDEF_CONN_SET\t1u\n";
    return true;
}

void DefineGeneratorBase::writeUserSectionAndTail()
{
    QTextStream &stream = out();
    // This text equals sectionComment, so readUserSection does not take it for loose user text on
    // the next run.
    stream << "/* do not modify comments starting with 'user-specific section:' */\n";
    stream << QLatin1String(startMarker) << "\n";
    // The section's bytes go in unchanged, beside the stream's UTF-8; a failed write fails the
    // commit.
    if (userSection.isEmpty())
        stream << "\n";
    else
        outputFile->write(userSection);
    stream << QLatin1String(endMarker) << "\n";
    stream << "\n" << QLatin1String(guardEnd) << "\n";
}

// ---- sections still to come ----------------------------------------------------------------

// ---- counts shared by the sections -------------------------------------------------------

QString DefineGeneratorBase::getPerLineSetting(const QString &item, quint8 lineNumber)
{
    return dataBase->getGeneralSettingForLine(item, lineNumber);
}

quint16 DefineGeneratorBase::getCANopenCobCount(quint8 lineNumber)
{
    QList<quint8> counted;
    // 255 counts every project line that has index 0x1000; any other number counts that line
    // alone, whether or not it has that index.
    if (lineNumber == 255) {
        for (quint8 l : projectLines()) {
            if (dataBase->hasIndex(l, 0x1000))
                counted << l;
        }
    } else {
        counted << lineNumber;
    }

    auto on = [this](const char *item) { return decimalSetting(QLatin1String(item)) > 0; };

    // The settings are the same for every line counted.
    const PerLineList additional = dataBase->getGeneralSettingList(QStringLiteral("additional_cob_count"));
    const PerLineList nmtMasters = dataBase->getGeneralSettingList(QStringLiteral("nmtmaster"));
    const PerLineList isoTpClients = dataBase->getGeneralSettingList(QStringLiteral("isotp_client_con"));
    const PerLineList isoTpServers = dataBase->getGeneralSettingList(QStringLiteral("isotp_server_con"));
    const quint16 configuredSlaves = configuredSlaveCount();
    // USDO clients count only with CAN FD on.
    const bool usdoClient = canFdSupported && quint16(prefixedSetting(QStringLiteral("usdo_client_cnt"))) != 0;
    const bool oneHeartbeatBuffer = on("only_one_hb_buffer");
    const bool lss = on("lss_supported");
    const bool idNego = on("idnego_supported");
    const int sleepMode = decimalSetting(QStringLiteral("sleep_mode_selection"));
    const bool flyingMaster = !v4 && ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("flyma_supported"));
    // UDS and ISO-TP have message objects of their own in a multi-protocol project.
    const bool isoTp = !multiProtocol && ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("isotp_supported"));
    quint32 uds = 0;
    if (!multiProtocol) {
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported")))
            uds += v4 ? 7 : 6;
        if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"))) {
            const QString clientItem = QStringLiteral("uds_client_cnt");
            uds += quint32(3 * ValueRanges::generalNumber(clientItem, dataBase->getGeneralSettingForLine(clientItem, 0)));
        }
    }

    quint16 count = 0;
    for (quint8 l : counted) {
        const bool hasDeviceType = dataBase->hasIndex(l, 0x1000);
        if (canFdSupported) {
            // CAN FD adds 2 per line, and 2 more when a USDO client is configured.
            count += 2;
            if (usdoClient)
                count += 2;
        }
        if (hasDeviceType)
            count += 2;
        if (dataBase->hasIndex(l, 0x1014))
            count += 1;
        const quint16 emcyConsumers = subIndexCount(l, 0x1028, 0);
        // A sub-index count of n adds n - 1; 0 adds nothing.
        if (emcyConsumers > 0)
            count += emcyConsumers - 1;
        const quint16 sdoServers = indexCount(l, 0x1200, 0x127F);
        // A line with a device type but no SDO server index still counts 2, the same as one
        // server.
        count += (sdoServers == 0 && hasDeviceType) ? 2 : 2 * sdoServers;
        if (dataBase->hasIndex(l, 0x1300))
            count += 2;
        count += 2 * indexCount(l, 0x1280, 0x12FF);
        count += indexCount(l, 0x1A00, 0x1BFF);
        count += indexCount(l, 0x1600, 0x17FF);
        if (dataBase->hasIndex(l, 0x1005))
            count += 1;
        const quint16 heartbeat = subIndexCount(l, 0x1016, 0);
        // For example, 5 sub-indices add 4, or only 1 when only_one_hb_buffer is on.
        if (heartbeat > 1)
            count += oneHeartbeatBuffer ? 1 : heartbeat - 1;
        if (dataBase->hasIndex(l, 0x1012))
            count += 2;
        // The nmtmaster element of this line, read as a decimal; it changes the LSS and sleep-mode
        // counts.
        const quint8 nmtMaster = quint8(Helper::toDecimal(nmtMasters.element(l)));
        if (lss) {
            count += 2;
            if (v4 && canFdSupported && nmtMaster != 0)
                count += 1;
        }
        if (idNego)
            count += 2;
        // A nonzero configured slave count replaces the sub-index count of index 0x1F81.
        if (dataBase->hasIndex(l, 0x1F81))
            count += configuredSlaves != 0 ? configuredSlaves : subIndexCount(l, 0x1F81, 1);
        // Sleep mode 2 adds 3; sleep mode 1 adds 16 for an NMT master and 2 otherwise.
        if (sleepMode == 2)
            count += 3;
        else if (sleepMode == 1)
            count += nmtMaster != 0 ? 16 : 2;
        if (dataBase->hasIndex(l, 0x1F10))
            count += 1;
        count += 2 * indexCount(l, 0x1301, 0x137F);

        // The line's element, read as the check reads it.
        count += quint16(ValueRanges::generalNumber(QStringLiteral("additional_cob_count"), additional.element(l)));

        if (v4) {
            // v4 tests bit 0x20 of the default of index 0x1F80 sub-index 0; classic needs
            // flyma_supported and the index itself.
            if (Helper::toUInt32(dataBase->getSubIndexDefaultValue(l, 0x1F80, 0)) & 0x20)
                count += 10;
        } else if (flyingMaster && dataBase->hasIndex(l, 0x1F80)) {
            count += 10;
        }

        if (isoTp) {
            const quint64 clients = ValueRanges::generalNumber(QStringLiteral("isotp_client_con"), isoTpClients.element(l));
            const quint64 servers = ValueRanges::generalNumber(QStringLiteral("isotp_server_con"), isoTpServers.element(l));
            // Two message objects per ISO-TP connection, e.g. 1 client and 2 servers add 6.
            count += quint16(2 * clients + 2 * servers);
        }
        count += uds;
    }
    return count;
}

quint16 DefineGeneratorBase::getJ1939CobCount(quint8 lineNumber)
{
    auto on = [this](const QString &item) { return decimalJ1939Setting(item) > 0; };
    const bool canFdOne = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("canfd_supported"));

    // The base is 3 message objects, or 4 in v4 with CAN FD.
    quint16 count = (v4 && canFdOne) ? 4 : 3;
    // One message object for each diagnostic message switched on; the V4 stack knows fewer.
    auto countMessages = [&](const QString &item, const QList<int> &classic, const QList<int> &reduced) {
        // For example, in v4 with diagsupport, dm7 and dm13 on, the diagnostic part adds 1 + 2 =
        // 3.
        for (int dm : v4 ? reduced : classic) {
            if (on(item.arg(dm)))
                count += 1;
        }
    };
    if (on(QStringLiteral("diagsupport"))) {
        count += 1;
        countMessages(QStringLiteral("diagsupport_dm%1"), {7, 13, 14, 16, 17, 18, 22, 23, 57, 34, 36, 37, 39},
                      {7, 13, 14, 16, 17, 18, 22, 23});
    }
    const bool diagTool = on(QStringLiteral("diagtoolsupport"));
    if (diagTool) {
        count += 1;
        countMessages(QStringLiteral("diagsupport_dmtool%1"),
                      {1, 2, 7, 13, 14, 16, 17, 18, 22, 23, 57, 34, 36, 37, 39},
                      {1, 2, 7, 13, 14, 16, 17, 18, 22, 23});
    }
    quint16 transmit = quint16(dataBase->getPGNList(lineNumber, ObjectDataBase::DirectionTransmit).size());
    // A non-empty transmit list adds 1, and PGN 0xEE00 in it takes 1 away. For example, 3 transmit
    // PGNs including 0xEE00 give 3 + 1 - 1 = 3.
    if (transmit != 0)
        transmit += 1;
    if (dataBase->hasPGN(lineNumber, 0xEE00, ObjectDataBase::DirectionTransmit))
        transmit -= 1;
    count += transmit;
    quint16 receive = quint16(dataBase->getPGNList(lineNumber, ObjectDataBase::DirectionReceive).size());
    if (receive != 0)
        receive += 1;
    count += receive;
    if (diagTool)
        count += 2;
    // With CAN FD, transmit plus receive is topped up to 3. For example, 1 transmit and 0 receive
    // add 2.
    if (transmit + receive < 3 && canFdOne)
        count += 3 - transmit - receive;
    if (on(QStringLiteral("requestsupport")))
        count += 1;
    if (on(QStringLiteral("acknowledgeindication_cnt")))
        count += 1;
    if (on(QStringLiteral("bamsupport")) || on(QStringLiteral("cmdtsupport")))
        count += 6;
    if (on(QStringLiteral("nmea2000support")))
        count += 2;
    if (on(QStringLiteral("safetysupport")))
        count += 2;
    if (on(QStringLiteral("dynsupport")))
        count += 1;
    if (ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("cia510serversupport")))
        count += 2;
    if (ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("cia510clientsupport")))
        count += 2;
    // The line's element, read as the CANopen count reads it.
    count += quint16(rangedSettingForLine(QStringLiteral("additional_cob_count"), lineNumber));
    if (ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("j1939fd_11bitmultipg")))
        count += 1;
    return count;
}

QString DefineGeneratorBase::getNVSDefine()
{
    // One count per project line: the sub-indices whose nvstorage flag is set. For example, two
    // lines give "#define CO_STORE_NVS_CNT\t3u, 0u".
    QList<quint32> counts;
    for (quint8 l : projectLines()) {
        quint32 stored = 0;
        forEachSubIndex(l, [&](quint16, const ObjectDataBase::SUBINDEX_DATA_T &data) {
            if (data.nvstorage)
                ++stored;
        });
        counts << stored;
    }
    const QString text = QStringLiteral("#define CO_STORE_NVS_CNT\t") + countList(counts) + QLatin1Char('\n');
    qCDebug(lcGenerators).noquote() << Q_FUNC_INFO << metaObject()->className() << text;
    return text;
}
