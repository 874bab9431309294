/*
 * Writes the CSV documentation table of one line of the project database as a background job.
 * startGeneration names the job and starts the worker; doJob writes the column line, then one
 * record per sub-object of each object in the carried index range, with blank lines where the
 * index crosses 0x2000 and 0x6000. Progress is emitted after each object, abortRequested ends the
 * loop, and the file is committed after the loop.
 */
#include "csvgenerator.h"

#include "csvformat.h"

#include "database/objectdatabase.h"
#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"

#include "atomicfile.h"
#include "helper.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QTextStream>
#include <QThread>

CSVGenerator::CSVGenerator() = default;

bool CSVGenerator::isOutputWritable()
{
    return isFileWritable(QStringLiteral("%1/%2.csv").arg(outputDir, projectName));
}

GeneratorStatus CSVGenerator::startGeneration()
{
    // A second start while one runs is refused.
    if (busy)
        return GeneratorBusy;
    setObjectName(QStringLiteral("CSV documentation"));
    return startWorker();
}

QString CSVGenerator::outputFilePath() const
{
    if (multiLine)
        return QStringLiteral("%1/%2_%3.csv").arg(outputDir, projectName).arg(line);
    return QStringLiteral("%1/%2.csv").arg(outputDir, projectName);
}

void CSVGenerator::doJob()
{
    // Without a database the error is set and no file is opened.
    if (!dataBase) {
        error = true;
        errorText = tr("No project database has been given for the CSV file.");
        return;
    }
    std::unique_ptr<AtomicFile> file = openOutputFile(outputFilePath());
    if (!file)
        return;
    QTextStream &out = file->stream();
    out << CsvFormat::documentationColumnLine() << "\n";

    const QList<quint16> indices =
        dataBase->getIndexList(line, ObjectDataBase::FirstCarriedIndex, ObjectDataBase::LastCarriedIndex);
    // Starting from 0 gives objects at 0x2000 and above separator lines before the first of them.
    quint16 previous = 0;
    qsizetype done = 0;
    for (quint16 index : indices) {
        if (abortRequested) {
            qCDebug(lcExchange) << "Generation aborted";
            break;
        }
        for (int n = CsvFormat::separatorLinesBefore(previous, index); n > 0; --n)
            out << " \n";
        previous = index;

        ObjectDataBase::INDEX_DATA_T object;
        // previous is already updated, so an object that cannot be read still counts for the
        // separators.
        if (!dataBase->getIndex(line, index, object))
            continue;
        const QString objectName = ObjectDataBase::outputName(object.name, object.metadata, index, 0, 0);
        for (quint8 subIndex : dataBase->getSubIndexList(line, index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T sub;
            if (!dataBase->getSubIndex(line, index, subIndex, sub))
                continue;
            QString edsName = objectName;
            // A VAR uses the object name alone; other objects join object and sub-object names
            // with a space.
            if (object.objecttype != CANopen::OC_VAR)
                edsName += QLatin1Char(' ') + ObjectDataBase::outputName(sub.name, sub.metadata, index, subIndex, 0);
            QString code;
            // The ObjectCode column is filled only on sub-index 0 of an ARRAY or RECORD.
            if (subIndex == 0 && object.objecttype == CANopen::OC_ARRAY)
                code = QStringLiteral("ARRAY");
            else if (subIndex == 0 && object.objecttype == CANopen::OC_RECORD)
                code = QStringLiteral("RECORD");
            const QStringList fields = {
                CsvFormat::indexText(index),
                CsvFormat::subIndexText(subIndex),
                edsName,
                COHelper::index2DataTypeString(sub.datatype),
                sub.accesstype,
                CsvFormat::normalizedValue(sub.datatype, sub.defaultvalue, true),
                sub.implementation == 2 ? Helper::substituteVariables(sub.varname, index, subIndex, line)
                                        : QStringLiteral("NONE"),
                sub.lowlimit,
                sub.uplimit,
                CsvFormat::yesNo(sub.defaultineds),
                CsvFormat::yesNo(sub.limitineds),
                CsvFormat::yesNo(sub.refuseread),
                CsvFormat::yesNo(sub.refusewrite),
                QString::number(sub.writedefaulttoeds),
                CsvFormat::implementationText(sub.implementation),
                QString::number(sub.size),
                code,
                sub.pdomapping.getCSVStringValue(),
            };
            out << CsvFormat::joinFields(fields) << "\n";
        }
        out.flush();
        QThread::yieldCurrentThread();
        // Progress tops out at 99: the third of four objects gives 3 * 99 / 4 = 74; the list is
        // non-empty inside the loop.
        Q_EMIT progress(quint8(++done * 99 / indices.size()));
    }

    // The file is also committed after an abort, holding the objects written so far.
    commitOutputFile(*file);
}
