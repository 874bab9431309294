// The EnergyBus object generation of the wizard page: the CiA 454 dictionary of the configured
// devices is built in a temporary project (dst) from the template database (tpl). Only dst is
// written, an EnergyBus Controller's stack settings included; tpl is read.
// Every write's answer goes through written(): Apply stops before the comparison when any
// failed, since a dictionary that lacks an object would delete it from the project.
#include "ombrel.h"

#include "odlane/cohelper.h"
#include "helper.h"

#include <QDebug>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr quint8 line = 0;
using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// The blocks of external devices follow each other from sub-index 0x80 in this order.
const QStringList &blockOrder()
{
    // The order fixes where each class's external block lies. NetworkCounts::start adds up the
    // external counts of the blocks listed before a key, so reordering moves every later block and
    // the ext_start_pos_ settings written from it.
    static const QStringList order{QStringLiteral("bat"), QStringLiteral("hmi"), QStringLiteral("lmd"),
                                   QStringLiteral("mcu"), QStringLiteral("sec"), QStringLiteral("vc"),
                                   QStringLiteral("manup"), QStringLiteral("manua")};
    return order;
}

bool isActiveClass(const QString &key)
{
    // Classes listed here also receive the template's "act" objects in addVDNObjects. "ebc" is
    // active but has no external block in blockOrder. The test is an exact, case-sensitive match.
    static const QStringList active{QStringLiteral("bat"), QStringLiteral("mcu"), QStringLiteral("vc"),
                                    QStringLiteral("manua"), QStringLiteral("ebc"), QStringLiteral("lmd")};
    return active.contains(key);
}

// The word 0x6000 holds for a device of the class: bit 8, the class code and, for the classes
// that take part in the energy exchange, bit 24.
quint32 deviceWord(const QString &key)
{
    // Example: "bat" gives 0x100 | 0x06 | 0x1000000 = 0x01000106, and "hmi" gives 0x109.
    static const QHash<QString, QPair<quint32, bool>> codes{
        {QStringLiteral("bat"), {0x06, true}},   {QStringLiteral("ebc"), {0x04, true}},
        {QStringLiteral("vc"), {0x05, true}},    {QStringLiteral("mcu"), {0x07, true}},
        {QStringLiteral("lmd"), {0x08, true}},   {QStringLiteral("hmi"), {0x09, false}},
        {QStringLiteral("sec"), {0x0A, false}},  {QStringLiteral("manup"), {0x80, false}},
        {QStringLiteral("manua"), {0x81, false}}};
    // An unknown key falls back to code 0 without bit 24, so its word is just 0x100.
    const QPair<quint32, bool> code = codes.value(key, {0x00, false});
    return 0x100 | code.first | (code.second ? 0x1000000 : 0);
}

QString hexWord(quint32 value, int digits)
{
    // The value is padded with zeros up to digits hex digits but never cut. For example,
    // hexWord(0x60020308, 4) still gives "0x60020308".
    return QStringLiteral("0x%1").arg(value, digits, 16, QLatin1Char('0'));
}

// Settings are decimal; only their low byte counts.
quint8 decimalByte(const QString &text)
{
    // Example: "300" is 300 & 0xFF = 44. Any part of the value above 255 is lost rather than
    // refused.
    return quint8(Helper::toUnsignedDecimal(text) & 0xFF);
}

// The template's objects of a class key (the empty key: the common objects), ascending.
QList<quint16> classObjects(ObjectDataBase *tpl, const QString &key)
{
    // Template objects carry a device_class field that holds a string id. The key is turned into
    // that id and compared as its decimal text. The sort keeps later dependent copies in ascending
    // index order.
    QList<quint16> list =
        tpl->getIndexListWhere(line, QStringLiteral("device_class"), QString::number(tpl->getStringId(key)));
    std::sort(list.begin(), list.end());
    return list;
}

// An object with one sub-index per virtual device.
bool isVdnArray(ObjectDataBase *db, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T record;
    // The record's fwsupported flag marks an array with one entry per virtual device. An object
    // absent from db never counts as one.
    return db->getIndex(line, index, record) && record.fwsupported;
}

bool isVar(ObjectDataBase *db, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T record;
    // VAR objects have no entry to copy per device, so addVDNObjects skips them when adding
    // per-device entries.
    return db->getIndex(line, index, record) && record.objecttype == CANopen::OC_VAR;
}

bool outsideVcBatteryArrays(quint16 index)
{
    // Objects 0x60F0 to 0x60FF are excluded from per-device handling in addVDNObjects. They are
    // copied whole rather than getting one entry per device.
    return index < 0x60F0 || index > 0x60FF;
}

void substituteNames(Sub &sub, quint16 index, quint8 nameNumber, quint8 varNumber)
{
    // The name and the variable name take separate numbers, because the external-device code
    // numbers names and variables differently.
    sub.name = Helper::substituteVariables(sub.name, index, nameNumber, line);
    sub.varname = Helper::substituteVariables(sub.varname, index, varNumber, line);
}

// Copies a template object into dst and drops its sub-index 1, which each device then gets
// under its own sub-index. False when a write failed.
bool copyWithoutFirstEntry(ObjectDataBase *dst, ObjectDataBase *tpl, quint16 index)
{
    // Because of the short-circuit, a failed copy skips the delete, and the caller's written()
    // records the object once either way.
    return dst->copyIndexFrom(tpl, line, index, line, index, true) && dst->deleteSubIndex(line, index, 1);
}

