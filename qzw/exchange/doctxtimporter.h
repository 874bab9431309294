#pragma once

#include "basedataimporter.h"

#include <QHash>
#include <QString>

// Reads the PGN/SPN text that J1939TextDocGenerator writes back into one line, both
// directions, in one transaction. Description and SPN lines belong to the last valid PGN
// line; after an invalid one they are skipped until the next valid PGN line. A PGN given
// again in the same direction, and an SPN given again in its PGN, keeps its first line; a
// second description replaces the first.
// Every line skipped is named with its number; a file without a PGN that can be read is
// refused.
class DOCTXTImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    DOCTXTImporter();

public Q_SLOTS:
    void doImport() override;

private:
    // Each returns false only when a write to the database failed; parsePGNLine reports
    // whether the line was a valid PGN line through valid, each what of a line could not be
    // read through problem (parsePGNLine where it knows more than that the line is invalid).
    bool parsePGNLine(const QString &line, bool &valid, QString &problem);
    bool parseDescriptionLine(const QString &line, QString &problem);
    bool parseSPNLine(const QString &line, QString &problem);

    quint32 currentPgn = 0xFFFFFFFF;
    quint32 currentSpn = 0;
    quint8 currentDirection = 0;
    quint32 spnPosition = 0;
    // Set by a parse that met a number too large for its field; the line is then skipped.
    bool outOfRange = false;
    // The line being read, and where each PGN (number and direction) and each SPN of the
    // current PGN was first given: a repeat is skipped and named.
    int currentLine = 0;
    QHash<quint64, int> pgnLines;
    QHash<quint32, int> spnLines;
    int descriptionLine = 0; // of the current PGN, 0 before its first
};
