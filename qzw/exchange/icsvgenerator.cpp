/*
 * Writes the object dictionary of one line as an ICSV text file through an atomic output file that
 * is committed after the walk. startGeneration starts the worker, which runs doJob. doJob writes a
 * comment header and a column header, then walks the carried indices in order. For each object it
 * writes an object row when needed, then one row per sub-object, with blank lines in between.
 * Progress is emitted per object, up to 99.
 */
#include "icsvgenerator.h"

#include "csvformat.h"

#include "odlane/canopentypes.h"

#include "atomicfile.h"
#include "helper.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QTextStream>
#include <QThread>

ICSVGenerator::ICSVGenerator() = default;

bool ICSVGenerator::isOutputWritable()
{
    return isFileWritable(QStringLiteral("%1/%2.icsv").arg(outputDir, projectName));
}

GeneratorStatus ICSVGenerator::startGeneration()
{
    // A running job is never joined by a second worker.
    if (busy)
        return GeneratorBusy;
    setObjectName(QStringLiteral("ICSV documentation"));
    return startWorker();
}

QString ICSVGenerator::outputFilePath() const
{
    if (multiLine)
        return QStringLiteral("%1/%2_%3.icsv").arg(outputDir, projectName).arg(line);
    return QStringLiteral("%1/%2.icsv").arg(outputDir, projectName);
}

QString ICSVGenerator::descriptionField(const QString &description)
{
    QString text = description;
    const QLatin1String marker(Helper::csvDescLinebreak);
    // Carriage return and line feed are replaced separately, so "a\r\nb" holds two markers between
    // a and b; simplified() then trims the ends and collapses runs of white space.
    text.replace(QLatin1Char('\r'), marker);
    text.replace(QLatin1Char('\n'), marker);
    return text.simplified();
}

void ICSVGenerator::doJob()
{
    // Without a database no file is opened.
    if (!dataBase) {
        error = true;
        errorText = tr("No project database has been given for the ICSV file.");
        return;
    }
    std::unique_ptr<AtomicFile> file = openOutputFile(outputFilePath());
    if (!file)
        return;
    QTextStream &out = file->stream();

    // A project name with a line break must not end the comment line.
    QString name = projectName;
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out << "#\n" << QStringLiteral("# This is an importable ICSV file for the %1 project.").arg(name) << "\n#\n";
    // The header's column count must match the fields each row appends: 18 with the description,
    // 17 without.
    if (descriptionColumn)
        out << QStringLiteral("index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,defaultineds,"
                  "value,description,size,implementation,haslimit,lowlimit,uplimit,nvstorage")
            << "\n";
    else
        out << QStringLiteral("index,sub,objectcode,datatype,edsname,varname,access,mapable,hasdefault,defaultineds,"
                  "value,size,implementation,haslimit,lowlimit,uplimit,nvstorage")
            << "\n";

    const QList<quint16> indices =
        dataBase->getIndexList(line, ObjectDataBase::FirstCarriedIndex, ObjectDataBase::LastCarriedIndex);
    // Starting at 0, the first object's separator lines are counted as if 0 came before it.
    quint16 previous = 0;
    qsizetype done = 0;
    for (quint16 index : indices) {
        // An abort only breaks the loop: the rows written so far are still committed after it.
        if (abortRequested) {
            qCDebug(lcExchange) << "Generation aborted";
            break;
        }
        for (int n = CsvFormat::separatorLinesBefore(previous, index); n > 0; --n)
            out << " \n";

        ObjectDataBase::INDEX_DATA_T object;
        // An object that cannot be read still gets its blank line and counts toward progress.
        if (dataBase->getIndex(line, index, object)) {
            QList<QPair<quint8, ObjectDataBase::SUBINDEX_DATA_T>> subs;
            for (quint8 subIndex : dataBase->getSubIndexList(line, index, 0)) {
                ObjectDataBase::SUBINDEX_DATA_T sub;
                if (dataBase->getSubIndex(line, index, subIndex, sub))
                    subs.append({subIndex, sub});
            }
            // A VAR gets no object row: its sub-index 0 row carries "VARIABLE" instead. An ARRAY
            // or RECORD gets an object row only when its first readable sub-index is 0.
            if (!subs.isEmpty() && subs.first().first == 0 && object.objecttype != CANopen::OC_VAR)
                writeObjectRow(out, index, object);
            for (const auto &entry : std::as_const(subs))
                writeSubObjectRow(out, index, entry.first, object, entry.second);
        }
        out << " \n";
        out.flush();
        QThread::yieldCurrentThread();
        previous = index;
        // Because the loop body runs, indices is not empty here. Example: the 3rd of 4 objects
        // gives 3*99/4 = 74, and the last gives 99.
        Q_EMIT progress(quint8(++done * 99 / indices.size()));
    }

    commitOutputFile(*file);
}

