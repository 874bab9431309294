/*
 * Reads every SRDO and mapping object of the chosen CAN lines into LineData records, once per run,
 * and turns them into the C declarations and COB-ID texts that the gen_srdo.c writers share.
 * startGeneration resets the run state and starts the worker. The worker must call buildLineList
 * and then readProject before any text method, because lineData, findSrdo and the text builders
 * only read lineList and lines. Mapping entries are kept by sub-index in a QMap, so every walk
 * over them goes in ascending sub-index order: odd sub-indices are normal data, even ones inverted
 * data.
 */
#include "srdogeneratorbase.h"

#include "database/objectdatabase.h"

#include "helper.h"
#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"

SrdoGeneratorBase::SrdoGeneratorBase() = default;

SrdoGeneratorBase::~SrdoGeneratorBase() = default;

QString SrdoGeneratorBase::outputPath() const
{
    return QStringLiteral("%1/gen_srdo.c").arg(outputDir);
}

bool SrdoGeneratorBase::isOutputWritable()
{
    return isFileWritable(outputPath());
}

GeneratorStatus SrdoGeneratorBase::startGeneration()
{
    // A run already under way is left alone and nothing is reset.
    if (busy)
        return GeneratorBusy;
    // Resets the per-run state before the worker starts; lineList and lines are refilled during
    // the job by buildLineList and readProject.
    singleLine = 0;
    lineList.clear();
    lines.clear();
    error = false;
    errorText.clear();
    setObjectName(QStringLiteral("gen_srdo.c"));
    return startWorker();
}

bool SrdoGeneratorBase::Srdo::hasMappingCode() const
{
    // Only the low byte of the direction counts, so 0x01 and 0x101 both give 1 and get mapping
    // code.
    return (Helper::toUInt32(direction) & 0xFF) <= 2;
}

bool SrdoGeneratorBase::hasMoreThanOneObject(quint8 lineNumber)
{
    // Counts the objects from 0x1000 up; a line holding a single object counts as unused.
    return dataBase->getIndexList(lineNumber, 0x1000, 0xFFFF).size() > 1;
}

void SrdoGeneratorBase::buildLineList()
{
    multiLine = false;
    lineList.clear();
    if (!hasMoreThanOneObject(1)) {
        lineList.append(0);
        return;
    }
    multiLine = true;
    for (quint8 node : dataBase->getLineList()) {
        if (hasMoreThanOneObject(node))
            lineList.append(node);
    }
}

void SrdoGeneratorBase::readProject()
{
    lines.clear();
    for (quint8 l : lineList) {
        LineData data;
        data.line = l;
        // Mapping objects are read before the SRDOs, because each SRDO below copies its mapping
        // out of data.mappings.
        for (quint16 index : dataBase->getIndexList(l, 0x1381, 0x13C0)) {
            MappingObject mapping;
            for (quint8 sub : dataBase->getSubIndexList(l, index, 1)) {
                MappingEntry entry;
                entry.valueText = dataBase->getSubIndexDefaultValue(l, index, sub);
                // The number holds index, sub-index and bit length of the mapped object; its upper
                // parts address the variable that is looked up next.
                entry.value = Helper::toUInt32(entry.valueText);
                ObjectDataBase::SUBINDEX_DATA_T record;
                // A mapped object that is not found keeps the defaults: an empty name and
                // UNSIGNED8.
                if (dataBase->getSubIndex(l, entry.mappedIndex(), entry.mappedSubIndex(), record)) {
                    entry.variable.name = record.varname;
                    entry.variable.dataType = record.datatype;
                }
                mapping.entries.insert(sub, entry);
            }
            data.mappings.insert(index, mapping);
        }
        for (quint16 index : dataBase->getIndexList(l, 0x1301, 0x1340)) {
            Srdo srdo;
            srdo.index = index;
            srdo.direction = dataBase->getSubIndexDefaultValue(l, index, 1);
            srdo.refreshTime = dataBase->getSubIndexDefaultValue(l, index, 2);
            srdo.srvt = dataBase->getSubIndexDefaultValue(l, index, 3);
            srdo.cobId1 = dataBase->getSubIndexDefaultValue(l, index, 5);
            srdo.cobId2 = dataBase->getSubIndexDefaultValue(l, index, 6);
            // The signature of SRDO N is at sub-index N of 0x13FF, so 0x1302 reads sub-index 2.
            srdo.signature = dataBase->getSubIndexDefaultValue(l, 0x13FF, srdo.number());
            // An SRDO without a mapping object gets an empty one, with no entries.
            srdo.mapping = data.mappings.value(srdo.mappingIndex());
            data.srdos.append(srdo);
        }
        lines.append(data);
    }
}

// The returned pointer refers into lines and holds only until readProject runs again.
const SrdoGeneratorBase::LineData *SrdoGeneratorBase::lineData(quint8 lineNumber) const
{
    for (const LineData &data : lines) {
        if (data.line == lineNumber)
            return &data;
    }
    return nullptr;
}

