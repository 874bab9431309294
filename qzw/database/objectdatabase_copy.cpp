#include "objectdatabase.h"

#include "dravel/uds.h"

#include <QDebug>
#include <QSet>

// Copies of objects, sub-objects, lines, PGNs and CAN-IDs, inside this database or from another
// one, the object clipboard (line 254, index 0xF000) and the merge of the EnergyBus wizard.
//
// Every copy reads its source completely before it deletes anything at the destination, so a
// source that is also the destination survives, and writes in one transaction. A source that
// cannot be read, or one write that fails, ends the copy: the transaction takes back what was
// written, and the copy answers false with the reason.

namespace {

constexpr quint16 ClipboardIndex = 0xF000;

QString objectText(quint8 line, quint16 index)
{
    return ObjectDataBase::tr("object 0x%1 of line %2").arg(index, 4, 16, QLatin1Char('0')).arg(line);
}

// Why an object may not be placed at index of line: empty when it may. Project lines hold only
// what the outputs carry; the clipboard and the staging line hold whatever a source holds.
QString uncarriedDestination(quint8 line, quint16 index)
{
    if (line >= ObjectDataBase::ClipboardLine || ObjectDataBase::isCarriedIndex(index))
        return QString();
    return ObjectDataBase::tr("The %1 would lie outside 0x%2 to 0x%3, the objects gen_objdict.c and the EDS file "
                              "carry; nothing was written.")
        .arg(objectText(line, index))
        .arg(ObjectDataBase::FirstCarriedIndex, 4, 16, QLatin1Char('0'))
        .arg(ObjectDataBase::LastCarriedIndex, 4, 16, QLatin1Char('0'));
}

// One PGN with its SPNs as read from the source.
struct PGNCopy
{
    quint32 number;
    quint8 direction;
    ObjectDataBase::PGN pgn;
    QList<QPair<quint32, ObjectDataBase::SPN>> spns;
};

// The PGNs first..last of numbers (the source line's list of that direction); false when one of
// them or one of their SPNs cannot be read.
bool readPGNCopies(ObjectDataBase &source, quint8 line, const QList<quint32> &numbers, quint32 first,
                   quint32 last, quint8 direction, QList<PGNCopy> &copies)
{
    for (const quint32 number : numbers) {
        if (number < first || number > last)
            continue;
        PGNCopy copy{number, direction, ObjectDataBase::PGN(), {}};
        if (!source.getPGN(line, number, direction, copy.pgn))
            return false;
        const QList<quint32> spnNumbers = source.getSPNList(line, number, direction);
        for (const quint32 spnNumber : spnNumbers) {
            ObjectDataBase::SPN spn;
            if (!source.getSPN(line, number, direction, spnNumber, spn))
                return false;
            copy.spns.append(qMakePair(spnNumber, spn));
        }
        copies.append(copy);
    }
    return true;
}

// Replaces each PGN of copies in line; the caller's transaction takes it all back on false.
// failed (when given) receives the PGN whose write failed.
bool writePGNCopies(ObjectDataBase &destination, quint8 line, const QList<PGNCopy> &copies,
                    quint32 *failed = nullptr)
{
    for (const PGNCopy &copy : copies) {
        if (failed)
            *failed = copy.number;
        if (!destination.deletePGN(line, copy.number, copy.direction)
            || !destination.addPGN(line, copy.number, copy.pgn))
            return false;
        for (const auto &entry : copy.spns)
            if (!destination.addSPN(line, copy.number, copy.direction, entry.first, entry.second))
                return false;
    }
    return true;
}

// The implementation a copied SPN or data element gets: modes 0 and 2 set it, others keep it.
// One without a variable name (a filler, a reserved field) cannot be an application variable
// and keeps its own.
quint8 implementationFor(quint8 mode, const ObjectDataBase::SPN &source)
{
    if (mode == 2 && source.varname.trimmed().isEmpty())
        return source.implementation;
    return (mode == 0 || mode == 2) ? mode : source.implementation;
}

} // namespace

