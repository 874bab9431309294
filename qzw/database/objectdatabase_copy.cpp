#include "objectdatabase.h"

#include "dravel/uds.h"

#include <QDebug>
#include <QSet>

// Copies of objects, sub-objects, lines, PGNs and CAN-IDs, inside this database or from another
// one, the object clipboard (line 254, index 0xF000) and the merge of the EnergyBus wizard.
//
// Every copy reads its source completely before it deletes anything at the destination, so a
// source that is also the destination survives, and writes in one transaction. A failing write
// is logged by the called operation and does not stop the copy; it is not undone either, so
// the results of the single writes inside a copy are deliberately not looked at ((void)).

namespace {

constexpr quint16 ClipboardIndex = 0xF000;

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

QList<ObjectDataBase::SubEntry> ObjectDataBase::readSubEntries(quint8 srcLine, quint16 srcIndex,
                                                               quint8 dstLine, quint16 dstIndex)
{
    QList<SubEntry> entries;
    const QList<quint8> subs = getSubIndexList(srcLine, srcIndex, 0);
    entries.reserve(subs.size());
    for (const quint8 sub : subs) {
        SUBINDEX_DATA_T data;
        if (getSubIndex(srcLine, srcIndex, sub, data))
            entries.append(SubEntry(dstLine, dstIndex, sub, data));
    }
    return entries;
}

bool ObjectDataBase::copyIndex(quint8 srcLine, quint16 srcIndex, quint8 dstLine, quint16 dstIndex)
{
    if (isBlockUpdates())
        return false;
    if (srcLine == dstLine && srcIndex == dstIndex)
        return true;

    INDEX_DATA_T record;
    if (!getIndex(srcLine, srcIndex, record))
        return false;

    // One statement for all sub-objects instead of one per row.
    cacheAllSubs(srcLine, srcIndex);
    const QList<SubEntry> entries = readSubEntries(srcLine, srcIndex, dstLine, dstIndex);
    clearSubCache(srcLine);

    bool last = false;
    const bool ran = runInTransaction([&]() {
        (void)deleteIndex(dstLine, dstIndex, false);
        (void)addIndex(dstLine, dstIndex, record);
        // The batch write announces nothing: listeners get one change per sub-object below,
        // once the names are cached for them.
        last = !entries.isEmpty() && addSubIndices(entries);
        return true;
    });
    if (!ran)
        return false;

    cacheSubIndexNames(dstLine, dstIndex);
    for (const SubEntry &entry : entries)
        notifyChange(SubIndexChanged, dstLine, dstIndex, entry.subIndex);
    clearSubIndexNameCache();
    return last;
}

bool ObjectDataBase::copyIndexFrom(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex,
                                   quint8 dstLine, quint16 dstIndex, bool withSubs, bool keepConnections)
{
    if (!source || isBlockUpdates() || !source->hasIndex(srcLine, srcIndex))
        return false;
    if (source == this && srcLine == dstLine && srcIndex == dstIndex)
        return true;

    INDEX_DATA_T record;
    if (!source->getIndex(srcLine, srcIndex, record))
        return false;
    QList<SubEntry> entries;
    if (withSubs) {
        source->cacheAllSubs(srcLine, srcIndex);
        entries = source->readSubEntries(srcLine, srcIndex, dstLine, dstIndex);
        source->clearSubCache(srcLine);
    }

    // A copy that cannot be written whole leaves the destination as it was and says so.
    return runInTransaction([&]() {
        (void)deleteIndex(dstLine, dstIndex, keepConnections);
        if (!addIndex(dstLine, dstIndex, record))
            return false;
        for (const SubEntry &entry : std::as_const(entries)) {
            if (!addSubIndex(dstLine, dstIndex, entry.subIndex, entry.data))
                return false;
        }
        return true;
    });
}

bool ObjectDataBase::mergeIndexFrom(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex,
                                    quint8 dstLine, quint16 dstIndex)
{
    if (!source || isBlockUpdates() || !source->hasIndex(srcLine, srcIndex))
        return false;

    INDEX_DATA_T record;
    if (!source->getIndex(srcLine, srcIndex, record))
        return true;
    INDEX_DATA_T existing;
    if (getIndex(dstLine, dstIndex, existing))
        record.description = existing.description;

    source->cacheAllSubs(srcLine, srcIndex);
    const QList<SubEntry> entries = source->readSubEntries(srcLine, srcIndex, dstLine, dstIndex);
    source->clearSubCache(srcLine);

    runInTransaction([&]() {
        (void)addIndex(dstLine, dstIndex, record);
        QList<quint8> kept;
        for (SubEntry entry : entries) {
            SUBINDEX_DATA_T current;
            // What the user wrote into the project wins over the wizard's proposal.
            if (getSubIndex(dstLine, dstIndex, entry.subIndex, current) && current.changedbyuser) {
                entry.data.defaultvalue = current.defaultvalue;
                entry.data.description = current.description;
                entry.data.changedbyuser = true;
            }
            (void)addSubIndex(dstLine, dstIndex, entry.subIndex, entry.data);
            kept.append(entry.subIndex);
        }
        const QList<quint8> present = getSubIndexList(dstLine, dstIndex, 0);
        for (const quint8 sub : present) {
            if (!kept.contains(sub))
                (void)deleteSubIndex(dstLine, dstIndex, sub, false);
        }
        return true;
    });
    return true;
}

bool ObjectDataBase::copySubIndex(quint8 line, quint16 index, quint8 srcSub, quint8 dstSub)
{
    if (isBlockUpdates())
        return false;
    SUBINDEX_DATA_T data;
    if (!getSubIndex(line, index, srcSub, data))
        return false;
    return addSubIndex(line, index, dstSub, data);
}

bool ObjectDataBase::copySubIndexFrom(ObjectDataBase *source, quint8 srcLine, quint16 srcIndex,
                                      quint8 srcSub, quint8 dstLine, quint16 dstIndex,
                                      quint8 dstSub)
{
    if (!source || isBlockUpdates() || !source->hasIndex(srcLine, srcIndex))
        return false;
    SUBINDEX_DATA_T data;
    if (!source->getSubIndex(srcLine, srcIndex, srcSub, data))
        return false;
    return addSubIndex(dstLine, dstIndex, dstSub, data);
}

bool ObjectDataBase::copyLineFrom(ObjectDataBase *source, quint8 srcLine, quint8 dstLine,
                                  quint16 firstIndex, quint16 lastIndex)
{
    if (!source || isBlockUpdates())
        return false;
    if (source == this && srcLine == dstLine)
        return true;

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
        ObjectCopy copy{index, INDEX_DATA_T(), {}};
        if (!source->getIndex(srcLine, index, copy.record))
            continue;
        copy.subs = source->readSubEntries(srcLine, index, dstLine, index);
        objects.append(copy);
    }
    source->clearSubCache(srcLine);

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

