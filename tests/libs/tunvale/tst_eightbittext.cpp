/*
 * Tests EightBitText, which turns file bytes into a QString by trying UTF-8 and falling back to
 * Windows-1252, and which detects text stored as UTF-16 or UTF-32. decodes runs each row through
 * both decode and toUtf8 and checks the encoding reported through the out-parameter.
 * windows1252Table maps all 256 bytes. wideEncodings checks wideEncodingOf on encoded samples,
 * with and without a byte-order mark, and checks the note and refusal text built from that result.
 * The helpers build a mostly non-Latin CSV text and encode text with QStringEncoder.
 */
#include "eightbittext.h"

#include <QStringEncoder>
#include <QTest>

namespace {

// A column line and six rows of Cyrillic names: a file that is mostly not Latin.
QString cyrillicList()
{
    // The header has seven columns, and the loop below fills each of them in every row.
    QString text = QStringLiteral("index,sub,edsname,objectcode,datatype,access,value\n");
    const QStringList names = {QStringLiteral("Температура охлаждающей жидкости"),
                               QStringLiteral("Давление масла в двигателе"), QStringLiteral("Частота вращения"),
                               QStringLiteral("Напряжение бортовой сети"), QStringLiteral("Уровень топлива в баке"),
                               QStringLiteral("Скорость движения автомобиля")};
    // The index is 0x3110 plus i in lowercase hex without padding, so rows run from 0x3110 to
    // 0x3115; the value column is i.
    for (int i = 0; i < names.size(); ++i)
        text += QStringLiteral("0x%1,0,%2,VAR,UNSIGNED8,rw,%3\n").arg(0x3110 + i, 0, 16).arg(names.at(i)).arg(i);
    return text;
}

// With mark set, a byte-order mark goes in front; by default none is written, so detection can be
// tested both by mark and without one.
QByteArray encoded(QStringConverter::Encoding encoding, const QString &text, bool mark = false)
{
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

} // namespace

class tst_EightBitText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodes_data();
    void decodes();
    void windows1252Table();
    void wideEncodings_data();
    void wideEncodings();
    void messages();
};

// Each row holds the input bytes, the expected text, and whether Windows-1252 must be chosen
// instead of UTF-8.
void tst_EightBitText::decodes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("windows1252");

    const QString german = QStringLiteral("Temperatur \u00b0C \u00e4u\u00dfen");
    QTest::newRow("ASCII") << QByteArray("index,sub\n") << QStringLiteral("index,sub\n") << false;
    // Empty input decodes to an empty string and counts as UTF-8.
    QTest::newRow("empty") << QByteArray() << QString() << false;
    QTest::newRow("UTF-8") << german.toUtf8() << german << false;
    // The mark is dropped: the expected text has no U+FEFF in front.
    QTest::newRow("UTF-8 with mark") << "\xEF\xBB\xBF" + german.toUtf8() << german << false;
    QTest::newRow("UTF-8 Cyrillic") << cyrillicList().toUtf8() << cyrillicList() << false;
    // Single high bytes such as 0xB0 are not valid UTF-8, so the same German text must come out of
    // the Windows-1252 path.
    QTest::newRow("Windows-1252") << QByteArray("Temperatur \xB0" "C \xE4u\xDF" "en") << german << true;
    // The bytes of the 0x80 row are no Latin-1 controls in Windows-1252.
    QTest::newRow("Windows-1252 euro and quotes") << QByteArray("\x80 5, \x93x\x94 \x96 \x8A\x9F")
                                                  << QStringLiteral("\u20ac 5, \u201cx\u201d \u2013 \u0160\u0178") << true;
    // A mark before bytes that are no UTF-8 goes all the same.
    QTest::newRow("mark, then Windows-1252") << QByteArray("\xEF\xBB\xBFK\xFChl") << QStringLiteral("K\u00fchl") << true;
    // UTF-8 cut within its last character, or an overlong form, is no UTF-8.
    QTest::newRow("cut UTF-8") << QByteArray("W\xC3\xA4rme \xC3") << QStringLiteral("W\u00c3\u00a4rme \u00c3") << true;
    // After UTF-8 is rejected, each byte is read on its own: 0xC0 and 0xAF become U+00C0 and
    // U+00AF.
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << QStringLiteral("\u00c0\u00af") << true;
    // The trailing 0x80 becomes the euro sign, which shows the fallback uses the Windows-1252
    // table and not Latin-1.
    QTest::newRow("surrogate in UTF-8") << QByteArray("\xED\xA0\x80") << QStringLiteral("\u00ed\u00a0\u20ac") << true;
}