bool ObjectDataBase::readSubEntries(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex,
                                    QList<SubEntry> &entries)
{
    // Listed here rather than with getSubIndexList, which answers a failed read with no list.
    SqlRows query;
    if (!execBound(query,
                   QStringLiteral("select subindex from SubObjects%1 where objectindex = ? order by subindex asc")
                       .arg(srcLine),
                   {srcIndex}))
        return false;
    QList<quint8> subs;
    while (query.next())
        subs.append(quint8(query.value(0).toUInt()));
    entries.reserve(subs.size());
    for (const quint8 sub : std::as_const(subs)) {
        SUBINDEX_DATA_T data;
        if (!getSubIndex(srcLine, srcIndex, sub, data))
            return false;
        entries.append(SubEntry(dstLine, dstIndex, sub, data));
    }
    return true;
}

bool ObjectDataBase::copyFailed(const QString &what)
{
    const QString reason = getLastError();
    return setLastError(reason.isEmpty() ? what : what + QLatin1Char(' ') + reason);
}

bool ObjectDataBase::copyIndex(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex)
{
    if (isBlockUpdates())
        return false;
    if (srcLine == dstLine && srcIndex == dstIndex)
        return true;
    clearLastError();
    if (const QString refusal = uncarriedDestination(dstLine, dstIndex); !refusal.isEmpty())
        return setLastError(refusal);

    INDEX_DATA_T record;
    if (!getIndex(srcLine, srcIndex, record))
        return copyFailed(tr("The %1 is missing or cannot be read.").arg(objectText(srcLine, srcIndex)));

    // One statement for all sub-objects instead of one per row.
    cacheAllSubs(srcLine, srcIndex);
    QList<SubEntry> entries;
    const bool read = readSubEntries(srcLine, srcIndex, dstLine, dstIndex, entries);
    clearSubCache(srcLine);
    if (!read)
        return copyFailed(tr("The sub-objects of %1 cannot be read.").arg(objectText(srcLine, srcIndex)));

    // The batch write announces nothing: listeners get one change per sub-object below, once
    // the names are cached for them.
    const bool written = runInTransaction([&]() {
        return deleteIndex(dstLine, dstIndex, false) && addIndex(dstLine, dstIndex, record)
               && addSubIndices(entries);
    });
    if (!written)
        return copyFailed(tr("The %1 could not be copied to %2.")
                              .arg(objectText(srcLine, srcIndex), objectText(dstLine, dstIndex)));

    cacheSubIndexNames(dstLine, dstIndex);
    for (const SubEntry &entry : std::as_const(entries))
        notifyChange(SubIndexChanged, dstLine, dstIndex, entry.subIndex);
    clearSubIndexNameCache();
    return true;
}

bool ObjectDataBase::copyIndexFrom(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex,
                                   quint8 dstLine, quint16 dstIndex, bool withSubs, bool keepConnections)
{
    if (!source || isBlockUpdates() || !source->hasIndex(srcLine, srcIndex))
        return false;
    if (source == this && srcLine == dstLine && srcIndex == dstIndex)
        return true;
    clearLastError();
    if (const QString refusal = uncarriedDestination(dstLine, dstIndex); !refusal.isEmpty())
        return setLastError(refusal);

    INDEX_DATA_T record;
    if (!source->getIndex(srcLine, srcIndex, record))
        return copyFailed(tr("The %1 cannot be read.").arg(objectText(srcLine, srcIndex)));
    QList<SubEntry> entries;
    if (withSubs) {
        source->cacheAllSubs(srcLine, srcIndex);
        const bool read = source->readSubEntries(srcLine, srcIndex, dstLine, dstIndex, entries);
        source->clearSubCache(srcLine);
        if (!read)
            return copyFailed(tr("The sub-objects of %1 cannot be read.").arg(objectText(srcLine, srcIndex)));
    }

    // A copy that cannot be written whole leaves the destination as it was and says so.
    const bool written = runInTransaction([&]() {
        if (!deleteIndex(dstLine, dstIndex, keepConnections) || !addIndex(dstLine, dstIndex, record))
            return false;
        for (const SubEntry &entry : std::as_const(entries)) {
            if (!addSubIndex(dstLine, dstIndex, entry.subIndex, entry.data))
                return false;
        }
        return true;
    });
    if (!written)
        return copyFailed(tr("The %1 could not be written.").arg(objectText(dstLine, dstIndex)));
    return true;
}

