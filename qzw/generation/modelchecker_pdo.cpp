/*
 * Checks the PDO and SRDO objects of one CANopen line in the object database and reports problems
 * through the checker's error and report calls. checkPdos walks the RPDO mapping objects
 * (0x1600-0x17FF) and then the TPDO mapping objects (0x1A00-0x1BFF), then the PDO communication
 * objects, then the SRDOs. Each mapping check records in the shared ModelCheckerLineState whether
 * bitwise or dynamic mapping was seen. checkMappingFlags only reads those flags, so it gives a
 * useful verdict only after checkPdos has filled the state. An empty dynamic TPDO 1-4 may have its
 * COB-ID rewritten, and when that happens *corrected is set.
 */
#include "helper.h"
#include "modelchecker.h"
#include "modelchecker_p.h"

#include "database/objectdatabase.h"

#include <odlane/cohelper.h>
#include <odlane/pdomapping.h>

namespace {

// One mapping entry: mapped index (31-16), sub-index (15-8), length in bits (7-0).
struct MappingEntry
{
    quint16 index;
    quint8 subIndex;
    quint8 length;
};

// Helper::toUInt32 turns the text into a number, and shifts with truncation split it into the
// three fields. For example, 0x60000108 gives index 0x6000, sub-index 0x01 and length 8.
MappingEntry decodeEntry(const QString &text)
{
    const quint32 value = Helper::toUInt32(text);
    return {quint16(value >> 16), quint8(value >> 8), quint8(value)};
}

// True when the sub-index's PDO mapping attribute equals NoMapping; both PDO and SRDO targets are
// judged by it.
bool notMappable(const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    return sub.pdomapping.isEqualToType(PDOMapping::NoMapping);
}

// A writedefaulttoeds of 2 counts on its own; 1 counts only together with defaultineds; any other
// value never counts.
bool defaultGoesToEds(const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    return sub.writedefaulttoeds == 2 || (sub.writedefaulttoeds == 1 && sub.defaultineds);
}

} // namespace

// The mapping checks run first, then the communication-object checks, then the SRDO checks.
// corrected is only passed on to the mapping checks, which set it to true and never clear it.
void ModelChecker::checkPdos(ModelCheckerLineState &state, bool *corrected)
{
    // The access type of sub-index 0 carries over to the next mapping object whose
    // sub-index 0 cannot be read.
    QString mappingAccess;
    // RPDO mapping objects come before TPDO ones in this list, so a carried-over access type can
    // flow from the last RPDO object into the first TPDO object.
    QList<quint16> mappingObjects = indexList(0x1600, 0x17FF);
    mappingObjects += indexList(0x1A00, 0x1BFF);
    for (const quint16 mapIndex : std::as_const(mappingObjects))
        checkPdoMappingObject(mapIndex, mappingAccess, state, corrected);

    checkPdoCommunicationObjects();
    checkSrdos();
}