void tst_EightBitText::decodes()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QFETCH(bool, windows1252);
    // The out-parameter starts at the opposite of the expected value, so the check proves decode
    // writes it instead of leaving it as it was.
    const EightBitText::Encoding expected = windows1252 ? EightBitText::Encoding::Windows1252 : EightBitText::Encoding::Utf8;
    EightBitText::Encoding encoding = windows1252 ? EightBitText::Encoding::Utf8 : EightBitText::Encoding::Windows1252;
    QCOMPARE(EightBitText::decode(data, &encoding), text);
    QCOMPARE(encoding, expected);
    // The byte form of the rule decides alike.
    encoding = windows1252 ? EightBitText::Encoding::Utf8 : EightBitText::Encoding::Windows1252;
    // toUtf8 must return exactly the UTF-8 bytes of the decoded text, so a mark in the input is
    // dropped here too.
    QCOMPARE(EightBitText::toUtf8(data, &encoding), text.toUtf8());
    QCOMPARE(encoding, expected);
    // No row here is UTF-16 or UTF-32, so wideEncodingOf returns an empty string for all of them,
    // the row with a mark followed by Windows-1252 bytes included.
    QCOMPARE(EightBitText::wideEncodingOf(data), QString());
}

// Every byte value from 0 to 255 appears once, in order, so text.at(b) is the character decoded
// from byte b and the length must stay 256.
void tst_EightBitText::windows1252Table()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = EightBitText::fromWindows1252(all);
    QCOMPARE(text.size(), 256);
    // The five bytes Windows-1252 leaves undefined are the C1 controls of their value.
    for (const int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        QCOMPARE(text.at(b).unicode(), char16_t(b));
    // These sample the 0x80 to 0x9F block, where Windows-1252 differs from Latin-1.
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x82), QChar(0x201A));
    QCOMPARE(text.at(0x8C), QChar(0x0152));
    QCOMPARE(text.at(0x8E), QChar(0x017D));
    QCOMPARE(text.at(0x99), QChar(0x2122));
    QCOMPARE(text.at(0x9E), QChar(0x017E));
    QCOMPARE(text.at(0x9F), QChar(0x0178));
    // Everything else is the Latin-1 character of its value.
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80 || b >= 0xA0)
            QCOMPARE(text.at(b).unicode(), char16_t(b));
    }
}