// The name of a copied object with " 1 " replaced, written through its record so that a
// refused write is seen; an absent object is left alone.
bool renameIndex(ObjectDataBase *db, quint16 index, const QString &number)
{
    // An object missing from db counts as success, so the caller notes nothing for it.
    ObjectDataBase::INDEX_DATA_T record;
    if (!db->getIndex(line, index, record))
        return true;
    // Every " 1 " in the name is replaced, spaces included, so number must bring its own spaces.
    // Example: " 2 " turns "Motor 1 Speed" into "Motor 2 Speed".
    record.name.replace(QLatin1String(" 1 "), number);
    return db->addIndex(line, index, record);
}

// An entry that carries values received from elsewhere in the network.
void makeReceived(Sub &sub)
{
    // The access type becomes rww with RPDO mapping. The default is cleared and kept out of the
    // EDS, because the value arrives from the network.
    sub.accesstype = QStringLiteral("rww");
    sub.pdomapping.setValue(PDOMapping::RPDO);
    sub.defaultineds = false;
    sub.defaultvalue.clear();
    sub.writedefaulttoeds = 0;
}

// Local (L), overall (O) and external (A) device counts and the per-class external counts.
struct NetworkCounts
{
    // Sum over every key in mDeviceCount, "ebc" included, not only the keys in blockOrder.
    quint8 local = 0;
    // Comes from ebc_max_dev_number. When that setting is 0, it falls back to local, or to 1 when
    // no device is counted.
    quint8 overall = 0;
    // The difference is taken in quint8 arithmetic. When overall is below local it wraps around,
    // which is why callers test overall < local first.
    quint8 external = 0;
    // Local and external per-class counts exist only for the keys in blockOrder.
    QMap<QString, quint8> localOf;
    QMap<QString, quint8> externalOf;

    int start(const QString &key) const
    {
        // Example: with externalOf bat = 2, hmi = 1, lmd = 0, start("lmd") is 0x80 + 2 + 1 = 0x83,
        // while start("bat") is 0x80. A key not in blockOrder gets 0x80 plus all external counts.
        int start = 0x80;
        for (const QString &block : blockOrder()) {
            if (block == key)
                break;
            start += externalOf.value(block);
        }
        return start;
    }
};

NetworkCounts networkCounts(ObjectDataBase *dst, const QMap<QString, uchar> &deviceCount)
{
    NetworkCounts counts;
    for (const uchar count : deviceCount)
        counts.local = quint8(counts.local + count);
    // Example: mDeviceCount bat = 1, vc = 1, ebc = 1 gives local 3. With ebc_max_dev_number "5",
    // overall is 5 and external is 2.
    const quint8 maximum = quint8(Helper::toUInt32(dst->getEnergyBusSetting(QStringLiteral("ebc_max_dev_number"))));
    counts.overall = maximum != 0 ? maximum : (counts.local != 0 ? counts.local : 1);
    counts.external = quint8(counts.overall - counts.local);
    for (const QString &key : blockOrder()) {
        const quint8 local = deviceCount.value(key);
        // Per-class maxima come from ebc_max_<key>_number. externalOf is worked out class by
        // class, independently of overall - local. Example: ebc_max_bat_number "3" with one local
        // battery gives 2 external batteries.
        const quint8 max = decimalByte(dst->getEnergyBusSetting(QStringLiteral("ebc_max_%1_number").arg(key)));
        counts.localOf.insert(key, local);
        counts.externalOf.insert(key, max > local ? quint8(max - local) : quint8(0));
    }
    return counts;
}

} // namespace

bool Ombrel::writeSub(ObjectDataBase *db, quint16 index, quint8 subIndex, const ObjectDataBase::SUBINDEX_DATA_T &sub)
{
    // This serves both for new entries and for entries read, changed and written back in place. A
    // failure is recorded with the index and sub-index as its label.
    return written(db->addSubIndex(line, index, subIndex, sub), db, subObjectText(index, subIndex));
}

bool Ombrel::writeValue(ObjectDataBase *db, quint16 index, quint8 subIndex, const QString &value)
{
    // Only the default value of an existing sub-object changes. Its other fields stay as they are.
    return written(db->setSubIndexDefaultValue(line, index, subIndex, value), db, subObjectText(index, subIndex));
}

uchar Ombrel::deviceCount(const QString &key) const
{
    // QMap::value returns 0 for a class that was never counted and does not insert the key.
    return mDeviceCount.value(key);
}

void Ombrel::resetDeviceCount()
{
    // Keys are kept and only their counts zeroed, so networkCounts and later generations still
    // iterate every class seen before.
    for (auto it = mDeviceCount.begin(); it != mDeviceCount.end(); ++it)
        it.value() = 0;
}

void Ombrel::addCommonObjects(ObjectDataBase *dst, ObjectDataBase *tpl)
{
    // Only the common objects below 0x2000 come here. Common arrays from 0x5FFF upward arrive with
    // the device at VDN 1 in addVDNObjects.
    for (const quint16 index : classObjects(tpl, QString()))
        if (index < 0x2000)
            written(dst->copyIndexFrom(tpl, line, index, line, index, true), dst, objectText(index));
}