bool ObjectDataBase::mergeIndexFrom(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex,
                                    quint8 dstLine, quint16 dstIndex)
{
    if (!source || isBlockUpdates() || !source->hasIndex(srcLine, srcIndex))
        return false;

    clearLastError();
    if (const QString refusal = uncarriedDestination(dstLine, dstIndex); !refusal.isEmpty())
        return setLastError(refusal);

    INDEX_DATA_T record;
    if (!source->getIndex(srcLine, srcIndex, record))
        return copyFailed(tr("The %1 cannot be read.").arg(objectText(srcLine, srcIndex)));
    source->cacheAllSubs(srcLine, srcIndex);
    QList<SubEntry> entries;
    const bool read = source->readSubEntries(srcLine, srcIndex, dstLine, dstIndex, entries);
    source->clearSubCache(srcLine);
    if (!read)
        return copyFailed(tr("The sub-objects of %1 cannot be read.").arg(objectText(srcLine, srcIndex)));
    INDEX_DATA_T existing;
    if (getIndex(dstLine, dstIndex, existing))
        record.description = existing.description;

    // All or nothing: a half-merged object would be neither the user's nor the wizard's.
    const bool merged = runInTransaction([&]() {
        if (!addIndex(dstLine, dstIndex, record))
            return false;
        QList<quint8> kept;
        for (SubEntry entry : std::as_const(entries)) {
            SUBINDEX_DATA_T current;
            // What the user wrote into the project wins over the wizard's proposal.
            if (getSubIndex(dstLine, dstIndex, entry.subIndex, current) && current.changedbyuser) {
                entry.data.defaultvalue = current.defaultvalue;
                entry.data.description = current.description;
                entry.data.changedbyuser = true;
            }
            if (!addSubIndex(dstLine, dstIndex, entry.subIndex, entry.data))
                return false;
            kept.append(entry.subIndex);
        }
        const QList<quint8> present = getSubIndexList(dstLine, dstIndex, 0);
        for (const quint8 sub : present) {
            if (!kept.contains(sub) && !deleteSubIndex(dstLine, dstIndex, sub, false))
                return false;
        }
        return true;
    });
    if (!merged)
        return copyFailed(tr("The %1 could not be merged.").arg(objectText(dstLine, dstIndex)));
    return true;
}

bool ObjectDataBase::copySubIndex(quint8 line, quint16 index, quint8 srcSub, quint8 dstSub)
{
    if (isBlockUpdates())
        return false;
    clearLastError();
    SUBINDEX_DATA_T data;
    if (!getSubIndex(line, index, srcSub, data))
        return copyFailed(tr("Sub-index %1 of %2 is missing or cannot be read.").arg(srcSub).arg(objectText(line, index)));
    if (!addSubIndex(line, index, dstSub, data))
        return copyFailed(tr("Sub-index %1 of %2 could not be written.").arg(dstSub).arg(objectText(line, index)));
    return true;
}

bool ObjectDataBase::copySubIndexFrom(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex,
                                      quint8 srcSub, quint8 dstLine, quint16 dstIndex,
                                      quint8 dstSub)
{
    if (!source || isBlockUpdates() || !source->hasIndex(srcLine, srcIndex))
        return false;
    clearLastError();
    SUBINDEX_DATA_T data;
    if (!source->getSubIndex(srcLine, srcIndex, srcSub, data))
        return copyFailed(
            tr("Sub-index %1 of %2 is missing or cannot be read.").arg(srcSub).arg(objectText(srcLine, srcIndex)));
    if (!addSubIndex(dstLine, dstIndex, dstSub, data))
        return copyFailed(tr("Sub-index %1 of %2 could not be written.").arg(dstSub).arg(objectText(dstLine, dstIndex)));
    return true;
}