// Each row holds the bytes, the encoding name wideEncodingOf must return (empty for 8-bit text),
// and whether the mark rather than NUL bytes decided.
void tst_EightBitText::wideEncodings_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("encoding"); // empty: 8-bit text
    QTest::addColumn<bool>("marked");

    const QString latin = QStringLiteral("[A]\nX=\u00e4\n");
    const QString cyrillic = cyrillicList();
    // Text with no ASCII but its line ends and blanks: each character one high byte.
    const QString russian = QStringLiteral("Температура охлаждающей жидкости\nДавление масла\n").repeated(8);
    // Greek sits in the U+03xx block, so it tests a second high byte alongside the Cyrillic U+04xx
    // block.
    const QString greek = QStringLiteral("Θερμοκρασία ψυκτικού υγρού\n").repeated(8);
    for (const auto &[name, encoding] : {std::pair{"UTF-16 little-endian", QStringConverter::Utf16LE},
                                         std::pair{"UTF-16 big-endian", QStringConverter::Utf16BE},
                                         std::pair{"UTF-32 little-endian", QStringConverter::Utf32LE},
                                         std::pair{"UTF-32 big-endian", QStringConverter::Utf32BE}}) {
        // The row name doubles as the expected result, so wideEncodingOf must return exactly these
        // names.
        const QString expected = QString::fromLatin1(name);
        // Only the marked row expects byMark to be set; the other four are found from their NUL
        // bytes alone.
        QTest::addRow("%s marked", name) << encoded(encoding, latin, true) << expected << true;
        QTest::addRow("%s", name) << encoded(encoding, latin) << expected << false;
        QTest::addRow("%s Cyrillic list", name) << encoded(encoding, cyrillic) << expected << false;
        QTest::addRow("%s Cyrillic text", name) << encoded(encoding, russian) << expected << false;
        QTest::addRow("%s Greek text", name) << encoded(encoding, greek) << expected << false;
    }
    // Beyond the first 4 KB nothing is looked at.
    QTest::newRow("UTF-16 little-endian, long") << encoded(QStringConverter::Utf16LE, cyrillic.repeated(40))
                                                << "UTF-16 little-endian" << false;
    // Dropping the last byte leaves an odd length, yet detection must still report UTF-16
    // big-endian.
    QTest::newRow("UTF-16 big-endian, odd length")
        << encoded(QStringConverter::Utf16BE, QStringLiteral("[Device]\nName=x\n")).chopped(1) << "UTF-16 big-endian"
        << false;
    // 8-bit text: bytes that look like the start of a mark, stray NULs.
    QTest::newRow("Windows-1252 \u00ff\u00fe") << QByteArray("[A]\nX=\xFF\xFE\n") << QString() << false;
    // The explicit length of 17 keeps the embedded NUL, where a C string would end; one stray NUL
    // is not enough to call the text wide.
    QTest::newRow("UTF-8 with a NUL") << QByteArray("[A]\nX=1\0\n[B]\nY=2\n", 17) << QString() << false;
    QTest::newRow("UTF-8 with NULs at odd places")
        << QByteArray("index,sub\n0x3000,00\0,x\n0x3001,1\0,y\n0x3002,2,z\n", 46) << QString() << false;
    // UTF-8 Cyrillic has no NUL bytes at all and stays 8-bit.
    QTest::newRow("Cyrillic UTF-8") << cyrillic.toUtf8() << QString() << false;
}

void tst_EightBitText::wideEncodings()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, encoding);
    QFETCH(bool, marked);
    // byMark starts as the opposite of the expected value, so a wide result must set it.
    bool byMark = !marked;
    QCOMPARE(EightBitText::wideEncodingOf(data, &byMark), encoding);
    // For 8-bit input the note and the refusal are both empty, and byMark goes unchecked.
    if (encoding.isEmpty()) {
        QCOMPARE(EightBitText::wideTextNote(data), QString());
        QCOMPARE(EightBitText::wideRefusal(QStringLiteral("f.csv"), data), QString());
        return;
    }
    QCOMPARE(byMark, marked);
    // The note names the encoding and what decided it, the mark or the NUL bytes; the refusal
    // embeds that same note after the file name.
    const QString note = marked ? QStringLiteral("%1 text (by its byte-order mark)").arg(encoding)
                                : QStringLiteral("%1 text without a byte-order mark (by its NUL bytes)").arg(encoding);
    QCOMPARE(EightBitText::wideTextNote(data), note);
    QCOMPARE(EightBitText::wideRefusal(QStringLiteral("f.csv"), data),
             QStringLiteral("The file f.csv is %1; it is read as UTF-8 or Windows-1252 text: save it in UTF-8.").arg(note));
}

void tst_EightBitText::messages()
{
    // The path is quoted as given, directories included.
    QCOMPARE(EightBitText::windows1252Remark(QStringLiteral("/p/n.csv")),
             QStringLiteral("The file /p/n.csv is no UTF-8 text and was read as Windows-1252."));
}

QTEST_GUILESS_MAIN(tst_EightBitText)
#include "tst_eightbittext.moc"