void Ombrel::addVDNObjects(ObjectDataBase *dst, ObjectDataBase *tpl, const QString &deviceClass, uchar vdn)
{
    // The tree shows a class name. The template and settings use its short key.
    QString key = COHelper::convertEBType(deviceClass);
    // An unknown class has no template objects; the empty key would name the common ones.
    if (key.isEmpty())
        key = QStringLiteral("tool");
    const QString offsetItem = QStringLiteral("int_offset_") + key;
    qDebug() << "addVDNObjects" << offsetItem << dst->getEnergyBusSetting(offsetItem) << "->" << vdn;
    // int_offset_<key> records the VDN of the device being added. With several devices of one
    // class, the last one added remains in the setting.
    written(dst->setEnergyBusSetting(offsetItem, QString::number(vdn)),
            dst, tr("EnergyBus setting %1").arg(offsetItem));
    // The instance counts devices within a class, starting at 1. For example, the second battery
    // gets 2 whatever its VDN. operator[] inserts the key on first use.
    const uchar instance = ++mDeviceCount[key];

    // Common arrays: the first device brings the objects, later ones their own entries.
    for (const quint16 index : classObjects(tpl, QString())) {
        if (index < 0x5FFF)
            continue;
        // The device at VDN 1 brings the common arrays whole. Later devices rely on this: they
        // read sub-index 1 back from dst, and an array still missing there is skipped without a
        // note.
        if (vdn == 1) {
            written(dst->copyIndexFrom(tpl, line, index, line, index, true), dst, objectText(index));
            continue;
        }
        Sub sub;
        if (isVdnArray(dst, index) && dst->getSubIndex(line, index, 1, sub)) {
            substituteNames(sub, index, vdn, vdn);
            // Example: the device at VDN 3 gets a copy of entry 1 under sub-index 3, with the
            // names numbered 3.
            writeSub(dst, index, vdn, sub);
        }
    }

    const QList<quint16> own = classObjects(tpl, key);
    // Class objects from 0x5FFF upward become per-device arrays, except for motor controllers (one
    // object per motor) and the 0x60F0 to 0x60FF objects.
    const auto perDevice = [&key](quint16 index) {
        return index >= 0x5FFF && key != QLatin1String("mcu") && outsideVcBatteryArrays(index);
    };
    for (const quint16 index : own) {
        // hasIndex makes only the first device of a class copy the class objects. Later devices of
        // the same class add entries to the objects already in dst.
        if (index < 0x1000 || dst->hasIndex(line, index))
            continue;
        if (perDevice(index))
            written(copyWithoutFirstEntry(dst, tpl, index), dst, objectText(index));
        else
            written(dst->copyIndexFrom(tpl, line, index, line, index, true), dst, objectText(index));
    }
    for (const quint16 index : own) {
        Sub sub;
        // The entry is taken from the template's sub-index 1, not from dst, because
        // copyWithoutFirstEntry removed that entry from dst.
        if (!perDevice(index) || isVar(tpl, index) || !tpl->getSubIndex(line, index, 1, sub))
            continue;
        // Names count within the class, while the sub-index is the VDN. Example: the second
        // battery at VDN 3 writes sub-index 3 named with 2.
        substituteNames(sub, index, instance, instance);
        writeSub(dst, index, vdn, sub);
    }

    if (isActiveClass(key)) {
        for (const quint16 index : classObjects(tpl, QStringLiteral("act"))) {
            if (index < 0x1000)
                continue;
            if (!dst->hasIndex(line, index)) {
                // Active arrays get the same per-device treatment as the class objects, except for
                // motor controllers.
                if (index >= 0x5FFF && key != QLatin1String("mcu"))
                    written(copyWithoutFirstEntry(dst, tpl, index), dst, objectText(index));
                else
                    written(dst->copyIndexFrom(tpl, line, index, line, index, true), dst, objectText(index));
            }
            Sub sub;
            // The template entry is written under the device's VDN first, then read back from dst
            // and written again with names numbered by the VDN. Non-array objects that already
            // have an entry at that VDN are only renamed.
            if (index >= 0x5FFF && isVdnArray(dst, index) && tpl->getSubIndex(line, index, 1, sub))
                writeSub(dst, index, vdn, sub);
            if (dst->getSubIndex(line, index, vdn, sub)) {
                substituteNames(sub, index, vdn, vdn);
                writeSub(dst, index, vdn, sub);
            }
        }
        // Setting maxima is the EBC's business: a battery or load monitor has none, a motor
        // controller no voltage and a converter no input current to set.
        QList<quint16> notSet;
        if (key == QLatin1String("bat") || key == QLatin1String("lmd"))
            notSet = {0x6046, 0x604A, 0x604B};
        else if (key == QLatin1String("mcu"))
            notSet = {0x6046};
        else if (key == QLatin1String("vc"))
            notSet = {0x604A};
        // The whole object is deleted from dst. A later active device of another class copies it
        // again from the template, because the hasIndex check above no longer finds it.
        for (const quint16 index : std::as_const(notSet))
            written(dst->deleteIndex(line, index), dst, objectText(index));
    }

    // A second motor controller gets the template's motor objects shifted by one index. Example:
    // 0x62E8 is copied to 0x62E9 and renamed with " 2 ".
    if (key == QLatin1String("mcu") && instance > 1) {
        for (const quint16 index : own) {
            if (index < 0x5FFF)
                continue;
            const quint16 target = quint16(index + 1);
            // When the copy fails, the rename and sub-object rewrites are skipped, since there is
            // no object to change.
            if (!written(dst->copyIndexFrom(tpl, line, index, line, target, true), dst, objectText(target)))
                continue;
            written(renameIndex(dst, target, QStringLiteral(" 2 ")), dst, objectText(target));
            for (const quint8 subIndex : dst->getSubIndexList(line, target, 1)) {
                Sub sub;
                if (!dst->getSubIndex(line, target, subIndex, sub))
                    continue;
                sub.name.replace(QLatin1String(" 1 "), QLatin1String(" 2 "));
                if (writeSub(dst, target, subIndex, sub))
                    written(setVarNameInstance(dst, line, target, subIndex, 1), dst, subObjectText(target, subIndex));
            }
        }
    }

    // The device at VDN 1 keeps the template's PDOs exactly as copied. Every other device gets
    // shifted copies from addInstancePDOs.
    if (vdn != 1)
        addInstancePDOs(dst, tpl, vdn, instance, key);
    // Example: a battery at VDN 2 writes "0x01000106" into 0x6000 sub-index 2.
    writeValue(dst, 0x6000, vdn, hexWord(deviceWord(key), 8));
}