    runInTransaction([&]() {
        for (const ObjectCopy &copy : std::as_const(objects)) {
            // The connections of the destination object stay: they link by index.
            (void)deleteIndex(dstLine, copy.index, true);
            (void)addIndex(dstLine, copy.index, copy.record);
            for (const SubEntry &entry : copy.subs)
                (void)addSubIndex(dstLine, copy.index, entry.subIndex, entry.data);
        }
        copyPGNsFrom(source, srcLine, dstLine, 0, 0x1FFFF, DirectionReceive);
        copyPGNsFrom(source, srcLine, dstLine, 0, 0x1FFFF, DirectionTransmit);
        for (const UDSRow &row : std::as_const(uds)) {
            (void)setUDSServiceActive(dstLine, row.sid, row.active);
            (void)setUDSServiceSessions(dstLine, row.sid, row.sessions);
            (void)setUDSServiceUserLevels(dstLine, row.sid, row.levels);
        }
        return true;
    });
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

    // A PGN that is missing or cannot be read is not copied, and the caller hears so.
    PGN pgn;
    if (!source->getPGN(srcLine, number, srcDirection, pgn))
        return false;
    pgn.direction = dstDirection;
    // Each read SPN carries its own number.
    QList<SPN> spns;
    const QList<quint32> spnNumbers = source->getSPNList(srcLine, number, srcDirection);
    for (const quint32 spnNumber : spnNumbers) {
        SPN spn;
        if (!source->getSPN(srcLine, number, srcDirection, spnNumber, spn))
            continue;
        spn.direction = dstDirection;
        spn.implementation = implementationFor(mode, spn);
        spns.append(spn);
    }

