#include "objectdatabase.h"
#include "projectschema.h"

#include <QDebug>
#include <QSqlError>

// The five item/value tables. Table names below are fixed literals; items and values are
// always bound, so a quote, a semicolon or SQL text in either is stored as it is.

namespace {

const QString generalTable = QStringLiteral("GeneralSettings");
const QString descriptionTable = QStringLiteral("DescriptionSettings");
const QString energyBusTable = QStringLiteral("EnergyBusSettings");
const QString j1939Table = QStringLiteral("J1939Settings");
const QString miscTable = QStringLiteral("MiscSettings");

// One default description row. Both strings are read through QLatin1String, so they must be
// Latin-1 text.
struct DescriptionDefault
{
    const char *item;
    const char *value;
};

// A new line's device description, in the order they are added.
const DescriptionDefault descriptionDefaults[] = {
    {"BaudRate_10", "0"},    {"BaudRate_20", "0"},   {"BaudRate_50", "0"},
    {"BaudRate_125", "1"},   {"BaudRate_250", "1"},  {"BaudRate_500", "0"},
    {"BaudRate_800", "0"},   {"BaudRate_1000", "0"}, {"Dummy0001", "0"},
    {"Dummy0002", "0"},      {"Dummy0003", "0"},     {"Dummy0004", "0"},
    {"Dummy0005", "0"},      {"Dummy0006", "0"},     {"Dummy0007", "0"},
    {"LSS_Supported", "0"},  {"SelfStarting", "0"},  {"VendorName", ""},
    {"ProductName", ""},     {"CreatedBy", ""},      {"ModifiedBy", ""},
    {"FileVersion", "1"},    {"FileRevision", "1"},  {"OrderCode", "0815-BUY-ME"},
    {"Granularity", "0"},    {"Comment", ""},        {"AdditionalSections", ""},
};

// Line 0's own description items; several of them ("BaudRate_10") look like another line's
// suffixed item and must survive the removal of that line.
bool isLineZeroDefaultItem(const QString &item)
{
    // Compares exact names and strips no suffix, so "VendorName_3" gives false while "BaudRate_10"
    // gives true.
    for (const DescriptionDefault &d : descriptionDefaults) {
        if (item == QLatin1String(d.item))
            return true;
    }
    return false;
}

QString lineSuffix(quint8 line)
{
    return QLatin1Char('_') + QString::number(line);
}

} // namespace

// ---- Generic item/value access -----------------------------------------------------------------

QString ObjectDataBase::readSetting(const QString &table, const QString &item)
{
    return readValue(QStringLiteral("select value from %1 where item = ?").arg(table), {item})
        .toString();
}

bool ObjectDataBase::hasSetting(const QString &table, const QString &item)
{
    return hasRow(QStringLiteral("select item from %1 where item = ?").arg(table), {item});
}

// Reads first so that storing an equal value writes nothing and announces nothing, which leaves
// the project unmarked.
bool ObjectDataBase::writeSetting(const QString &table, const QString &item, const QString &value,
                                  ChangeType type, quint8 line)
{
    SqlRows query;
    bool ok;
    // A failed select is handled like a missing row and falls through to an insert.
    if (execBound(query, QStringLiteral("select value from %1 where item = ?").arg(table), {item})
        && query.next()) {
        if (query.value(0).toString() == value)
            return true;
        ok = execBound(query, QStringLiteral("update %1 set value = ? where item = ?").arg(table),
                       {value, item});
    } else {
        // The schema's insert statement takes item then value, in the order bound here.
        ok = execBound(query, ProjectSchema::insertStatement(*ProjectSchema::table(table)),
                       {item, value});
    }
    if (!ok) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << table << item << query.lastError().text();
        // setLastError's result is returned as the failure value, with the SQL error text in the
        // message.
        return setLastError(tr("Item %1 of %2 could not be stored: %3")
                                .arg(item, table, query.lastError().text()));
    }
    // Reached only after a real write, so listeners see each stored change once with the caller's
    // type and line.
    ChangeSet change;
    change.type = type;
    change.line = line;
    announce(change);
    return true;
}

