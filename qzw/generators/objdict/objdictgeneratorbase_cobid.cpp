// The function that writes the configured COB-IDs over the predefined connection set: the V4
// load indication genLoadIndication and the classic userOverwriteCobIdSettings.

#include "objdictgeneratorbase.h"

#include "objdictgenerator.h"

#include "helper.h"
#include "odlane/cohelper.h"

#include <QTextStream>

namespace {

// Only the low 8 bits of a decimal overwrite_predef value count.
quint8 overwriteValue(const QString &text)
{
    // The value is cut to its low 8 bits, so a setting of 256 reads as 0 (nothing is written) and
    // 257 reads as 1.
    return quint8(Helper::toDecimal(text));
}

} // namespace

bool ObjDictGeneratorBase::writeUserOverwriteCobIdSettings()
{
    const QString item = QStringLiteral("overwrite_predef");
    QTextStream &s = out();

    // Offset of a node-relative COB-ID default of a PDO ("$NODEID+0x180", also written
    // "0x180 + $NODEID"), or a null text.
    auto relativeOffset = [&](quint8 l, quint16 index) {
        QString offset;
        // Only a sub-index 1 default that nodeIdTerm classes as an offset term yields text. Any
        // other form gives a null string, and the caller then reads the default at run time
        // instead.
        const COHelper::NodeIdTerm term = COHelper::nodeIdTerm(dataBase->getSubIndexDefaultValue(l, index, 1), &offset);
        return term == COHelper::NodeIdTerm::Offset ? offset : QString();
    };
    // Whether the line has COB-IDs to write at all.
    auto hasEntries = [&](quint8 l) {
        // These are the same three ranges the sections below walk: SDO servers and clients, RPDO
        // parameters and TPDO parameters.
        return !dataBase->getIndexList(l, 0x1201, 0x12FF).isEmpty()
               || !dataBase->getIndexList(l, 0x1400, 0x15FF).isEmpty()
               || !dataBase->getIndexList(l, 0x1800, 0x19FF).isEmpty();
    };
    // Decides whether nodeId must be declared; it stops at the first object with a node-relative
    // default.
    auto hasRelative = [&](quint8 l) {
        for (quint16 index : dataBase->getIndexList(l, 0x1400, 0x19FF)) {
            if (!relativeOffset(l, index).isNull())
                return true;
        }
        return false;
    };
    // The read-and-set lines of one COB-ID sub-index; tabs the indent, lineArg "L, " or empty.
    auto defaultEntry = [&](const QString &tabs, const QString &lineArg, quint16 index, int sub) {
        // Lower-case hex without leading zeros; the "0x" prefix is written separately.
        const QString x = QString::number(index, 16);
        s << tabs << "ret = coOdGetDefaultVal_u32(" << lineArg << "0x" << x << ", " << sub << ", &cobId);\n";
        s << tabs << "if (ret == RET_OK) {\n";
        s << tabs << "\tret = coOdSetCobid(" << lineArg << "0x" << x << ", " << sub << ", cobId);\n";
        s << tabs << "}\n";
    };
    // Each SDO object carries two COB-IDs (sub-indices 1 and 2), and both are always taken from
    // the default. PDOs below have only sub-index 1.
    auto sdoSection = [&](quint8 l, quint16 first, quint16 last, const QString &heading, const QString &tabs,
                          const QString &lineArg) {
        const QList<quint16> objects = dataBase->getIndexList(l, first, last);
        // The heading appears only when the range holds objects, so an empty range leaves no
        // trace.
        if (!objects.isEmpty())
            s << heading;
        for (quint16 index : objects) {
            defaultEntry(tabs, lineArg, index, 1);
            defaultEntry(tabs, lineArg, index, 2);
        }
    };
    auto pdoSection = [&](quint8 l, quint16 first, quint16 last, const QString &heading, const QString &tabs,
                          const QString &lineArg, const QString &relative, const QString &relativeEnd) {
        const QList<quint16> objects = dataBase->getIndexList(l, first, last);
        if (!objects.isEmpty())
            s << heading;
        for (quint16 index : objects) {
            const QString offset = relativeOffset(l, index);
            // Objects without a node-relative default fall back to the run-time read of sub-index
            // 1.
            if (offset.isNull()) {
                defaultEntry(tabs, lineArg, index, 1);
                continue;
            }
            // A node-relative default becomes "cobId = " plus the caller's prefix plus the offset.
            // In the single-line form that is "nodeId + " and the offset, so the stored default is
            // not read.
            s << tabs << "cobId = " << relative << offset << ";\n";
            s << tabs << "ret = coOdSetCobid(" << lineArg << "0x" << QString::number(index, 16) << ", 1, cobId);\n";
            s << relativeEnd;
        }
    };

    if (!isMultiLineOutput()) {
        // The single-line form follows the project-wide setting, not a per-line one.
        if (overwriteValue(dataBase->getGeneralSetting(item)) == 0)
            return true;
        // V4 nests the body inside the subIndex test, which needs one more tab.
        const QString tabs = coreNames ? QStringLiteral("\t\t") : QStringLiteral("\t");
        s << "\n";
        if (coreNames) {
            s << "/* Please be careful - this function overwrite the COB-Ids of the\n"
                 "* predefined connection set with values setting up by the ZVQ\n"
                 "* It can be passed as load indication function to coCanOpenStackInit().\n*/\n"
              << "#ifdef GEN_OVERWRITE_PREDEF_CONN_SET\n"
              << "RET_T genLoadIndication(UNSIGNED8 subIndex)\n";
        } else {
            s << "/* Please be careful - this function overwrite the COB-ids of the\n"
                 "* predefined connection set with values setting up by the ZVQ\n"
                 "* It should to be called inside the load indication function.\n*/\n"
              << "RET_T userOverwriteCobIdSettings(void)\n";
        }
        s << "{\n" << "\tRET_T ret = RET_OK;\n" << "\tUNSIGNED32 cobId = 0ul;\n";
        if (hasRelative(0))
            s << "\tUNSIGNED8 nodeId = coNmtGetNodeId();\n";
        // Without a COB-ID to write the variable stays unused, which a strict build refuses.
        if (!hasEntries(0))
            s << "\t(void)cobId;\n";
        // genLoadIndication acts only when sub-index 1 or 2 is loaded; the classic function takes
        // no argument and writes everything.
        if (coreNames)
            s << "\n" << "\tif ((subIndex == 1) || (subIndex == 2)) {\n";
        // Written after each node-relative set: a tab-only line in V4, an empty line in the
        // classic form.
        const QString relativeEnd = coreNames ? QStringLiteral("\t\n") : QStringLiteral("\n");
        sdoSection(0, 0x1201, 0x127F, QStringLiteral("\n%1/* SDO server COB IDs */\n").arg(tabs), tabs, QString());
        sdoSection(0, 0x1280, 0x12FF, QStringLiteral("\n%1/* SDO client COB IDs */\n").arg(tabs), tabs, QString());
        pdoSection(0, 0x1400, 0x15FF, QStringLiteral("\n%1/* RxPDO COB IDs */\n").arg(tabs), tabs, QString(),
                   QStringLiteral("nodeId + "), relativeEnd);
        pdoSection(0, 0x1800, 0x19FF, QStringLiteral("\n%1/* TxPDO COB IDs */\n").arg(tabs), tabs, QString(),
                   QStringLiteral("nodeId + "), relativeEnd);
        if (coreNames)
            s << "\t}\n";
        s << "\treturn ret;\n" << "}\n";
        if (coreNames)
            s << "#endif /* GEN_OVERWRITE_PREDEF_CONN_SET */\n";
        return true;
    }

    // Multi-line: the CAN lines among the project's nodes (clipboard and staging nodes have
    // no COB-IDs of a device).
    const QList<quint8> lines = dataBase->getLineList();
    auto lineValue = [&](quint8 l) { return overwriteValue(dataBase->getGeneralSettingForLine(item, l)); };
    // V4 writes a block for the value 1 only, the classic form for every value but 0.
    auto hasBlock = [&](quint8 l) { return coreNames ? lineValue(l) == 1 : lineValue(l) != 0; };
    bool any = false;
    bool relative = false;
    bool entries = false;
    for (quint8 l : lines) {
        any = any || lineValue(l) != 0;
        // The node-id is declared only where a block reads it.
        if (hasBlock(l)) {
            // Declarations follow only the lines that get a block, so a line with value 2 under V4
            // adds no nodeId.
            relative = relative || hasRelative(l);
            entries = entries || hasEntries(l);
        }
    }
    if (!any)
        return true;

    s << "\n";
    if (coreNames) {
        s << "/* Please be careful - this function overwrite the COB-Ids of the\n"
             "* predefined connection set with values setting up by the ZVQ\n"
             "* It can be passed as load indication function to coCanOpenStackInit().\n*/\n"
          << "#ifdef GEN_OVERWRITE_PREDEF_CONN_SET\n"
          << "RET_T genLoadIndication(UNSIGNED8 canLine, UNSIGNED8 subIndex)\n";
    } else {
        s << "/* Please be careful - this function overwrite the COB-Ids of the\n"
             "* predefined connection set with values setting up by the ZVQ\n"
             "* It should to be called inside the load indication function for subindex 1 and 2.\n*/\n"
          << "RET_T userOverwriteCobIdSettings(void)\n" << "{\n" << "RET_T retVal = RET_OK;\n";
        // Lines with value 0 get no call. Each call is followed by the check block; the per-line
        // function signature is written last, so the shared body below becomes
        // userOverwriteCobIdSettingsLine.
        for (quint8 l : lines) {
            if (lineValue(l) == 0)
                continue;
            s << "    retVal = userOverwriteCobIdSettingsLine(" << l << ");\n";
            ObjDictGenerator::writeRetValCheck(s, 0);
        }
        s << "    return(retVal);\n" << "}\n\n" << "RET_T userOverwriteCobIdSettingsLine(UNSIGNED8 canLine)\n";
    }
    s << "{\n" << "\tRET_T ret = RET_OK;\n" << "\tUNSIGNED32 cobId = 0ul;\n";
    // Declared once for the whole function; each block assigns it from its own line's node-id
    // before use.
    if (relative)
        s << (coreNames ? "\tUNSIGNED8 nodeId = 0x00;\n" : "\tUNSIGNED8 nodeId;\n");
    if (!entries)
        s << "\t(void)cobId;\n";

    const QString tabs = QStringLiteral("\t\t");
    const QString relativeEnd = coreNames ? QStringLiteral("\t\n") : QStringLiteral("\n");
    for (quint8 l : lines) {
        if (!hasBlock(l))
            continue;
        const QString lineArg = QStringLiteral("%1, ").arg(l);
        // V4 joins the subIndex test and the line test in one condition, so each line gets its own
        // block.
        if (coreNames)
            s << "\n" << "\tif (((subIndex == 1) || (subIndex == 2)) && (canLine == " << l << ")) {\n";
        else
            s << "\tif (canLine == " << l << ") {\n";
        if (relative)
            s << "\t\tnodeId = coNmtGetNodeId(" << l << ");\n";
        // Multi-line blocks write RPDOs and TPDOs before the SDO servers and clients, the reverse
        // of the single-line order. Both forms start the server range at 0x1201.
        pdoSection(l, 0x1400, 0x15FF,
                   coreNames ? QStringLiteral("\t\t/* RxPDO COB IDs */\n") : QStringLiteral("\n\t\t/* RxPDO COB IDs */\n"),
                   tabs, lineArg, QStringLiteral("(UNSIGNED32)nodeId + (UNSIGNED32)"), relativeEnd);
        pdoSection(l, 0x1800, 0x19FF, QStringLiteral("\n\t\t/* TxPDO COB IDs */\n"), tabs, lineArg,
                   QStringLiteral("(UNSIGNED32)nodeId + (UNSIGNED32)"), relativeEnd);
        sdoSection(l, 0x1201, 0x127F, QStringLiteral("\n\t\t/* SDO server COB IDs starting at 2nd SDO server */\n"),
                   tabs, lineArg);
        sdoSection(l, 0x1280, 0x12FF, QStringLiteral("\n\t\t/* SDO client COB IDs */\n"), tabs, lineArg);
        s << "\t}\n";
    }
    s << "\treturn ret;\n" << "}\n";
    if (coreNames)
        s << "#endif /* GEN_OVERWRITE_PREDEF_CONN_SET */\n";
    return true;
}
