/*
 * Writes gen_srdo.c by filling the stack's gen_srdo.tpl. doJob picks the lines, loads the single-
 * or multi-line template, reads the project's SRDOs, and then replaces each __GEN_SRDO_...__
 * placeholder with text built from LineData, stopping at the first replacement that fails.
 * odEntriesText sets the hasInteger8/16/32 and hasReal32 flags that later decide which guarded
 * define blocks are cut from the template, so it runs before removeDefineBlock. The pack and
 * unpack texts walk each SRDO's mapping entries in sub-index order, sending odd sub-indices to the
 * normal frame and even ones to the inverted frame. Each inverted value is followed by a check
 * that it is the complement of its normal partner. templateText is written to outputPath only when
 * every step succeeded.
 */
#include "srdogeneratorstatic.h"
#include "stacktemplate.h"

#include "database/objectdatabase.h"
#include "generators/objdict/objdictgeneratorbase.h"

#include "helper.h"
#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"
#include "generators/generatorslog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>

namespace {

// Bytes one value of a type group takes in a frame; 0 for types without copy code.
int copyBytes(quint16 dataType)
{
    // UNSIGNED64 counts 8 bytes, a whole frame; REAL32 counts like a 32-bit integer.
    switch (dataType) {
    case CAN::DT_INTEGER8:
    case CAN::DT_UNSIGNED8:
        return 1;
    case CAN::DT_INTEGER16:
    case CAN::DT_UNSIGNED16:
        return 2;
    case CAN::DT_INTEGER32:
    case CAN::DT_UNSIGNED32:
    case CAN::DT_REAL32:
        return 4;
    case CAN::DT_UNSIGNED64:
        return 8;
    default:
        return 0;
    }
}

} // namespace

SrdoGeneratorStatic::SrdoGeneratorStatic() = default;

SrdoGeneratorStatic::~SrdoGeneratorStatic() = default;

// ---- the run ---------------------------------------------------------------------------------

void SrdoGeneratorStatic::doJob()
{
    // buildLineList has to run first, because readTemplate chooses the single- or multi-line
    // template by multiLine.
    busy = true;
    buildLineList();
    // Decides which return-code names go into the generated switch defaults and inverted checks.
    coreHeadersV4 = dataBase->generatesForV4();

    templateText.clear();
    warnings.clear();
    // Without a template the run ends with error set and errorText from readTemplate, and nothing
    // is written.
    if (!readTemplate()) {
        error = true;
        return;
    }
    Q_EMIT progress(25);

    readProject();
    // The flags are cleared before odEntriesText, the only place that sets them.
    hasInteger8 = hasInteger16 = hasInteger32 = hasReal32 = false;
    // The && chain stops at the first placeholder that cannot be replaced; replacePlaceholder has
    // then already set error and errorText.
    const bool filled =
        replacePlaceholder(QStringLiteral("__GEN_SRDO_ZVQ_INFORMATION__"), informationText())
        && replacePlaceholder(QStringLiteral("__GEN_SRDO_INCLUDES__"), includesText())
        && [this] {
               // count is 0 in single-line output, which takes the plain value; otherwise the list
               // has one element per line.
               const int count = multiLine ? int(lineList.size()) : 0;
               auto initList = [count](const QString &element, const QString &single) {
                   if (count == 0)
                       return single;
                   QString list = QStringLiteral("{ ");
                   for (int i = 0; i < count; ++i)
                       list += element + QStringLiteral(", ");
                   // Example: two lines give "{ 0u, 0u }", since chop(2) removes the last ", ".
                   list.chop(2);
                   return list + QStringLiteral(" }");
               };
               const QString zero = QStringLiteral("0u");
               const QString preop = QStringLiteral("CO_NMT_STATE_PREOP");
               const QString null = QStringLiteral("NULL");
               return replacePlaceholder(QStringLiteral("__GEN_SRDO_INIT_CONFIG_VALID__"), initList(zero, zero))
                      && replacePlaceholder(QStringLiteral("__GEN_SRDO_INIT_NMT_STATE__"), initList(preop, preop))
                      && replacePlaceholder(QStringLiteral("__GEN_SRDO_INIT_CONFIG_READY__"), initList(zero, zero))
                      && replacePlaceholder(QStringLiteral("__GEN_SRDO_INIT_SRDO_TIMER__"), initList(null, null));
           }()
        && replacePlaceholder(QStringLiteral("__GEN_SRDO_DATA_DEFINITION__"), dataDefinitionText())
        && replacePlaceholder(QStringLiteral("__GEN_SRDO_OD_VARIABLES__"), odVariablesText(staticSrdoData, true))
        && replacePlaceholder(QStringLiteral("__GEN_SRDO_OD_ENTRY__"),
                              staticSrdoData ? odEntriesText() : QStringLiteral("\n"))
        && replacePlaceholder(QStringLiteral("__GEN_SRDO_SET_DEFAULT_VALUE__"), setDefaultValueText())
        && replacePlaceholder(QStringLiteral("__GEN_SRDO_TRANSMIT_MAPPING__"), transmitMappingText())
        && [this] {
               const QString normal = receiveMappingText(true);
               const QString inverted = receiveMappingText(false);
               // The stack's templates spell these two placeholders either way.
               return replacePlaceholder(QStringLiteral("__GEN_SRDO_RECEIVE_MAPPING1__"), normal)
                      && replacePlaceholder(QStringLiteral("__GEN_SRDO_RECEICE_MAPPING1__"), normal)
                      && replacePlaceholder(QStringLiteral("__GEN_SRDO_RECEIVE_MAPPING2__"), inverted)
                      && replacePlaceholder(QStringLiteral("__GEN_SRDO_RECEICE_MAPPING2__"), inverted);
           }()
        && replacePlaceholder(QStringLiteral("__GEN_SRDO_GET_DATA_PTR__"), dataPointerText());
    // A failed replacement ends the run with nothing written.
    if (!filled)
        return;

    // The template guards the code of the signed and real OD entry tables with define blocks;
    // a table this project does not have must not be referred to.
    if (!hasInteger8)
        removeDefineBlock(QStringLiteral("SRDO_OD_ENTRY_I8_CNT"));
    // Each flag is true only if odEntriesText met that type in SRDOs 1 to 48. Without static data
    // all four blocks are dropped.
    if (!hasInteger16)
        removeDefineBlock(QStringLiteral("SRDO_OD_ENTRY_I16_CNT"));
    if (!hasInteger32)
        removeDefineBlock(QStringLiteral("SRDO_OD_ENTRY_I32_CNT"));
    if (!hasReal32)
        removeDefineBlock(QStringLiteral("SRDO_OD_ENTRY_R32_CNT"));

    // Reached only when every placeholder was filled.
    writeOutputFile(outputPath(), templateText);
}