void ICSVGenerator::writeObjectRow(QTextStream &out, quint16 index, const ObjectDataBase::INDEX_DATA_T &object)
{
    QString code;
    // Any object code other than ARRAY or RECORD leaves the objectcode column empty.
    if (object.objecttype == CANopen::OC_ARRAY)
        code = QStringLiteral("ARRAY");
    else if (object.objecttype == CANopen::OC_RECORD)
        code = QStringLiteral("RECORD");
    QStringList fields = {CsvFormat::indexText(index), QString(), code,
                          CsvFormat::dataTypeText(object.datatype),
                          ObjectDataBase::outputName(object.name, object.metadata, index, 0, 0)};
    // These six empty fields cover varname, access, mapable, hasdefault, defaultineds and value.
    // The six after the description cover size through nvstorage.
    for (int i = 0; i < 6; ++i)
        fields.append(QString());
    if (descriptionColumn)
        fields.append(descriptionField(object.description));
    for (int i = 0; i < 6; ++i)
        fields.append(QString());
    out << CsvFormat::joinFields(fields) << "\n";
}

void ICSVGenerator::writeSubObjectRow(QTextStream &out, quint16 index, quint8 subIndex,
                                      const ObjectDataBase::INDEX_DATA_T &object,
                                      const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    const bool varSub0 = subIndex == 0 && object.objecttype == CANopen::OC_VAR;
    // Sub-index 0 of an ARRAY shows the array's data type rather than its own.
    const bool arraySub0 = subIndex == 0 && object.objecttype == CANopen::OC_ARRAY;
    QStringList fields = {
        CsvFormat::indexText(index),
        CsvFormat::subIndexText(subIndex),
        varSub0 ? QStringLiteral("VARIABLE") : QString(),
        CsvFormat::dataTypeText(arraySub0 ? object.datatype : sub.datatype),
        ObjectDataBase::outputName(sub.name, sub.metadata, index, subIndex, 0),
        sub.implementation == 2 ? Helper::substituteVariables(sub.varname, index, subIndex, 0) : QString(),
        sub.accesstype,
        sub.pdomapping.getCSVStringValue(),
        sub.defaultineds ? QStringLiteral("1") : QStringLiteral("0"),
        QString::number(sub.writedefaulttoeds),
        CsvFormat::normalizedValue(sub.datatype, sub.defaultvalue, false),
    };
    // A VAR's one row carries its description from wherever the project keeps it: the
    // object's (the editor's place), or else its sub-index 0's.
    if (descriptionColumn)
        fields.append(descriptionField(varSub0 && !object.description.isEmpty() ? object.description
                                                                                : sub.description));
    // These are the six columns after the description, from size to nvstorage.
    fields << QString::number(sub.size) << CsvFormat::implementationText(sub.implementation)
           << CsvFormat::yesNo(sub.limitineds) << sub.lowlimit << sub.uplimit << CsvFormat::yesNo(sub.nvstorage);
    out << CsvFormat::joinFields(fields) << "\n";
}