void Ombrel::addInstancePDOs(ObjectDataBase *dst, ObjectDataBase *tpl, uchar vdn, uchar instance,
                             const QString &key)
{
    // Copies are made inside dst from the class's PDO objects already copied there by
    // addVDNObjects, so this must run after those copies.
    for (const quint16 index : classObjects(tpl, key)) {
        if (index < 0x1400 || index > 0x1BFF)
            continue;
        // Example: for the second battery (instance 2), template 0x1800 goes to 0x1801 and 0x1A00
        // to 0x1A01. For instance 1 the target is the object itself.
        const quint16 target = quint16(index + instance - 1);
        written(dst->copyIndex(line, index, line, target), dst, objectText(target));
        if (index >= 0x1800 && index <= 0x19FF) {
            // The COB-ID in sub-index 1 rises by the same offset as the PDO number. For instance
            // 2, a default of 0x190 becomes "0x0191".
            const quint32 cobId = Helper::toUInt32(dst->getSubIndexDefaultValue(line, target, 1)) + instance - 1;
            writeValue(dst, target, 1, hexWord(cobId, 4));
        } else if (index >= 0x1A00) {
            for (const quint8 subIndex : dst->getSubIndexList(line, target, 1)) {
                const quint32 entry = Helper::toUInt32(dst->getSubIndexDefaultValue(line, target, subIndex));
                // A mapping entry is index << 16 | sub-index << 8 | length. Example: 0x60020108
                // for the device at VDN 3 becomes 0x60020308.
                quint32 mapped = entry >> 16;
                quint32 mappedSub = (entry >> 8) & 0xFF;
                // The motor values are one object per motor, every other object an array per device.
                if (mapped == 0x62E8)
                    mapped += instance - 1;
                else
                    mappedSub = vdn;
                writeValue(dst, target, subIndex, hexWord(mapped << 16 | mappedSub << 8 | (entry & 0xFF), 4));
            }
        }
    }
}

void Ombrel::addSecExtension(ObjectDataBase *dst, ObjectDataBase *tpl, uchar count)
{
    for (const quint16 index : classObjects(tpl, QStringLiteral("sec"))) {
        if (index < 0x5FFF)
            continue;
        // Every class object from 0x5FFF upward is copied whole, even when dst already has it.
        written(dst->copyIndexFrom(tpl, line, index, line, index, true), dst, objectText(index));
        Sub sub;
        if (!isVdnArray(tpl, index) || !tpl->getSubIndex(line, index, 1, sub))
            continue;
        // Example: count 4 adds copies of entry 1 under sub-indices 2 and 3. A count of 2 or less
        // adds none.
        for (int subIndex = 2; subIndex < count; ++subIndex)
            writeSub(dst, index, quint8(subIndex), sub);
    }
}

