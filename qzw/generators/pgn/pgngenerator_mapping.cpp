// Mapping tables: where the stack finds the value of each signal of a PGN or CAN-ID.

#include "pgngenerator.h"

#include "generators/objdict/objdictgeneratorbase.h"

#include "database/valueranges.h"
#include "helper.h"
#include "odlane/cohelper.h"

#include <QTextStream>

namespace {


// Pads to at least four lowercase hex digits: 61444 becomes "0xf004", and larger numbers keep all
// their digits.
QString hexNumber(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 4, 16, QLatin1Char('0'));
}

QString nameComment(const QString &name)
{
    return name.isEmpty() ? QString() : QStringLiteral("\t/* %1 */").arg(ObjDictGeneratorBase::commentText(name));
}

// Prefix "l1_", transmit and 65262 give "l1_tx_mapping_65262", the name writePgnConfig refers to.
QString tableName(const QString &prefix, quint8 direction, quint32 number)
{
    return prefix + (direction == ObjectDataBase::DirectionTransmit ? QStringLiteral("tx_mapping_")
                                                                    : QStringLiteral("rx_mapping_"))
           + QString::number(number);
}

} // namespace

// Derives one mapping entry. Implementation 0 uses the managed-variable address. J1939 string
// types keep their bit size and a string tag, and return without an address-of. Every other type
// gets its packed length and a CORE_DTYPE_ tag.
void PGNGeneratorBase::entryParts(const ObjectDataBase::SPN &record, quint8 lineNumber, quint8 direction,
                                  bool j1939, QString &reference, quint32 &length, QString &tag, bool &stringType)
{
    reference = record.varname;
    if (record.implementation == 0)
        reference = getManagedVariableAddress(lineNumber, record.pgnnumber, record.spnnumber, direction,
                                              record.datatype, record.bitsize);
    stringType = false;
    tag.clear();
    if (j1939) {
        switch (record.datatype) {
        case CAN::DT_VIS_STRING_ASTERIKS:
            tag = QStringLiteral("CORE_DTYPE_STRING_ASTERIKS");
            break;
        case CAN::DT_VIS_STRING_NULL:
            tag = QStringLiteral("CORE_DTYPE_STRING_NULL");
            break;
        case CAN::DT_OCTET_STRING:
        case CAN::DT_DOMAIN:
            tag = QStringLiteral("CORE_DTYPE_NON_NUMERIC");
            break;
        default:
            break;
        }
    }
    if (!tag.isEmpty()) {
        stringType = true;
        length = record.bitsize;
        return;
    }
    // Every string type takes its bit size, as the start bits of the SPNs after it count it.
    length = ObjectDataBase::packedLengthBits(record.datatype, record.bitsize);
    // "speed" becomes "&speed". References already holding '&' or '*', such as "&buf[0]" or "*p",
    // stay as they are.
    if (!reference.contains(QLatin1Char('&')) && !reference.contains(QLatin1Char('*')))
        reference.prepend(QLatin1Char('&'));
    const QString name = COHelper::mappingTagName(record.datatype, record.bitsize);
    tag = QStringLiteral("CORE_DTYPE_") + name;
    // A signal without a type of no width, or of more bits than any variable holds, has no tag;
    // an empty one would not compile. The run fails with the first such signal.
    if (name.isEmpty() && !error) {
        // Only the first unmappable signal is reported. Later ones leave error and errorText
        // unchanged, although their entries are still written.
        error = true;
        errorText = tr("The signal %1 of %2 0x%3 on line %4 has no data type and a width of %5 bits, "
                       "which the stack cannot map.")
                        .arg(record.spnnumber)
                        .arg(j1939 ? QStringLiteral("PGN") : QStringLiteral("CAN-ID"))
                        .arg(record.pgnnumber, 0, 16)
                        .arg(lineNumber)
                        .arg(record.bitsize);
    }
}

// Writes the mapping tables of every J1939 or RawCAN line, receive before transmit. Unlike
// configuredPgns, getPGNList here keeps the address-claiming group, so its mapping is written as
// well.
bool PGNGeneratorBase::writePgnMappingTables(bool multiLineOutput)
{
    QString text;
    QTextStream s(&text);
    s << "\n" << "/*  PGN Mapping Definitions */\n";
    // Read once per pass: the tables of one file share the dynamic-PGN form.
    const bool dynamic = ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("dynsupport"));
    for (quint8 lineNumber : dataBase->getLineList()) {
        const QString prefix = multiLineOutput ? QStringLiteral("l%1_").arg(lineNumber) : QString();
        const LineType lineType = dataBase->getLineType(lineNumber);
        if (!ProjectLines::carriesJ1939(lineType) && lineType != LineType::RawCAN)
            continue;
        // All SPNs of a line are cached before its tables read them. The cache is cleared only
        // once, after the last line.
        dataBase->cacheAllSPNs(lineNumber);
        for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
            if (lineType == LineType::RawCAN) {
                for (quint32 canId : dataBase->getCANIDList(lineNumber, direction))
                    writeRawCanTable(s, lineNumber, direction, canId, prefix);
            } else {
                for (quint32 pgn : dataBase->getPGNList(lineNumber, direction, safetySupport))
                    writeJ1939Table(s, lineNumber, direction, pgn, prefix, dynamic);
            }
        }
    }
    dataBase->clearSPNCache();
    s.flush();
    appendToDevice(text);
    return true;
}