bool ObjectDataBase::copyLineFrom(ObjectDataBase *source, quint8 srcLine, quint8 dstLine,
                                  quint16 firstIndex, quint16 lastIndex)
{
    if (!source || isBlockUpdates())
        return false;
    if (source == this && srcLine == dstLine)
        return true;
    clearLastError();

    // Everything is read before the first write.
    struct ObjectCopy
    {
        quint16 index;
        INDEX_DATA_T record;
        QList<SubEntry> subs;
    };
    QList<ObjectCopy> objects;
    source->cacheAllSubs(srcLine, 0);
    const QList<quint16> indices = source->getIndexList(srcLine, firstIndex, lastIndex);
    objects.reserve(indices.size());
    for (const quint16 index : indices) {
        // A stray object of an old file is named, not carried on into a line that hides it.
        if (const QString refusal = uncarriedDestination(dstLine, index); !refusal.isEmpty()) {
            source->clearSubCache(srcLine);
            return setLastError(refusal);
        }
        ObjectCopy copy{index, INDEX_DATA_T(), {}};
        if (!source->getIndex(srcLine, index, copy.record)
            || !source->readSubEntries(srcLine, index, dstLine, index, copy.subs)) {
            source->clearSubCache(srcLine);
            return copyFailed(tr("The %1 cannot be read.").arg(objectText(srcLine, index)));
        }
        objects.append(copy);
    }
    source->clearSubCache(srcLine);

    // Every PGN of both directions, whatever the object range is.
    QList<PGNCopy> pgns;
    for (const quint8 direction : {DirectionReceive, DirectionTransmit}) {
        const QList<quint32> numbers = source->getPGNList(srcLine, direction, false);
        if (!readPGNCopies(*source, srcLine, numbers, 0, 0x1FFFF, direction, pgns))
            return copyFailed(tr("The PGNs of line %1 cannot be read.").arg(srcLine));
    }

    // The UDS settings are read through the service operations, so they come from the source
    // database even when it is another one.
    struct UDSRow
    {
        UDS::SID sid;
        bool active;
        QString sessions;
        QString levels;
    };
    QList<UDSRow> uds;
    const QList<UDS::SID> sids = UDSSIDDefinitions::getSIDNames().keys();
    for (const UDS::SID sid : sids) {
        const UDSRow wanted{sid, source->isUDSServiceActive(srcLine, sid),
                            source->getUDSServiceSessions(srcLine, sid),
                            source->getUDSServiceUserLevels(srcLine, sid)};
        // Only services that differ are written: no rows appear for services neither uses.
        if (wanted.active != isUDSServiceActive(dstLine, sid)
            || wanted.sessions != getUDSServiceSessions(dstLine, sid)
            || wanted.levels != getUDSServiceUserLevels(dstLine, sid))
            uds.append(wanted);
    }

    // A line copied in part would mix two lines: one failed write takes back all of it.
    const bool written = runInTransaction([&]() {
        for (const ObjectCopy &copy : std::as_const(objects)) {
            // The connections of the destination object stay: they link by index.
            if (!deleteIndex(dstLine, copy.index, true) || !addIndex(dstLine, copy.index, copy.record))
                return false;
            for (const SubEntry &entry : copy.subs)
                if (!addSubIndex(dstLine, copy.index, entry.subIndex, entry.data))
                    return false;
        }
        if (!writePGNCopies(*this, dstLine, pgns))
            return false;
        for (const UDSRow &row : std::as_const(uds)) {
            if (!setUDSServiceActive(dstLine, row.sid, row.active)
                || !setUDSServiceSessions(dstLine, row.sid, row.sessions)
                || !setUDSServiceUserLevels(dstLine, row.sid, row.levels))
                return false;
        }
        return true;
    });
    if (!written)
        return copyFailed(tr("Line %1 could not be copied to line %2.").arg(srcLine).arg(dstLine));
    return true;
}