void Ombrel::addEBCStackSettings(ObjectDataBase *dst, ObjectDataBase *tpl)
{
    // Without both databases nothing can be written, so the reason goes into generationFailures()
    // instead.
    if (!dst || !tpl) {
        mFailures.append(tr("EnergyBus Controller stack settings: no temporary project to write them into"));
        return;
    }
    // The setting is read as a decimal number, and any nonzero value counts as "in a charger".
    const bool inCharger = Helper::toUnsignedDecimal(dst->getEnergyBusSetting(QStringLiteral("ebc_in_charger"))) != 0;
    // In a charger the EBC consumes SYNC, elsewhere it produces it every 100 ms.
    writeValue(dst, 0x1005, 0, inCharger ? QStringLiteral("0x00000080") : QStringLiteral("0x40000080"));
    // 0x1006 holds the SYNC cycle period in microseconds, so 100000 is the 100 ms named above.
    writeValue(dst, 0x1006, 0, QStringLiteral("100000"));

    // A network master needs every stack event. The settings go into dst, which holds the
    // project's own: they reach the project with the objects, when the review is accepted.
    const auto general = [this, dst](const QString &item, const QString &value) {
        written(dst->setGeneralSetting(item, value), dst, tr("setting %1").arg(item));
    };
    const auto description = [this, dst](const QString &item, const QString &value) {
        written(dst->setDescriptionSetting(item, value, line), dst, tr("description setting %1").arg(item));
    };
    for (const char *event : {"event_sdo_server_read", "event_sdo_server_write", "event_sdo_server_check_write",
                              "event_pdo", "event_nmt", "event_errctrl", "event_sync", "event_sync_finished",
                              "event_finished", "event_can", "event_sdo_client_read", "event_sdo_client_write",
                              "event_emcy_consumer", "event_store", "event_lss"}) {
        const QString item = QLatin1String(event);
        // Only events whose low byte is zero are switched on. A nonzero value already set in the
        // project is kept.
        if ((Helper::toUInt32(dst->getGeneralSetting(item)) & 0xFF) == 0)
            general(item, QStringLiteral("1"));
    }

    const NetworkCounts counts = networkCounts(dst, mDeviceCount);
    // When too few devices are allowed overall, the per-device extensions below are reduced to
    // their minimum or skipped.
    const bool tooFew = counts.overall < counts.local;

    // Sub-indices 1 and 2 get fixed values chosen by inCharger. The loop below only adds
    // sub-indices from 3 upward, so it never overwrites them.
    writeValue(dst, 0x1016, 1, inCharger ? QStringLiteral("0x1012c") : QStringLiteral("0x7c012c"));
    writeValue(dst, 0x1016, 2, inCharger ? QStringLiteral("0x7c012c") : QStringLiteral("0x7f012c"));
    Sub heartbeat;
    if (tpl->getSubIndex(line, 0x1016, 1, heartbeat)) {
        heartbeat.defaultvalue = QStringLiteral("0x0");
        // One consumer entry per external device, and at least one beyond the two fixed ones.
        const int last = tooFew ? 3 : std::max(3, counts.overall - counts.local + 2);
        for (int subIndex = 3; subIndex <= last && subIndex <= 0xFF; ++subIndex)
            writeSub(dst, 0x1016, quint8(subIndex), heartbeat);
    }

    description(QStringLiteral("Granularity"), QStringLiteral("8"));
    description(QStringLiteral("LSS_Supported"), QStringLiteral("1"));
    // The queue is switched on with a size of 20 only when it is still off. An existing
    // configuration, including its size, stays.
    if (Helper::toUnsignedDecimal(dst->getGeneralSetting(QStringLiteral("sdo_client_queue_supported"))) == 0) {
        general(QStringLiteral("sdo_client_queue_supported"), QStringLiteral("1"));
        general(QStringLiteral("sdo_client_queue_size"), QStringLiteral("20"));
        general(QStringLiteral("sdo_client_queue_internal_access_supported"), QStringLiteral("1"));
    }

    // The master configures the mapping of its local devices' PDOs.
    for (const quint16 index : dst->getIndexList(line, 0x1600, 0x1BFF)) {
        if (index >= 0x1800 && index <= 0x19FF)
            continue;
        for (const quint8 subIndex : dst->getSubIndexList(line, index)) {
            Sub sub;
            if (!dst->getSubIndex(line, index, subIndex, sub))
                continue;
            sub.accesstype = QStringLiteral("rw");
            // Every sub-object of the mapping objects, sub-index 0 included, becomes rw with
            // implementation 0.
            sub.implementation = 0;
            writeSub(dst, index, subIndex, sub);
        }
    }

    Sub consumer;
    if (!tooFew && dst->getSubIndex(line, 0x1028, 1, consumer)) {
        consumer.defaultvalue = QStringLiteral("0x80000000");
        // Example: with 2 external devices, sub-indices 1 to 3 become copies of entry 1 with
        // default 0x80000000. Sub-indices 1 and 2 are then overwritten just below.
        for (int subIndex = 1; subIndex <= counts.external + 1 && subIndex <= 0xFF; ++subIndex)
            writeSub(dst, 0x1028, quint8(subIndex), consumer);
    }
    // These two writes run even with too few devices, on whatever sub-indices 0x1028 has.
    writeValue(dst, 0x1028, 1, inCharger ? QStringLiteral("0x81") : QStringLiteral("0xfc"));
    writeValue(dst, 0x1028, 2, inCharger ? QStringLiteral("0xfc") : QStringLiteral("0xff"));

    // One SDO client per external device.
    if (!tooFew && dst->hasIndex(line, 0x1280))
        for (int k = 1; k < counts.external; ++k)
            written(dst->copyIndex(line, 0x1280, line, quint16(0x1280 + k)), dst, objectText(quint16(0x1280 + k)));

    if (tpl->hasIndex(line, 0x1F80))
        written(dst->copyIndexFrom(tpl, line, 0x1F80, line, 0x1F80, true), dst, objectText(0x1F80));
    for (const quint16 index : {quint16(0x1F85), quint16(0x1F86), quint16(0x1F87), quint16(0x1F88)}) {
        Sub first;
        if (!tpl->hasIndex(line, index)
            || !written(dst->copyIndexFrom(tpl, line, index, line, index, true), dst, objectText(index))
            || !tpl->getSubIndex(line, index, 1, first))
            continue;
        // Each of these objects gets entries 1 to external + 1, all copies of the template's entry
        // 1.
        for (int subIndex = 1; subIndex <= counts.external + 1 && subIndex <= 0xFF; ++subIndex)
            writeSub(dst, index, quint8(subIndex), first);
    }

    // External devices come last: they depend on the counts and objects built above, and their
    // receiving PDOs must escape the mapping loop.
    addEBCExternalDevices(dst, tpl);
}

uchar Ombrel::getExternalStartpos(ObjectDataBase *dst, const QString &key)
{
    // 250 is the start returned and stored for a key outside blockOrder.
    int start = 250;
    if (blockOrder().contains(key)) {
        start = networkCounts(dst, mDeviceCount).start(key);
    } else {
        qDebug() << "getExternalStartpos: should not happen";
    }
    // Each call stores ext_start_pos_<key>, even when the caller discards the return value.
    written(dst->setEnergyBusSetting(QStringLiteral("ext_start_pos_") + key, QString::number(quint8(start))),
            dst, tr("EnergyBus setting %1").arg(QStringLiteral("ext_start_pos_") + key));
    return uchar(start);
}

QString Ombrel::getExternalDeviceName(ObjectDataBase *dst, uchar subIndex)
{
    // The texts are only marked for translation here; they are translated at lookup, so the
    // current language is used.
    static const QMap<QString, const char *> names{
        {QStringLiteral("bat"), QT_TR_NOOP("Battery Pack - external")},
        {QStringLiteral("hmi"), QT_TR_NOOP("Display - external")},
        {QStringLiteral("lmd"), QT_TR_NOOP("Load Monitoring Device - external")},
        {QStringLiteral("mcu"), QT_TR_NOOP("Motor  Controller Unit - external")},
        {QStringLiteral("sec"), QT_TR_NOOP("Security Device  - external")},
        {QStringLiteral("vc"), QT_TR_NOOP("Voltage Controller - external")},
        {QStringLiteral("manup"), QT_TR_NOOP("Manufacturer specific device (passive) - external")},
        {QStringLiteral("manua"), QT_TR_NOOP("Manufacturer specific device (active) - external")}};
    const NetworkCounts counts = networkCounts(dst, mDeviceCount);
    for (const QString &key : blockOrder()) {
        const int start = counts.start(key);
        // Example: with bat start 0x80 and 2 external batteries, sub-indices 0x80 and 0x81 are
        // named "Battery Pack - external".
        if (subIndex >= start && subIndex < start + counts.externalOf.value(key))
            return tr(names.value(key));
    }
    // Any sub-index beyond every class block gets this name, for example the entries above the
    // per-class blocks.
    return tr("unknown - external");
}

