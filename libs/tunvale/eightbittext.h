#pragma once

#include "tunvale_global.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How every reader of an outside file of 8-bit text (object lists, EDS, DBC, PGN and annex
// texts, profile databases, modifier files, import scripts, the project's text form) turns its
// bytes into text, so that all of them read the same file alike:
// - valid UTF-8, with or without a byte-order mark, is UTF-8 (the mark dropped);
// - any other 8-bit text is Windows-1252, what spreadsheets and editors on Windows write: the
//   caller names the file with windows1252Remark, since a file meant in another code page
//   reads wrong without it;
// - UTF-16 or UTF-32, marked or told by the NUL bytes of its start, is no 8-bit text: the
//   reader refuses it with wideRefusal before it reads a line.
// Whether the text is UTF-8 is decided while it is decoded, in one pass over the bytes.
namespace EightBitText {

enum class Encoding { Utf8, Windows1252 };

// The UTF-16 or UTF-32 encoding of data ("UTF-16 little-endian", ...) as a byte-order mark at
// its start announces it or, without one, as the NUL bytes of its first 4 KB show it; empty
// for 8-bit text, which holds no NUL. marked (when given) tells which of the two said so.
TUNVALE_EXPORT QString wideEncodingOf(QByteArrayView data, bool *marked = nullptr);
// "UTF-16 little-endian text (by its byte-order mark)", "UTF-16 little-endian text without a
// byte-order mark (by its NUL bytes)", ...; empty when wideEncodingOf is.
TUNVALE_EXPORT QString wideTextNote(QByteArrayView data);
// "The file F is <note>; it is read as UTF-8 or Windows-1252 text: save it in UTF-8."; empty
// when data is 8-bit text.
TUNVALE_EXPORT QString wideRefusal(const QString &file, QByteArrayView data);

// The text of 8-bit data by the rule above; encoding (when given) tells which it was read as.
// Wide text is decoded as 8-bit too: callers refuse it first.
TUNVALE_EXPORT QString decode(QByteArrayView data, Encoding *encoding = nullptr);
// The same for readers that work on the bytes: data itself, without a mark, when it is UTF-8,
// else the UTF-8 form of its Windows-1252 text.
TUNVALE_EXPORT QByteArray toUtf8(const QByteArray &data, Encoding *encoding = nullptr);
// Windows-1252 alone: the five bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) are
// the C1 controls of the same value, as Windows itself maps them.
TUNVALE_EXPORT QString fromWindows1252(QByteArrayView data);
// "The file F is no UTF-8 text and was read as Windows-1252."
TUNVALE_EXPORT QString windows1252Remark(const QString &file);

} // namespace EightBitText