// A failed query gives an empty list, the same as an empty table, and rows come in the database's
// order because no order is requested.
QStringList ObjectDataBase::settingItems(const QString &table)
{
    QStringList items;
    SqlRows query;
    if (!execQuery(query, QStringLiteral("select item from %1").arg(table)))
        return items;
    while (query.next())
        items.append(query.value(0).toString());
    return items;
}

QList<QPair<QString, QString>> ObjectDataBase::settingRows(const QString &table)
{
    QList<QPair<QString, QString>> rows;
    SqlRows query;
    if (!execQuery(query, QStringLiteral("select item, value from %1").arg(table)))
        return rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString()});
    return rows;
}

QString ObjectDataBase::descriptionItem(const QString &item, quint8 line)
{
    // For example, ("VendorName", 0) gives "VendorName" and ("VendorName", 2) gives
    // "VendorName_2".
    return line == 0 ? item : item + lineSuffix(line);
}

// ---- Getters -----------------------------------------------------------------------------------

QString ObjectDataBase::getGeneralSetting(const QString &item)
{
    return readSetting(generalTable, item);
}

QString ObjectDataBase::getDescriptionSetting(const QString &item)
{
    // Uses currentLine, so the result depends on which line the project currently addresses.
    return getDescriptionSetting(item, currentLine);
}

QString ObjectDataBase::getDescriptionSetting(const QString &item, quint8 line)
{
    return readSetting(descriptionTable, descriptionItem(item, line));
}

QString ObjectDataBase::getEnergyBusSetting(const QString &item)
{
    return readSetting(energyBusTable, item);
}

QString ObjectDataBase::getJ1939Setting(const QString &item)
{
    return readSetting(j1939Table, item);
}

QString ObjectDataBase::getMiscSetting(const QString &item)
{
    return readSetting(miscTable, item);
}

PerLineList ObjectDataBase::getGeneralSettingList(const QString &item)
{
    // Splits the stored text over the current line list, and a line without an element reads the
    // item's default.
    return PerLineList(getGeneralSetting(item), getLineList(), PerLineList::defaultFor(item));
}

PerLineList ObjectDataBase::getJ1939SettingList(const QString &item)
{
    return PerLineList(getJ1939Setting(item), getLineList(), PerLineList::defaultFor(item));
}

QString ObjectDataBase::getGeneralSettingForLine(const QString &item, quint8 line)
{
    // Reads the whole list and returns only this line's element.
    return getGeneralSettingList(item).element(line);
}

QString ObjectDataBase::getJ1939SettingForLine(const QString &item, quint8 line)
{
    return getJ1939SettingList(item).element(line);
}

// ---- Setters -----------------------------------------------------------------------------------

bool ObjectDataBase::setGeneralSetting(const QString &item, const QString &value)
{
    return writeSetting(generalTable, item, value, GeneralSettingChanged, 0);
}

bool ObjectDataBase::setDescriptionSetting(const QString &item, const QString &value)
{
    return setDescriptionSetting(item, value, currentLine);
}

bool ObjectDataBase::setDescriptionSetting(const QString &item, const QString &value, quint8 line)
{
    return writeSetting(descriptionTable, descriptionItem(item, line), value,
                        DescriptionSettingChanged, line);
}

bool ObjectDataBase::setEnergyBusSetting(const QString &item, const QString &value)
{
    return writeSetting(energyBusTable, item, value, EnergyBusSettingChanged, 0);
}

bool ObjectDataBase::setMiscSetting(const QString &item, const QString &value)
{
    // While updates are blocked, nothing is written and false is returned without setting a last
    // error.
    if (blockUpdates)
        return false;
    return writeSetting(miscTable, item, value, MiscSettingChanged, 0);
}

bool ObjectDataBase::setJ1939Setting(const QString &item, const QString &value)
{
    if (blockUpdates)
        return false;
    return writeSetting(j1939Table, item, value, J1939SettingChanged, 0);
}