bool ObjectDataBase::copyPGNFrom(ObjectDataBase *source, quint8 srcLine, quint8 dstLine,
                                 quint32 number, quint8 srcDirection, quint8 dstDirection,
                                 quint8 mode, QList<SPN> *written)
{
    if (!source || isBlockUpdates())
        return false;
    if (source == this && srcLine == dstLine && srcDirection == dstDirection)
        return source->hasPGN(srcLine, number, srcDirection);

    clearLastError();

    // A PGN that is missing or cannot be read is not copied, and the caller hears so.
    const QString unreadable = tr("PGN %1 of line %2 is missing or cannot be read.").arg(number).arg(srcLine);
    PGN pgn;
    if (!source->getPGN(srcLine, number, srcDirection, pgn))
        return copyFailed(unreadable);
    pgn.direction = dstDirection;
    // Each read SPN carries its own number.
    QList<SPN> spns;
    const QList<quint32> spnNumbers = source->getSPNList(srcLine, number, srcDirection);
    for (const quint32 spnNumber : spnNumbers) {
        SPN spn;
        if (!source->getSPN(srcLine, number, srcDirection, spnNumber, spn))
            return copyFailed(unreadable);
        spn.direction = dstDirection;
        spn.implementation = implementationFor(mode, spn);
        spns.append(spn);
    }

    // A copy that cannot be written whole leaves the destination as it was and says so.
    const bool copied = runInTransaction([&]() {
        if (!deletePGN(dstLine, number, dstDirection))
            return false;
        if (!addPGN(dstLine, number, pgn)) {
            qCDebug(lcDatabase) << "addPGN() failed: " << dstLine << number << pgn.name;
            return false;
        }
        for (const SPN &spn : std::as_const(spns))
            if (!writeSPN(dstLine, number, dstDirection, spn.spnnumber, spn, true))
                return false;
        return true;
    });
    if (!copied)
        return copyFailed(tr("PGN %1 could not be copied to line %2.").arg(number).arg(dstLine));
    if (written)
        *written = spns;
    return true;
}

bool ObjectDataBase::copyPGNsFrom(ObjectDataBase *source, quint8 srcLine, quint8 dstLine,
                                  quint32 first, quint32 last, quint8 direction)
{
    if (!source || isBlockUpdates())
        return false;
    const QList<quint32> numbers = source->getPGNList(srcLine, direction, false);
    if (numbers.isEmpty())
        return false;
    if (source == this && srcLine == dstLine)
        return true;
    clearLastError();

    QList<PGNCopy> copies;
    if (!readPGNCopies(*source, srcLine, numbers, first, last, direction, copies))
        return copyFailed(tr("The PGNs of line %1 cannot be read.").arg(srcLine));
    quint32 failed = 0;
    bool written = true;
    QString refusal;
    const bool copied = runInTransaction([&]() {
        written = writePGNCopies(*this, dstLine, copies, &failed);
        if (!written)
            refusal = lastStatementFailure();
        return written;
    });
    if (!copied) {
        if (written)
            return copyFailed(tr("The PGNs of line %1 could not be copied to line %2.").arg(srcLine).arg(dstLine));
        // The database's reason, which the rows' own writes do not keep.
        if (getLastError().isEmpty() && !refusal.trimmed().isEmpty())
            setLastError(refusal.trimmed());
        return copyFailed(tr("PGN %1 of line %2 could not be copied to line %3.")
                              .arg(failed)
                              .arg(srcLine)
                              .arg(dstLine));
    }
    return true;
}

bool ObjectDataBase::copyCANIDFrom(ObjectDataBase *source, quint8 srcLine, quint8 dstLine,
                                   quint32 canId, quint8 srcDirection, quint8 dstDirection,
                                   quint8 mode, QList<SPN> *written)
{
    if (!source || isBlockUpdates())
        return false;
    if (source == this && srcLine == dstLine && srcDirection == dstDirection)
        return source->hasCANID(srcLine, canId, srcDirection);

    clearLastError();

    // A CAN-ID that is missing or cannot be read is not copied, and the caller hears so.
    const QString unreadable =
        tr("CAN-ID 0x%1 of line %2 is missing or cannot be read.").arg(canId, 0, 16).arg(srcLine);
    CANID canid;
    if (!source->getCANID(srcLine, canId, srcDirection, canid))
        return copyFailed(unreadable);
    canid.direction = dstDirection;
    // Each read element carries its own number (in spnnumber).
    QList<SPN> elements;
    const QList<quint32> numbers = source->getDataElementList(srcLine, canId, srcDirection);
    for (const quint32 number : numbers) {
        SPN element;
        if (!source->getDataElement(srcLine, canId, srcDirection, number, element))
            return copyFailed(unreadable);
        element.direction = dstDirection;
        element.implementation = implementationFor(mode, element);
        elements.append(element);
    }

    // A copy that cannot be written whole leaves the destination as it was and says so.
    const bool copied = runInTransaction([&]() {
        if (!deleteCANID(dstLine, canId, dstDirection))
            return false;
        if (!addCANID(dstLine, canId, canid)) {
            qCDebug(lcDatabase) << "addCANID() failed: " << dstLine << canId << canid.name;
            return false;
        }
        for (const SPN &element : std::as_const(elements))
            if (!addDataElement(dstLine, canId, dstDirection, element.spnnumber, element))
                return false;
        return true;
    });
    if (!copied)
        return copyFailed(tr("CAN-ID 0x%1 could not be copied to line %2.").arg(canId, 0, 16).arg(dstLine));
    if (written)
        *written = elements;
    return true;
}

