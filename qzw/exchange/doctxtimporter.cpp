/*
 * Reads a tab-separated text listing of PGN blocks into the project's J1939 line: a "PGN:" line
 * opens a block, and the "\tDescription:" and "\tSPN:" lines after it are attached to that PGN.
 * doImport walks the lines inside one database transaction and dispatches each line to a parse
 * method. Those methods share the current PGN, direction, SPN position and per-block line maps, so
 * a PGN line must come before its description and SPN lines. Lines that cannot be taken are
 * collected and reported once the transaction has committed; a failed database write rolls back
 * the whole import.
 */
#include "doctxtimporter.h"

#include "database/objectdatabase.h"
#include "eightbittext.h"
#include "helper.h"
#include "odlane/cohelper.h"
#include "odlane/edsinifile.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QFile>

namespace {

// Decimal number of a field of at most maximum; false when the field is none, with *tooLarge
// set when it is a larger number.
bool decimal(const QString &text, quint32 &value, quint32 maximum = 0xFFFFFFFFu, bool *tooLarge = nullptr)
{
    // Example: "300" with maximum 7 returns false with value 0 and sets *tooLarge. The flag is
    // only ever set, never cleared, so each caller must reset it before a line.
    bool ok = false;
    const quint64 read = Helper::toUnsignedDecimal(text, &ok);
    if (ok && read > maximum && tooLarge)
        *tooLarge = true;
    ok = ok && read <= maximum;
    value = ok ? quint32(read) : 0;
    return ok;
}

} // namespace

DOCTXTImporter::DOCTXTImporter() = default;

void DOCTXTImporter::doImport()
{
    // Every return after this call goes through finishImport, so the two calls stay paired.
    beginImport();
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);
    qCDebug(lcExchange) << "Importing " << importFile;

    QFile file(importFile);
    if (importFile.isEmpty()) {
        // setFile has refused the path: it does not exist or cannot be read.
        failImport(tr("No readable file has been given for the import."));
        finishImport();
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        failImport(tr("The file %1 could not be opened for reading: %2").arg(importFile, file.errorString()));
        finishImport();
        return;
    }

    bool readFailed = false;
    QList<int> skipped;
    QStringList unread;
    int readPgns = 0;
    // A PGN of 0xFFFFFFFF with direction 0 means no valid PGN is open, so description and SPN
    // lines before the first readable PGN are named instead of imported.
    currentPgn = 0xFFFFFFFF;
    currentDirection = 0;
    EightBitText::Encoding encoding = EightBitText::Encoding::Utf8;
    // The detected encoding is reported back to decide on the Windows-1252 remark; unifying the
    // line ends lets a split on '\n' yield one entry per line.
    const QStringList lines =
        EdsIniFile::unifyLineEnds(EightBitText::decode(file.readAll(), &encoding)).split(QLatin1Char('\n'));
    // Returning false from the lambda leaves committed false, so a read error, checked here before
    // anything is written, imports nothing.
    const bool committed = dataBase->runInTransaction([&]() {
        if (file.error() != QFileDevice::NoError) {
            readFailed = true;
            return false;
        }
        int lineNumber = 0;
        pgnLines.clear();
        spnLines.clear();
        for (const QString &text : lines) {
            ++lineNumber;
            currentLine = lineNumber;
            qCDebug(lcExchange) << text;
            bool ok = true;
            // Reset for every line, because decimal() only ever sets this flag.
            outOfRange = false;
            QString problem;
            if (text.isEmpty() || text.startsWith(QLatin1Char('#')) || text.startsWith(QLatin1String("PGN/SPN Do"))) {
                continue;
            } else if (text.startsWith(QLatin1String("PGN:"))) {
                bool valid = false;
                ok = parsePGNLine(text, valid, problem);
                // Each PGN numbers its SPNs from position 0.
                if (valid) {
                    spnPosition = 0;
                    ++readPgns;
                } else {
                    // Dropping the current PGN stops the SPN lines that follow from being attached
                    // to the previous, valid PGN.
                    currentPgn = 0xFFFFFFFF;
                    currentDirection = 0;
                    if (problem.isEmpty())
                        problem = tr("a PGN line that cannot be read; it was skipped");
                    qCDebug(lcExchange) << "invalid pgn: " << text;
                }
            } else if (!text.startsWith(QLatin1String("\tDescription:")) && !text.startsWith(QLatin1String("\tSPN:"))) {
                problem = tr("neither a PGN, a description nor an SPN line; it was skipped");
            } else if (currentDirection == 0) {
                problem = tr("it belongs to no PGN that could be read; it was skipped");
            } else if (text.startsWith(QLatin1String("\tDescription:"))) {
                ok = parseDescriptionLine(text, problem);
            } else {
                ok = parseSPNLine(text, problem);
            }
            // ok is false only when a database access failed; that aborts and rolls back the
            // transaction.
            if (!ok)
                return false;
            // A too-large number skips the line and is reported by line number only, whatever
            // problem text the line also produced.
            if (outOfRange)
                skipped << lineNumber;
            else if (!problem.isEmpty())
                unread << tr("line %1: %2").arg(lineNumber).arg(problem);
        }
        dataBase->updatePGNMappingCounts();
        return true;
    });

    if (committed && readPgns > 0 && encoding == EightBitText::Encoding::Windows1252)
        Q_EMIT importError(EightBitText::windows1252Remark(importFile));
    if (committed && !skipped.isEmpty()) {
        QStringList numbers;
        for (const int number : std::as_const(skipped))
            numbers << QString::number(number);
        Q_EMIT importError(tr("%1, line(s) %2: a number is too large for its field (PGN, SPN, "
                              "priority, time, bit length or position); the line was skipped.")
                               .arg(importFile, numbers.join(QLatin1String(", "))));
    }
    if (committed && !unread.isEmpty())
        Q_EMIT importError(tr("%n line(s) of %1 could not be read as written:\n%2", nullptr,
                              int(unread.size()))
                               .arg(importFile, listed(unread)));
    // As a description file without a section: nothing to import is no import.
    if (committed && readPgns == 0)
        failImport(tr("The file %1 holds no PGN that can be read; nothing was imported.").arg(importFile));
    if (!committed) {
        if (readFailed)
            failImport(tr("The file %1 could not be read completely: %2").arg(importFile, file.errorString()));
        else
            failImport(tr("The content of %1 could not be written into the project: %2")
                           .arg(importFile, dataBase->getLastError()));
    }
    finishImport();
}