// Checks one mapping object in several steps: its communication partner, the entry count in
// sub-index 0, a shared access type, and each entry's target (existence, mappability, size and
// access). It then checks the active bit total against state.pdoSizeLimit and the claimed count
// against the existing entries.
void ModelChecker::checkPdoMappingObject(quint16 mapIndex, QString &mappingAccess,
                                         ModelCheckerLineState &state, bool *corrected)
{
    // Communication objects sit 0x200 below their mapping objects, so 0x1A00 pairs with 0x1800 and
    // 0x1600 with 0x1400.
    const quint16 commIndex = mapIndex - 0x200;
    const QString mapHex = hex4(mapIndex);
    // TPDO mapping objects start at 0x1A00, so any index from 0x1800 up counts as TPDO; RPDO
    // mapping indices 0x1600-0x17FF fall below that bound.
    const bool tpdo = mapIndex >= 0x1800;

    if (!hasIdx(commIndex))
        error(tr("<strong>Error: </strong>Object 0x%1: The corresponding PDO communication parameter object 0x%2 does not exist.")
                  .arg(mapHex, hex4(commIndex)));

    // The loop below skips sub-index 0, and the empty-table test allows one element, so this list
    // may hold sub-index 0 itself.
    const QList<quint8> subs = subIndexList(mapIndex, 0);
    ObjectDataBase::SUBINDEX_DATA_T sub0;
    // When sub-index 0 cannot be read, mappingAccess keeps the value from the previous mapping
    // object.
    if (readSub(mapIndex, 0, sub0))
        mappingAccess = sub0.accesstype;
    // The entry count is cut to 8 bits. Any count above 64 switches off both the empty-table test
    // and the entry-count test below.
    const quint8 count = quint8(Helper::toInt64(sub0.defaultvalue));
    // This reports an error whenever the count is at most 64 and the object has sub-index 0 alone
    // or nothing, whatever count sub-index 0 claims.
    if (count <= 64 && subs.size() <= 1)
        error(tr("<strong>Error: </strong>Object 0x%1 of line %2: The PDO mapping table does not contain any mapped object.")
                  .arg(mapHex)
                  .arg(line));
    // A non-empty object whose access type is exactly rw marks dynamic mapping, which
    // checkMappingFlags later weighs against the granularity.
    if (!subs.isEmpty() && mappingAccess == QLatin1String("rw"))
        state.dynamicMappingUsed = true;

    // Only active entries add to bitSum. Even 255 entries of 255 bits (65025 in total) fit in 16
    // bits, so the sum cannot wrap.
    quint16 bitSum = 0;
    // Counts every non-zero sub-index, active or not, for the comparison with count further down.
    quint8 entries = 0;
    for (const quint8 s : subs) {
        if (s == 0)
            continue;
        ++entries;
        ObjectDataBase::SUBINDEX_DATA_T sub;
        // An entry that cannot be read is not compared, so only readable entries must match the
        // access type of sub-index 0.
        if (readSub(mapIndex, s, sub) && sub.accesstype != mappingAccess)
            error(tr("<strong>Error: </strong>Object 0x%1: All subindices of a PDO mapping object must have the same access type. (const for static mapping or rw for dynamic mapping")
                      .arg(mapHex));

        const MappingEntry entry = decodeEntry(sub.defaultvalue);
        // Only entries up to count add to the size. For example, with count 2 and entries of 8, 16
        // and 32 bits, bitSum is 24.
        if (s <= count)
            bitSum += entry.length;
        // Any entry of 1 to 7 bits marks bitwise mapping, even one beyond the active count.
        if (entry.length >= 1 && entry.length <= 7)
            state.bitwiseMappingUsed = true;
        // Indices below 8 are data-type placeholders (dummy mapping).
        if (entry.index < 8)
            continue;

        const QString mappedIdx = hex4(entry.index);
        const QString mappedSub = hex2(entry.subIndex);
        ObjectDataBase::SUBINDEX_DATA_T mapped;
        if (!readSub(entry.index, entry.subIndex, mapped)) {
            error(tr("<strong>Error: </strong>Object 0x%1: The mapped object 0x%2:%3 does not exist.")
                      .arg(mapHex, mappedIdx, mappedSub));
        } else {
            if (notMappable(mapped))
                error(tr("<strong>Error: </strong>Object 0x%1: PDO mapping is not allowed for object 0x%2:%3.")
                          .arg(mapHex, mappedIdx, mappedSub));
            // The length field must equal the bit width of the data type. For a 16-bit type, an
            // 8-bit entry only gives a warning, while a 32-bit entry gives an error.
            const quint8 typeBits =
                COHelper::getDataLengthBits(mapped.datatype);
            if (entry.length < typeBits)
                report(tr("Warning: Object 0x%1: The size of the mapped object 0x%2:%3 is too small.")
                           .arg(mapHex, mappedIdx, mappedSub));
            else if (entry.length > typeBits)
                error(tr("<strong>Error: </strong>Object 0x%1: The size of the mapped object 0x%2:%3 is too large.")
                          .arg(mapHex, mappedIdx, mappedSub));
        }

        const QString &access = mapped.accesstype;
        // COHelper::accessFitsPdo judges the target's access type with the direction flag set to
        // true for a TPDO and false for an RPDO.
        if (tpdo) {
            if (!COHelper::accessFitsPdo(access, true))
                error(tr("<strong>Error: </strong>Object 0x%1: The access right of the mapped object 0x%2:%3 does not fit for a TPDO.")
                          .arg(mapHex, mappedIdx, mappedSub));
        } else if (!COHelper::accessFitsPdo(access, false)) {
            error(tr("<strong>Error: </strong>Object 0x%1: The access right of the mapped object 0x%2:%3 does not fit for an RPDO.")
                      .arg(mapHex, mappedIdx, mappedSub));
        }
    }

    // Both sides are in bits: bitSum adds entry lengths, and ModelCheckerLineState starts the
    // limit at 64.
    if (bitSum > state.pdoSizeLimit)
        error(tr("<strong>Error: </strong>Object 0x%1: Size of PDO exceeds the limit. ").arg(mapHex));

    // Sub-index 0 must not claim more entries than exist. For example, count 3 with only
    // sub-indices 1 and 2 fails.
    if (count > entries && count <= 64)
        error(tr("<strong>Error: </strong>Object 0x%1:  Invalid number of mapping entries.").arg(mapHex));

    // A dynamic TPDO 1-4 without entries would send empty frames on its default COB-ID.
    if (mapIndex >= 0x1A00 && mapIndex <= 0x1A03 && count == 0 && isDynamicMapping(line, mapIndex)) {
        // Sub-index 1 of the communication object holds the COB-ID text that may be disabled.
        const QString cobId = subDefault(commIndex, 1);
        // When disableCobId returns the text unchanged, there is nothing to correct and nothing is
        // written.
        const QString disabled = disableCobId(cobId);
        // A failed write is reported as an error and leaves *corrected untouched.
        if (disabled != cobId && !autoCorrectionDisabled) {
            if (writeSubIndexDefault(commIndex, 1, disabled)) {
                report(tr("<i>Corrected: Object 0x%1</i>: The COB-ID of this PDO has been disabled (%2), because it does not contain active mapping entries.")
                           .arg(hex4(commIndex), disabled));
                *corrected = true;
            } else {
                error(tr("<strong>Error: </strong>Object 0x%1: The correction could not be written to the project.")
                          .arg(hex4(commIndex)));
            }
        }
    }
}

