// Default values of the string application variables and the function that copies them.

#include "objdictgeneratorbase.h"

#include "helper.h"
#include "odlane/canopentypes.h"

#include <QTextStream>

namespace {

// Only application variables (implementation 2) of visible or octet string type get defaults here;
// UTF-8 strings and constants do not.
bool isStringApplicationVariable(const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    return sub.implementation == 2
           && (sub.datatype == CAN::DT_VISIBLE_STRING || sub.datatype == CAN::DT_OCTET_STRING);
}

} // namespace

// The first pass gives each string variable an offset equal to the sum of the sizes before it, so
// sizes 8 and 4 give offsets 0 and 8; the second pass writes the bytes. With no such variable
// nothing is written and both maps stay empty, so writeUserOverwriteStringDefaults then writes a
// function that only returns RET_OK.
bool ObjDictGeneratorBase::writeStringDefaultValues()
{
    stringDefaultOffsetMap.clear();
    stringDefaultSizeMap.clear();
    quint32 offset = 0;
    for (quint8 l : linesWithObjects(2)) {
        for (quint16 index : objectsOf(l)) {
            for (quint8 subIndex : dataBase->getSubIndexList(l, index, 0)) {
                ObjectDataBase::SUBINDEX_DATA_T sub;
                if (!dataBase->getSubIndex(l, index, subIndex, sub) || !isStringApplicationVariable(sub))
                    continue;
                const quint32 size = quint32(sub.size);
                stringDefaultOffsetMap.insert(subKey(l, index, subIndex), offset);
                stringDefaultSizeMap.insert(subKey(l, index, subIndex), size);
                offset += size;
            }
        }
    }
    if (stringDefaultOffsetMap.isEmpty())
        return true;

    QTextStream &s = out();
    s << "\n/* definition of string default values for variables */" << "\n";
    s << specifiers(QStringLiteral("static CO_CONST char stringDefaultValues[] = {\n"));
    for (auto it = stringDefaultSizeMap.cbegin(); it != stringDefaultSizeMap.cend(); ++it) {
        const quint8 l = quint8(it.key() >> 24);
        const quint16 index = quint16((it.key() >> 8) & 0xFFFF);
        const quint8 subIndex = quint8(it.key() & 0xFF);
        QString text = dataBase->getSubIndexDefaultValue(l, index, subIndex);
        QByteArray bytes = ObjectDataBase::defaultValueBytes(text);
        // The "|x" prefix is removed only from the text shown in the comment; the bytes were
        // already taken from the full text.
        if (text.startsWith(QLatin1String("|x")))
            text = text.mid(2);
        // Each default fills exactly its variable's size, so that the offsets of the copy
        // function meet the bytes of the array.
        const int size = int(it.value());
        if (bytes.size() > size) {
            warnings.append(tr("The default value of the string 0x%1:%2 of line %3 is longer than its size %4; "
                               "it is cut.")
                                .arg(index, 4, 16, QLatin1Char('0'))
                                .arg(subIndex)
                                .arg(l)
                                .arg(size));
            bytes.truncate(size);
        }
        // Short defaults are padded with zero bytes, so a 3-byte default of a size-8 variable
        // gains five of them and a longer one was cut above.
        bytes.append(QByteArray(size - bytes.size(), '\0'));

        s << QStringLiteral("/* %1 */ \n").arg(commentText(text));
        int column = 0;
        for (const char byte : bytes) {
            s << QStringLiteral("0x%1, ").arg(uchar(byte), 2, 16, QLatin1Char('0'));
            column += 6;
            // Each byte takes six characters, so a line breaks after 13 bytes (13 * 6 = 78 > 72).
            if (column > 72) {
                s << "\n";
                column = 0;
            }
        }
        s << "\n";
    }
    // The closing 0x00 ends the trailing comma of the last byte, so the array is one byte longer
    // than the sum of the sizes.
    s << "0x00}; \n\n";
    return true;
}

// Must run after writeStringDefaultValues, whose maps give each variable its offset and size. Each
// memcpy copies the full variable size, padding included, so the variable's old contents are fully
// replaced.
bool ObjDictGeneratorBase::writeUserOverwriteStringDefaults()
{
    QTextStream &s = out();
    s << "\n" << "\n" << "RET_T userOverwriteStringDefaultvalues(void)\n" << "{\n";
    for (auto it = stringDefaultSizeMap.cbegin(); it != stringDefaultSizeMap.cend(); ++it) {
        const quint8 l = quint8(it.key() >> 24);
        const quint16 index = quint16((it.key() >> 8) & 0xFFFF);
        const quint8 subIndex = quint8(it.key() & 0xFF);
        ObjectDataBase::SUBINDEX_DATA_T sub;
        dataBase->getSubIndex(l, index, subIndex, sub);
        // The variable as the pointer tables name it.
        const QString name = Helper::substituteVariables(sub.varname, index, subIndex, l);
        s << QStringLiteral("    /* %1: %2 - %3 */\n").arg(l).arg(index, 4, 16, QLatin1Char('0')).arg(subIndex);
        s << "    memcpy(" << name << ", &stringDefaultValues[" << stringDefaultOffsetMap.value(it.key(), 0) << "], "
          << it.value() << ");\n";
    }
    s << "\n    return(RET_OK);\n" << "}\n";
    return true;
}
