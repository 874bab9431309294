/*
 * Writes the PGNs and SPNs of one line of the project database as a single HTML page through an
 * AtomicFile opened from outputFilePath(). doJob gathers the transmit and then the receive PGN
 * lists and caches the line's SPNs. It then makes two passes over the same lists: the first writes
 * a table of contents, the second writes one table per PGN, each followed by its SPN tables.
 * Finally it clears the SPN cache and commits the file. Each table of contents entry links to its
 * PGN's heading through the PGN number, which is used as the anchor.
 */
#include "j1939htmlgenerator.h"

#include "database/objectdatabase.h"
#include "odlane/cohelper.h"

#include "atomicfile.h"
#include "helper.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QTextStream>
#include <QThread>

J1939HTMLGenerator::J1939HTMLGenerator() = default;

GeneratorStatus J1939HTMLGenerator::startGeneration()
{
    return startHtmlGeneration();
}

void J1939HTMLGenerator::doJob()
{
    // Without a database, no output file is opened; the failure is left in error and errorText.
    if (!dataBase) {
        error = true;
        errorText = tr("No project database has been given for the HTML page.");
        return;
    }
    std::unique_ptr<AtomicFile> file = openOutputFile(outputFilePath());
    // If the output file cannot be opened, the job ends before anything is written.
    if (!file)
        return;
    QTextStream &out = file->stream();
    writeHead(out, QStringLiteral("  <title>PGN/SPN Documenation of "), true);
    out << "  <div class=\"center\">\n" << "  <table width=\"600\">\n" << "   <tr class=\"head\">\n"
        << "    <td width=\"250\" colspan=\"2\" align=\"center\">  PGN/SPN Documenation of " << escaped(projectName)
        << "</td>\n" << "   </tr>\n" << "  </table>\n" << "  </div>\n";

    const QList<quint8> directions = {ObjectDataBase::DirectionTransmit, ObjectDataBase::DirectionReceive};
    QList<QList<quint32>> pgns;
    for (quint8 direction : directions)
        pgns.append(dataBase->getPGNList(line, direction));
    // The SPN cache is filled once for both passes and cleared only after the last getSPN call of
    // the second pass.
    dataBase->cacheAllSPNs(line);

    // Both passes visit the transmit PGNs, then the receive PGNs; an abort ends the
    // direction's loop.
    auto eachPgn = [&](const std::function<void(quint8, quint32)> &write) {
        for (int d = 0; d < directions.size(); ++d) {
            for (quint32 number : pgns.at(d)) {
                // abortRequested stays set, so every later direction loop, including those of the
                // table pass, stops at its first PGN.
                if (abortRequested) {
                    qCDebug(lcExchange) << "Generation aborted";
                    break;
                }
                write(directions.at(d), number);
                QThread::yieldCurrentThread();
            }
        }
    };
    out << " <div class=\"toc\">\n";
    eachPgn([&](quint8 direction, quint32 number) { writeTocEntry(out, direction, number); });
    out << "  </div>\n";
    out << "  <div class=\"center\">\n";
    eachPgn([&](quint8 direction, quint32 number) { writePGNTable(out, direction, number); });
    out << "  </div>\n" << "  </body>\n" << " </html>\n";
    dataBase->clearSPNCache();
    // The file is committed even after an abort, holding whatever was written up to that point.
    commitOutputFile(*file);
}

void J1939HTMLGenerator::writeTocEntry(QTextStream &out, quint8 direction, quint32 number)
{
    ObjectDataBase::PGN pgn;
    if (!dataBase->getPGN(line, number, direction, pgn))
        return;
    // The number is shown in hex, padded to four digits, and then in decimal: PGN 61444 reads
    // "0xf004/61444". The href "#61444" matches the id in writePGNTable's heading.
    out << "<a href=\"#" << number << "\">" << QStringLiteral("0x%1/%2").arg(number, 4, 16, QLatin1Char('0')).arg(number)
        << " " << escaped(pgn.name) << "</a><br>\n";
}

void J1939HTMLGenerator::writePGNTable(QTextStream &out, quint8 direction, quint32 number)
{
    ObjectDataBase::PGN pgn;
    // A PGN that getPGN does not return for this direction gets no table and none of its SPN
    // tables.
    if (!dataBase->getPGN(line, number, direction, pgn))
        return;
    rowCounter = 0;
    out << " <p>\n" << "  <table border=\"1\" width=\"600\">\n" << "   <tr>\n"
        << "    <th colspan=\"2\" id=\"" << number << "\"> PGN: "
        << QStringLiteral("0x%1/%2").arg(number, 4, 16, QLatin1Char('0')).arg(number) << " " << escaped(pgn.name)
        << "</a></th>\n" << "   </tr>\n" << "   <tr>\n" << "   </tr>\n";
    if (!pgn.desc.isEmpty())
        writeDataRow(out, "    <td>Description</td>\n", toHtmlText(pgn.desc));
    out << "  </table>\n";
    // SPN tables follow in the order getSPNList returns them, each after a line break.
    for (quint32 spn : dataBase->getSPNList(line, number, direction)) {
        out << " <br/>\n";
        writeSPNTable(out, direction, number, spn);
    }
    out << " </p>\n" << "  <hr noshade width=\"600\" align=\"left\"/>\n";
}

void J1939HTMLGenerator::writeSPNTable(QTextStream &out, quint8 direction, quint32 pgn, quint32 number)
{
    ObjectDataBase::SPN spn;
    if (!dataBase->getSPN(line, pgn, direction, number, spn))
        return;
    out << "  <table border=\"1\" width=\"600\">\n";
    openRow(out);
    out << "    <td style=\"font-weight:bold\">SPN </td>\n" << "    <td style=\"font-weight:bold\">"
        << QStringLiteral("%1").arg(number) << "</td>\n" << "   </tr>\n";
    writeDataRow(out, "    <td>Name </td>\n", escaped(spn.name));
    writeDataRow(out, "    <td width=\"250\">Data Type</td>\n", escaped(COHelper::index2DataTypeString(spn.datatype)));
    openRow(out);
    out << "   </tr>\n";
    if (showImplementationInfo) {
        writeDataRow(out, "    <td>Implementation Type</td>\n",
                     escaped(COHelper::implementation2String(spn.implementation)));
        // The variable name row appears only for implementation 2. The PGN and SPN numbers are
        // passed to substituteVariables together with 0.
        if (spn.implementation == 2)
            writeDataRow(out, "    <td>Variable Name</td>\n",
                         escaped(Helper::substituteVariables(spn.varname, pgn, number, 0)));
    }
    out << "  </table>\n";
}
