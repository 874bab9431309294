/*
 * Rewrites settings and entries that older projects stored in older forms, through the database
 * set by setDataBase(). Without a database every correction returns true and changes nothing. A
 * correction whose condition does not hold writes nothing. Otherwise it returns whether every
 * write went through, except doJ1939Correction, which returns what fixEdpDpPGNNumbers() returns.
 * Writes that belong together run in one runInTransaction call, so a failure leaves neither of
 * them.
 */
#include "projectconverter.h"

#include "helper.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMap>
#include <QSettings>

namespace {

quint8 lowByteOfDecimal(const QString &text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    // Only decimal text parses; anything else gives 0, and larger numbers keep their low byte,
    // e.g. "300" gives 44.
    return ok ? static_cast<quint8>(value & 0xFF) : 0;
}

} // namespace

ProjectConverter::ProjectConverter(QObject *parent)
    : QObject(parent)
{
}

bool ProjectConverter::setDataBase(ObjectDataBase *db)
{
    // database is a QPointer, so it reads null again once the database object is destroyed.
    database = db;
    return true;
}

bool ProjectConverter::doGenericCorrection()
{
    qCDebug(lcDatabase) << Q_FUNC_INFO;
    if (!database)
        return true;
    // Only the value 1 starts the change; afterwards the switch reads 0, so a second run finds
    // nothing to do.
    if (Helper::toInt64(database->getGeneralSetting(QStringLiteral("drv_group_filter"))) != 1)
        return true;
    // The switch goes off only together with the define that replaces it.
    return database->runInTransaction([this]() {
        // The define is appended to the existing hardware defines, not put in their place.
        const QString defines = database->getGeneralSetting(QStringLiteral("hw_defines"))
            + QStringLiteral("\n\n /* old group filter setting */\n#define CO_DRV_GROUP_FILTER 1u\n");
        return database->setGeneralSetting(QStringLiteral("hw_defines"), defines)
               && database->setGeneralSetting(QStringLiteral("drv_group_filter"), QStringLiteral("0"));
    });
}

bool ProjectConverter::doStackSettingsCorrection()
{
    qCDebug(lcDatabase) << Q_FUNC_INFO;
    if (!database)
        return true;

    bool ok = true;
    // Only an empty project path is filled from the application settings, read under the
    // organization and the application's "AppNameWithVersion" property.
    if (database->getMiscSetting(QStringLiteral("costackpath")).isEmpty()) {
        QSettings settings(QCoreApplication::organizationName(),
                           qApp ? qApp->property("AppNameWithVersion").toString() : QString());
        const QString stackPath =
            settings.value(QStringLiteral("General/costackpath"), QString()).toString();
        if (!stackPath.isEmpty())
            ok = database->setMiscSetting(QStringLiteral("costackpath"), stackPath) && ok;
    }

    const QList<quint8> lines = database->getNodeList();
    if (!lines.isEmpty()) {
        const QString masters = database->getGeneralSetting(QStringLiteral("co_ml_ms"));
        // Only a comma-separated value is moved: it becomes nmtmaster, and co_ml_ms is emptied in
        // the same transaction.
        if (masters.contains(QLatin1Char(','))) {
            ok = database->runInTransaction([&]() {
                return database->setGeneralSetting(QStringLiteral("nmtmaster"), masters)
                       && database->setGeneralSetting(QStringLiteral("co_ml_ms"), QString());
            }) && ok;
        }
    }

    // A count without its switch comes from versions that had no switch.
    for (const QString &kind : {QStringLiteral("server"), QStringLiteral("client")}) {
        const QString enabledItem = QStringLiteral("usdo_%1_enabled").arg(kind);
        const quint8 enabled = lowByteOfDecimal(database->getGeneralSetting(enabledItem));
        const quint8 count =
            lowByteOfDecimal(database->getGeneralSetting(QStringLiteral("usdo_%1_cnt").arg(kind)));
        // E.g. switch "0" with count "2" sets the switch to "1"; a count of "256" has low byte 0
        // and is left alone.
        if (enabled == 0 && count != 0)
            ok = database->setGeneralSetting(enabledItem, QStringLiteral("1")) && ok;
    }

    for (const quint8 line : lines) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        // On each line, sub-index 0 of object 0x1032 with implementation 1 is set to 0 and written
        // back through addSubIndex.
        if (database->getSubIndex(line, 0x1032, 0, sub) && sub.implementation == 1) {
            sub.implementation = 0;
            ok = database->addSubIndex(line, 0x1032, 0, sub) && ok;
        }
    }
    return ok;
}