// ---- the template ----------------------------------------------------------------------------

QString SrdoGeneratorStatic::stackFolder()
{
    // The project's own setting comes first. The loop then reads the two applications' settings in
    // the listed order and stops at the first non-empty path.
    QString folder = dataBase->getMiscSetting(QStringLiteral("costackpath"));
    // Projects made before the stack path was stored take it from the network-design tool.
    for (const char *application : {"CANopenNarvolt_2.5", "CANopenNarvolt_2.4"}) {
        if (!folder.isEmpty())
            break;
        QSettings settings(QStringLiteral("vorlin"), QLatin1String(application));
        folder = settings.value(QStringLiteral("General/costackpath"), QString()).toString();
    }
    qCDebug(lcGenerators).noquote() << "coPath: " + folder;
    return folder;
}

bool SrdoGeneratorStatic::readTemplate()
{
    QString folder = stackFolder();
    if (folder.isEmpty()) {
        errorText = StackTemplate::notFound();
        return false;
    }
    // A relative stack path counts from the output folder and is turned into its canonical form.
    if (QDir::isRelativePath(folder))
        folder = QFileInfo(outputDir + QLatin1Char('/') + folder).canonicalFilePath();
    // Multi-line projects take the template of co_lib_ml, all others that of co_lib_sl.
    templatePath = folder
                   + (multiLine ? QStringLiteral("/co_lib_ml/src/gen_srdo.tpl")
                                : QStringLiteral("/co_lib_sl/src/gen_srdo.tpl"));
    // Name of the variable that the multi-line texts switch on.
    lineVariable = QStringLiteral("CAN_LINE");

    return StackTemplate::load(templatePath, templateText, errorText, warnings);
}

bool SrdoGeneratorStatic::replacePlaceholder(const QString &name, const QString &text)
{
    QString message;
    // A failed replacement sets error and keeps the message for the caller; the texts replaced so
    // far stay in templateText.
    if (StackTemplate::replace(templateText, name, text, templatePath, message))
        return true;
    error = true;
    errorText = message;
    return false;
}

