#include "eightbittext.h"

#include <algorithm>
#include <array>

#include <QCoreApplication>
#include <QStringDecoder>

namespace {

// Windows-1252 from 0x80 to 0x9F; the rest of its bytes are the Latin-1 characters of their
// value. Undefined bytes are the C1 control of their value.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QByteArrayView withoutUtf8Mark(QByteArrayView data)
{
    return data.startsWith("\xEF\xBB\xBF") ? data.sliced(3) : data;
}

} // namespace

namespace EightBitText {

QString wideEncodingOf(QByteArrayView data, bool *marked)
{
    if (marked)
        *marked = true;
    // The four-byte marks first: the UTF-32 little-endian one starts with the UTF-16 one.
    if (data.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
        return QStringLiteral("UTF-32 little-endian");
    if (data.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return QStringLiteral("UTF-32 big-endian");
    if (data.startsWith("\xFF\xFE"))
        return QStringLiteral("UTF-16 little-endian");
    if (data.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16 big-endian");
    if (marked)
        *marked = false;
    // Without a mark: the NULs of the start by place modulo 4. The wide forms of ASCII and
    // Latin-1 put a NUL in every byte but the character's own; the characters of one other
    // script share one high byte (0x04 for Cyrillic), so in text that is mostly not Latin the
    // high bytes are NUL or that one value. 8-bit text holds no NUL, or a stray one.
    const QByteArrayView start = data.first(std::min<qsizetype>(data.size(), 4096));
    if (start.size() < 2 || !start.contains('\0'))
        return QString();
    std::array<qsizetype, 4> nuls{};
    std::array<qsizetype, 4> bytes{};
    // How often each value stands at an even and at an odd place.
    std::array<std::array<qsizetype, 256>, 2> values{};
    for (qsizetype i = 0; i < start.size(); ++i) {
        const uchar b = uchar(start[i]);
        ++bytes[i % 4];
        ++values[i % 2][b];
        if (b == 0)
            ++nuls[i % 4];
    }
    const auto all = [&](int place) { return nuls[place] == bytes[place]; };
    const auto few = [](qsizetype zero, qsizetype total) { return zero * 10 <= total; };
    if (start.size() >= 4) {
        // Characters of the Basic Multilingual Plane: two NUL bytes in every four at least.
        if (all(2) && all(3) && few(nuls[0], bytes[0]))
            return QStringLiteral("UTF-32 little-endian");
        if (all(0) && all(1) && few(nuls[3], bytes[3]))
            return QStringLiteral("UTF-32 big-endian");
    }
    // The high bytes of UTF-16 text: a quarter of them NUL, or NUL and one other value nine
    // tenths of them, while the low bytes are seldom NUL.
    const auto highBytes = [&](int parity) {
        const std::array<qsizetype, 256> &counts = values[parity];
        const qsizetype total = parity == 0 ? bytes[0] + bytes[2] : bytes[1] + bytes[3];
        const qsizetype zero = counts[0];
        if (zero == 0)
            return false;
        const qsizetype other = *std::max_element(counts.begin() + 1, counts.end());
        return zero * 4 >= total || (zero + other) * 10 >= total * 9;
    };
    const qsizetype evenNuls = nuls[0] + nuls[2];
    const qsizetype oddNuls = nuls[1] + nuls[3];
    const qsizetype even = bytes[0] + bytes[2];
    const qsizetype odd = bytes[1] + bytes[3];
    if (oddNuls > evenNuls && few(evenNuls, even) && highBytes(1))
        return QStringLiteral("UTF-16 little-endian");
    if (evenNuls > oddNuls && few(oddNuls, odd) && highBytes(0))
        return QStringLiteral("UTF-16 big-endian");
    return QString();
}

QString wideTextNote(QByteArrayView data)
{
    bool marked = false;
    const QString encoding = wideEncodingOf(data, &marked);
    if (encoding.isEmpty())
        return QString();
    return marked ? QStringLiteral("%1 text (by its byte-order mark)").arg(encoding)
                  : QStringLiteral("%1 text without a byte-order mark (by its NUL bytes)").arg(encoding);
}

QString wideRefusal(const QString &file, QByteArrayView data)
{
    const QString note = wideTextNote(data);
    if (note.isEmpty())
        return QString();
    return QCoreApplication::translate("EightBitText",
                                       "The file %1 is %2; it is read as UTF-8 or Windows-1252 text: save it in UTF-8.")
        .arg(file, note);
}

QString decode(QByteArrayView data, Encoding *encoding)
{
    // The mark goes whatever the rest is: a file that marks itself UTF-8 and then holds other
    // bytes would otherwise start with the mark's three bytes as text.
    const QByteArrayView bytes = withoutUtf8Mark(data);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    const bool isUtf8 = !utf8.hasError();
    if (encoding)
        *encoding = isUtf8 ? Encoding::Utf8 : Encoding::Windows1252;
    return isUtf8 ? text : fromWindows1252(bytes);
}

QByteArray toUtf8(const QByteArray &data, Encoding *encoding)
{
    const QByteArray bytes = data.startsWith("\xEF\xBB\xBF") ? data.sliced(3) : data;
    const bool isUtf8 = QByteArrayView(bytes).isValidUtf8();
    if (encoding)
        *encoding = isUtf8 ? Encoding::Utf8 : Encoding::Windows1252;
    return isUtf8 ? bytes : fromWindows1252(bytes).toUtf8();
}

QString fromWindows1252(QByteArrayView data)
{
    QString text(data.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char c : data) {
        const uchar b = uchar(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? windows1252High[b - 0x80] : char16_t(b);
    }
    return text;
}

QString windows1252Remark(const QString &file)
{
    return QCoreApplication::translate("EightBitText", "The file %1 is no UTF-8 text and was read as Windows-1252.")
        .arg(file);
}

} // namespace EightBitText
