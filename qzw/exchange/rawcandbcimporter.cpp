/*
 * Imports a DBC file into a raw-CAN line. A BASEDBCImporter parses the file in its own thread;
 * then each message it found becomes a CAN-ID record, with its signals as data elements and
 * padding in the bit gaps. doImport owns that reader and keeps it in the reader member while
 * messageEntry and importCanId use it, so those two run only inside doImport. importedIds and
 * usedVariableNames span all messages, so a repeated CAN-ID is skipped and variable names stay
 * unique. Notes gathered while writing are emitted as importError after the write.
 */
#include "rawcandbcimporter.h"

#include "basedbcimporter.h"

#include "database/objectdatabase.h"
#include "exchange/exchangelog.h"

#include <QDebug>
#include <QMutex>

#include <memory>

namespace {

// Element numbers and the mapping count are 8-bit wide in the stack's tables.
constexpr int maxElements = 256;

} // namespace

RawCanDBCImporter::RawCanDBCImporter() = default;

RawCanDBCImporter::~RawCanDBCImporter() = default;

// 11-bit identifiers pass unchanged. Anything above 0x7FF is cut to 29 bits and flagged as
// extended, so both 0x80000800 and 0x800 become 0x800 with extendedFlag.
quint32 RawCanDBCImporter::canIdOf(quint32 dbcIdentifier)
{
    if (dbcIdentifier <= 0x7FF)
        return dbcIdentifier;
    return (dbcIdentifier & 0x1FFFFFFF) | extendedFlag;
}

void RawCanDBCImporter::doImport()
{
    // The note lists restart so that a second import reports only its own notes.
    beginImport();
    beyondPositions.clear();
    tooManyElements.clear();
    longerThanDlc.clear();
    qCDebug(lcExchange) << Q_FUNC_INFO << "Importing " << importFile;
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);

    // The reader's messages arrive in its thread while this one waits; they are read here
    // only after its thread has ended.
    auto ownReader = std::make_unique<BASEDBCImporter>();
    reader = ownReader.get();
    QStringList messages;
    connect(reader, qOverload<const QString &>(&BaseDataImporter::importError), this,
            [&messages](const QString &text) { messages << text; }, Qt::DirectConnection);
    reader->setLine(line);
    reader->setDataBase(dataBase);
    if (!reader->setFile(importFile)) {
        failImport(tr("The file %1 does not exist or cannot be read.").arg(importFile));
        finishImport();
        return;
    }
    if (!reader->start()) {
        failImport(tr("The file %1 could not be read.").arg(importFile));
        finishImport();
        return;
    }
    // Blocks until the reader's thread ends; only then are its results and the collected messages
    // read.
    reader->wait();

    if (!reader->lastImportSucceeded()) {
        // The first message becomes the failure text and any further ones follow as separate
        // errors; with no message a generic text is used.
        failImport(messages.value(0, tr("The file %1 could not be read.").arg(importFile)));
        for (qsizetype k = 1; k < messages.size(); ++k)
            Q_EMIT importError(messages.at(k));
        finishImport();
        return;
    }

    QStringList repeated;
    QStringList unmarked;
    const QList<quint32> ids = reader->getCANIDs();
    // The lambda returns false at the first CAN-ID that cannot be written, which ends the loop.
    const bool written = dataBase->runInTransaction([&]() {
        int done = 0;
        for (const quint32 id : ids) {
            ++done;
            // A DBC file marks an extended frame by bit 31; one above 0x7FF without it can
            // only be extended, but is named.
            if (id > 0x7FF && (id & 0x80000000u) == 0)
                unmarked << messageEntry(id, tr("identifier 0x%1, taken as the extended 0x%2")
                                                 .arg(id, 0, 16).arg(id & 0x1FFFFFFF, 0, 16));
            // The comparison uses the converted CAN-ID, so 0x80000800 following 0x800 counts as
            // repeated.
            if (importedIds.contains(canIdOf(id))) {
                repeated << messageEntry(id);
                continue;
            }
            // importCanId records the CAN-ID before writing it.
            if (!importCanId(id))
                return false;
            if (done % 256 == 0)
                Q_EMIT progress(uchar(done * 99 / ids.size()));
        }
        return true;
    });
    if (!written)
        failImport(tr("The content of %1 could not be written into the project; nothing was "
                      "imported: %2").arg(importFile, dataBase->getLastError()));
    if (!unmarked.isEmpty())
        messages << tr("%n message(s) of %1 have an identifier above 0x7FF without the mark of an "
                       "extended frame (bit 31); each was imported as an extended (29-bit) "
                       "identifier:\n%2", nullptr, int(unmarked.size()))
                        .arg(importFile, listed(unmarked));
    if (!repeated.isEmpty())
        messages << tr("%n message(s) of %1 have the CAN-ID of an earlier message and were not "
                       "imported:\n%2", nullptr, int(repeated.size()))
                        .arg(importFile, listed(repeated));
    messages << beyondPositions;
    if (!tooManyElements.isEmpty())
        messages << tr("A CAN-ID holds at most %1 data elements; the signals beyond them in %2 "
                       "were not imported for:\n%3").arg(maxElements).arg(importFile, listed(tooManyElements));
    if (!longerThanDlc.isEmpty())
        messages << tr("The signals of %n message(s) of %1 reach beyond the length (DLC) the "
                       "message gives; each CAN-ID is as long as its signals:\n%2", nullptr,
                       int(longerThanDlc.size()))
                        .arg(importFile, listed(longerThanDlc));
    for (const QString &text : std::as_const(messages))
        Q_EMIT importError(text);
    // The member is cleared before the reader it points to is destroyed.
    reader = nullptr;
    ownReader.reset();
    finishImport();
}