// Drops the lines from "#ifdef NAME" to "#endif /* NAME" and adds one empty line at the end,
// as the stack's tooling has always done.
void SrdoGeneratorStatic::removeDefineBlock(const QString &name)
{
    // Both markers are found anywhere within a line, and the start and end lines themselves are
    // dropped too.
    const QString start = QStringLiteral("#ifdef ") + name;
    const QString end = QStringLiteral("#endif /* ") + name;
    QString result;
    result.reserve(templateText.size() + 1);
    bool inside = false;
    // Every kept piece gets its newline back, the last one too, which adds the empty line at the
    // end. If no end marker follows a start, every line after the start is dropped.
    for (const QStringView piece : QStringView(templateText).split(QLatin1Char('\n'))) {
        if (!inside) {
            if (piece.contains(start)) {
                inside = true;
                continue;
            }
            result += piece;
            result += QLatin1Char('\n');
        } else if (piece.contains(end)) {
            inside = false;
        }
    }
    templateText = result;
}

// ---- placeholder texts -------------------------------------------------------------------------

QString SrdoGeneratorStatic::informationText() const
{
    // The comment names project, application and version, and the next line carries the time of
    // the run.
    return ObjDictGeneratorBase::commentText(QStringLiteral("SRDO definitions for %1 - generated by %2 %3")
                                                 .arg(projectName, QCoreApplication::applicationName(),
                                                      appVersion))
           + QStringLiteral("\n * ") + QDateTime::currentDateTime().toString(Qt::TextDate);
}

QString SrdoGeneratorStatic::includesText()
{
    // Static data gets no application headers.
    if (staticSrdoData)
        return QString();
    const QString item = QStringLiteral("applicationheader");
    if (!dataBase->hasGeneralSetting(item))
        return QString();
    const QString headers = dataBase->getGeneralSetting(item).trimmed();
    if (headers.isEmpty())
        return QString();
    QString text;
    // The setting is split at single spaces, so "a.h b.h" gives #include <a.h> and #include <b.h>.
    for (const QString &header : headers.split(QLatin1Char(' ')))
        text += QStringLiteral("#include <") + header + QStringLiteral(">\n");
    return text;
}

QString SrdoGeneratorStatic::odEntriesText()
{
    struct Table
    {
        quint16 dataType;
        const char *name;
        QStringList rows;
    };
    // One table per stack type; entries of any type not listed get no row.
    Table tables[] = {{CAN::DT_UNSIGNED8, "U8", {}},  {CAN::DT_UNSIGNED16, "U16", {}},
                      {CAN::DT_UNSIGNED32, "U32", {}}, {CAN::DT_UNSIGNED64, "U64", {}},
                      {CAN::DT_INTEGER8, "I8", {}},   {CAN::DT_INTEGER16, "I16", {}},
                      {CAN::DT_INTEGER32, "I32", {}}, {CAN::DT_REAL32, "R32", {}}};
    for (const LineData &data : lines) {
        // The stack's tables cover SRDOs 1 to 48.
        for (auto it = data.mappings.lowerBound(0x1381); it != data.mappings.cend() && it.key() <= 0x13B0; ++it) {
            const MappingObject &mapping = it.value();
            for (int k = 1; k <= mapping.count(); ++k) {
                const MappingEntry entry = mapping.byNumber(k);
                const quint16 type = entry.variable.dataType;
                // The flags are set for every entry in range, normal or inverted; doJob uses them
                // to keep or drop the template's guarded blocks.
                hasInteger8 |= type == CAN::DT_INTEGER8;
                hasInteger16 |= type == CAN::DT_INTEGER16;
                hasInteger32 |= type == CAN::DT_INTEGER32;
                hasReal32 |= type == CAN::DT_REAL32;
                for (Table &table : tables) {
                    if (table.dataType != type)
                        continue;
                    QString row = QStringLiteral("\t{ ");
                    if (multiLine)
                        row += QStringLiteral("%1u,\t").arg(data.line);
                    row += QStringLiteral("0x%1u,\t0x%2u,\t")
                               .arg(entry.mappedIndex(), 4, 16, QLatin1Char('0'))
                               .arg(entry.mappedSubIndex(), 2, 16, QLatin1Char('0'));
                    row += QLatin1Char('&') + entry.variable.name
                           + QStringLiteral(",\t%1u},\n").arg(it.key() - 0x1380);
                    table.rows << row;
                }
            }
        }
    }
    QString text;
    for (const Table &table : tables) {
        if (table.rows.isEmpty())
            continue;
        const QString name = QLatin1String(table.name);
        text += QStringLiteral("static const SRDO_OD_ENTRY_%1_T\todEntry_%1[SRDO_OD_ENTRY_%1_CNT] = {\n").arg(name);
        QString rows = table.rows.join(QString());
        // chop(2) removes the ",\n" of the last row before the closing brace.
        rows.chop(2);
        text += rows + QStringLiteral("\n};\n");
    }
    return text;
}