int Ombrel::getVoltageConverterVDN() const
{
    // The first converter entry in the tree decides the result.
    for (int i = 0; i < mTree->topLevelItemCount(); ++i) {
        const QString entry = mTree->topLevelItem(i)->text(0);
        if (COHelper::convertEBType(entryClass(entry)) != QLatin1String("vc"))
            continue;
        const int number = entryNumber(entry);
        // The security extension before the converter has no virtual device number.
        const qint8 extension = qint8(mSecurityExtensionPosition);
        return extension > 0 && extension < number ? number - 1 : number;
    }
    // 255 means the tree has no converter.
    return 255;
}

void Ombrel::addExternalRPDOs(ObjectDataBase *dst, ObjectDataBase *tpl, uchar count, const QString &key)
{
    // A class without external devices gets no receiving PDOs.
    if (count == 0)
        return;
    for (const quint16 index : classObjects(tpl, key)) {
        if (index < 0x1800 || index > 0x19FF)
            continue;
        const quint16 tpdo = quint16(index - 0x1800);
        // The count of the mapping's sub-indices minus sub-index 0 gives the number of mapped
        // entries.
        const uchar entries = uchar(tpl->getSubIndexList(line, quint16(0x1A00 + tpdo)).size() - 1);
        // The further devices of a class send on the following PDO numbers.
        for (int i = 0; i < count; ++i)
            addRPDOForTPDO(dst, tpl, quint16(tpdo + i), entries, QString(), tpdo);
    }
}

void Ombrel::addRPDOForTPDO(ObjectDataBase *dst, ObjectDataBase *tpl, ushort rpdo, uchar entries, const QString &,
                            ushort tpdo)
{
    const quint16 communication = quint16(0x1400 + rpdo);
    const quint16 mapping = quint16(0x1600 + rpdo);
    // Both objects start as copies of the template's first RPDO, whatever the class.
    written(dst->copyIndexFrom(tpl, line, 0x1400, line, communication, true), dst, objectText(communication));
    written(dst->copyIndexFrom(tpl, line, 0x1600, line, mapping, true), dst, objectText(mapping));

    ObjectDataBase::INDEX_DATA_T transmit;
    if (tpl->getIndex(line, quint16(0x1800 + tpdo), transmit)) {
        // The text after the last ':' of the transmitting PDO's name names the device. A name
        // without ':' is taken whole.
        const QString device = transmit.name.mid(transmit.name.lastIndexOf(QLatin1Char(':')) + 1);
        // The first receiver keeps the plain device name. Further ones get their ordinal, so RPDO
        // 3 for TPDO 2 is suffixed ": 2." plus the device name.
        const QString number = rpdo != tpdo ? QStringLiteral(" %1.").arg(rpdo - tpdo + 1) : QString();
        for (const quint16 index : {communication, mapping}) {
            ObjectDataBase::INDEX_DATA_T record;
            if (!dst->getIndex(line, index, record))
                continue;
            record.description = transmit.description;
            record.name += QLatin1Char(':') + number + device;
            written(dst->addIndex(line, index, record), dst, objectText(index));
        }
    }
    // Entries 2 up to the TPDO's entry count are copies of entry 1. With one entry or none,
    // nothing is added.
    for (int subIndex = 2; subIndex <= entries; ++subIndex)
        written(dst->copySubIndex(line, mapping, 1, quint8(subIndex)), dst, subObjectText(mapping, quint8(subIndex)));
    // Nothing is mapped until the master configures the receiving side.
    writeValue(dst, mapping, 0, QStringLiteral("0"));
}