// ---- Object clipboard ---------------------------------------------------------------------

bool ObjectDataBase::copyIndexToClipboard(quint8 line, quint16 index)
{
    if (isBlockUpdates() || !hasIndex(line, index))
        return false;
    // A fresh clipboard line with the copy in it, or the clipboard as it was.
    return runInTransaction([&]() {
        return removeNode(ClipboardLine) && addNode(ClipboardLine, NODE_DATA_T())
               && copyIndex(line, index, ClipboardLine, ClipboardIndex);
    });
}

bool ObjectDataBase::pasteIndexFromClipboard(quint8 line, quint16 index)
{
    if (isBlockUpdates() || !hasIndex(ClipboardLine, ClipboardIndex))
        return false;
    return copyIndex(ClipboardLine, ClipboardIndex, line, index);
}

bool ObjectDataBase::getClipboardIndex(INDEX_DATA_T &data)
{
    return hasIndex(ClipboardLine, ClipboardIndex) && getIndex(ClipboardLine, ClipboardIndex, data);
}

// ---- EnergyBus merge ----------------------------------------------------------------------

bool ObjectDataBase::mergeEnergyBusObjects(ObjectDataBase *source, quint8 line)
{
    if (!source || isBlockUpdates())
        return false;
    // Merging a dictionary with itself changes nothing (and would lose the PDOs it deletes).
    if (source == this)
        return true;

    const QList<quint16> ownList = getIndexList(line, 0x1000, 0xFFFF);
    const QList<quint16> wizard = source->getIndexList(line, 0x1000, 0xFFFF);
    const QSet<quint16> own(ownList.cbegin(), ownList.cend());
    const QSet<quint16> wizardSet(wizard.cbegin(), wizard.cend());

    // Objects the wizard filled in (sub-index 0 marked with the EnergyBus source) belong to it.
    const auto fromWizard = [&](quint16 index) {
        SUBINDEX_DATA_T sub0;
        return getSubIndex(line, index, 0, sub0) && sub0.wizardsource == 454;
    };
    const auto deviceClass = [&](quint16 index) {
        INDEX_DATA_T record;
        getIndex(line, index, record);
        return record.device_class;
    };
    QList<quint16> doomed;
    for (const quint16 index : ownList) {
        const bool missing = !wizardSet.contains(index);
        bool remove = false;
        if (index <= 0x1001)
            remove = missing;
        else if (index <= 0x10FF)
            remove = missing && fromWizard(index);
        else if (index <= 0x13FF)
            remove = missing;
        else if (index <= 0x17FF)
            remove = deviceClass(index) == QLatin1String("rpdo");
        else if (index <= 0x1BFF)
            remove = !deviceClass(index).isEmpty();
        else if (index <= 0x1FFF)
            remove = missing;
        else if (index <= 0x5FFF)
            remove = false;
        else
            remove = missing && fromWizard(index);
        if (remove)
            doomed.append(index);
    }

    // The wizard's EnergyBus settings replace ours item by item, read in one statement.
    const QList<QPair<QString, QString>> settings =
        source->settingRows(QStringLiteral("EnergyBusSettings"));

    // All or nothing: a merge that fails half-way would leave a dictionary of neither side.
    return runInTransaction([&]() {
        bool ok = true;
        for (const quint16 index : std::as_const(doomed))
            ok = ok && deleteIndex(line, index, false);
        for (const quint16 index : wizard) {
            if (!ok)
                break;
            ok = own.contains(index) ? mergeIndexFrom(source, line, index, line, index)
                                     : copyIndexFrom(source, line, index, line, index, true);
        }
        for (const auto &setting : settings)
            ok = ok && setEnergyBusSetting(setting.first, setting.second);
        return ok;
    });
}