QString SrdoGeneratorStatic::setDefaultValueText() const
{
    const QString p = multiLine ? QStringLiteral("\t") : QString();
    QString text;
    if (multiLine)
        text += QStringLiteral("\tswitch(") + lineVariable + QStringLiteral(") {\n");
    for (const LineData &data : lines) {
        if (multiLine)
            text += QStringLiteral("\tcase %1:\n").arg(data.line);
        const QString s = lineSuffix(data.line);
        for (const Srdo &srdo : data.srdos) {
            const QString head = p + QStringLiteral("\tsrdo%1%2").arg(srdo.number()).arg(s);
            const quint8 count = srdo.mapping.count();
            // mapLen comes from the bit length in the low byte of each entry: (value >> 3) & 0x1F
            // turns 16 bits into 2 bytes. Normal and inverted entries are both summed, so halving
            // gives the bytes of one frame. An UNSIGNED16 with its inverted copy sums to 4 and
            // gives mapLen 2.
            quint8 bytes = 0;
            for (const MappingEntry &entry : srdo.mapping.entries)
                bytes = quint8(bytes + ((entry.value >> 3) & 0x1F));
            const quint8 length = quint8(bytes >> 1);
            // An empty signature is written as 0x0000.
            const QString signature = srdo.signature.isEmpty() ? QStringLiteral("0x0000") : srdo.signature;
            text += head + QStringLiteral(".direction = ") + srdo.direction + QStringLiteral("u;\n");
            text += head + QStringLiteral(".refreshTime = ") + srdo.refreshTime + QStringLiteral("u;\n");
            text += head + QStringLiteral(".srvt = ") + srdo.srvt + QStringLiteral("u;\n");
            // transType is written as 254 for every SRDO.
            text += head + QStringLiteral(".transType = 254u;\n");
            text += head + QStringLiteral(".cobId1 = ") + firstCobId(srdo) + QStringLiteral(";\n");
            text += head + QStringLiteral(".cobId2 = ") + secondCobId(srdo) + QStringLiteral(";\n");
            text += head + QStringLiteral(".mapCnt = %1u;\n").arg(count);
            text += head + QStringLiteral(".mapLen = %1u;\n").arg(length);
            text += head + QStringLiteral(".dataValid = CO_SRDO_DATA_UNKNOWN;\n");
            // maxMapCnt equals mapCnt, the entry count of the mapping object.
            text += head + QStringLiteral(".maxMapCnt = %1u;\n").arg(count);
            text += head + QStringLiteral(".mapTable = &mapTable%1%2[0];\n").arg(srdo.number()).arg(s);
            text += head + QStringLiteral(".signature = ") + signature + QStringLiteral("u;\n");
            text += QStringLiteral("#ifdef CORE_CAN_TIMESTAMP_SUPPORTED\n");
            text += head + QStringLiteral(".timeStamp = 0u;\n");
            text += QStringLiteral("#endif /* CORE_CAN_TIMESTAMP_SUPPORTED */\n\n");
        }
        if (multiLine)
            text += p + QStringLiteral("\tbreak;\n");
    }
    if (multiLine)
        text += QStringLiteral("\tdefault:\n\t\tbreak;\n\t}\n");
    // Without SRDO 1 or a "$NODEID" COB-ID the node-id parameter is otherwise unused.
    if (!text.contains(QLatin1String("ownNodeId")))
        text.prepend(QStringLiteral("\t(void)ownNodeId;\n\n"));
    return text;
}

QString SrdoGeneratorStatic::transmitMappingText()
{
    const QString p = multiLine ? QStringLiteral("\t") : QString();
    QString text;
    QTextStream stream(&text);
    if (multiLine)
        stream << "\tswitch(" << lineVariable << ") {\n";
    for (const LineData &data : lines) {
        if (multiLine)
            stream << "\tcase " << data.line << ":\n";
        // Each line gets its own switch on srdoNr; in multi-line output it sits inside that line's
        // case.
        stream << p << "\tswitch (srdoNr) {\n";
        for (const Srdo &srdo : data.srdos) {
            // An SRDO whose direction fails hasMappingCode gets no case and falls to default.
            if (!srdo.hasMappingCode())
                continue;
            stream << p << "\tcase " << srdo.number() << ":\n";
            // The REAL32 pack code copies the float's bit pattern into tmp, so this case gets a
            // block that declares it.
            const bool real = hasReal32Mapping(data.line, srdo.index);
            if (real)
                stream << p << "\t\t{\n" << p << "\t\tUNSIGNED32 tmp;\n";
            // The prefix p indents the copy statements one level further inside the multi-line
            // switch.
            writeSrdoPackCode(stream, data.line, srdo.index, p);
            if (real)
                stream << p << "\t\t}\n";
            stream << p << "\t\tbreak;\n" << "\n";
        }
        stream << p << "\tdefault:\n";
        // An unknown srdoNr returns the error code, whose name depends on the V4 core headers.
        stream << p << (coreHeadersV4 ? "\t\treturn(RET_PARAMETER_INVALID);\n" : "\t\treturn(RET_INVALID_PARAMETER);\n");
        stream << p << "\t}\n";
        if (multiLine)
            stream << p << "\tbreak;\n" << "\n";
    }
    if (multiLine)
        stream << "\tdefault:\n" << "\t\tbreak;\n" << "\t}\n";
    stream << "\n";
    stream.flush();
    return text;
}

