/*
 * Tests the conversion helpers of Helper: UTF-8 and hex text to and from bytes, float bit
 * patterns, number parsing in several bases and ranges, C comment and string escaping, three
 * checksums, and rewriting a file's line endings. Most slots are data-driven: the _data slot lists
 * inputs and expected outputs, and the paired slot calls the helper and compares with QTEST.
 * floatBits reads a float's raw bits so that odd results compare exactly. lineEnding writes each
 * row's bytes to a temporary file, rewrites the file in place and reads it back.
 */
#include "helper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

class TestHelperConversions : public QObject
{
    Q_OBJECT

private:
    // memcpy copies the four bytes without breaking aliasing rules, so a denormal result, such as
    // the one from a short hex string, compares by its exact pattern.
    static quint32 floatBits(float value)
    {
        quint32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

private Q_SLOTS:
    void utf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("arrayString");
        // arrayString lists each UTF-8 byte as lowercase 0x hex, separated by commas inside
        // braces; é takes two bytes, 0xc3 and 0xa9.
        QTest::newRow("ascii and umlaut") << QString::fromUtf8("Aé") << QByteArray("A\xc3\xa9") << "{0x41, 0xc3, 0xa9}";
        QTest::newRow("one character") << "A" << QByteArray("A") << "{0x41}";
        QTest::newRow("empty") << "" << QByteArray() << "{}";
        // Conversion stops at the first NUL character, so of "ab", NUL, "cd" only "ab" is kept.
        QTest::newRow("cut at zero") << QString::fromUtf8("ab\0cd", 5) << QByteArray("ab") << "{0x61, 0x62}";
    }

    void utf8()
    {
        QFETCH(QString, text);
        QTEST(Helper::UTF8String2ByteArray(text), "bytes");
        QTEST(Helper::UTF8String2ArrayString(text), "arrayString");
    }

    void bytesToText()
    {
        // Bytes are read little-endian, so 34 12 prints as 0x1234 with two hex digits per byte;
        // the next check shows the input array is left as it was.
        QByteArray le = QByteArray::fromHex("3412");
        QCOMPARE(Helper::UxxByteArray2String(le), QStringLiteral("0x1234"));
        QCOMPARE(le, QByteArray::fromHex("3412"));
        QByteArray wide = QByteArray::fromHex("0a000000");
        // A four-byte value keeps its leading zeros: 0x0000000a.
        QCOMPARE(Helper::UxxByteArray2String(wide), QStringLiteral("0x0000000a"));
        QByteArray none;
        // With no bytes, only the prefix remains.
        QCOMPARE(Helper::UxxByteArray2String(none), QStringLiteral("0x"));

        // Each byte becomes two lowercase hex digits, and the pairs are joined by single blanks.
        QCOMPARE(Helper::byteArray2Octet(QByteArray::fromHex("01abff")), QStringLiteral("01 ab ff"));
        QCOMPARE(Helper::byteArray2Octet(QByteArray()), QString());
    }

