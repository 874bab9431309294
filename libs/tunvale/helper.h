#pragma once

#include "tunvale_global.h"

#include <QByteArray>
#include <QDir>
#include <QString>

// Static utilities shared by every program and library: settings start-up per application
// version, name-template expansion, COB-ID expressions, conversions, checksums, line endings
// and number parsing. Constructing a Helper performs the settings start-up.
class TUNVALE_EXPORT Helper
{
public:
    // Runs the settings start-up (same as initSettings) with the given version depth.
    explicit Helper(quint8 versionDepth = 3);
    Helper &operator=(const Helper &) = default;
    Helper &operator=(Helper &&) = default;

    // Settings start-up. Call once, after application name, version and organisation name
    // are set and before any settings reader or worker thread exists.
    static void initSettings(quint8 versionDepth);
    // Copies another version's settings of the same organisation into the current store;
    // true when a source store was found.
    static bool handleOldVersionSettingsToNewOne();
    // The application version as a number (4.2.1 -> 4.21); -1.0 when it is none.
    static double getCurrenAppVersionAsDouble();

    // Expands "$i $I $s $S $l $L $z" and evaluates every {expression} in the script engine of
    // the current run, so a variable one name assigns is seen by the names after it. Safe to
    // call from any thread; evaluations are serialised and bounded in time per expression, per
    // name and per run. failure, when given and empty, receives the first expression that
    // failed with the engine's error ("{x}: ReferenceError: x is not defined"; one stopped at
    // its time limit is none); the result then holds that error text in place of it.
    // index and subIndex take a PGN or CAN-ID and an SPN number whole; "$I" and "$S" are at
    // least four and two digits wide.
    static QString substituteVariables(const QString &text, quint32 index, quint32 subIndex,
                                       quint8 line, QString *failure = nullptr);
    // Starts a run of substitutions (a generation, an import, a pass of a page): a clean
    // engine, so nothing an earlier run assigned is seen, and a full time budget.
    static void beginSubstitutionRun();
    // Time all substitutions of a run may spend evaluating; once spent, expressions stay as
    // written until the next run begins.
    static constexpr int substitutionBudgetMs = 5000;
    static bool substitutionBudgetSpent();
    // Evaluates a COB-ID expression after replacing "$nodeid" (any case); 0 on error.
    static quint32 evaluateCob(QString expression, quint8 nodeId);

    static QByteArray UTF8String2ByteArray(const QString &text);
    static QString UTF8String2ArrayString(const QString &text);
    static QString UxxByteArray2String(QByteArray &data);
    static QString byteArray2Octet(const QByteArray &data);
    static QByteArray octet2ByteArray(const QString &text);
    // bigEndian: most significant byte first in the text.
    static QString floatToHexString(float value, bool bigEndian, bool &ok);
    // Removes a leading "0x" from text itself; more than four bytes give ok false and 0.0.
    static float hexStringtoFloat(QString &text, bool bigEndian, bool &ok);
    static QString addLowerCaseUtoNumberLists(const QString &text);
    // The text as QString::simplified() gives it; the text itself, not a copy, when it is
    // simplified already (most texts of a project are).
    static QString simplified(const QString &text);
    static quint32 getSHM2CRC(const QByteArray &data);
    // Chainable: the caller supplies the start value and any final step.
    static quint32 j1939SafetyCrcUpdate(quint32 crc, const quint8 *data, quint32 length);
    // CRC-16/XMODEM (polynomial 0x1021, start 0, no reflection, no final XOR): the CANopen
    // safety configuration signature.
    static quint16 crc16Xmodem(const QByteArray &data);
    // Replaces every CR LF of the file by lineEnding and writes the file anew (atomically);
    // false when it cannot be read or the new content cannot be written.
    static bool modifyLineEnding(QString fileName, QString lineEnding);

    // The one number parser for texts from projects, settings and files. White space around
    // the number is ignored; text that is no such number, or a value outside the result type,
    // gives 0 and *ok false.
    //
    // C-style reading: "0x"/"0X" hexadecimal, a leading "0" octal, otherwise decimal ("010"
    // is 8; "0b101" is no number).
    static quint32 toUInt32(const QString &text, bool *ok = nullptr);
    static qint32 toInt32(const QString &text, bool *ok = nullptr);
    static quint64 toUInt64(const QString &text, bool *ok = nullptr);
    static qint64 toInt64(const QString &text, bool *ok = nullptr);
    // Decimal reading, for settings stored as plain decimal numbers ("010" is 10, "0x10" is
    // no number).
    static qint64 toDecimal(const QString &text, bool *ok = nullptr);
    static quint64 toUnsignedDecimal(const QString &text, bool *ok = nullptr);
    // toUInt64 for a number that is narrowed after reading (an index, a sub-index, a bit
    // length): a value above maximum gives 0 and *ok false, as text that is no number does.
    static quint64 toUnsignedAtMost(const QString &text, quint64 maximum, bool *ok = nullptr);

    // C text for generated sources, the one escaper of every generator.
    // Text for inside a C block comment: line breaks and other control characters become
    // blanks, and "*/" and "/*" are broken up, so the comment neither ends early nor nests.
    static QString cCommentText(const QString &text);
    // Body of a C string literal (without the quotes) holding the UTF-8 bytes of text: quotes,
    // backslashes and question marks (trigraphs) escaped, every byte outside printable ASCII
    // as a three-digit octal escape.
    static QString cStringBody(const QString &text);

    // Stands for a line break inside a CSV description field.
    static const char csvDescLinebreak[];

private:
    static void convertSettings();
    static bool copyStandardPathContent();
    static bool copyDir(QDir source, QDir target);
};
