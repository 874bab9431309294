// Pack and unpack code of the safe parameter groups: each SPN takes exactly the bit length of
// its data type, one after another from bit 0 of byte 0, least significant bits first.

#include "sdmgenerator.h"

#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"

#include <QTextStream>

namespace {

// Sets the low bits, e.g. 3 gives 0x7 and 0 gives 0. Widths of 64 and up return all ones, because
// shifting a 64-bit value by 64 is undefined in C++.
quint64 onesMask(int bits)
{
    return bits >= 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
}

// The old layout knows whole-byte values of one to four bytes and fields of two to four bits.
bool oldWholeBytes(quint16 type)
{
    return type == CAN::DT_UNSIGNED8 || type == CAN::DT_UNSIGNED16 || type == CAN::DT_UNSIGNED24
           || type == CAN::DT_UNSIGNED32;
}

bool oldBitField(quint16 type)
{
    return type == CAN::DT_UNSIGNED2 || type == CAN::DT_UNSIGNED3 || type == CAN::DT_UNSIGNED4;
}

} // namespace

// Callers skip such SPNs before adding their length to the bit position, so they take no bits and
// the next SPN starts where they would have.
bool SDMGenerator::isSkippedType(quint16 dataType)
{
    // Strings, domains, times and codes the tool does not know have no bit layout here.
    return !COHelper::isNumeric(dataType);
}

// Picks the narrowest cast that holds a value of this many bits: 12 bits give (UNSIGNED16), 24
// bits give (UNSIGNED32).
QString SDMGenerator::castFor(int bits)
{
    if (bits <= 8)
        return QStringLiteral("(UNSIGNED8)");
    if (bits <= 16)
        return QStringLiteral("(UNSIGNED16)");
    if (bits <= 32)
        return QStringLiteral("(UNSIGNED32)");
    // Wider values need a wide enough type for their shifts.
    return QStringLiteral("(UNSIGNED64)");
}

QString SDMGenerator::mask(quint64 value)
{
    // Hex literal with at least two digits and a trailing u: 7 gives "0x07u", 0x3ff gives
    // "0x3ffu".
    return QStringLiteral("0x%1u").arg(value, 2, 16, QLatin1Char('0'));
}

// Sets the top unusedBits bits of one buffer byte, so bits that no SPN covers go out as ones.
void SDMGenerator::writeUnusedBits(QTextStream &stream, int unusedBits, int byte, const char *buffer)
{
    static const char *const patterns[] = {"0xc0", "0xe0", "0xf0", "0xf8", "0xfc"};
    // Only 2 to 6 unused bits have a pattern; 0, 1, 7 or more write nothing.
    if (unusedBits < 2 || unusedBits > 6)
        return;
    stream << "        /* set " << unusedBits << " unused bits */\n";
    // Example: 3 unused bits pick patterns[1], 0xe0, which sets bits 5 to 7.
    stream << "        " << buffer << "[" << byte << "] |= " << patterns[unusedBits - 2] << ";\n";
}

// ---- new style -----------------------------------------------------------------------------------

void SDMGenerator::writeUnpackCode(QTextStream &stream, quint8 lineNumber, quint32 pgn)
{
    // With no indent and no suffix, the variable names are used as they stand.
    unpackSpns(stream, lineNumber, pgn, QString(), QString());
}

void SDMGenerator::unpackSpns(QTextStream &stream, quint8 lineNumber, quint32 pgn, const QString &indent,
                              const QString &suffix)
{
    // Bit position of the next SPN within pBuffer, counted from bit 0 of byte 0.
    int position = 0;
    for (const ObjectDataBase::SPN &spn : spnsOf(lineNumber, pgn, ObjectDataBase::DirectionReceive)) {
        // A blank line in the output marks each start of a new byte after the first.
        if (position % 8 == 0 && position >= 8)
            stream << "\n";
        if (isSkippedType(spn.datatype))
            continue;
        // A signal without a variable keeps its bits; nothing receives them.
        if (!spn.varname.trimmed().isEmpty())
            writeUnpackSpn(stream, spn.varname, spn.datatype, position, indent, suffix);
        // The position also advances for SPNs without a variable, so later SPNs keep their place
        // in the frame.
        position += COHelper::getDataLengthBits(spn.datatype);
    }
}