    // A copy that cannot be written whole leaves the destination as it was and says so.
    const bool copied = runInTransaction([&]() {
        (void)deletePGN(dstLine, number, dstDirection);
        if (!addPGN(dstLine, number, pgn)) {
            qCDebug(lcDatabase) << "addPGN() failed: " << dstLine << number << pgn.name;
            return false;
        }
        for (const SPN &spn : std::as_const(spns))
            if (!writeSPN(dstLine, number, dstDirection, spn.spnnumber, spn, true))
                return false;
        return true;
    });
    if (copied && written)
        *written = spns;
    return copied;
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

    struct PGNCopy
    {
        quint32 number;
        PGN pgn;
        QList<QPair<quint32, SPN>> spns;
    };
    QList<PGNCopy> copies;
    for (const quint32 number : numbers) {
        if (number < first || number > last)
            continue;
        PGNCopy copy{number, PGN(), {}};
        if (!source->getPGN(srcLine, number, direction, copy.pgn))
            continue;
        const QList<quint32> spnNumbers = source->getSPNList(srcLine, number, direction);
        for (const quint32 spnNumber : spnNumbers) {
            SPN spn;
            if (source->getSPN(srcLine, number, direction, spnNumber, spn))
                copy.spns.append(qMakePair(spnNumber, spn));
        }
        copies.append(copy);
    }

    runInTransaction([&]() {
        for (const PGNCopy &copy : std::as_const(copies)) {
            (void)deletePGN(dstLine, copy.number, direction);
            (void)addPGN(dstLine, copy.number, copy.pgn);
            for (const auto &entry : copy.spns)
                (void)addSPN(dstLine, copy.number, direction, entry.first, entry.second);
        }
        return true;
    });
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

    // A CAN-ID that is missing or cannot be read is not copied, and the caller hears so.
    CANID canid;
    if (!source->getCANID(srcLine, canId, srcDirection, canid))
        return false;
    canid.direction = dstDirection;
    // Each read element carries its own number (in spnnumber).
    QList<SPN> elements;
    const QList<quint32> numbers = source->getDataElementList(srcLine, canId, srcDirection);
    for (const quint32 number : numbers) {
        SPN element;
        if (!source->getDataElement(srcLine, canId, srcDirection, number, element))
            continue;
        element.direction = dstDirection;
        element.implementation = implementationFor(mode, element);
        elements.append(element);
    }

    // A copy that cannot be written whole leaves the destination as it was and says so.
    const bool copied = runInTransaction([&]() {
        (void)deleteCANID(dstLine, canId, dstDirection);
        if (!addCANID(dstLine, canId, canid)) {
            qCDebug(lcDatabase) << "addCANID() failed: " << dstLine << canId << canid.name;
            return false;
        }
        for (const SPN &element : std::as_const(elements))
            if (!addDataElement(dstLine, canId, dstDirection, element.spnnumber, element))
                return false;
        return true;
    });
    if (copied && written)
        *written = elements;
    return copied;
}

// ---- Object clipboard ---------------------------------------------------------------------

bool ObjectDataBase::copyIndexToClipboard(quint8 line, quint16 index)
{
    if (isBlockUpdates() || !hasIndex(line, index))
        return false;
    // Without a fresh clipboard line nothing can be copied into it.
    const bool ready = runInTransaction([&]() {
        (void)removeNode(ClipboardLine);
        return addNode(ClipboardLine, NODE_DATA_T());
    });
    if (!ready)
        return false;
    copyIndex(line, index, ClipboardLine, ClipboardIndex);
    return true;
}

bool ObjectDataBase::pasteIndexFromClipboard(quint8 line, quint16 index)
{
    if (isBlockUpdates() || !hasIndex(ClipboardLine, ClipboardIndex))
        return false;
    copyIndex(ClipboardLine, ClipboardIndex, line, index);
    return true;
}

bool ObjectDataBase::getClipboardIndex(INDEX_DATA_T &data)
{
    if (!hasIndex(ClipboardLine, ClipboardIndex))
        return false;
    getIndex(ClipboardLine, ClipboardIndex, data);
    return true;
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