// Every RPDO (0x1400-0x15FF) and TPDO (0x1800-0x19FF) communication object needs its mapping
// object 0x200 above it, and gets hints for sub-indices 1 and 2. After that, each TPDO's inhibit
// time is weighed against its event timer.
void ModelChecker::checkPdoCommunicationObjects()
{
    const QList<quint16> tpdoComm = indexList(0x1800, 0x19FF);
    for (const quint16 comm : indexList(0x1400, 0x15FF) + tpdoComm) {
        if (!hasIdx(comm + 0x200))
            error(tr("<strong>Error: </strong>Object 0x%1: The corresponding PDO mapping object 0x%2 does not exist.")
                      .arg(hex4(comm), hex4(comm + 0x200)));

        // One record for both reads: a missing sub-index 2 is judged by sub-index 1's flags.
        ObjectDataBase::SUBINDEX_DATA_T sub;
        readSub(comm, 1, sub);
        if (!defaultGoesToEds(sub))
            report(tr("<strong>Hint: </strong>Subindex 1 of 0x%2 should have its default value in the EDS file.")
                       .arg(hex4(comm)));
        readSub(comm, 2, sub);
        if (!defaultGoesToEds(sub))
            report(tr("<strong>Hint: </strong>Subindex 2 of 0x%2 should have its default value in the EDS file.")
                       .arg(hex4(comm)));
    }

    for (const quint16 comm : tpdoComm) {
        ObjectDataBase::SUBINDEX_DATA_T inhibitTime;
        ObjectDataBase::SUBINDEX_DATA_T eventTimer;
        // The comparison only runs for TPDOs where both sub-index 5 and sub-index 3 can be read.
        if (!readSub(comm, 5, eventTimer) || !readSub(comm, 3, inhibitTime))
            continue;
        const quint32 inhibit = Helper::toUInt32(inhibitTime.defaultvalue);
        // Example: an inhibit time of 50 (5 ms) with an event timer of 5 gives 50/10 = 5 >= 5, so
        // it warns; an event timer of 6 passes; an event timer of 0 never warns.
        const quint32 event = Helper::toUInt32(eventTimer.defaultvalue);
        // The inhibit time counts 100 us, the event timer 1 ms.
        if (event != 0 && inhibit / 10 >= event)
            report(tr("<strong>Warning: </strong>Subindex 3 and 5 of 0x%1: Event timer value should be greater than inhibit time value.")
                       .arg(hex4(comm)));
    }
}