bool ProjectConverter::doEnergyBusCorrection()
{
    qCDebug(lcDatabase) << "ProjectConverter::doEnergyBusCorrection()";
    if (!database)
        return true;
    constexpr int lastDevice = 48;
    const auto deviceItem = [](qlonglong number) { return QStringLiteral("device_%1").arg(number); };
    const auto kindItem = [](qlonglong number) { return QStringLiteral("sec_%1_kind").arg(number); };

    QMap<qlonglong, qlonglong> kinds;
    const QStringList items = database->getEnergyBusSettingItems();
    // Kinds are read before any rewrite, keyed by the old number, so a renumbered device finds its
    // old kind after the kind item of that number has been overwritten.
    for (int i = 0; i <= lastDevice; ++i) {
        if (items.contains(kindItem(i)))
            kinds.insert(i, Helper::toInt64(database->getEnergyBusSetting(kindItem(i))));
    }

    const int count = static_cast<int>(
        Helper::toInt64(database->getEnergyBusSetting(QStringLiteral("device_cnt"))) & 0xFF);

    bool ok = true;
    // E.g. device_cnt 3 removes device_4 to device_48 and their kind items.
    for (int j = count + 1; j <= lastDevice; ++j) {
        ok = database->removeEnergyBusSetting(deviceItem(j)) && ok;
        ok = database->removeEnergyBusSetting(kindItem(j)) && ok;
    }

    // Device j must start with the number j; a security device keeps the kind of its old number.
    for (int j = 1; j <= count; ++j) {
        const QString value = database->getEnergyBusSetting(deviceItem(j));
        const QStringList parts = value.split(QLatin1Char(' '));
        // The first space-separated word of a device's value is its number.
        const qlonglong oldNumber = Helper::toInt64(parts.first());
        if (oldNumber == j)
            continue;
        qCDebug(lcDatabase) << "correct " << value;
        // E.g. device_2 "5 Security x" becomes "2 Security x", and sec_2_kind takes the kind that
        // sec_5_kind held.
        QString corrected = QString::number(j) + QLatin1Char(' ');
        for (int part = 1; part < parts.size(); ++part)
            corrected += parts.at(part) + QLatin1Char(' ');
        ok = database->setEnergyBusSetting(deviceItem(j), corrected.trimmed()) && ok;
        // The second word marks a security device when it holds "ecurity" in any case; the kind is
        // copied only when the old number had one.
        if (parts.size() > 1 && parts.at(1).contains(QLatin1String("ecurity"), Qt::CaseInsensitive)
            && kinds.contains(oldNumber))
            ok = database->setEnergyBusSetting(kindItem(j), QString::number(kinds.value(oldNumber)))
                 && ok;
    }

    for (int j = 1; j <= count; ++j) {
        // After renumbering, each device whose value lacks "security" loses its kind item.
        if (!database->getEnergyBusSetting(deviceItem(j)).contains(QLatin1String("security"),
                                                                    Qt::CaseInsensitive))
            ok = database->removeEnergyBusSetting(kindItem(j)) && ok;
    }
    return ok;
}

bool ProjectConverter::doJ1939Correction()
{
    if (!database)
        return true;
    // The results of updatePGNMappingCounts() and fixSafePGNSafetyTypes() are not used.
    database->updatePGNMappingCounts();
    const bool moved = database->fixEdpDpPGNNumbers();
    database->fixSafePGNSafetyTypes();
    return moved;
}

bool ProjectConverter::doAddressClaimCorrection()
{
    if (!database)
        return true;
    constexpr quint32 addressClaim = 0xEE00;
    bool ok = true;
    // The PGN is deleted in the transmit direction on every line; the loop goes on after a failed
    // delete.
    for (const quint8 line : database->getNodeList())
        ok = database->deletePGN(line, addressClaim, ObjectDataBase::DirectionTransmit) && ok;
    return ok;
}