// byte and offset locate the first bit, and left is how many bits of that byte remain for the
// value. Example: position 12 and 10 bits give byte 1, offset 4, left 4. The value takes the top 4
// bits of byte 1, then byte 2 shifted left by 4u and masked with 0x3ffu.
void SDMGenerator::writeUnpackSpn(QTextStream &stream, const QString &variable, quint16 dataType, int position,
                                  const QString &indent, const QString &suffix)
{
    const int bits = COHelper::getDataLengthBits(dataType);
    const int byte = position / 8;
    const int offset = position % 8;
    const int left = 8 - offset;
    const QString v = indent + QStringLiteral("        ") + variable + suffix;
    // The value fits in its first byte: shift it down by the offset and mask it to its width.
    // Example: 2 bits at position 3 read (pBuffer[0] >> 3) & 0x03u.
    if (bits <= left) {
        if (offset != 0)
            stream << v << " = (pBuffer[" << byte << "] >> " << offset << ") & " << mask(onesMask(bits)) << ";\n";
        else if (bits == 8)
            stream << v << " = pBuffer[" << byte << "];\n";
        else
            stream << v << " = pBuffer[" << byte << "] & " << mask(onesMask(bits)) << ";\n";
        return;
    }
    const QString cast = castFor(bits);
    // Starts from zero, because every later statement ORs a part into the variable.
    stream << v << " = 0x00u;\n";
    if (offset != 0)
        stream << v << " |= (" << cast << "pBuffer[" << byte << "] >> " << offset << "u) & "
               << mask(onesMask(left)) << ";\n";
    else
        stream << v << " |= (" << cast << "pBuffer[" << byte << "]);\n";
    // Further bytes are masked with the value's width, so that bits of the last byte above
    // the value (the next SPN's) stay out of the variable.
    for (int taken = left, k = byte + 1; taken < bits; taken += 8, ++k)
        stream << v << " |= (" << cast << "pBuffer[" << k << "] << " << taken << "u) & "
               << mask(onesMask(bits)) << ";\n";
}

void SDMGenerator::writePackCode(QTextStream &stream, quint8 lineNumber, quint32 pgn)
{
    const int position = packSpns(stream, lineNumber, pgn, "pBuffer");
    // Bytes the group does not reach are sent as 0xff, as J1939 asks of unused data.
    const int firstUnused = (position + 7) / 8;
    // Byte 0 is never overwritten, even when no SPN was packed; the frame is taken as eight bytes.
    for (int k = qMax(1, firstUnused); k <= 7; ++k)
        stream << "        pBuffer[" << k << "] = 0xff;\n";
    stream << "        retVal = RET_OK;\n" << "    }\n\n";
}

// Returns the number of bits the transmit SPNs take; writePackCode uses it to fill the bytes
// behind them.
int SDMGenerator::packSpns(QTextStream &stream, quint8 lineNumber, quint32 pgn, const char *buffer)
{
    int position = 0;
    for (const ObjectDataBase::SPN &spn : spnsOf(lineNumber, pgn, ObjectDataBase::DirectionTransmit)) {
        if (position % 8 == 0 && position >= 8)
            stream << "\n";
        if (isSkippedType(spn.datatype))
            continue;
        // A signal without a variable is sent with every bit set, as J1939 marks a value
        // that is not available.
        const QString value = spn.varname.trimmed().isEmpty()
                                  ? mask(onesMask(COHelper::getDataLengthBits(spn.datatype)))
                                  : spn.varname;
        // An SPN without a variable passes a literal such as 0x0fu for four bits, which
        // writePackSpn masks and shifts like a variable.
        writePackSpn(stream, value, spn.datatype, position, buffer);
        position += COHelper::getDataLengthBits(spn.datatype);
    }
    // Sets the free top bits of a partly used last byte. Example: 13 bits leave (8 - 5) % 8 = 3
    // bits of byte 1, so byte 1 gets |= 0xe0; 16 bits give 0 and nothing is written.
    writeUnusedBits(stream, (8 - position % 8) % 8, position / 8, buffer);
    return position;
}