QString RawCanDBCImporter::messageEntry(quint32 dbcIdentifier, const QString &what) const
{
    const QString name = reader->getMessageName(dbcIdentifier);
    return BASEDBCImporter::atLine(reader->getMessageLine(dbcIdentifier),
                                   what.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, what));
}

bool RawCanDBCImporter::importCanId(quint32 dbcIdentifier)
{
    const quint32 canId = canIdOf(dbcIdentifier);
    importedIds.insert(canId);
    const QList<BASEDBCImporter::DBCSignal> signalList = reader->getSignals(dbcIdentifier);

    QList<ObjectDataBase::SPN> elements;
    quint32 running = 0;
    quint32 end = 0; // of the signal that reaches furthest
    bool truncated = false;
    // Pads a gap of the given number of bits, capped at 0xFFFF, and names it after the width, for
    // example "dummy8".
    const auto addPadding = [&](quint32 bits, quint32 position) {
        ObjectDataBase::SPN padding;
        padding.name = tr("padding");
        padding.varname = tr("dummy%1").arg(bits);
        padding.defaultvalue = QStringLiteral("0");
        padding.datatype = getDataTypeForBitSize(ushort(qMin<quint32>(bits, 0xFFFF)), false);
        padding.pos = quint16(position);
        padding.implementation = 0;
        padding.bitsize = quint16(qMin<quint32>(bits, 0xFFFF));
        elements << padding;
    };
    for (const BASEDBCImporter::DBCSignal &signal : signalList) {
        // Padding counts toward the 256 elements as well, so the check runs before each signal and
        // again after each padding.
        if (elements.size() >= maxElements) {
            truncated = true;
            break;
        }
        // A data element's position is 16 bits: a later start would wrap onto another bit.
        if (signal.startBit > 0xFFFF) {
            beyondPositions << tr("%1, line %2: the signal %3 starts at bit %4, beyond the last position "
                           "(65535) of a data element, and was skipped.")
                            .arg(importFile)
                            .arg(signal.sourceLine)
                            .arg(signal.name)
                            .arg(signal.startBit);
            continue;
        }
        // Only a forward gap is padded. An overlapping signal moves running back to its own start
        // bit, while end keeps the furthest bit reached. For signals at 0 and at 16, each 8 bits
        // long, this gives signal, 8-bit padding, signal, with end = 24.
        if (signal.startBit > running) {
            addPadding(signal.startBit - running, signal.startBit);
            if (elements.size() >= maxElements) {
                truncated = true;
                break;
            }
        }
        running = signal.startBit;

        ObjectDataBase::SPN element;
        element.name = signal.name;
        element.desc = signal.comment;
        element.defaultvalue = QStringLiteral("0");
        element.datatype = quint16(signal.dataType);
        element.pos = quint16(signal.startBit);
        element.implementation = 2;
        element.varname = BASEDBCImporter::uniqueName(makeAbbreviation(signal.name), usedVariableNames);
        element.bitsize = signal.length;
        elements << element;
        running += signal.length;
        end = qMax(end, running);
    }
    // A frame shorter than 8 bytes is as long as its elements: padding up to its length
    // keeps it. (Longer ones keep the layout of their signals only.)
    const quint64 dlcBits = quint64(reader->getDlc(dbcIdentifier)) * 8;
    // A message without signals gets neither padding nor a note.
    if (!truncated && !signalList.isEmpty()) {
        if (dlcBits < 64 && end < dlcBits && elements.size() < maxElements)
            addPadding(quint32(dlcBits) - end, quint32(dlcBits));
        else if (end > dlcBits)
            longerThanDlc << messageEntry(dbcIdentifier, tr("DLC %1, %n bit(s)", nullptr, int(end))
                                                             .arg(reader->getDlc(dbcIdentifier)));
    }
    if (truncated)
        tooManyElements << messageEntry(dbcIdentifier);

    ObjectDataBase::CANID record;
    record.name = reader->getMessageName(dbcIdentifier);
    record.desc = reader->getMessageComment(dbcIdentifier);
    record.cycletime_ms = quint16(reader->getCycleTime(dbcIdentifier)); // at most 65535 ms
    // The mapping count includes the padding elements.
    record.mappingcount = quint16(elements.size());
    // What another node than the device of a file of this tool sends, the device receives.
    record.direction = reader->isReceived(dbcIdentifier) ? ObjectDataBase::DirectionReceive
                                                         : ObjectDataBase::DirectionTransmit;
    // The record is written before its elements; a false here ends the transaction's loop.
    if (!dataBase->addCANID(line, canId, record))
        return false;
    for (int n = 0; n < elements.size(); ++n) {
        // Elements are numbered 0 to count-1 in the order they were built.
        if (!dataBase->addDataElement(line, canId, record.direction, quint32(n), elements.at(n)))
            return false;
    }
    return true;
}
