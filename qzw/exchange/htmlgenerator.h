#pragma once

#include "generation/abstractgenerator.h"

#include <QString>
#include <QStringList>

class QTextStream;

// Writes the object dictionary of one CANopen line as an HTML page: generation information,
// the project comment, a table of contents and one table per object and sub-object. Also
// the base of the PGN page generator, which shares its file naming, head and style sheet.
//
// Every text from the project (names, values, descriptions, settings) is HTML-escaped, so
// that an imported file cannot put markup or script into the page.
class HTMLGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    HTMLGenerator();

    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // "<project><suffix>.html", or with generateML "<project>_<line><suffix>.html".
    QString outputFilePath() const;

    // A description as page text: escaped, German umlauts and sharp s as entities, line
    // breaks as "<br>".
    static QString toHtmlText(const QString &text);
    // Any other text from the project: escaped only.
    static QString escaped(const QString &text) { return text.toHtmlEscaped(); }

public Q_SLOTS:
    void doJob() override;

protected:
    // Common start of both page generators: object name, implinfo, generateML, worker.
    GeneratorStatus startHtmlGeneration();
    // The head up to and including "<body>"; pgnPage selects the PGN page's variants.
    void writeHead(QTextStream &out, const QString &title, bool pgnPage);
    // Opens a data row; rows alternate through rowCounter.
    void openRow(QTextStream &out);
    void writeDataRow(QTextStream &out, const char *label, const QString &value);

    bool showImplementationInfo = false;
    quint8 rowCounter = 0;

private:
    void writeTocEntry(QTextStream &out, quint16 index);
    void writeObjectTable(QTextStream &out, quint16 index);
    void writeSubObjectTable(QTextStream &out, quint16 index, quint8 subIndex);

    // Read in the driver's thread at the start: the worker never touches the current line.
    QStringList generationValues;
    QString comment;
    bool breakBefore2000 = true;
    bool breakBefore6000 = true;
};