// SPNs must come in ascending position. A byte is cleared or assigned where an SPN starts at its
// bit 0 or runs on into it, and later SPNs only OR their bits into the free high bits.
void SDMGenerator::writePackSpn(QTextStream &stream, const QString &variable, quint16 dataType, int position,
                                const char *buffer)
{
    const int bits = COHelper::getDataLengthBits(dataType);
    const int byte = position / 8;
    const int offset = position % 8;
    const int left = 8 - offset;
    const QString &v = variable;
    // A byte entered at bit 0 is cleared before OR-ing; an 8-bit value assigns the whole byte
    // instead.
    if (offset == 0 && bits != 8)
        stream << "        " << buffer << "[" << byte << "] = 0x00u;\n";
    if (bits <= left) {
        if (offset != 0)
            stream << "        " << buffer << "[" << byte << "] |= (UNSIGNED8)((" << v << " & " << mask(onesMask(bits)) << ") << "
                   << offset << "u);\n";
        else if (bits == 8)
            stream << "        " << buffer << "[" << byte << "] = " << v << ";\n";
        else
            stream << "        " << buffer << "[" << byte << "] |= (UNSIGNED8)(" << v << " & " << mask(onesMask(bits)) << ");\n";
        return;
    }
    // Otherwise the value spans bytes, and its low left bits go into the first byte. Example: 12
    // bits at position 4 give pBuffer[0] |= ((v & 0x0fu) << 4u).
    if (offset != 0)
        stream << "        " << buffer << "[" << byte << "] |= (UNSIGNED8)((" << v << " & " << mask(onesMask(left)) << ") << "
               << offset << "u);\n";
    else
        stream << "        " << buffer << "[" << byte << "] = (UNSIGNED8)(" << v << " & " << mask(onesMask(left)) << ");\n";
    for (int taken = left, k = byte + 1; taken < bits; taken += 8, ++k) {
        const int width = qMin(8, bits - taken);
        // Selects value bits taken to taken + width - 1 and shifts them down to bit 0; in the
        // example, taken 4 and width 8 give mask 0xff0u and shift 4u. For 64-bit values whose last
        // chunk reaches bit 63, all bits from taken upward are kept.
        const quint64 chunk = bits >= 64 && taken + width >= 64 ? ~quint64(0) << taken : onesMask(width) << taken;
        // Each further byte starts from zero; an SPN that follows in the same byte ORs its bits in
        // above these.
        stream << "        " << buffer << "[" << k << "] = 0x00u;\n";
        stream << "        " << buffer << "[" << k << "] |= (UNSIGNED8)((" << v << " & " << mask(chunk) << ") >> " << taken
               << "u);\n";
    }
}

// ---- old style ------------------------------------------------------------------------------------

