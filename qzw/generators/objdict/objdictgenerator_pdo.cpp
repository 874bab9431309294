// Static PDO mapping tables of gen_objdict.c and the PDO initialisation calls that name them.

#include "objdictgenerator.h"
#include "odlane/cohelper.h"

#include <QTextStream>

namespace {

// Writes the static PDO mapping tables of gen_objdict.c and the coPdoTransmitInit and
// coPdoReceiveInit calls that point at them. writePdoMappingTables walks every line with at least
// two objects. Each TPDO with a static, non-empty mapping gets its own table. RPDOs get either
// their own tables with per-line route columns, when any such line has sub-indices from 1 in
// object 0x1F2C, or a set of de-duplicated tables kept in rpdoMapTables. The init writers run
// later and must name only tables that were written, so writePdoMappingTables has to run first in
// the same run.
QString hex32(quint32 value)
{
    return QStringLiteral("0x%1UL").arg(value, 8, 16, QLatin1Char('0'));
}

// TPDO communication objects lie in 0x1800 to 0x19FF; any other index, such as an RPDO's 0x1400,
// counts as receive.
bool isTpdo(quint16 communicationIndex)
{
    return communicationIndex >= 0x1800 && communicationIndex <= 0x19FF;
}

} // namespace

// The per-line counts are summed only to test them against zero, so one such line on any PDO line
// switches the whole file to the routed RPDO form.
bool ObjDictGenerator::routedRpdoForm(const QList<quint8> &pdoLines)
{
    int routes = 0;
    for (quint8 l : pdoLines)
        routes += dataBase->getSubIndexList(l, 0x1F2C, 1).size();
    return routes != 0;
}

// Repeats the conditions under which writePdoMappingTables writes a table under this PDO's own
// number, so an init call never names a missing table; a non-routed RPDO gives false because its
// table, if any, is numbered by the shared list.
bool ObjDictGenerator::hasOwnMappingTable(quint8 lineNumber, quint16 communicationIndex)
{
    const QList<quint8> pdoLines = linesWithObjects(2);
    if (!pdoLines.contains(lineNumber) || !hasStaticMapping(lineNumber, communicationIndex))
        return false;
    // The mapping object lies 0x200 above the communication object, e.g. 0x1800 gives 0x1A00; a
    // declared count of 0 writes only the comment line and no table.
    if (mappingCount(lineNumber, quint16(communicationIndex + 0x200)) == 0)
        return false;
    return isTpdo(communicationIndex) || routedRpdoForm(pdoLines);
}

