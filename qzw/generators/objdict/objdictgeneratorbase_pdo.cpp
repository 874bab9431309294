// Static PDO mapping tables of gen_objdict.c and the PDO initialisation calls that name them.

#include "objdictgeneratorbase.h"

#include "database/valueranges.h"

#include <QTextStream>

namespace {

// Writes the static PDO mapping tables of the generated source, the PDO initialisation calls that
// refer to them, and the J1939 object dictionary init function. writePdoMappingTables chooses one
// of two forms per run. In the routed form each RPDO gets its own table with per-line route
// columns; in the other, equal RPDO tables are merged into rpdoMapTables and numbered from 0.
// writeTpdoInit and writeRpdoInit name a table only under the conditions in which
// writePdoMappingTables wrote one, so hasOwnMappingTable must keep matching that writer. Each
// mapping value is read as the index in the top 16 bits, the sub-index in the next 8 and the bit
// length in the low 8.
QString hex32(quint32 value)
{
    return QStringLiteral("0x%1UL").arg(value, 8, 16, QLatin1Char('0'));
}

bool isTpdo(quint16 communicationIndex)
{
    return communicationIndex >= 0x1800 && communicationIndex <= 0x19FF;
}

} // namespace

// Sums the sizes of the 0x1F2C sub-index lists over all PDO lines; any entry on any line selects
// the routed form for every line.
bool ObjDictGeneratorBase::routedRpdoForm(const QList<quint8> &pdoLines)
{
    int routes = 0;
    for (quint8 l : pdoLines)
        routes += dataBase->getSubIndexList(l, 0x1F2C, 1).size();
    return routes != 0;
}

// Mirrors the cases in which writePdoMappingTables writes a table named after the PDO itself. The
// PDO must be statically mapped, and its mapping object (communication index + 0x200, e.g. 0x1800
// gives 0x1A00) must declare entries. TPDOs then always qualify; RPDOs qualify only in the routed
// form, where tables are not merged.
bool ObjDictGeneratorBase::hasOwnMappingTable(quint8 lineNumber, quint16 communicationIndex)
{
    const QList<quint8> pdoLines = linesWithObjects(2);
    if (!pdoLines.contains(lineNumber) || !hasStaticMapping(lineNumber, communicationIndex))
        return false;
    if (mappingCount(lineNumber, quint16(communicationIndex + 0x200)) == 0)
        return false;
    return isTpdo(communicationIndex) || routedRpdoForm(pdoLines);
}