bool DOCTXTImporter::parsePGNLine(const QString &text, bool &valid, QString &problem)
{
    valid = false;
    // Expected fields: 1 "hex/decimal" PGN, 3 name, 5 TX or RX, 7 cycle time, 9 priority, and
    // optionally 11 inhibit time. A shorter line returns with an empty problem, which the caller
    // turns into its generic message.
    const QStringList fields = text.split(QLatin1Char('\t'));
    if (fields.size() < 10)
        return true;
    const qsizetype slash = fields.at(1).indexOf(QLatin1Char('/'));
    quint32 number = 0;
    // Example: "0xFEF1/65265" gives 65265 from the decimal part, which is within 18 bits, and
    // 0xFEF1 from the hex part, also 65265, so the line is taken.
    if (slash < 0 || !decimal(fields.at(1).mid(slash + 1), number, 0x3FFFF, &outOfRange))
        return true;
    // The number is written twice; when the two disagree, neither can be trusted.
    const QString hex = fields.at(1).left(slash).trimmed();
    bool hexRead = hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const quint64 hexNumber = hexRead ? Helper::toUInt64(hex, &hexRead) : 0;
    if (!hexRead) {
        problem = tr("the PGN is written \"%1\", without its hexadecimal number before the \"/\"; the line was "
                     "skipped").arg(fields.at(1));
        return true;
    }
    if (hexNumber != number) {
        problem = tr("the PGN is written \"%1\", whose two numbers differ; the line was skipped").arg(fields.at(1));
        return true;
    }
    currentPgn = number;

    ObjectDataBase::PGN pgn;
    pgn.name = fields.at(3);
    pgn.number = number;
    if (fields.at(5) == QLatin1String("TX")) {
        currentDirection = ObjectDataBase::DirectionTransmit;
    } else if (fields.at(5) == QLatin1String("RX")) {
        currentDirection = ObjectDataBase::DirectionReceive;
    } else {
        currentDirection = 0;
        return true;
    }
    pgn.direction = currentDirection;
    // A PGN is written once per direction: a second block of it would mix its SPNs into the
    // first one's positions, so the first counts and the second is skipped whole.
    const quint64 key = (quint64(number) << 8) | currentDirection;
    const auto first = pgnLines.constFind(key);
    if (first != pgnLines.constEnd()) {
        problem = tr("PGN %1 %2 repeats the PGN of line %3; the line was skipped")
                      .arg(number).arg(fields.at(5)).arg(*first);
        currentDirection = 0;
        return true;
    }
    quint32 cycle = 0;
    quint32 priority = 0;
    quint32 inhibit = 0;
    // Priority must be 0 to 7 and the times must fit 16 bits. On failure valid stays false, and
    // doImport then closes the block even though the direction was already set.
    if (!decimal(fields.at(7), cycle, 0xFFFF, &outOfRange) || !decimal(fields.at(9), priority, 7, &outOfRange))
        return true;
    if (fields.size() >= 12 && !decimal(fields.at(11), inhibit, 0xFFFF, &outOfRange))
        return true;
    pgn.cycletime_ms = quint16(cycle);
    pgn.priority = quint8(priority);
    pgn.inhibittime_ms = quint16(inhibit);
    valid = true;
    // Recorded only for a valid PGN. Clearing the SPN map and the description line makes both
    // repeat checks apply per PGN block.
    pgnLines.insert(key, currentLine);
    spnLines.clear();
    descriptionLine = 0;
    return dataBase->addPGN(line, number, pgn);
}