// Builds the unpack switch for one frame: true gives the normal frame, false the inverted frame
// with its checks.
QString SrdoGeneratorStatic::receiveMappingText(bool normal)
{
    const QString p = multiLine ? QStringLiteral("\t") : QString();
    QString text;
    QTextStream stream(&text);
    if (!normal) {
        // The inverted frame is unpacked into one temporary per width, declared once.
        bool u8 = false, u16 = false, u32 = false, u64 = false;
        // Scans every mapping entry of every line, normal ones too, and declares only the widths
        // that occur. A project with only 16-bit values declares tmpU16 alone.
        for (const LineData &data : lines) {
            for (const MappingObject &mapping : data.mappings) {
                for (int k = 1; k <= mapping.count(); ++k) {
                    const int bytes = copyBytes(mapping.byNumber(k).variable.dataType);
                    u8 |= bytes == 1;
                    u16 |= bytes == 2;
                    u32 |= bytes == 4;
                    u64 |= bytes == 8;
                }
            }
        }
        if (u8)
            stream << "UNSIGNED8 tmpU8;\n";
        if (u16)
            stream << "UNSIGNED16 tmpU16;\n";
        if (u32)
            stream << "UNSIGNED32 tmpU32;\n";
        if (u64)
            stream << "UNSIGNED64 tmpU64;\n";
        stream << "\n";
    }
    if (multiLine)
        stream << "\tswitch(" << lineVariable << ") {\n";
    for (const LineData &data : lines) {
        if (multiLine)
            stream << "\tcase " << data.line << ":\n";
        stream << p << (normal ? "\tswitch (srdoNr) {\n" : "\tswitch (srdoNr)  {\n");
        for (const Srdo &srdo : data.srdos) {
            // Same filter as the transmit side: only SRDOs passing hasMappingCode get a case.
            if (!srdo.hasMappingCode())
                continue;
            stream << p << "\tcase " << srdo.number() << ":\n";
            stream << p << "\t\t/* Note pointer arithmetic other than array indexing used */\n";
            writeSrdoUnpackCode(stream, data.line, srdo.index, normal, p);
            stream << p << "\t\tbreak;\n" << p << "\n";
        }
        stream << p << "\tdefault:\n";
        // Only the inverted text sets retVal for an unknown srdoNr; the normal text just breaks.
        if (!normal)
            stream << p << "\t\tretVal = RET_PARAMETER_INVALID;\n";
        stream << p << "\t\tbreak;\n" << p << "\t}\n";
        if (multiLine)
            stream << "\t\tbreak;\n\n";
    }
    if (multiLine) {
        stream << "\tdefault:\n";
        if (!normal)
            stream << "\t\tretVal = RET_PARAMETER_INVALID;\n";
        stream << "\t\tbreak;\n" << "\t}\n";
    }
    stream.flush();
    return text;
}

// Maps the index of an SRDO, or of its mapping object, to that SRDO's record in pSrdo.
QString SrdoGeneratorStatic::dataPointerText() const
{
    QString text;
    QTextStream stream(&text);
    // Base 16 holds for every integer written to this stream, so indices come out as hex, e.g.
    // "case 0x1302u:". Line and SRDO numbers go through QString::number to stay decimal.
    stream.setIntegerBase(16);
    if (multiLine) {
        stream << "\tswitch(" << lineVariable << ") {\n";
        for (const LineData &data : lines) {
            stream << "\t\tcase " << QString::number(data.line) << ":\n" << "\t\tswitch (index)  {\n";
            for (const Srdo &srdo : data.srdos) {
                // The communication index and the mapping index both lead to the same SRDO record.
                stream << "\t\t\tcase 0x" << srdo.index << "u:\n";
                stream << "\t\t\tcase 0x" << srdo.mappingIndex() << "u:\n";
                stream << "\t\t\tpSrdo = &srdo" << QString::number(srdo.number()) << "_line"
                       << QString::number(data.line) << ";\n";
                stream << "\t\t\tbreak;\n";
            }
            stream << "\t\t\tdefault:\n" << "\t\t\tbreak;\n" << "\t\t}\n" << "\t\tbreak;\n" << "\t\t\n";
        }
        stream << "\t\tdefault:\n" << "\t\tbreak;\n" << "\t}\n";
    } else if (const LineData *data = lineData(singleLine)) {
        stream << "\tswitch (index)  {\n";
        for (const Srdo &srdo : data->srdos) {
            stream << "\tcase 0x" << srdo.index << "u:\n";
            stream << "\tcase 0x" << srdo.mappingIndex() << "u:\n";
            stream << "\t\tpSrdo = &srdo" << QString::number(srdo.number()) << ";\n";
            stream << "\t\tbreak;\n";
        }
        stream << "\tdefault:\n" << "\t\tbreak;\n" << "\t}\n";
    }
    stream.flush();
    return text;
}