bool ObjDictGeneratorBase::writePdoMappingTables()
{
    const QList<quint8> pdoLines = linesWithObjects(2);
    const bool bitwise = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("bitwise_mapping"));

    // width is the largest sub-index count of any mapping object on any PDO line, less sub-index
    // 0. Tables are padded with filler entries up to it. Example: width 8 and 3 real entries give
    // 5 fillers, with commas after all but the last.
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
    const QString fillerStart = QStringLiteral("\t\t{NULL, (UNSIGNED8)0u, ") + pdoFillerType() + QStringLiteral(", 0ul");
    const QString emptyEntry = fillerStart + QLatin1Char('}');

    for (quint8 l : pdoLines) {
        // The merged RPDO tables of each line are rebuilt on every run; in the routed form they
        // stay empty.
        rpdoMapTables[l].clear();
        const QString suffix = lineSuffix(l);
        auto openTable = [&](bool transmit, int number, int declaredCount) {
            s << specifiers(QStringLiteral("static CO_CONST %1 CO_CONST_STORAGE_CLASS\tmapTable")
                                .arg(QLatin1String(transmit ? "PDO_TR_MAP_TABLE_T" : "PDO_REC_MAP_TABLE_T")))
              << (transmit ? "TPDO" : "RPDO") << suffix << number << " = {\n";
            s << "\t(UNSIGNED8)" << declaredCount << "u,\n";
            s << "\t{\n";
        };
        // Unused entries up to the widest mapping of the file, then the table's end.
        auto closeTable = [&](int from, const QString &filler) {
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
            // TPDO numbers count from 1: 0x1800 gives 1 and 0x19FF gives 512.
            const quint16 number = quint16(c - 0x17FF);
            const quint16 mapping = quint16(c + 0x200);
            // The comment line is written even when the table is then skipped for having no
            // entries.
            s << "/* Mapping table TPDO " << number << "*/\n";
            const quint8 k = mappingCount(l, mapping);
            if (k == 0)
                continue;
            openTable(true, number, k);
            // A count above 64 writes only entry 1, while the table head still carries k.
            const int m = k > 64 ? 1 : k;
            for (int j = 1; j <= m; ++j) {
                const quint32 v = mappingValue(l, mapping, quint8(j));
                const quint16 index = quint16(v >> 16);
                const quint8 sub = quint8((v >> 8) & 0xFF);
                // The classic form keeps bytes while no mapping object has an entry sub-object.
                const bool bits = bitwise && (coreNames || width != 0);
                // Example: 0x60000108 maps 0x6000 sub 1 with 8 bits, written as 8 in bit mode and
                // as 1 in byte mode.
                const quint32 length = bits ? (v & 0xFF) : (v & 0xFF) / 8;
                s << "\t\t{" << getVariableReference(l, index, sub) << ", " << length << "u, "
                  << pdoEntryType(l, index, sub, true) << ", " << hex32(v) << " },\n";
            }
            closeTable(m + 1, emptyEntry);
        }

        if (routed) {
            QStringList zeros;
            for (int i = 0; i < pdoLines.size(); ++i)
                zeros << QStringLiteral("0");
            // One zero per PDO line, e.g. {0,0} for two lines, fills the route of every filler
            // entry.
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
                    for (quint8 other : pdoLines) {
                        ObjectDataBase::SUBINDEX_DATA_T record;
                        // For each PDO line, the route holds the number of the TPDO there that
                        // carries the same mapping value. It does so only when that line holds the
                        // same sub-object marked shared; otherwise it holds 0.
                        const bool shared = dataBase->getSubIndex(other, index, sub, record) && record.sharedlines;
                        route << QString::number(shared ? findTpdoNumber(other, v) : 0);
                    }
                    // Unlike the TPDO case, the length here follows the bitwise switch alone.
                    const quint32 length = bitwise ? (v & 0xFF) : (v & 0xFF) / 8;
                    s << "\t\t{" << getVariableReference(l, index, sub) << ", " << length << "u, "
                      << pdoEntryType(l, index, sub, false) << ", " << hex32(v) << ", {"
                      << route.join(QLatin1Char(',')) << "} },\n";
                }
                closeTable(m + 1, fillerStart + QLatin1Char(',') + zeroRoute + QLatin1Char('}'));
            }
        } else {
            QList<PDOMappingTable> &tables = rpdoMapTables[l];
            for (quint16 c : dataBase->getIndexList(l, 0x1400, 0x15FF)) {
                if (!hasStaticMapping(l, c))
                    continue;
                // Equal tables are stored once, in first-seen order; contains relies on
                // PDOMappingTable equality.
                const PDOMappingTable table = buildRpdoMapTable(l, c);
                if (!tables.contains(table))
                    tables.append(table);
            }
            for (int k = 0; k < tables.size(); ++k) {
                const PDOMappingTable &table = tables.at(k);
                s << "/* unique rpdo defintion */\n";
                // Merged tables are numbered by list position from 0, not by PDO number.
                openTable(false, k, table.declaredCount);
                for (int j = 1; j <= table.count; ++j) {
                    const PDOMappingTable::Entry &entry = table.entries[j - 1];
                    const quint32 length = bitwise ? entry.bitLength : entry.bitLength / 8;
                    const quint32 v = entry.mappingValue;
                    s << "\t\t{" << entry.variable << ", " << length << "u, "
                      << pdoEntryType(l, quint16(v >> 16), quint8((v >> 8) & 0xFF), false) << ", "
                      << hex32(v) << " },\n";
                }
                closeTable(table.count + 1, emptyEntry);
            }
        }
    }
    s << "\n";
    return true;
}

