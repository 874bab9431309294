#pragma once

#include "generation/abstractgenerator.h"

#include "database/objectdatabase.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class QTextStream;

// gen_sdg.c for the classic stack: the C variables of the safe parameter groups of J1939
// lines, the receive record tables, look-up functions and the code that packs the variables
// into a safety data message and unpacks a received one.
//
// The marker file "old_sdm_mapping.txt" in the output folder, looked at by
// isOutputWritable(), selects the older byte-aligned pack and unpack code.
class SDMGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    SDMGenerator();
    ~SDMGenerator() override;

    // Also decides the pack code style from the marker file.
    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // Pack and unpack code of one parameter group of a line (the SPNs of the transmit,
    // respectively receive, direction). The pack writers close the group's "if" block.
    void writePackCode(QTextStream &stream, quint8 lineNumber, quint32 pgn);
    void writeUnpackCode(QTextStream &stream, quint8 lineNumber, quint32 pgn);
    bool writePackCodeOld(QTextStream &stream, quint8 lineNumber, quint32 pgn);
    bool writeUnpackCodeOld(QTextStream &stream, quint8 lineNumber, quint32 pgn);

    bool useNewSdmMapping = true;

public Q_SLOTS:
    void doJob() override;

protected:
    struct SafePgn
    {
        quint32 number = 0;
        ObjectDataBase::PGN record;
        QString value() const; // priority above the 18-bit number, eight hex digits
    };

    // One SPN value at bit position: b = position / 8, f = position % 8. The V4 stack packs
    // into "pData"; its receive records keep one value per source address, so the unpack
    // statements stand behind indent and address the variable with suffix ("[2]").
    void writePackSpn(QTextStream &stream, const QString &variable, quint16 dataType, int position,
                      const char *buffer = "pBuffer");
    void writeUnpackSpn(QTextStream &stream, const QString &variable, quint16 dataType, int position,
                        const QString &indent = QString(), const QString &suffix = QString());
    // The statements of all SPNs of a group in pos order; pack also sets the unused bits of
    // the last byte and returns the bits the group takes.
    int packSpns(QTextStream &stream, quint8 lineNumber, quint32 pgn, const char *buffer);
    void unpackSpns(QTextStream &stream, quint8 lineNumber, quint32 pgn, const QString &indent,
                    const QString &suffix);
    QList<ObjectDataBase::SPN> spnsOf(quint8 lineNumber, quint32 pgn, quint8 direction);
    static bool isSkippedType(quint16 dataType);
    static QString castFor(int bits);
    static QString mask(quint64 value);
    static void writeUnusedBits(QTextStream &stream, int unusedBits, int byte, const char *buffer = "pBuffer");

    void buildLineList();
    void readSafePgns();
    void writeHead(QTextStream &stream);
    void writeGlobalVariables(QTextStream &stream);
    // The variables of the safe groups of every J1939 line; receiveSuffix follows the
    // declarators of receive variables.
    void writeVariables(QTextStream &stream, const QString &receiveSuffix);
    void writeSpnDeclaration(QTextStream &stream, const ObjectDataBase::SPN &spn, const QString &suffix);
    void writeReceiveRecords(QTextStream &stream);
    void writeLocalFunctions(QTextStream &stream);
    QString lineParameter(bool fourBlanks) const;
    QString prototypesText() const;
    QString closingText() const;
    QString outputPath() const;

    QList<quint8> lineList;
    QSet<QString> declaredNames;
    // Size of each array variable: one above the largest index any SPN names.
    QMap<QString, int> arraySizes;
    QMap<quint8, QList<SafePgn>> safeReceive;  // by line, ascending numbers
    QMap<quint8, QList<SafePgn>> safeTransmit; // by line, ascending numbers
    QMap<quint64, QList<ObjectDataBase::SPN>> spnLists; // read once per run
};