bool ObjectDataBase::setGeneralSettingForLine(const QString &item, const QString &value,
                                              quint8 line)
{
    // Writing back what a line reads is no change (and no mark of the project); an item the
    // project lacks is still created, so it holds every item a page shows.
    const PerLineList list = getGeneralSettingList(item);
    // Both tests must hold: an absent item is written even when the value equals the line's
    // default, so the row gets created.
    if (list.keeps(line, value) && hasSetting(generalTable, item))
        return true;
    // withElement returns the whole list text, and writeSetting skips the write if that text is
    // unchanged.
    return setGeneralSetting(item, list.withElement(line, value));
}

bool ObjectDataBase::addLineElement(const QString &item, quint8 line)
{
    // An absent item is stored empty: every line reads its default.
    return setGeneralSetting(item, getGeneralSettingList(item).withLineAdded(line));
}

bool ObjectDataBase::setJ1939SettingForLine(const QString &item, const QString &value, quint8 line)
{
    if (blockUpdates)
        return false;
    const PerLineList list = getJ1939SettingList(item);
    if (list.keeps(line, value) && hasSetting(j1939Table, item))
        return true;
    return setJ1939Setting(item, list.withElement(line, value));
}

// ---- Item lists and existence tests ------------------------------------------------------------

QStringList ObjectDataBase::getGeneralSettingItems()
{
    return settingItems(generalTable);
}

QStringList ObjectDataBase::getDescriptionSettingItems()
{
    return settingItems(descriptionTable);
}

QStringList ObjectDataBase::getEnergyBusSettingItems()
{
    return settingItems(energyBusTable);
}

QStringList ObjectDataBase::getJ1939SettingItems()
{
    return settingItems(j1939Table);
}

bool ObjectDataBase::hasGeneralSetting(const QString &item)
{
    return hasSetting(generalTable, item);
}

bool ObjectDataBase::hasDescriptionSetting(const QString &item)
{
    return hasDescriptionSetting(item, currentLine);
}

bool ObjectDataBase::hasDescriptionSetting(const QString &item, quint8 line)
{
    // Callers pass plain names or names already suffixed for the line.
    QString name = item;
    if (line != 0 && !name.endsWith(lineSuffix(line)))
        name += lineSuffix(line);
    return hasSetting(descriptionTable, name);
}

bool ObjectDataBase::hasEnergyBusSetting(const QString &item)
{
    return hasSetting(energyBusTable, item);
}

bool ObjectDataBase::removeEnergyBusSetting(const QString &item)
{
    SqlRows query;
    // Always uses the EnergyBusSettings table, succeeds also when no row matched, and announces
    // nothing.
    if (execBound(query, QStringLiteral("delete from EnergyBusSettings where item = ?"), {item}))
        return true;
    return setLastError(tr("Item %1 of EnergyBusSettings could not be removed: %2").arg(item, query.lastError().text()));
}

QStringList ObjectDataBase::getLineDependentSettingItems()
{
    return {QStringLiteral("nmtmaster"),
            QStringLiteral("co_node_id"),
            QStringLiteral("co_node_id_fct"),
            QStringLiteral("overwrite_predef"),
            QStringLiteral("receivebuffersize"),
            QStringLiteral("transmitbuffersize"),
            QStringLiteral("isotp_client_con"),
            QStringLiteral("isotp_server_con"),
            QStringLiteral("uds_physical_request_id"),
            QStringLiteral("uds_physical_response_id"),
            QStringLiteral("uds_functional_request_id")};
}

// ---- Description defaults ----------------------------------------------------------------------

bool ObjectDataBase::initDescriptionSettings(quint8 line)
{
    bool ok = true;
    // ok is placed last so that every default is still tried after one fails, and the result is
    // false if any insert failed.
    for (const DescriptionDefault &d : descriptionDefaults)
        ok = addDescriptionSettingDefault(QLatin1String(d.item), QLatin1String(d.value), line) && ok;
    return ok;
}

bool ObjectDataBase::addDescriptionSettingDefault(const QString &item, const QString &value)
{
    return addDescriptionSettingDefault(item, value, currentLine);
}