quint16 ObjDictGeneratorBase::writePdoInitHead(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex,
                                           bool transmit)
{
    // Example: TPDO communication index 0x1801 gives 2, and RPDO 0x1400 gives 1.
    const quint16 number = quint16(communicationIndex - (transmit ? 0x17FF : 0x13FF));
    // Positions come from constIndexMap, 0 when the sub-object has no constant entry.
    auto position = [&](quint8 sub) { return constIndexMap.value(subKey(lineNumber, communicationIndex, sub), 0); };
    auto optional = [&](quint8 sub, const char *array) {
        if (dataBase->hasSubIndex(lineNumber, communicationIndex, sub))
            stream << ", " << array << "[" << position(sub) << "]";
        else
            stream << ", 0u";
    };

    stream << "    /* initialize " << (transmit ? "TPDO " : "RPDO ") << number << " */\n";
    stream << "    retVal = " << (transmit ? "coPdoTransmitInit(" : "coPdoReceiveInit(");
    if (isMultiLineOutput())
        stream << lineNumber << ", ";
    // Sub-index 2 is always passed. Sub-indices 3 and 5, and for a TPDO also 6, are passed when
    // present, else as 0u. The call is left open for the caller to add the table argument.
    stream << number << "u, od_const_u8[" << position(2) << "]";
    optional(3, "od_const_u16");
    optional(5, "od_const_u16");
    if (transmit)
        optional(6, "od_const_u8");
    return number;
}

void ObjDictGeneratorBase::writeTpdoInit(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex)
{
    const quint16 number = writePdoInitHead(stream, lineNumber, communicationIndex, true);
    // A PDO whose table was not written (no declared entries) is handed no table.
    if (hasOwnMappingTable(lineNumber, communicationIndex))
        stream << ", &mapTableTPDO" << lineSuffix(lineNumber) << number << ");\n";
    else
        stream << ", NULL);\n";
}

void ObjDictGeneratorBase::writeRpdoInit(QTextStream &stream, quint8 lineNumber, quint16 communicationIndex)
{
    const quint16 number = writePdoInitHead(stream, lineNumber, communicationIndex, false);
    QString reference = QStringLiteral("&mapTableRPDO%1%2").arg(lineSuffix(lineNumber)).arg(number);
    bool shared = false;
    // findRpdoMapTable may replace the reference and sets shared when a merged table applies.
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

// ---- CAM11/CAM21 SDO server of a J1939 device ------------------------------------------------

bool ObjDictGeneratorBase::writeJ1939OdInit()
{
    QTextStream &s = out();
    s << "\n";
    // The switch form depends on the database's line count, not on which lines have objects; lines
    // without objects fall to the default case.
    if (dataBase->getLineList().size() > 1) {
        s << "RET_T\tj1939OdInit(\n" << "\tUNSIGNED8 canLine\n" << ")\n" << "{\n" << "\tswitch (canLine) {\n";
        quint32 offset = 0;
        for (quint8 l : linesWithObjects(1)) {
            // The offset and count follow od_assign, which has no entry for a virtual object.
            quint32 assigned = 0;
            quint32 subObjects = 0;
            for (quint16 index : objectsOf(l)) {
                if (hasAssignEntry(l, index))
                    ++assigned;
                // The sub-object count includes every listed sub-index, described or not.
                subObjects += quint32(dataBase->getSubIndexList(l, index, 0).size());
            }
            s << "\t\tcase " << l << ":\n"
              << "\t\t/* initialize object dictionary variables and pointers */\n"
              << "\t\tcoOdInitOdPtr(canLine, &od_assign[" << offset << "], " << assigned << ", od_description, "
              << subObjects << ", NULL, &od_data_variables);\n"
              << "\n"
              << "\t\tbreak;\n";
            // Each case starts after the assign entries of earlier lines; e.g. 3 objects on the
            // first line put the second line at &od_assign[3].
            offset += assigned;
        }
        s << "\tdefault:\n" << "\tbreak;\n" << "\t}\n" << "\treturn(RET_OK);\n" << "}\n";
    } else {
        s << "RET_T\tj1939OdInit(void)\n"
          << "{\n"
          << "\tcoOdInitOdPtr(&od_assign[0], CO_OD_ASSIGN_CNT, &od_description[0], CO_OBJ_DESC_CNT, NULL, "
             "&od_data_variables);\n"
          << "\n\treturn(RET_OK);\n"
          << "}\n";
    }
    return true;
}