void Ombrel::addEBCExternalDevices(ObjectDataBase *dst, ObjectDataBase *tpl)
{
    qDebug() << "addEBCExternalDevices in" << dst << tpl;
    const NetworkCounts counts = networkCounts(dst, mDeviceCount);
    // The stack settings skipped their extensions in this case too, so no external entries are
    // made.
    if (counts.overall < counts.local)
        return;
    const quint8 external = counts.external;
    qDebug() << "internalDevCount" << counts.local << "overallDevCount" << counts.overall << "additonalDevCount"
             << external << "localBatCount" << counts.localOf.value(QStringLiteral("bat")) << "overallBatCount"
             << counts.localOf.value(QStringLiteral("bat")) + counts.externalOf.value(QStringLiteral("bat"))
             << "addBatCount" << counts.externalOf.value(QStringLiteral("bat")) << "localVCCount"
             << counts.localOf.value(QStringLiteral("vc")) << "overallVCCount"
             << counts.localOf.value(QStringLiteral("vc")) + counts.externalOf.value(QStringLiteral("vc"))
             << "addVCCount" << counts.externalOf.value(QStringLiteral("vc"));
    if (external == 0)
        return;
    // Example: 3 external devices give sub-indices 0x80 to 0x82. The value is capped at 0xFF.
    const int lastExternal = std::min(0x7F + external, 0xFF);

    // Common and active arrays: one entry per external device, named after its class block.
    QStringList externalNames;
    // Names are worked out once per sub-index, since each lookup recounts the network.
    for (int subIndex = 0x80; subIndex <= lastExternal; ++subIndex)
        externalNames.append(getExternalDeviceName(dst, quint8(subIndex)));
    // Only arrays already in dst get external entries, because isVdnArray is checked on dst.
    QList<quint16> shared = classObjects(tpl, QString());
    shared += classObjects(tpl, QStringLiteral("act"));
    for (const quint16 index : std::as_const(shared)) {
        Sub first;
        if (index < 0x5FFF || !isVdnArray(dst, index) || !tpl->getSubIndex(line, index, 1, first))
            continue;
        for (int subIndex = 0x80; subIndex <= lastExternal; ++subIndex) {
            Sub sub = first;
            sub.defaultineds = false;
            sub.writedefaulttoeds = 0;
            sub.defaultvalue.clear();
            sub.name = externalNames.at(subIndex - 0x80);
            sub.varname =
                Helper::substituteVariables(sub.varname, index, quint8(subIndex - 0x7F + counts.local), line);
            writeSub(dst, index, quint8(subIndex), sub);
        }
    }
    // The external devices' entries in 0x6001 become read-only and are kept out of the EDS
    // defaults.
    for (int subIndex = 0x80; subIndex <= lastExternal; ++subIndex) {
        Sub sub;
        if (!dst->getSubIndex(line, 0x6001, quint8(subIndex), sub))
            continue;
        sub.accesstype = QStringLiteral("ro");
        sub.defaultineds = false;
        writeSub(dst, 0x6001, quint8(subIndex), sub);
    }

    // The class arrays of batteries, converters and the other classes hold their external
    // devices in the class's block; names count the external devices, variables follow the
    // local ones.
    const auto classBlock = [&](const QString &key, bool copyMissing, const std::function<void(quint16, Sub &)> &adapt) {
        // The start position also stores ext_start_pos_<key> before any entry is written.
        const int start = getExternalStartpos(dst, key);
        const int count = counts.externalOf.value(key);
        const int local = counts.localOf.value(key);
        for (const quint16 index : classObjects(tpl, key)) {
            Sub first;
            if (index < 0x5FFF || !isVdnArray(tpl, index) || !tpl->getSubIndex(line, index, 1, first))
                continue;
            if (copyMissing && !dst->hasIndex(line, index))
                written(copyWithoutFirstEntry(dst, tpl, index), dst, objectText(index));
            // Example: 1 local and 2 external batteries starting at 0x80 write sub-indices 0x80
            // and 0x81. Their names are numbered 1 and 2 and their variables 2 and 3.
            for (int k = 1; k <= count && start + k - 1 <= 0xFF; ++k) {
                Sub sub = first;
                adapt(index, sub);
                sub.name = Helper::substituteVariables(sub.name, index, quint8(k), line) + QLatin1String(" - external");
                sub.varname = Helper::substituteVariables(sub.varname, index, quint8(k + local), line);
                writeSub(dst, index, quint8(start + k - 1), sub);
            }
        }
    };

    if (counts.externalOf.value(QStringLiteral("bat")) > 0)
        classBlock(QStringLiteral("bat"), true, [](quint16 index, Sub &sub) {
            // Only these three battery objects carry values that the EBC receives.
            if (index == 0x6105 || index == 0x6160 || index == 0x6164)
                makeReceived(sub);
        });

    const int externalMcu = counts.externalOf.value(QStringLiteral("mcu"));
    if (externalMcu > 0) {
        (void)getExternalStartpos(dst, QStringLiteral("mcu"));
        const quint8 localMcu = counts.localOf.value(QStringLiteral("mcu"));
        for (const quint16 index : classObjects(tpl, QStringLiteral("mcu"))) {
            if (index < 0x5FFF)
                continue;
            // One object per motor: the external motors follow the local ones.
            for (int offset = 0; offset < externalMcu && index + localMcu + offset <= 0xFFFF; ++offset) {
                const quint16 target = quint16(index + localMcu + offset);
                const quint8 instance = quint8(localMcu + offset);
                if (!dst->hasIndex(line, target))
                    written(dst->copyIndexFrom(tpl, line, index, line, target, true), dst, objectText(target));
                if (offset > 0)
                    written(renameIndex(dst, target, QStringLiteral(" %1 ").arg(offset + 1)), dst, objectText(target));
                // The sub-index count comes from the object in dst, but each entry is read from
                // the template object at the unshifted index.
                const int subCount = dst->getSubIndexList(line, target).size();
                for (int subIndex = 1; subIndex < subCount; ++subIndex) {
                    Sub sub;
                    if (!tpl->getSubIndex(line, index, quint8(subIndex), sub))
                        continue;
                    sub.name += QLatin1String(" - external");
                    if (offset > 0)
                        sub.name.replace(QLatin1String(" 1 "), QStringLiteral(" %1 ").arg(offset + 1));
                    sub.defaultineds = false;
                    // Only sub-indices 2, 4 and 5 of the motor object are received values.
                    if (index == 0x62E8 && (subIndex == 2 || subIndex == 4 || subIndex == 5))
                        makeReceived(sub);
                    // From the template's "[0]", so every motor gets its own element.
                    if (writeSub(dst, target, quint8(subIndex), sub))
                        written(setVarNameInstance(dst, line, target, quint8(subIndex), instance), dst,
                                subObjectText(target, quint8(subIndex)));
                }
            }
        }
    }

    // These classes write their external entries from sub-index 0x80 upward. Variables are
    // numbered one higher than names.
    for (const char *name : {"hmi", "manup", "manua", "lmd"}) {
        const QString key = QLatin1String(name);
        const int count = counts.externalOf.value(key);
        if (count == 0)
            continue;
        (void)getExternalStartpos(dst, key);
        const int local = counts.localOf.value(key);
        for (const quint16 index : classObjects(tpl, key)) {
            Sub first;
            if (index < 0x5FFF || !isVdnArray(tpl, index) || !tpl->getSubIndex(line, index, 1, first))
                continue;
            if (!dst->hasIndex(line, index))
                written(copyWithoutFirstEntry(dst, tpl, index), dst, objectText(index));
            // The count is capped so that no sub-index passes 0xFF.
            for (int k = 0; k < count && 0x80 + k <= 0xFF; ++k) {
                Sub sub = first;
                sub.name = Helper::substituteVariables(sub.name, index, quint8(local + k), line)
                           + QLatin1String(" - external");
                sub.defaultineds = false;
                sub.varname = Helper::substituteVariables(sub.varname, index, quint8(local + k + 1), line);
                writeSub(dst, index, quint8(0x80 + k), sub);
            }
        }
    }

    const bool inCharger = Helper::toUnsignedDecimal(dst->getEnergyBusSetting(QStringLiteral("ebc_in_charger"))) != 0;
    if (counts.externalOf.value(QStringLiteral("vc")) > 0) {
        // Converter entries only drop their EDS defaults; names and variables follow classBlock.
        classBlock(QStringLiteral("vc"), true, [](quint16, Sub &sub) { sub.defaultineds = false; });
        // The converter's view of the batteries is needed only when the EBC sits in the charger.
        if (!inCharger)
            for (int index = 0x60F0; index <= 0x60FC; ++index)
                written(dst->deleteIndex(line, quint16(index)), dst, objectText(quint16(index)));
    }

    // The unset position 255 becomes -1 as qint8, so only a placed extension or a counted security
    // device adds these entries.
    if (qint8(mSecurityExtensionPosition) > 0 || mDeviceCount.value(QStringLiteral("sec")) != 0) {
        (void)getExternalStartpos(dst, QStringLiteral("sec"));
        for (const quint16 index : classObjects(tpl, QStringLiteral("sec"))) {
            Sub first;
            if (index < 0x5FFF || !isVdnArray(tpl, index) || !tpl->getSubIndex(line, index, 1, first))
                continue;
            if (!dst->hasIndex(line, index))
                written(dst->copyIndexFrom(tpl, line, index, line, index, true), dst, objectText(index));
            // One security entry is added per external device of any class, not per external
            // security device.
            for (int k = 0; k < external && 0x80 + k <= 0xFF; ++k) {
                Sub sub = first;
                sub.defaultineds = false;
                sub.writedefaulttoeds = 0;
                sub.defaultvalue.clear();
                sub.name = Helper::substituteVariables(sub.name, index, quint8(counts.local + k), line)
                           + QLatin1String(" - external");
                sub.varname = Helper::substituteVariables(sub.varname, index, quint8(counts.local + k + 1), line);
                writeSub(dst, index, quint8(0x80 + k), sub);
            }
        }
    }

    if (inCharger) {
        // The stored position 255 becomes -1 as qint8, so a missing converter fails the check
        // below.
        const qint8 converter = qint8(getVoltageConverterVDN());
        Sub sub;
        // The converter's 0x6001 entry becomes writable only when its VDN is above 1.
        if (converter > 1 && dst->getSubIndex(line, 0x6001, quint8(converter), sub)) {
            sub.accesstype = QStringLiteral("rw");
            sub.defaultineds = false;
            writeSub(dst, 0x6001, quint8(converter), sub);
        }
    }

    // The EBC receives the process data of the external devices.
    const int lastReceived = std::min(0x80 + counts.overall, 0xFF);
    const auto adaptReceived = [&](quint16 index, const std::function<void(Sub &)> &adapt) {
        for (int subIndex = 0x80; subIndex <= lastReceived; ++subIndex) {
            Sub sub;
            // Only entries already in dst are changed; none are created here.
            if (!dst->getSubIndex(line, index, quint8(subIndex), sub))
                continue;
            adapt(sub);
            writeSub(dst, index, quint8(subIndex), sub);
        }
    };
    // The EBC receives these values from the external devices, so their entries become RPDO-mapped
    // and lose their defaults.
    for (const quint16 index : {0x6002, 0x6020, 0x6022, 0x6023, 0x603E, 0x6040, 0x6042, 0x6046, 0x6047, 0x604A})
        adaptReceived(index, makeReceived);
    adaptReceived(0x6008, [](Sub &sub) {
        sub.accesstype = QStringLiteral("ro");
        sub.defaultineds = false;
    });
    for (const quint16 index : {0x6024, 0x6025})
        adaptReceived(index, [](Sub &sub) { sub.accesstype = QStringLiteral("ro"); });
    for (const quint16 index : {0x6026, 0x6027})
        adaptReceived(index, [](Sub &sub) {
            sub.defaultvalue.clear();
            sub.defaultineds = false;
            sub.writedefaulttoeds = 0;
        });
    // This object keeps "0" as its default even though it is received.
    adaptReceived(0x6311, [](Sub &sub) {
        makeReceived(sub);
        sub.defaultvalue = QStringLiteral("0");
    });
    // The EBC sets no maxima of devices it does not own.
    for (const quint16 index : {0x6046, 0x604A, 0x604B})
        for (int subIndex = 0x80; subIndex <= lastReceived; ++subIndex)
            if (dst->hasSubIndex(line, index, quint8(subIndex)))
                written(dst->deleteSubIndex(line, index, quint8(subIndex)),
                        dst, subObjectText(index, quint8(subIndex)));

    // Receiving PDOs are added class by class in this order; each class with no external devices
    // is skipped inside addExternalRPDOs.
    for (const char *key : {"bat", "lmd", "mcu", "sec", "hmi", "manup", "manua", "vc"})
        addExternalRPDOs(dst, tpl, counts.externalOf.value(QLatin1String(key)), QLatin1String(key));
    qDebug() << "addEBCExternalDevices out";
}