// ---- copy code ---------------------------------------------------------------------------------

bool SrdoGeneratorStatic::hasReal32Mapping(quint8 lineNumber, quint16 srdoIndex)
{
    // Normal and inverted entries both count.
    if (const Srdo *srdo = findSrdo(lineNumber, srdoIndex)) {
        for (const MappingEntry &entry : srdo->mapping.entries) {
            if (entry.variable.dataType == CAN::DT_REAL32)
                return true;
        }
    }
    return false;
}

void SrdoGeneratorStatic::writeSrdoPackCode(QTextStream &stream, quint8 lineNumber, quint16 srdoIndex,
                                            const QString &prefix)
{
    // An unknown line or SRDO writes nothing.
    const Srdo *srdo = findSrdo(lineNumber, srdoIndex);
    if (!srdo)
        return;
    const QString &p = prefix;
    // There is one byte counter per frame. Entries go in sub-index order, odd ones to
    // pBufferNormal and even ones to pBufferInverted. Example: sub-index 1 UNSIGNED16 a, 2 its
    // inverse, 3 UNSIGNED8 c. Then a takes normal bytes 0 and 1, the inverse takes inverted bytes
    // 0 and 1, and c takes normal byte 2.
    int normalPosition = 0;
    int invertedPosition = 0;
    for (auto it = srdo->mapping.entries.cbegin(); it != srdo->mapping.entries.cend(); ++it) {
        const bool normal = (it.key() & 1) != 0;
        int &n = normal ? normalPosition : invertedPosition;
        const QString &v = it.value().variable.name;
        const quint16 type = it.value().variable.dataType;
        const QString head = p + (normal ? QStringLiteral("\t\tpBufferNormal[") : QStringLiteral("\t\tpBufferInverted["));
        // The first byte lines up its "=" with the following ones of the longer buffer name.
        const QString first = normal ? QStringLiteral("]   = ") : QStringLiteral("] = ");
        switch (type) {
        case CAN::DT_UNSIGNED8:
            stream << head << n << first << "(UNSIGNED8)(" << p << v << " & 0xffu);\n";
            break;
        case CAN::DT_INTEGER8:
            stream << head << n << first << "(" << p << "(UNSIGNED8)" << v << " & 0xffu);\n";
            break;
        case CAN::DT_UNSIGNED16:
            stream << head << n << "]   = (UNSIGNED8)(" << p << v << " & 0xffu);\n";
            stream << head << n + 1 << "] = (UNSIGNED8)((" << p << v << " >> 8u) & 0xffu);\n";
            break;
        case CAN::DT_INTEGER16:
            // Signed values are cast to their unsigned type first, so the shift and mask act on
            // the bit pattern.
            stream << head << n << "]   = (UNSIGNED8)" << p << "(UNSIGNED16)" << v << " & 0xffu;\n";
            stream << head << n + 1 << "] = (UNSIGNED8)(" << p << "(UNSIGNED16)" << v << " >> 8u) & 0xffu;\n";
            break;
        case CAN::DT_UNSIGNED32:
        case CAN::DT_INTEGER32: {
            const QString cast = type == CAN::DT_INTEGER32 ? QStringLiteral("(UNSIGNED32)") : QString();
            stream << head << n << "]   = (UNSIGNED8)(" << p << cast << v << " & 0xffu);\n";
            // Bytes 1 to 3 are shifted down by 8, 16 and 24 bits, low byte first.
            for (int byte = 1; byte < 4; ++byte)
                stream << head << n + byte << "] = (UNSIGNED8)((" << p << cast << v << shiftText(byte)
                       << ") & 0xffu);\n";
            break;
        }
        case CAN::DT_REAL32:
            // The bit pattern of the float, not its value, goes into the frame.
            stream << p << "\t\t/* rule 11.4 cast from pointer to pointer \n";
            stream << p << "\t\t * rule 1.2 Unusual pointer cast (incompatible indirect types) */\n";
            // tmp is the UNSIGNED32 that transmitMappingText declares around this case.
            stream << p << "\t\ttmp = *(UNSIGNED32 *)&" << v << "; /*lint !e929 !e740 */\n";
            stream << p << "\t\t/* rule 12.12 bit representation of a floating point type used */\n";
            stream << head << n << "]   = (UNSIGNED8)(" << p << "tmp & 0xffu);\t/*lint !e960 */\n";
            for (int byte = 1; byte < 4; ++byte)
                stream << head << n + byte << "] = (UNSIGNED8)(" << p << "tmp" << shiftText(byte)
                       << ") & 0xffu;\t/*lint !e960 */\n";
            break;
        case CAN::DT_UNSIGNED64:
            // A 64-bit value fills a whole frame.
            for (int k = 0; k < 8; ++k)
                stream << head << k << "]   = (UNSIGNED8)(" << p << v << ".val[" << k << "]);\n";
            // Bytes 0 to 7 are written whatever n was; setting n to 0 lets the += below leave it
            // at 8.
            n = 0;
            break;
        default:
            break;
        }
        // Types without copy code write nothing and add 0, so the next entry takes the same bytes.
        n += copyBytes(type);
    }
}

