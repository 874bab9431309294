/*
 * Writes the object dictionary of one line as a plain-text file: a title, then each index in the
 * carried range with its sub-objects under it. doJob opens the output file, asks the database for
 * the index list and calls writeObject and then writeSubObject for each sub-index. The file is
 * committed only after the loop, and an abort stops the loop before the next index, so what was
 * written by then is still committed. startTextGeneration must run first, as it reads generateML,
 * which outputFilePath chooses by.
 */
#include "textdocgenerator.h"

#include "database/objectdatabase.h"
#include "odlane/cohelper.h"

#include "atomicfile.h"
#include "helper.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QTextStream>
#include <QThread>

TextDocGenerator::TextDocGenerator() = default;

bool TextDocGenerator::isOutputWritable()
{
    return isFileWritable(QStringLiteral("%1/%2_doc%3.txt").arg(outputDir, projectName, fileSuffix));
}

GeneratorStatus TextDocGenerator::startGeneration()
{
    return startTextGeneration(QStringLiteral("textual documentation"));
}

GeneratorStatus TextDocGenerator::startTextGeneration(const QString &name)
{
    if (busy)
        return GeneratorBusy;
    setObjectName(name);
    // Read before the worker starts, because doJob builds its file name from generateML.
    readGenerateMLSetting();
    return startWorker();
}

QString TextDocGenerator::outputFilePath() const
{
    if (generateML)
        return QStringLiteral("%1/%2_%3%4.txt").arg(outputDir, projectName, QString::number(line), fileSuffix);
    return QStringLiteral("%1/%2_doc%3.txt").arg(outputDir, projectName, fileSuffix);
}

void TextDocGenerator::doJob()
{
    if (!dataBase) {
        error = true;
        errorText = tr("No project database has been given for the object dictionary text.");
        return;
    }
    std::unique_ptr<AtomicFile> file = openOutputFile(outputFilePath());
    // A null file ends the job with nothing written.
    if (!file)
        return;
    QTextStream &out = file->stream();
    out << QStringLiteral("CANopen Object Dictionary Documenation for %1").arg(projectName) << "\n\n";

    const QList<quint16> indices =
        dataBase->getIndexList(line, ObjectDataBase::FirstCarriedIndex, ObjectDataBase::LastCarriedIndex);
    qsizetype done = 0;
    for (quint16 index : indices) {
        if (abortRequested) {
            qCDebug(lcExchange) << "Generation aborted";
            break;
        }
        writeObject(out, index);
        for (quint8 subIndex : dataBase->getSubIndexList(line, index, 0))
            writeSubObject(out, index, subIndex);
        // Lets other threads run between objects.
        QThread::yieldCurrentThread();
        // Never reaches 100 here; with 3 indices it reports 33, 66 and 99. An empty list skips the
        // loop, so there is no division by zero.
        Q_EMIT progress(quint8(++done * 99 / indices.size()));
    }
    commitOutputFile(*file);
}

void TextDocGenerator::writeObject(QTextStream &out, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    // An index the database cannot return gets no header, but doJob still writes its sub-objects.
    if (!dataBase->getIndex(line, index, object))
        return;
    // Padded to four lowercase hex digits, so 0x1A00 prints as "0x1a00".
    out << "\nIndex:       0x" << QStringLiteral("%1").arg(index, 4, 16, QLatin1Char('0')) << " - "
        << ObjectDataBase::outputName(object.name, object.metadata, index, 0, line) << "\n";
    out << "DataType:    " << COHelper::index2DataTypeString(object.datatype) << "\n";
    out << "ObjectCode:  " << COHelper::objectCode2String(object.objecttype) << "\n";
    if (!object.description.isEmpty())
        out << "Description: " << object.description << "\n";
}

void TextDocGenerator::writeSubObject(QTextStream &out, quint16 index, quint8 subIndex)
{
    ObjectDataBase::SUBINDEX_DATA_T sub;
    if (!dataBase->getSubIndex(line, index, subIndex, sub))
        return;
    out << "  Sub:          0x" << QStringLiteral("%1").arg(subIndex, 2, 16, QLatin1Char('0')) << " - "
        << ObjectDataBase::outputName(sub.name, sub.metadata, index, subIndex, line) << "\n";
    out << "  DataType:     " << COHelper::index2DataTypeString(sub.datatype) << "\n";
    if (!sub.defaultvalue.isEmpty())
        out << "  DefaultValue: " << sub.defaultvalue << "\n";
    out << "  AccessType:   " << sub.accesstype << "\n";
    out << "  PDOMapping:   " << uint(sub.pdomapping.toUInt()) << "\n";
    if (!sub.description.isEmpty())
        out << "  Description: " << sub.description << "\n";
}