    void octetToBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The text is split at every blank, so an empty part between two blanks or after a
        // trailing one becomes a 0 byte, and an empty string gives a single 0 byte.
        QTest::newRow("two bytes") << "01 ab" << QByteArray::fromHex("01ab");
        QTest::newRow("double blank") << "01  ab" << QByteArray::fromHex("0100ab");
        QTest::newRow("trailing blank") << "01 " << QByteArray::fromHex("0100");
        QTest::newRow("empty") << "" << QByteArray::fromHex("00");
        // Parts are read as hex. Only the low 16 bits count: 10005 keeps 0x0005, which fits a byte
        // and gives 05, while 1ff stays 0x1ff, too large for a byte, and gives 0.
        QTest::newRow("too large") << "1ff" << QByteArray::fromHex("00");
        QTest::newRow("no number") << "zz" << QByteArray::fromHex("00");
        // A 0x prefix is accepted.
        QTest::newRow("0x prefix") << "0x1f" << QByteArray::fromHex("1f");
        QTest::newRow("low 16 bits") << "10005" << QByteArray::fromHex("05");
    }

    void octetToBytes()
    {
        QFETCH(QString, text);
        QTEST(Helper::octet2ByteArray(text), "bytes");
    }

    void floatHex()
    {
        bool ok = false;
        // With true the IEEE-754 bits come most significant byte first, 3F800000 for 1.0; with
        // false the bytes are reversed, 0000803F.
        QCOMPARE(Helper::floatToHexString(1.0f, true, ok), QStringLiteral("3F800000"));
        QVERIFY(ok);
        ok = false;
        QCOMPARE(Helper::floatToHexString(1.0f, false, ok), QStringLiteral("0000803F"));
        QVERIFY(ok);
        // For -2.5 the sign bit is set, the exponent is 128 and the fraction is .25, giving
        // C0200000.
        QCOMPARE(Helper::floatToHexString(-2.5f, true, ok), QStringLiteral("C0200000"));

        QString text = QStringLiteral("3F800000");
        QCOMPARE(Helper::hexStringtoFloat(text, true, ok), 1.0f);
        QVERIFY(ok);
        text = QStringLiteral("0000803F");
        QCOMPARE(Helper::hexStringtoFloat(text, false, ok), 1.0f);
        // text is taken by reference and the 0x prefix is stripped from it in place, as the next
        // check shows.
        text = QStringLiteral("0x3F800000");
        QCOMPARE(Helper::hexStringtoFloat(text, true, ok), 1.0f);
        QCOMPARE(text, QStringLiteral("3F800000"));
        text = QStringLiteral("3F80");
        // A short string is padded on the left to eight digits, 00003F80. Read big-endian, that is
        // the bit pattern; read little-endian, its bytes reverse to 0x803F0000.
        QCOMPARE(floatBits(Helper::hexStringtoFloat(text, true, ok)), 0x00003F80u);
        QVERIFY(ok);
        text = QStringLiteral("3F80");
        QCOMPARE(floatBits(Helper::hexStringtoFloat(text, false, ok)), 0x803F0000u);

        // More than eight hex digits do not fit a float, so the result is 0 and ok is cleared.
        for (const char *tooLong : { "3F8000001", "3F80000012" }) {
            text = QString::fromLatin1(tooLong);
            ok = true;
            QCOMPARE(Helper::hexStringtoFloat(text, true, ok), 0.0f);
            QVERIFY(!ok);
        }
    }

    void unsignedSuffix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Each non-empty comma-separated part gets a trailing u. Blanks inside a part stay, empty
        // parts vanish along with their comma, and an existing u is not looked for, so 10u becomes
        // 10uu.
        QTest::newRow("list") << "1,2,3" << "1u,2u,3u";
        QTest::newRow("blanks kept") << "1, 2" << "1u, 2u";
        QTest::newRow("empty parts dropped") << "1,,2," << "1u,2u";
        QTest::newRow("already suffixed") << "10u" << "10uu";
        QTest::newRow("empty") << "" << "";
    }

    void unsignedSuffix()
    {
        QFETCH(QString, text);
        QTEST(Helper::addLowerCaseUtoNumberLists(text), "expected");
    }

    void crc()
    {
        // 123456789 is the usual CRC check input, and the expected values are fixed results of
        // each routine; empty input gives 0.
        const QByteArray check("123456789");
        QCOMPARE(Helper::getSHM2CRC(check), 0xEA8707ABu);
        QCOMPARE(Helper::getSHM2CRC(QByteArray()), 0u);

        const auto *data = reinterpret_cast<const quint8 *>(check.constData());
        // The first argument is the running CRC, so 0 and all ones give different results, a
        // length of 0 returns it unchanged, and feeding the halves one after another must match a
        // single pass.
        QCOMPARE(Helper::j1939SafetyCrcUpdate(0, data, 9), 0xE1988BA5u);
        QCOMPARE(Helper::j1939SafetyCrcUpdate(0xFFFFFFFFu, data, 9), 0x4DB36B68u);
        QCOMPARE(Helper::j1939SafetyCrcUpdate(0x12345678u, data, 0), 0x12345678u);
        // Chaining over two halves equals one pass.
        QCOMPARE(Helper::j1939SafetyCrcUpdate(Helper::j1939SafetyCrcUpdate(0, data, 4), data + 4, 5),
                 0xE1988BA5u);
        // Single bytes expose the table: entry i is the update of 0 with byte i.
        const quint8 one = 1, two = 2, last = 255;
        QCOMPARE(Helper::j1939SafetyCrcUpdate(0, &one, 1), 0x6938392Du);
        QCOMPARE(Helper::j1939SafetyCrcUpdate(0, &two, 1), 0xD270725Au);
        QCOMPARE(Helper::j1939SafetyCrcUpdate(0, &last, 1), 0x3701D9FEu);

        QCOMPARE(Helper::crc16Xmodem(check), quint16(0x31C3));
        QCOMPARE(Helper::crc16Xmodem(QByteArray()), quint16(0));
        QCOMPARE(Helper::crc16Xmodem(QByteArray(1, '\x80')), quint16(0x9188));
    }

    void csvLinebreak()
    {
        // csvDescLinebreak is a narrow C string; read as Latin-1 it must be <br/>.
        QCOMPARE(QString::fromLatin1(Helper::csvDescLinebreak), QStringLiteral("<br/>"));
    }

    void lineEnding_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("lineEnding");
        QTest::addColumn<QByteArray>("expected");
        // Only CR LF pairs are replaced with the requested ending.
        QTest::newRow("to LF") << QByteArray("a\r\nb\r\n") << "\n" << QByteArray("a\nb\n");
        QTest::newRow("to CR") << QByteArray("a\r\nb") << "\r" << QByteArray("a\rb");
        QTest::newRow("CRLF unchanged") << QByteArray("a\r\nb\r\n") << "\r\n" << QByteArray("a\r\nb\r\n");
        // Lone CR and lone LF bytes stay as they are, so of c, CR, CR, LF only the final pair
        // changes.
        QTest::newRow("lone CR and LF stay") << QByteArray("a\rb\nc\r\r\n") << "\n" << QByteArray("a\rb\nc\r\n");
        // A file without CR LF is left byte for byte, even when CR LF is requested.
        QTest::newRow("no CR") << QByteArray("a\nb\n") << "\r\n" << QByteArray("a\nb\n");
        QTest::newRow("empty") << QByteArray() << "\n" << QByteArray();
    }

    void lineEnding()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, lineEnding);
        // Each row uses a fresh folder, which is removed when dir goes out of scope.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("gen_define.h");
        {
            // The inner block closes the file, which flushes the content, before modifyLineEnding
            // opens it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(Helper::modifyLineEnding(path, lineEnding));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTEST(file.readAll(), "expected");
    }

    void lineEndingFailures()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("missing.c");
        // A missing file gives false, and the call must not create the file.
        QVERIFY(!Helper::modifyLineEnding(missing, "\n"));
        QVERIFY(!QFile::exists(missing));
        // Readable but cannot be replaced: the failed write must be reported.
        if (!QFile::exists("/proc/version"))
            QSKIP("needs /proc");
        // This check runs only where /proc exists; the missing-file checks above run on every
        // system.
        QVERIFY(!Helper::modifyLineEnding("/proc/version", "\n"));
    }

    void numberParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok64");
        QTest::addColumn<qint64>("signed64");
        QTest::addColumn<bool>("okU32");
        QTest::addColumn<quint32>("unsigned32");
        // Both parsers take decimal, hex with 0x or 0X, and octal after a leading 0, with blanks
        // around the number allowed; 0b binary and text such as $NODEID+0x180 fail with 0.
        QTest::newRow("decimal") << "123" << true << qint64(123) << true << 123u;
        QTest::newRow("hex") << "0x1F" << true << qint64(31) << true << 31u;
        QTest::newRow("upper hex prefix") << "0X1f" << true << qint64(31) << true << 31u;
        QTest::newRow("octal") << "010" << true << qint64(8) << true << 8u;
        QTest::newRow("zero") << "0" << true << qint64(0) << true << 0u;
        QTest::newRow("blanks around") << "  0x180 " << true << qint64(384) << true << 384u;
        // A negative number parses as signed but fails as unsigned, giving 0.
        QTest::newRow("negative") << "-5" << true << qint64(-5) << false << 0u;
        QTest::newRow("binary is no number") << "0b101" << false << qint64(0) << false << 0u;
        QTest::newRow("empty") << "" << false << qint64(0) << false << 0u;
        QTest::newRow("text") << "$NODEID+0x180" << false << qint64(0) << false << 0u;
        // A leading 0 means octal, and 9 is not an octal digit.
        QTest::newRow("bad octal") << "09" << false << qint64(0) << false << 0u;
        // 0x100000000 fits 64 bits but not 32, so only toUInt32 fails; 0xFFFFFFFF is the largest
        // value it takes.
        QTest::newRow("above 32 bits") << "0x100000000" << true << qint64(0x100000000) << false << 0u;
        QTest::newRow("max 32 bits") << "0xFFFFFFFF" << true << qint64(0xFFFFFFFF) << true << 0xFFFFFFFFu;
    }

    void numberParsing()
    {
        QFETCH(QString, text);
        bool ok = false;
        QTEST(Helper::toInt64(text, &ok), "signed64");
        QTEST(ok, "ok64");
        QTEST(Helper::toUInt32(text, &ok), "unsigned32");
        QTEST(ok, "okU32");
        // The overload without ok must return the same value.
        QCOMPARE(Helper::toUInt32(text), Helper::toUInt32(text, &ok));
    }

    void decimalReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        // toDecimal reads base 10 only: a leading zero does not mean octal, and 0x or 0b prefixes
        // fail with 0.
        QTest::newRow("plain") << " 42 " << true << qint64(42);
        QTest::newRow("leading zero is decimal") << "010" << true << qint64(10);
        QTest::newRow("negative") << "-3" << true << qint64(-3);
        QTest::newRow("hex is no number") << "0x10" << false << qint64(0);
        QTest::newRow("binary is no number") << "0b101" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
    }

    void decimalReading()
    {
        QFETCH(QString, text);
        bool ok = false;
        QTEST(Helper::toDecimal(text, &ok), "value");
        QTEST(ok, "ok");
    }

    void cText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("stringBody");
        QTest::newRow("plain") << "abc" << "abc" << "abc";
        QTest::newRow("comment markers") << "a */ b /* c" << "a * / b / * c" << "a */ b /* c";
        QTest::newRow("overlapping markers") << "*/*/" << "* / * /" << "*/*/";
        // In the string body a quote and a backslash each get a backslash in front; in a comment
        // they stay plain.
        QTest::newRow("quote backslash") << "\"\\" << "\"\\" << "\\\"\\\\";
        // In a comment LF, CR and NUL become blanks; in a string body they become the three-digit
        // octal escapes \012, \015 and \000.
        QTest::newRow("line breaks and NUL") << QString("a\nb\rc") + QChar(0) << "a b c " << "a\\012b\\015c\\000";
        QTest::newRow("trigraph") << "?\?/" << "?\?/" << "\\?\\?/";
        // A comment keeps non-ASCII text as it is, while the string body writes each UTF-8 byte as
        // an octal escape, so ä becomes \303\244.
        QTest::newRow("non-ASCII") << QString::fromUtf8("\xc3\xa4") << QString::fromUtf8("\xc3\xa4") << "\\303\\244";
    }

    void cText()
    {
        QFETCH(QString, text);
        QTEST(Helper::cCommentText(text), "comment");
        QTEST(Helper::cStringBody(text), "stringBody");
    }

    void numberParsingRanges()
    {
        bool ok = true;
        // 0x80000000 is one above the qint32 maximum and fails with 0, while its negation is
        // exactly the minimum and parses.
        QCOMPARE(Helper::toInt32("0x80000000", &ok), 0);
        QVERIFY(!ok);
        QCOMPARE(Helper::toInt32("-0x80000000", &ok), std::numeric_limits<qint32>::min());
        QVERIFY(ok);
        QCOMPARE(Helper::toUInt64("0xFFFFFFFFFFFFFFFF", &ok), std::numeric_limits<quint64>::max());
        QVERIFY(ok);
        // One hex digit beyond 64 bits overflows toUInt64; 0xFFFFFFFFFFFFFFFF fits unsigned 64
        // bits but is above the qint64 maximum, so toInt64 rejects it.
        QCOMPARE(Helper::toUInt64("0x1FFFFFFFFFFFFFFFF", &ok), 0u);
        QVERIFY(!ok);
        QCOMPARE(Helper::toInt64("0xFFFFFFFFFFFFFFFF", &ok), 0);
        QVERIFY(!ok);
    }
};

QTEST_GUILESS_MAIN(TestHelperConversions)
#include "tst_helperconversions.moc"