void SrdoGeneratorStatic::writeSrdoUnpackCode(QTextStream &stream, quint8 lineNumber, quint16 srdoIndex,
                                              bool normal, const QString &prefix)
{
    const Srdo *srdo = findSrdo(lineNumber, srdoIndex);
    if (!srdo)
        return;
    const QString &p = prefix;
    // A single counter is enough, because this text handles only one frame.
    int n = 0;
    for (auto it = srdo->mapping.entries.cbegin(); it != srdo->mapping.entries.cend(); ++it) {
        // Skips entries of the other frame: odd sub-indices are normal data, even ones inverted.
        if (((it.key() & 1) != 0) != normal)
            continue;
        const QString &v = it.value().variable.name;
        const quint16 type = it.value().variable.dataType;
        const int bytes = copyBytes(type);
        // Normal data goes into the variable's _temp copy, which the inverted frame's check code
        // later copies into the variable. Inverted data goes into the shared temporary of its
        // width.
        QString target = v + QStringLiteral("_temp");
        if (!normal) {
            switch (bytes) {
            case 1: target = QStringLiteral("tmpU8"); break;
            case 2: target = QStringLiteral("tmpU16"); break;
            case 4: target = QStringLiteral("tmpU32"); break;
            case 8: target = QStringLiteral("tmpU64"); break;
            // A width without a temporary keeps the variable's own name; the switch below then
            // only logs the type.
            default: target = v; break;
            }
        }
        const QString line = p + QStringLiteral("\t\t") + target;
        switch (bytes) {
        case 1:
            stream << line << " = (UNSIGNED8)pData[" << n << "]; /*lint !e960 */\n";
            break;
        case 2:
            stream << line << " = (UNSIGNED16)pData[" << n << "]; /*lint !e960 */\n";
            stream << line << " |= (UNSIGNED16)pData[" << n + 1 << "] << 8u; /*lint !e960 */\n";
            break;
        case 4:
            // Little-endian: byte n is the low byte and n + 3 the high one.
            stream << line << " = (UNSIGNED32)pData[" << n << "]; /*lint !e960 */\n";
            for (int byte = 1; byte < 4; ++byte)
                stream << line << " |= (UNSIGNED32)pData[" << n + byte << "] << " << byte * 8
                       << "u; /*lint !e960 */\n";
            break;
        case 8:
            for (int k = 0; k < 8; ++k)
                stream << line << ".val[" << k << "] = (UNSIGNED8)pData[" << k << "];\n";
            // As on the pack side, a 64-bit value fills the whole frame from byte 0.
            n = 0;
            break;
        default:
            qCDebug(lcGenerators).noquote() << COHelper::index2DataTypeString(type) + QStringLiteral("not supported");
            break;
        }
        n += bytes;
        // Each inverted value is followed at once by its check against the normal partner one
        // sub-index below.
        if (!normal)
            writeSrdoInvertedCheck(stream, lineNumber, srdo->mappingIndex(), it.key(), prefix);
    }
}