bool SDMGenerator::writeUnpackCodeOld(QTextStream &stream, quint8 lineNumber, quint32 pgn)
{
    // Becomes false once a whole-byte value is found off a byte boundary; the #error line written
    // then stops the compile of the generated file.
    bool ok = true;
    int position = 0;
    for (const ObjectDataBase::SPN &spn : spnsOf(lineNumber, pgn, ObjectDataBase::DirectionReceive)) {
        if (position % 8 == 0 && position >= 8)
            stream << "\n";
        const int byte = position / 8;
        const int offset = position % 8;
        const QString &v = spn.varname;
        const quint16 type = spn.datatype;
        // Whole-byte values must start at bit 0 of a byte; an SPN that does not is skipped without
        // advancing position.
        if (oldWholeBytes(type) && offset != 0) {
            // The old layout knows whole bytes only: stop the build here.
            stream << "#error SDM structure not supported\n";
            ok = false;
            continue;
        }
        const int bits = COHelper::getDataLengthBits(type);
        if (oldWholeBytes(type)) {
            const QString cast = castFor(bits);
            stream << "        " << v << " = " << cast << "pBuffer[" << byte << "];\n";
            // Little-endian assembly: a 24-bit value reads pBuffer[b], then pBuffer[b+1] << 8 and
            // pBuffer[b+2] << 16.
            for (int k = 1; k < bits / 8; ++k)
                stream << "        " << v << " |= " << cast << "(pBuffer[" << byte + k << "]) << " << 8 * k << ";\n";
            position += bits;
        } else if (oldBitField(type)) {
            // Bit fields are read from within one byte at the current offset and masked to their 2
            // to 4 bits.
            stream << "        " << v << " = (UNSIGNED8) ((pBuffer[" << byte << "] >> " << offset << ") & "
                   << mask(onesMask(bits)) << ");\n";
            position += bits;
        } else {
            // Any other type leaves only a #error line and does not advance position.
            stream << "#error data type not supported.\n";
        }
    }
    return ok;
}

bool SDMGenerator::writePackCodeOld(QTextStream &stream, quint8 lineNumber, quint32 pgn)
{
    bool ok = true;
    int position = 0;
    // Last byte written; after the loop it decides which unused bits are set and which bytes are
    // filled with 0xff.
    int lastByte = 0;
    for (const ObjectDataBase::SPN &spn : spnsOf(lineNumber, pgn, ObjectDataBase::DirectionTransmit)) {
        const int byte = position / 8;
        const int offset = position % 8;
        if (position % 8 == 0 && position >= 8)
            stream << "\n";
        const QString &v = spn.varname;
        const quint16 type = spn.datatype;
        const bool wholeBytes = oldWholeBytes(type);
        // The first off-boundary whole-byte value or unknown type ends the loop. Nothing after it
        // is packed, and retVal becomes RET_INVALID_PARAMETER.
        if ((wholeBytes && offset != 0) || (!wholeBytes && !oldBitField(type))) {
            stream << (wholeBytes ? "#error SDM structure not supported\n" : "#error data type not supported.\n");
            lastByte = byte;
            ok = false;
            break;
        }
        const int bits = COHelper::getDataLengthBits(type);
        if (wholeBytes) {
            const int bytes = bits / 8;
            // Whole-byte values are split little-endian into consecutive bytes, low byte first.
            stream << "        pBuffer[" << byte << "] = (UNSIGNED8)(" << v << " & 0xffu);\n";
            for (int k = 1; k < bytes; ++k)
                stream << "        pBuffer[" << byte + k << "] = (UNSIGNED8)((" << v << " >> " << 8 * k
                       << ") & 0xffu);\n";
            lastByte = byte + bytes - 1;
            position += bits;
            continue;
        }
        // A bit field at bit 0 clears its byte first; later fields in the same byte only OR their
        // bits in.
        if (offset == 0)
            stream << "        pBuffer[" << byte << "] = 0x00u;\n";
        stream << "        pBuffer[" << byte << "] |= (" << v << " & " << mask(onesMask(bits)) << ") << " << offset
               << "u;\n";
        lastByte = byte;
        position += bits;
    }
    // Unused bits of the last byte: 12 bits with lastByte 1 leave 16 - 12 = 4, so pBuffer[1] |=
    // 0xf0, and then bytes 2 to 7 are set to 0xff.
    writeUnusedBits(stream, quint8(8 * (lastByte + 1) - position), lastByte);
    for (int k = lastByte + 1; k <= 7; ++k)
        stream << "        pBuffer[" << k << "] = 0xff;\n";
    stream << (ok ? "        retVal = RET_OK;\n" : "        retVal = RET_INVALID_PARAMETER;\n");
    stream << "    }\n\n";
    return ok;
}