bool ObjDictGenerator::writePdoMappingTables()
{
    const QList<quint8> pdoLines = linesWithObjects(2);
    const bool bitwise = prefixedSetting(QStringLiteral("bitwise_mapping")) != 0;

    // width is the largest mapping entry count over all lines, sub-index 0 not counted: mapping
    // sub-indices 0..4 give 4. Every table is padded to width entries so all share one array size.
    int width = 0;
    for (quint8 l : pdoLines) {
        QList<quint16> mappings = dataBase->getIndexList(l, 0x1600, 0x17FF);
        mappings += dataBase->getIndexList(l, 0x1A00, 0x1BFF);
        for (quint16 index : mappings)
            width = qMax(width, int(dataBase->getSubIndexList(l, index, 0).size()) - 1);
    }
    const bool routed = routedRpdoForm(pdoLines);

    QTextStream &s = out();
    s << "\n/* static PDO mapping tables */\n";
    const QString emptyEntry = QStringLiteral("\t\t{NULL, (UNSIGNED8)0u, CO_FALSE, 0ul}");

    for (quint8 l : pdoLines) {
        // Cleared for each run, so positions found later by findRpdoMapTable refer only to tables
        // written below.
        rpdoMapTables[l].clear();
        const QString suffix = lineSuffix(l);
        // The declared count is written as it stands, even when it exceeds the 64 entries that are
        // filled.
        auto openTable = [&](bool transmit, int number, int declaredCount) {
            s << "static CO_CONST " << (transmit ? "PDO_TR_MAP_TABLE_T" : "PDO_REC_MAP_TABLE_T")
              << " CO_CONST_STORAGE_CLASS\tmapTable" << (transmit ? "TPDO" : "RPDO") << suffix << number
              << " = {\n";
            s << "\t(UNSIGNED8)" << declaredCount << "u,\n";
            s << "\t{\n";
        };
        // Unused entries up to the widest mapping of the file, then the table's end.
        auto closeTable = [&](int from, const QString &filler) {
            // Example: width 4 and two written entries call closeTable(3, ...), giving fillers for
            // 3 and 4 with a comma after 3 only; when m equals width nothing is added.
            for (int j = from; j <= width; ++j) {
                s << filler;
                if (j < width)
                    s << ",";
                s << "\n";
            }
            s << "\t}\n" << "};\n";
        };

        for (quint16 c : dataBase->getIndexList(l, 0x1800, 0x19FF)) {
            if (!hasStaticMapping(l, c))
                continue;
            // 0x1800 gives TPDO 1 and 0x1801 TPDO 2; the same number names both the table and its
            // init call.
            const quint16 number = quint16(c - 0x17FF);
            const quint16 mapping = quint16(c + 0x200);
            s << "/* Mapping table TPDO " << number << "*/\n";
            const quint8 k = mappingCount(l, mapping);
            if (k == 0)
                continue;
            openTable(true, number, k);
            // A declared count above 64 writes only the first entry, and the rest of the table is
            // padding.
            const int m = k > 64 ? 1 : k;
            for (int j = 1; j <= m; ++j) {
                const quint32 v = mappingValue(l, mapping, quint8(j));
                const quint16 index = quint16(v >> 16);
                const quint8 sub = quint8((v >> 8) & 0xFF);
                // The mapping value holds the index in bits 16..31, the sub-index in 8..15 and the
                // bit length in 0..7. A length of 0x10 is written as 16 in bit mode or as 2 bytes
                // otherwise, and bit mode also needs a non-zero width.
                const quint32 length = (bitwise && width != 0) ? (v & 0xFF) : (v & 0xFF) / 8;
                const quint16 type = dataBase->getSubIndexDataType(l, index, sub);
                // (the codes up to REAL32, and INTEGER24, as the stack tells them apart)
                const bool numeric = type <= CAN::DT_REAL32 || type == CAN::DT_INTEGER24;
                s << "\t\t{" << getVariableReference(l, index, sub) << ", " << length << "u, "
                  << (numeric ? "CO_TRUE" : "CO_FALSE") << ", " << hex32(v) << " },\n";
            }
            closeTable(m + 1, emptyEntry);
        }

        if (routed) {
            // zeroRoute holds one 0 per PDO line, matching the route columns of the written
            // entries.
            QStringList zeros;
            for (int i = 0; i < pdoLines.size(); ++i)
                zeros << QStringLiteral("0");
            const QString zeroRoute = QLatin1Char('{') + zeros.join(QLatin1Char(',')) + QLatin1Char('}');
            for (quint16 c : dataBase->getIndexList(l, 0x1400, 0x15FF)) {
                if (!hasStaticMapping(l, c))
                    continue;
                const quint16 number = quint16(c - 0x13FF);
                const quint16 mapping = quint16(c + 0x200);
                s << "/* Mapping table RPDO " << number << "*/\n";
                const quint8 k = mappingCount(l, mapping);
                if (k == 0)
                    continue;
                openTable(false, number, k);
                const int m = k > 64 ? 1 : k;
                for (int j = 1; j <= m; ++j) {
                    const quint32 v = mappingValue(l, mapping, quint8(j));
                    const quint16 index = quint16(v >> 16);
                    const quint8 sub = quint8((v >> 8) & 0xFF);
                    QStringList route;
                    // Each route column holds the number of the TPDO on that line that maps the
                    // very same value, but only when the sub-object there is marked as shared;
                    // otherwise 0, and findTpdoNumber also gives 0 when no TPDO matches.
                    for (quint8 other : pdoLines) {
                        ObjectDataBase::SUBINDEX_DATA_T record;
                        const bool shared = dataBase->getSubIndex(other, index, sub, record) && record.sharedlines;
                        route << QString::number(shared ? findTpdoNumber(other, v) : 0);
                    }
                    // Gives the same byte count as (v & 0xFF) / 8: 0x10 bits give 2.
                    const quint32 length = bitwise ? (v & 0xFF) : ((v >> 3) & 0x1F);
                    s << "\t\t{" << getVariableReference(l, index, sub) << ", " << length << "u, "
                      << "CO_TRUE" << ", " << hex32(v) << ", {" << route.join(QLatin1Char(',')) << "} },\n";
                }
                closeTable(m + 1, QStringLiteral("\t\t{NULL, (UNSIGNED8)0u, CO_FALSE, 0ul,") + zeroRoute
                                      + QLatin1Char('}'));
            }
        } else {
            QList<PDOMappingTable> &tables = rpdoMapTables[l];
            for (quint16 c : dataBase->getIndexList(l, 0x1400, 0x15FF)) {
                if (!hasStaticMapping(l, c))
                    continue;
                // Identical RPDO mappings on a line share one table; the first occurrence keeps
                // its position because operator== treats equal counts and entries as the same
                // table.
                const PDOMappingTable table = buildRpdoMapTable(l, c);
                if (!tables.contains(table))
                    tables.append(table);
            }
            // Tables are numbered from 0 by list position, not by RPDO number, and
            // findRpdoMapTable rebuilds the same name from indexOf.
            for (int k = 0; k < tables.size(); ++k) {
                const PDOMappingTable &table = tables.at(k);
                s << "/* unique rpdo defintion */\n";
                openTable(false, k, table.declaredCount);
                for (int j = 1; j <= table.count; ++j) {
                    const PDOMappingTable::Entry &entry = table.entries[j - 1];
                    const quint32 length = bitwise ? entry.bitLength : entry.bitLength / 8;
                    s << "\t\t{" << entry.variable << ", " << length << "u, " << "CO_TRUE" << ", "
                      << hex32(entry.mappingValue) << " },\n";
                }
                closeTable(table.count + 1, emptyEntry);
            }
        }
    }
    s << "\n";
    return true;
}

