#pragma once

#include "generation/abstractgenerator.h"

#include "database/objectdatabase.h"

#include <QString>

class QTextStream;

// Writes the EDS file (CiA 306) of one CANopen line: file and device information, dummy
// usage, the object lists and one section per object and sub-object, with descriptions as
// ";;" comment lines that the EDS importer reads back. One run writes one file: the line's
// main file or one EDS variant (objects whose metadata "eds_define" names it), either the
// CAN FD file (with 0x1030 and 0x1032) or the classical one.
class EDSGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    EDSGenerator(const QString &variant, bool canFdFile, bool classicalFile);

    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // Path of the file a run writes with the current settings.
    QString outputFilePath() const;

    // Text of one "key=value" line: line breaks become blanks, so that no name or value can
    // start a line (or a section) of its own.
    static QString singleLine(const QString &text);

public Q_SLOTS:
    void doJob() override;

private:
    bool inVariant(const ObjectDataBase::MetadataMap &metadata) const;
    void writeFileInfo(QTextStream &out);
    // indices: every object of the line, whatever file it goes into.
    void writeDeviceInfo(QTextStream &out, const QList<quint16> &indices);
    void writeDummyUsage(QTextStream &out);
    void writeDeviceCommissioning(QTextStream &out);
    // The "key=value" lines of a description item that keeps a section's other keys, but for
    // the keys leftOut names (any case).
    void writeOtherKeys(QTextStream &out, const QString &item, const QStringList &leftOut = {});
    void writeObjectLists(QTextStream &out, const QList<quint16> &indices);
    void writeObject(QTextStream &out, quint16 index, const ObjectDataBase::INDEX_DATA_T &object);
    void writeEntries(QTextStream &out, const ObjectDataBase::SUBINDEX_DATA_T &sub);
    static void writeComment(QTextStream &out, const QString &description);

    QString edsVariant;
    bool canFdFile = false;
    bool classicalFile = false;
};
