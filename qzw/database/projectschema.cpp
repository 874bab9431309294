/*
 * Holds the project format as one static list of table descriptions and turns each description
 * into SQL text or a name lookup. tables() builds the list on its first call, and every pointer
 * handed out by table(), tableOf() and Table::column() points into that list, which lives until
 * the program ends. A global table is stored under its bare name; a per-line table is stored as
 * its base name followed by the line number. The create, index and insert texts are all derived
 * from the same column lists, so a column added to a table here appears in each of them.
 */
#include "projectschema.h"

#include <QHash>

#include <map>
#include <tuple>

#include <QRegularExpression>

namespace ProjectSchema {

namespace {

using C = Column;

// Global tables come first and per-line tables (perLine true) after them, which is the creation
// order tables() promises. The last field lists the key columns checked when rows come in from a
// file; an empty list means no key is checked for that table.
QList<Table> makeTables()
{
    // The five settings tables share this column list: each setting is one row, found by its
    // unique item name.
    const QList<Column> settings = {{"item", "text unique"}, {"value", "text"}};
    // A column built with C{..., true} holds ids of the Strings table. A column with an empty
    // type, such as lssslave, is created with its name alone and so has no declared type.
    return {
        // One row per text: string ids are looked up by text, and a repeated text would give
        // the same text several ids.
        {"Strings", false, {{"id", "integer primary key"}, {"string", "text unique"}}, nullptr, {"id"}},
        {"Nodes", false,
         {{"nodeId", "integer primary key"}, {"name", "text"}, {"edspath", "text"}, {"xddpath", "text"},
          {"dcfpath", "text"}, {"tpdocnt", "integer"}, {"rpdocnt", "integer"}, {"ismaster", "integer"},
          {"issyncproducer", "integer"}, {"issyncconsumer", "integer"}, {"ishbconsumer", "integer"},
          {"isemergencyproducer", "integer"}, {"isemergencyconsumer", "integer"},
          {"ismpdosupported", "integer"}, {"iscanopengateway", "integer"}, {"allpdosstatic", "integer"},
          {"excludegeneration", "integer"}, {"generatedcf", "integer"}, {"prefix", "text"},
          {"outputpath", "text"}, {"iconpath", "text"}, {"isbootupmanager", "integer"},
          {"isconfigmanager", "integer"}, {"excludepdolinking", "integer"}, {"multilinedata", "integer"},
          {"lssslave", ""}},
         nullptr, {"nodeId"}},
        {"GeneralSettings", false, settings, nullptr, {"item"}},
        {"DescriptionSettings", false, settings, nullptr, {"item"}},
        {"EnergyBusSettings", false, settings, nullptr, {"item"}},
        {"J1939Settings", false, settings, nullptr, {"item"}},
        {"MiscSettings", false, settings, nullptr, {"item"}},
        {"Connections", false,
         {{"prodnode", "integer"}, {"prodindex", "integer"}, {"prodsub", "integer"}, {"connode", "integer"},
          {"conindex", "integer"}, {"consub", "integer"}, {"priority", "integer"}},
         nullptr, {}},
        {"LockedMappings", false, {{"node", "integer"}, {"pdoindex", "integer"}}, nullptr, {}},
        {"LockedPDOs", false, {{"node", "integer"}, {"pdoindex", "integer"}}, nullptr, {}},
        {"VirtualNodes", false,
         {{"virtualnodeid", "integer primary key"}, {"line", "integer"}, {"dbnodeid", "integer"}, {"name", "text"}},
         nullptr, {}},
        {"SignalGroups", false, {{"sigid", "integer primary key"}, {"name", "text"}}, nullptr, {}},
        {"Signals", false,
         {{"sigid", "integer primary key"}, {"nodeid", "integer"}, C{"name", "integer", true},
          {"datatype", "integer not null"}, {"accesstype", "text not null"}, {"defaultvalue", "text"},
          {"signalgroup", "integer"}, {"ref", "integer"}, {"transmittype", "integer"},
          {"transmittrigger", "integer"}, {"eventtimer", "integer"}, {"syncvalue", "integer"},
          {"syncstartvalue", "integer"}, {"routing", "integer"}},
         nullptr, {}},
        {"Groups", false, {{"name", "text"}, {"nodeidlist", "text"}}, nullptr, {}},

        {"Objects", true,
         {{"objectindex", "integer primary key"}, C{"name", "integer", true}, {"datatype", "integer not null"},
          {"objecttype", "integer not null"}, C{"description", "integer", true}, {"category", "integer"},
          C{"device_class", "integer", true}, {"fwsupported", "integer"}, {"metadata", "blob"}},
         nullptr, {"objectindex"}},
        {"SubObjects", true,
         {{"objectindex", "integer not null"}, {"subindex", "integer not null"}, C{"name", "integer", true},
          {"datatype", "integer not null"}, {"accesstype", "text not null"}, {"defaultvalue", "text"},
          {"currentvalue", "text"}, {"pdomapping", "integer"}, {"lowlimit", "text"}, {"uplimit", "text"},
          {"size", "integer"}, {"defaultineds", "integer"}, {"limitineds", "integer"},
          {"refuseread", "integer"}, {"refusewrite", "integer"}, {"allowedaccesstypes", "text"},
          {"implementation", "integer not null"}, {"varname", "text"}, C{"description", "integer", true},
          {"category", "integer"}, {"writedefaulttoeds", "integer"}, {"cyclicread", "integer"},
          {"dcfcomponent", "integer"}, {"changedbyuser", "integer"}, {"wizardsource", "integer"},
          C{"denotation", "integer", true}, {"sharedlines", "integer"}, {"managedbyqyk", "integer"},
          {"signalid", "integer"}, {"nvstorage", "integer"}, {"metadata", "blob"}},
         "UNIQUE(objectindex,subindex)", {"objectindex", "subindex"}},
        {"PGNs", true,
         {{"number", "integer not null"}, {"edp_dp_key", "integer"}, {"priority", "integer"},
          {"cycletime_ms", "integer"}, {"inhibittime_ms", "integer"}, {"mappingcount", "integer"},
          {"direction", "integer"}, C{"name", "integer", true}, C{"desc", "integer", true},
          {"issafe", "integer"}, {"srvt_ms", "integer"}, {"FD_TrailerFormat", "integer"},
          {"FD_AssuranceType", "integer"}, {"FD_AssuranceDataSize", "integer"},
          {"multisourceaddress", "integer"}, {"safetytype", "integer"}, {"FD_DataId", "integer"}},
         nullptr, {"number"}},
        {"SPNs", true,
         {{"pgnnumber", "integer not null"}, {"spnnumber", "integer not null"}, {"datatype", "integer"},
          {"implementation", "integer"}, {"varname", "text"}, {"defaultvalue", "text"},
          C{"name", "integer", true}, C{"desc", "integer", true}, {"pos", "integer"}, {"bitsize", "integer"},
          {"direction", "integer"}, {"slot_df", "integer"}, {"bitposition", "integer"}},
         nullptr, {"pgnnumber", "spnnumber"}},
        {"CANIDs", true,
         {{"id", "integer not null"}, {"cycletime_ms", "integer"}, {"inhibittime_ms", "integer"},
          {"mappingcount", "integer"}, {"direction", "integer"}, C{"name", "integer", true},
          C{"desc", "integer", true}},
         nullptr, {"id"}},
        {"DataElements", true,
         {{"canid", "integer not null"}, {"number", "integer not null"}, {"datatype", "integer"},
          {"implementation", "integer"}, {"varname", "text"}, {"defaultvalue", "text"},
          C{"name", "integer", true}, C{"desc", "integer", true}, {"pos", "integer"}, {"bitsize", "integer"},
          {"direction", "integer"}, {"bitpos", "integer"}},
         nullptr, {"canid", "number"}},
        {"UDSSettings", true,
         {{"sid", "integer not null"}, {"active", "integer"}, {"sessions", "text"}, {"userlevels", "text"}},
         "UNIQUE(sid)", {"sid"}},
    };
}

} // namespace

// Names come out in file order, the order createStatement and insertStatement write the columns
// in.
QStringList Table::columnNames() const
{
    QStringList names;
    for (const Column &c : columns)
        names.append(QLatin1String(c.name));
    return names;
}

// The pointer is into the static table list, so it stays valid; nullptr when the table has no such
// column.
const Column *Table::column(const QString &columnName) const
{
    for (const Column &c : columns) {
        // SQLite matches column names without regard to case.
        if (columnName.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// False both for a column that is not a string id and for a column the table does not have.
bool Table::isStringId(const QString &columnName) const
{
    const Column *c = column(columnName);
    return c && c->stringId;
}

// A function-local static: C++ builds it once, on the first call from any thread, and it is never
// changed afterwards.
const QList<Table> &tables()
{
    static const QList<Table> all = makeTables();
    return all;
}

// Exact, case-sensitive match on the base name, so a stored per-line name such as "SubObjects3" is
// not found here; tableOf resolves those.
const Table *table(const QString &baseName)
{
    for (const Table &t : tables()) {
        if (baseName == QLatin1String(t.name))
            return &t;
    }
    return nullptr;
}

const Table *tableOf(const QString &storedName, int *line)
{
    // Set before the search, so that both a global match and no match at all report -1.
    if (line)
        *line = -1;
    for (const Table &t : tables()) {
        const QLatin1String base(t.name);
        if (!t.perLine) {
            if (storedName == base)
                return &t;
            continue;
        }
        if (!storedName.startsWith(base))
            continue;
        // The line as this system writes it: decimal, no sign, no leading zeros, at most 255.
        static const QRegularExpression number(QStringLiteral("^(0|[1-9][0-9]{0,2})$"));
        const QString rest = storedName.mid(base.size());
        if (!number.match(rest).hasMatch() || rest.toInt() > 255)
            continue;
        if (line)
            *line = rest.toInt();
        return &t;
    }
    return nullptr;
}

QString createStatement(const Table &table, int line)
{
    QStringList parts;
    for (const Column &c : table.columns)
        parts.append(QString::fromLatin1(c.name) + (*c.type ? QLatin1Char(' ') + QLatin1String(c.type) : QString()));
    if (table.constraints)
        parts.append(QLatin1String(table.constraints));
    return QStringLiteral("create table if not exists %1 (%2)")
        .arg(table.nameFor(line), parts.join(QStringLiteral(", ")));
}

QString indexStatement(const Table &table, int line)
{
    // The signal tables have no key of their own: a PGN (CAN-ID) and its SPNs (data elements)
    // are found by number and direction. Without an index every lookup reads the whole table,
    // and copying n messages into a line takes n² steps.
    static const QHash<QString, QString> lookups = {
        {QStringLiteral("PGNs"), QStringLiteral("number, direction")},
        {QStringLiteral("SPNs"), QStringLiteral("pgnnumber, direction, spnnumber")},
        {QStringLiteral("CANIDs"), QStringLiteral("id, direction")},
        {QStringLiteral("DataElements"), QStringLiteral("canid, direction, number")},
    };
    const QString columns = lookups.value(QLatin1String(table.name));
    if (columns.isEmpty())
        return QString();
    const QString name = table.nameFor(line);
    return QStringLiteral("create index if not exists %1_lookup on %1 (%2)").arg(name, columns);
}

// The create statement always comes first, because the index can only be made on a table that
// exists.
QStringList createStatements(const Table &table, int line)
{
    QStringList statements{createStatement(table, line)};
    const QString index = indexStatement(table, line);
    if (!index.isEmpty())
        statements << index;
    return statements;
}

// Example: Strings with "insert" gives "insert into Strings (id,string) values(?,?)". The map is
// thread_local, so each thread fills its own cache and no lock is taken.
QString insertStatement(const Table &table, int line, const char *verb)
{
    // Imports insert row by row, and building the text costs more than the insert itself: each
    // thread keeps the texts it has built (tables and verbs are few, lines at most 256).
    using Key = std::tuple<QByteArray, int, QByteArray>;
    thread_local std::map<Key, QString> built;
    // A global table always has -1 as its key line, so every line passed for it shares one cache
    // entry, matching nameFor, which ignores the line.
    const Key key{QByteArray(table.name), table.perLine ? line : -1, QByteArray(verb)};
    const auto known = built.find(key);
    if (known != built.end())
        return known->second;
    // One placeholder for each column, so a caller binds a whole row in column order.
    const QStringList marks(table.columns.size(), QStringLiteral("?"));
    const QString text = QStringLiteral("%1 into %2 (%3) values(%4)")
                             .arg(QLatin1String(verb), table.nameFor(line),
                                  table.columnNames().join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    built.emplace(key, text);
    return text;
}

// An unknown base name stops debug builds at the assertion; in other builds it gives an empty
// text.
QString insertStatement(const char *baseName, int line, const char *verb)
{
    const Table *known = table(QLatin1String(baseName));
    Q_ASSERT(known);
    return known ? insertStatement(*known, line, verb) : QString();
}

// Everything up to the first space, so "integer primary key" gives "integer"; an empty type gives
// an empty text.
QString baseType(const Column &column)
{
    return QString::fromLatin1(column.type).section(QLatin1Char(' '), 0, 0);
}

// Example: a"b becomes "a""b", so that a name taken from a file cannot end the identifier early.
QString quoteIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace ProjectSchema