quint16 ObjDictGenerator::writePdoInitHead(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex,
                                           bool transmit)
{
    // 0x1400 gives RPDO 1 and 0x1800 gives TPDO 1; a sub-index missing from constIndexMap points
    // at element 0.
    const quint16 number = quint16(communicationIndex - (transmit ? 0x17FF : 0x13FF));
    auto position = [&](quint8 sub) { return constIndexMap.value(subKey(lineNumber, communicationIndex, sub), 0); };
    // When the sub-index exists the argument comes from the constant array; otherwise a literal 0u
    // keeps the argument count fixed.
    auto optional = [&](quint8 sub, const char *array) {
        if (dataBase->hasSubIndex(lineNumber, communicationIndex, sub))
            stream << ", " << array << "[" << position(sub) << "]";
        else
            stream << ", 0u";
    };

    stream << "    /* initialize " << (transmit ? "TPDO " : "RPDO ") << number << " */\n";
    stream << "    retVal = " << (transmit ? "coPdoTransmitInit(" : "coPdoReceiveInit(");
    // Only multi-line output passes the line as the first argument.
    if (isMultiLineOutput())
        stream << lineNumber << ", ";
    stream << number << "u, od_const_u8[" << position(2) << "]";
    optional(3, "od_const_u16");
    optional(5, "od_const_u16");
    if (transmit)
        optional(6, "od_const_u8");
    // The call is left open: the caller appends the mapping table argument and the closing
    // parenthesis.
    return number;
}

void ObjDictGenerator::writeTpdoInit(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex)
{
    const quint16 number = writePdoInitHead(stream, lineNumber, communicationIndex, true);
    // A PDO whose table was not written (no declared entries) is handed no table.
    if (hasOwnMappingTable(lineNumber, communicationIndex))
        stream << ", &mapTableTPDO" << lineSuffix(lineNumber) << number << ");\n";
    else
        stream << ", NULL);\n";
}

void ObjDictGenerator::writeRpdoInit(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex)
{
    const quint16 number = writePdoInitHead(stream, lineNumber, communicationIndex, false);
    QString reference = QStringLiteral("&mapTableRPDO%1%2").arg(lineSuffix(lineNumber)).arg(number);
    bool shared = false;
    // When an identical table sits in rpdoMapTables, reference becomes that shared name and shared
    // becomes true; otherwise reference keeps the PDO's own name.
    findRpdoMapTable(lineNumber, communicationIndex, reference, &shared);
    // Only a written table may be named: the shared one found above, or the PDO's own table
    // of the routed form.
    const bool written = hasStaticMapping(lineNumber, communicationIndex)
                         && (shared || hasOwnMappingTable(lineNumber, communicationIndex));
    if (written)
        stream << ", " << reference << ");\n";
    else
        stream << ", NULL);\n";
}