// Emits the take-over and complement check for one inverted entry, right after its unpack
// statements.
void SrdoGeneratorStatic::writeSrdoInvertedCheck(QTextStream &stream, quint8 lineNumber, quint16 mappingIndex,
                                                 quint8 subIndex, const QString &prefix)
{
    // The pair is read from the line's mapping object; an unknown line or object gives empty
    // entries with UNSIGNED8 defaults.
    MappingObject mapping;
    if (const LineData *data = lineData(lineNumber))
        mapping = data->mappings.value(mappingIndex);
    // a is the normal entry at subIndex - 1 and b the inverted one; the type of a decides the
    // casts and the check.
    const MappedVariable a = mapping.byNumber(subIndex - 1).variable;
    const MappedVariable b = mapping.byNumber(subIndex).variable;
    const QString &va = a.name;
    const QString &vb = b.name;
    const quint16 t = a.dataType;
    const QString &p = prefix;

    const QString q = QStringLiteral("tmp")
                      + COHelper::index2DataTypeShortString(t)
                            .toUpper()
                            .replace(QLatin1Char('R'), QLatin1Char('U'))
                            .replace(QLatin1Char('I'), QLatin1Char('U'));
    // signedCast is set only for signed types, so unsigned values are copied without a cast;
    // unsignedCast serves the complement check.
    QString signedCast;
    QString unsignedCast;
    switch (t) {
    case CAN::DT_INTEGER8: signedCast = QStringLiteral("(INTEGER8)"); unsignedCast = QStringLiteral("(UNSIGNED8)"); break;
    case CAN::DT_UNSIGNED8: unsignedCast = QStringLiteral("(UNSIGNED8)"); break;
    case CAN::DT_INTEGER16: signedCast = QStringLiteral("(INTEGER16)"); unsignedCast = QStringLiteral("(UNSIGNED16)"); break;
    case CAN::DT_UNSIGNED16: unsignedCast = QStringLiteral("(UNSIGNED16)"); break;
    case CAN::DT_INTEGER32: signedCast = QStringLiteral("(INTEGER32)"); unsignedCast = QStringLiteral("(UNSIGNED32)"); break;
    case CAN::DT_UNSIGNED32: unsignedCast = QStringLiteral("(UNSIGNED32)"); break;
    default: break;
    }

    // A REAL32 is taken over by reading the 32-bit patterns of the _temp copy and of the temporary
    // as floats.
    if (t == CAN::DT_REAL32) {
        stream << p << "\t\t/* cast from pointer to pointer,\n";
        stream << p << "\t\t * Unusual pointer cast (incompatible indirect types)*/\n";
        stream << p << "\t\t" << va << " = *(REAL32 *)&" << va << "_temp; /*lint !e929 !e740 */\n";
        stream << p << "\t\t" << vb << " = * (REAL32 *)&" << q << "; /*lint !e929 !e740 */\n";
    } else {
        // Both variables are written before the check, so a failed check still leaves the received
        // values in place and only sets retVal.
        stream << p << "\t\t" << va << " = " << signedCast << va << "_temp;\n";
        stream << p << "\t\t" << vb << " = " << signedCast << q << ";\n";
    }
    if (t == CAN::DT_UNSIGNED64) {
        // The stack holds 64-bit values as byte records, which C cannot compare or invert
        // as a whole: every byte must be the complement of its partner.
        QStringList bytes;
        for (int k = 0; k < 8; ++k)
            bytes << QStringLiteral("((UNSIGNED8)(") + va + QStringLiteral("_temp.val[%1] ^ ").arg(k) + q
                         + QStringLiteral(".val[%1]) != 0xffu)").arg(k);
        // Example: 0x12 and 0xed XOR to 0xff; any byte pair that does not give 0xff fails.
        stream << p << "\t\tif (" << bytes.join(QStringLiteral(" || ")) << ") {\n";
    } else if (copyBytes(t) == 1 || copyBytes(t) == 2) {
        // Compared directly, the narrow cast of the complement draws gcc's sign-compare
        // warning (it looks through the cast); the difference of the two bit patterns does not.
        stream << p << "\t\tif (" << unsignedCast << "(" << va << "_temp ^ " << unsignedCast << "~" << q
               << ") != 0u) {\n";
    } else {
        // 4-byte values are compared directly with the cast complement. REAL32 has no cast here,
        // so the raw patterns of the _temp copy and tmpU32 are compared.
        stream << p << "\t\tif (" << va << "_temp != " << unsignedCast << "~" << q << ") {\n";
    }
    // Example for 16 bits: 0x1234 with the inverse 0xedcb gives ~0xedcb = 0x1234, the XOR is 0 and
    // retVal stays. Any other pair sets the map error, whose name depends on the V4 core headers.
    stream << p << (coreHeadersV4 ? "\t\t\tretVal = RET_CO_MAP_ERROR;\n" : "\t\t\tretVal = RET_MAP_ERROR;\n");
    stream << p << "\t\t}\n";
}