// SRDO communication objects 0x1301-0x1340 need a mapping object 0x80 above them. Each entry of
// mapping objects 0x1381-0x13BF must point to an existing object whose implementation is 2 and
// whose PDO mapping is allowed.
void ModelChecker::checkSrdos()
{
    for (const quint16 comm : indexList(0x1301, 0x1340)) {
        if (!hasIdx(comm + 0x80))
            error(tr("<strong>Error: </strong>Object 0x%1: The corresponding SRDO mapping object 0x%2 does not exist.")
                      .arg(hex4(comm), hex4(comm + 0x80)));
    }

    for (const quint16 mapIndex : indexList(0x1381, 0x13BF)) {
        const QString mapHex = hex4(mapIndex);
        for (const quint8 s : subIndexList(mapIndex, 1)) {
            // SRDO entries are decoded with the same index, sub-index and length layout as PDO
            // entries.
            const MappingEntry entry = decodeEntry(subDefault(mapIndex, s));
            // The creator's unused entries hold 0: they map nothing.
            if (entry.index == 0 && entry.subIndex == 0 && entry.length == 0)
                continue;
            const QString mappedIdx = hex4(entry.index);
            const QString mappedSub = hex2(entry.subIndex);
            ObjectDataBase::SUBINDEX_DATA_T mapped;
            if (readSub(entry.index, entry.subIndex, mapped)) {
                if (mapped.implementation != 2)
                    error(tr("<strong>Error: </strong>Object 0x%1: The object 0x%2:%3 mapped into an SRDO must be an application variable.")
                              .arg(mapHex, mappedIdx, mappedSub));
                if (notMappable(mapped))
                    error(tr("<strong>Error: </strong>Object 0x%1: The PDO mapping must be enabled for object 0x%2:%3 to use it in an SRDO.")
                              .arg(mapHex, mappedIdx, mappedSub));
            } else {
                error(tr("<strong>Error: </strong>Object 0x%1: The object 0x%2:%3 mapped into an SRDO does not exist.")
                          .arg(mapHex, mappedIdx, mappedSub));
            }
        }
    }
}

// Turns the flags that checkPdos gathered into findings. Bitwise mapping with granularity 8 gives
// a warning, and bitwise mapping that is not enabled gives an error. Dynamic mapping with
// granularity 0 gives an error.
void ModelChecker::checkMappingFlags(const ModelCheckerLineState &state)
{
    if (state.bitwiseMappingUsed) {
        if (granularity == 8)
            report(tr("<strong>Warning: </strong>Bitwise mapping cannot be used with a granularity of 8. Correct device description settings or PDO mapping."));
        if (!state.bitwiseMappingEnabled)
            error(tr("<strong>Error: </strong>Bitwise mapping not enabled in general settings. Correct general settings or PDO mapping."));
    }
    if (state.dynamicMappingUsed && granularity == 0)
        error(tr("<strong>Error: </strong>Dynamic mapping cannot be used with a granularity of 0. Correct device description settings or PDO mapping."));
}