bool DOCTXTImporter::parseDescriptionLine(const QString &text, QString &problem)
{
    const QStringList fields = text.split(QLatin1Char('\t'));
    ObjectDataBase::PGN pgn;
    if (fields.size() <= 2) {
        problem = tr("a description line without its text; it was skipped");
        return true;
    }
    // A failed read of the PGN just written is a database failure and aborts the transaction.
    if (!dataBase->getPGN(line, currentPgn, currentDirection, pgn))
        return false;
    // As the generator writes one description a PGN, a second one is an edit: it counts,
    // and the one it replaces is named.
    if (descriptionLine != 0)
        problem = tr("a second description of the PGN; it replaced that of line %1").arg(descriptionLine);
    descriptionLine = currentLine;
    // The whole text after the label, tabs and all: the generator writes none, but an edited
    // file may, and the description must not end at one.
    pgn.desc = text.section(QLatin1Char('\t'), 2);
    return dataBase->addPGN(line, currentPgn, pgn);
}

bool DOCTXTImporter::parseSPNLine(const QString &text, QString &problem)
{
    const QStringList fields = text.split(QLatin1Char('\t'));
    if (fields.size() < 7) {
        problem = tr("an SPN line without its number, name and data type; it was skipped");
        return true;
    }
    quint32 number = 0;
    // SPN numbers are limited to 19 bits (0x7FFFF); a larger one sets outOfRange instead of giving
    // the "no number" text.
    if (!decimal(fields.at(2), number, 0x7FFFF, &outOfRange)) {
        problem = tr("the SPN number \"%1\" is no number; the line was skipped").arg(fields.at(2));
        return true;
    }
    // An SPN is one parameter of its PGN: the first line counts, a later one of the same
    // number is skipped rather than moved onto the first one's position.
    const auto first = spnLines.constFind(number);
    if (first != spnLines.constEnd()) {
        problem = tr("the SPN %1 repeats the SPN of line %2; the line was skipped").arg(number).arg(*first);
        return true;
    }
    // Positions are 16 bits.
    if (spnPosition > 0xFFFF) {
        outOfRange = true;
        return true;
    }
    currentSpn = number;

    ObjectDataBase::SPN spn;
    spn.name = fields.at(4);
    // An unknown type name maps to 0 and is named. An empty field also gives 0 but is not named.
    spn.datatype = COHelper::mapDataTypeString(fields.at(6));
    if (spn.datatype == 0 && !fields.at(6).trimmed().isEmpty())
        problem = tr("the data type \"%1\" is unknown; the SPN %2 was taken without one").arg(fields.at(6)).arg(number);
    // A written "Variable:" marks an application variable even when its name is empty.
    bool variable = false;
    // Fields 7 and 8 carry either "Size:" with a bit length or "Variable:" with a name. Fields 9
    // and 10 may add "Variable:" after a size.
    if (fields.size() >= 9) {
        if (fields.at(7) == QLatin1String("Size:")) {
            quint32 bits = 0;
            if (!decimal(fields.at(8), bits, 0xFFFF, &outOfRange)) {
                if (outOfRange)
                    return true;
                if (!fields.at(8).trimmed().isEmpty())
                    problem = tr("the size \"%1\" is no number; the SPN %2 was taken without one").arg(fields.at(8)).arg(number);
            }
            // A size that is no number leaves the bit size at 0.
            spn.bitsize = quint16(bits);
        } else if (fields.at(7) == QLatin1String("Variable:")) {
            spn.varname = fields.at(8);
            variable = true;
        }
    }
    if (fields.size() >= 11 && fields.at(9) == QLatin1String("Variable:")) {
        spn.varname = fields.at(10);
        variable = true;
    }
    // A variable name makes the SPN an application variable (implementation 2); any other SPN gets
    // implementation 0.
    spn.implementation = variable ? 2 : 0;
    spn.pos = quint16(spnPosition);
    spn.desc.clear();
    spn.defaultvalue = QStringLiteral("0");
    spn.direction = currentDirection;
    spn.pgnnumber = currentPgn;
    spn.spnnumber = number;
    // Only taken SPNs advance the position. Example: with three SPN lines where the second repeats
    // the first's number, the other two get positions 0 and 1.
    ++spnPosition;
    spnLines.insert(number, currentLine);
    return dataBase->addSPN(line, currentPgn, currentDirection, number, spn);
}