const SrdoGeneratorBase::Srdo *SrdoGeneratorBase::findSrdo(quint8 lineNumber, quint16 srdoIndex) const
{
    if (const LineData *data = lineData(lineNumber)) {
        for (const Srdo &srdo : data->srdos) {
            if (srdo.index == srdoIndex)
                return &srdo;
        }
    }
    return nullptr;
}

QString SrdoGeneratorBase::lineSuffix(quint8 lineNumber) const
{
    return multiLine ? QStringLiteral("_line%1").arg(lineNumber) : QString();
}

QString SrdoGeneratorBase::dataDefinitionText() const
{
    QString text;
    for (const LineData &data : lines) {
        const QString s = lineSuffix(data.line);
        for (const Srdo &srdo : data.srdos) {
            const quint8 n = srdo.number();
            text += QStringLiteral("static CO_SRDO_DATA_T\tsrdo%1%2;\n").arg(n).arg(s);
            const quint8 count = srdo.mapping.count();
            QStringList values;
            // Table values are read by sub-index number from 1 to count, each as the stored text
            // with u appended.
            for (int k = 1; k <= count; ++k)
                values << srdo.mapping.byNumber(k).valueText + QLatin1Char('u');
            text += QStringLiteral("static const UNSIGNED32\tmapTable%1%2[%3] = {%4 };\n")
                        .arg(n)
                        .arg(s)
                        .arg(count)
                        .arg(values.join(QStringLiteral(", ")));
        }
    }
    return text;
}

QString SrdoGeneratorBase::odVariablesText(bool staticVariables, bool withTemporaries) const
{
    QString text;
    for (const LineData &data : lines) {
        if (multiLine)
            text += QStringLiteral("/* line %1 */\n").arg(data.line);
        for (const MappingObject &mapping : data.mappings) {
            for (auto it = mapping.entries.cbegin(); it != mapping.entries.cend(); ++it) {
                const MappingEntry &entry = it.value();
                const QString type = COHelper::index2DataTypeString(entry.variable.dataType);
                const QString where = QStringLiteral("/* 0x%1:%2*/\n")
                                          .arg(entry.mappedIndex(), 0, 16)
                                          .arg(entry.mappedSubIndex(), 0, 16);
                if (staticVariables)
                    text += QLatin1String("static ");
                text += type + QLatin1Char('\t') + entry.variable.name + QLatin1String("; ") + where;
                // Only odd sub-indices, the normal data, get a _temp copy; the receive code
                // unpacks inverted data into tmpU.. variables instead.
                if (withTemporaries && (it.key() & 1) != 0) {
                    // Received normal data waits here until the inverted frame confirms it;
                    // signed and real values travel as their unsigned bit pattern.
                    quint16 tempType = entry.variable.dataType;
                    switch (tempType) {
                    case CAN::DT_INTEGER8:
                        tempType = CAN::DT_UNSIGNED8;
                        break;
                    case CAN::DT_INTEGER16:
                        tempType = CAN::DT_UNSIGNED16;
                        break;
                    case CAN::DT_INTEGER32:
                    case CAN::DT_REAL32:
                        tempType = CAN::DT_UNSIGNED32;
                        break;
                    default:
                        break;
                    }
                    text += QLatin1String("static ") + COHelper::index2DataTypeString(tempType) + QLatin1Char('\t')
                            + entry.variable.name + QLatin1String("_temp; ") + where;
                }
            }
        }
        text += QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
    return text;
}

QString SrdoGeneratorBase::shiftText(int byte)
{
    // Example: byte 2 gives " >> 16u".
    return QStringLiteral(" >> %1u").arg(byte * 8);
}

QString SrdoGeneratorBase::cobIdText(const QString &value)
{
    bool isNumber = false;
    Helper::toUInt32(value, &isNumber);
    // A number such as 257 is written as 257u. Any other text goes through the $NODEID
    // replacement, so $NODEID+0x100 becomes ownNodeId+0x100.
    if (isNumber)
        return value + QLatin1Char('u');
    // The value check reads "$NODEID" in any case; so does the C written here.
    return QString(value).replace(QLatin1String("$NODEID"), QLatin1String("ownNodeId"), Qt::CaseInsensitive);
}

// SRDO 1 always takes the predefined pair of CiA 304, whatever its sub-indices hold.
QString SrdoGeneratorBase::firstCobId(const Srdo &srdo)
{
    // Example: node 5 gets 0xff + 10 = 0x109, and as second COB-ID 0x100 + 10 = 0x10a.
    if (srdo.index == 0x1301)
        return QStringLiteral("0xfful + (ownNodeId * 2ul)");
    return cobIdText(srdo.cobId1);
}

QString SrdoGeneratorBase::secondCobId(const Srdo &srdo)
{
    if (srdo.index == 0x1301)
        return QStringLiteral("0x100ul + (ownNodeId * 2ul)");
    return cobIdText(srdo.cobId2);
}
