#pragma once

#include "generation/abstractgenerator.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>

class AtomicFile;

// gen_indices.h: symbolic defines of every object and sub-object, raw CAN-ID with its data
// elements and J1939 PGN with its SPNs of the project's lines. In a multi-line (or generateML)
// run every name carries its line as "L<n>_".
//
// The header never defines one macro twice: objects and sub-objects whose name was written
// already are left out; a CAN-ID, numeric CAN-ID, data element, PGN or SPN name that meets a
// name written earlier in the run gets "_2", "_3" ... until it is new.
class IndicesGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    IndicesGenerator();
    ~IndicesGenerator() override;

    // The lines to write, in this order (the driver leaves out the clipboard and staging nodes).
    void setLineList(const QList<quint8> &lines) { lineList = lines; }

    // True unless gen_indices.h exists and is not writable.
    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // A C identifier from text: other characters become "_", runs of "_" one, and one "_" at
    // either end is dropped.
    static QString makeIdentifier(const QString &text);
    // True when text is a C identifier as it stands.
    static bool isIdentifier(const QString &text);

public Q_SLOTS:
    void doJob() override;

private:
    enum class Kind { Object, SubObject, CanId, DataElement, Pgn, Spn };

    bool prepareOutputFile();
    bool writeObjectDefines(quint8 lineNumber, quint16 index);
    bool writeCanIdDefines(quint8 lineNumber, quint32 canId, quint8 direction, int position);
    bool writeDataElementDefine(quint8 lineNumber, quint32 canId, quint8 direction, quint32 element);
    bool writePgnDefines(quint8 lineNumber, quint32 pgn, quint8 direction);
    bool writeSpnDefine(quint8 lineNumber, quint32 pgn, quint8 direction, quint32 spn);

    // "L<n>_" in a multi-line run, else empty.
    QString linePrefix(quint8 lineNumber) const;
    // Name after the per-line uniqueness rules of its kind; empty: no define.
    QString uniqueName(const QString &name, Kind kind, quint16 index, quint32 number, quint32 owner);
    // Object and sub-object define (the prefix is part of the name), unless written already.
    void writeObjectDefine(const char *keyword, const QString &name, const QString &value);
    // The other kinds: the prefix stands before the padded name, which is made new in the run.
    void writeItemDefine(const QString &prefix, const QString &name, const QString &value);

    std::unique_ptr<AtomicFile> outputFile;
    QList<quint8> lineList;
    QMap<QString, int> nameCounts;
    // Every macro name of the file so far, line prefix included.
    QSet<QString> writtenNames;
};