bool ObjectDataBase::addDescriptionSettingDefault(const QString &item, const QString &value,
                                                  quint8 line)
{
    // The name is suffixed here and passed on, and hasDescriptionSetting does not add the suffix a
    // second time.
    const QString name = descriptionItem(item, line);
    // An item already present keeps its stored value, so running the defaults again changes
    // nothing.
    if (hasDescriptionSetting(name, line))
        return true;
    SqlRows query;
    // Inserts without announcing, and a failure only returns false without setting a last error.
    return execBound(query, ProjectSchema::insertStatement("DescriptionSettings"), {name, value});
}

// ---- Copy from another project ------------------------------------------------------------------

bool ObjectDataBase::rebuildSettingsTables(ObjectDataBase *source)
{
    if (!source)
        return setLastError(tr("No project to copy the settings from."));
    // Rows are copied as stored, whatever line the source currently addresses.
    const auto generalRows = source->settingRows(generalTable);
    const auto descriptionRows = source->settingRows(descriptionTable);
    QString reason;
    // Both tables are replaced together or not at all.
    const bool ok = runInTransaction([&]() {
        for (const auto &[table, rows] : {qMakePair(generalTable, generalRows),
                                           qMakePair(descriptionTable, descriptionRows)}) {
            SqlRows query;
            // Dropping and recreating gives the table the current schema rather than the layout it
            // had before.
            if (!execQuery(query, QStringLiteral("drop table %1").arg(table))
                || !execQuery(query, ProjectSchema::createStatement(*ProjectSchema::table(table)))) {
                // Keeps the failing step's error text so it can be reported after the transaction
                // ends.
                reason = query.lastError().text();
                return false;
            }
            for (const auto &row : rows) {
                if (!execBound(query, ProjectSchema::insertStatement(*ProjectSchema::table(table)),
                               {row.first, row.second})) {
                    reason = query.lastError().text();
                    return false;
                }
            }
        }
        return true;
    });
    if (!ok)
        return setLastError(tr("The settings could not be copied: %1").arg(reason));
    return true;
}

// ---- Removal of a line -------------------------------------------------------------------------

void ObjectDataBase::removeLineDescriptionSettings(quint8 line)
{
    const QString suffix = lineSuffix(line);
    const QStringList items = getDescriptionSettingItems();
    for (const QString &item : items) {
        if (!item.endsWith(suffix) || isLineZeroDefaultItem(item))
            continue;
        SqlRows query;
        // Errors are ignored, so one failed delete does not stop the rest.
        execBound(query, QStringLiteral("DELETE FROM DescriptionSettings WHERE item = ?"), {item});
    }
}

void ObjectDataBase::removeLineGeneralSettings(quint8 line)
{
    removeLineListSettings(generalTable, line);
}

void ObjectDataBase::removeLineJ1939Settings(quint8 line)
{
    removeLineListSettings(j1939Table, line);
}

void ObjectDataBase::removeLineListSettings(const QString &table, quint8 line)
{
    // Items whose name contains this text belong to the line as a whole and are deleted rather
    // than reduced.
    const QString lineType = ProjectLines::lineTypeItem(line);
    // The node row may already be gone; the line still owns its element.
    QList<quint8> lines = getLineList();
    // PerLineList needs the removed line in the list to find which element to drop.
    if (!lines.contains(line))
        lines.append(line);
    const auto rows = settingRows(table);
    for (const auto &[item, value] : rows) {
        SqlRows query;
        if (item.contains(lineType)) {
            execBound(query, QStringLiteral("DELETE FROM %1 WHERE item = ?").arg(table), {item});
            continue;
        }
        // Defines are C text whose commas are no line separators.
        if (item.endsWith(QLatin1String("defines")))
            continue;
        // The default is empty because only the stored elements matter when removing one of them.
        const QString reduced = PerLineList(value, lines, QString()).withLineRemoved(line);
        // An unchanged value is not written again, so items without an element for this line cost
        // no update.
        if (reduced == value)
            continue;
        // Writes directly instead of through writeSetting, so this reduction is not announced.
        execBound(query, QStringLiteral("update %1 SET value = ? WHERE item = ?").arg(table),
                  {reduced, item});
    }
}