void PGNGeneratorBase::writeJ1939Table(QTextStream &s, quint8 lineNumber, quint8 direction, quint32 pgn,
                                       const QString &prefix, bool dynamic)
{
    ObjectDataBase::PGN record;
    dataBase->getPGN(lineNumber, pgn, direction, record);
    const QList<quint32> spns = dataBase->getSPNList(lineNumber, pgn, direction);
    // V4: the Address Claiming group needs only its byte pointers.
    const bool table = !v4 || pgn != PGNGeneratorBase::addressClaimingPgn;
    // Dynamic support drops const and appends a ", 0u" field to every entry.
    const QString constText = dynamic ? QString() : (v4 ? QStringLiteral(" CORE_CONST ") : QStringLiteral(" CO_CONST "));
    const QString dyn = dynamic ? QStringLiteral(", 0u") : QString();
    if (table) {
        s << "/* PGN " << pgn << "/" << hexNumber(pgn) << " "
          << ObjDictGeneratorBase::commentText(record.name) << " */\n";
        s << "static " << constText << "J1939_MAPPING_T " << tableName(prefix, direction, pgn) << "[] = {\n";
    }
    // pgnnumber and spnnumber are filled in because entryParts uses them for managed-variable
    // addresses and for the error text.
    QList<ObjectDataBase::SPN> records;
    for (const quint32 number : spns) {
        ObjectDataBase::SPN spn;
        dataBase->getSPN(lineNumber, pgn, direction, number, spn);
        spn.pgnnumber = pgn;
        spn.spnnumber = number;
        records << spn;
    }
    // The classic table has no positions: that stack sends the SPNs one after another. The
    // DBC file and the model check place each signal at the same bit.
    const QList<quint16> startBits = ObjectDataBase::spnStartBits(
        records, v4 ? ObjectDataBase::SpnLayout::Positioned : ObjectDataBase::SpnLayout::Packed);
    QStringList pointers;
    for (int i = 0; i < spns.size(); ++i) {
        const ObjectDataBase::SPN &spn = records.at(i);
        QString reference;
        quint32 length = 0;
        QString tag;
        bool stringType = false;
        entryParts(spn, lineNumber, direction, true, reference, length, tag, stringType);
        const QString separator = i + 1 < spns.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        if (!v4) {
            // Classic entry: reference, length, SPN number, tag. The table has no start bit
            // because the SPNs are packed one after another.
            s << "\t{ " << reference << ", " << length << "u, " << spns.at(i) << "u, " << tag << dyn << " }"
              << nameComment(spn.name) << separator;
            continue;
        }
        if (table) {
            // V4 entry: SPN number, start bit, length, tag. The variable address goes into the
            // separate pointer array in the same order.
            s << "\t{ " << spns.at(i) << ", " << startBits.at(i) << "u, " << length << "u, " << tag << dyn << " }"
              << nameComment(spn.name) << separator;
        }
        QString cast = QStringLiteral("(UNSIGNED8 *)");
        // The cast is skipped when the variable already has the byte type: a managed name
        // containing "_u8", or DT_UNSIGNED8.
        if ((spn.implementation == 0 && reference.contains(QLatin1String("_u8"))) || spn.datatype == CAN::DT_UNSIGNED8)
            cast.clear();
        // A receive variable with implementation 2 and more than one source address is an array,
        // so "&v" becomes "&v[0]". The record's multisourceaddress count is the one writePgnConfig
        // writes.
        if (direction == ObjectDataBase::DirectionReceive && spn.implementation == 2 && record.multisourceaddress > 1)
            reference += QStringLiteral("[0]");
        pointers << cast + reference;
    }
    if (table)
        s << "};\n" << "\n";
    if (!v4)
        return;
    s << "static UNSIGNED8 * " << prefix << (direction == ObjectDataBase::DirectionTransmit ? "tx" : "rx")
      << "_mapping_" << pgn << "_data[] = {\n";
    for (int i = 0; i < pointers.size(); ++i)
        s << "\t" << pointers.at(i) << (i + 1 < pointers.size() ? "," : "") << "\n";
    s << "};\n";
}

// Writes one table per CAN-ID of a raw CAN line. Passing j1939 false means no string tags, so
// every element gets a packed length and a CORE_DTYPE_ tag. V4 adds each element's slot_df after
// the reference.
void PGNGeneratorBase::writeRawCanTable(QTextStream &s, quint8 lineNumber, quint8 direction, quint32 canId,
                                        const QString &prefix)
{
    ObjectDataBase::CANID record;
    dataBase->getCANID(lineNumber, canId, direction, record);
    const QList<quint32> elements = dataBase->getDataElementList(lineNumber, canId, direction);
    s << "/* canid " << canId << "/" << hexNumber(canId) << " " << ObjDictGeneratorBase::commentText(record.name)
      << " */\n";
    s << "static " << (v4 ? " CORE_CONST " : " CO_CONST ") << "CORE_MAPPING_T "
      << tableName(prefix, direction, canId) << "[] = {\n";
    for (int i = 0; i < elements.size(); ++i) {
        ObjectDataBase::SPN element;
        dataBase->getDataElement(lineNumber, canId, direction, elements.at(i), element);
        element.pgnnumber = canId;
        element.spnnumber = elements.at(i);
        QString reference;
        quint32 length = 0;
        QString tag;
        bool stringType = false;
        entryParts(element, lineNumber, direction, false, reference, length, tag, stringType);
        s << "\t{ " << reference << ", ";
        if (v4)
            s << element.slot_df << ", ";
        s << length << "u, " << tag << " }" << nameComment(element.name)
          << (i + 1 < elements.size() ? ",\n" : "\n");
    }
    s << "};\n";
}
