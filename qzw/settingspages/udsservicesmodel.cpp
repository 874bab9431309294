/*
 * Table model over the UDS services of one line of an ObjectDataBase. There is one row per key of
 * UDSSIDDefinitions::getSIDNames(). The columns cover the active flag, the SID, the name, four
 * standard-session check boxes, manufacturer sessions and security levels. Every value is read
 * from, and written straight to, the database on each call; the model holds only the database
 * pointer, the line and the SID list. A service's sessions are one comma-separated text that
 * hasSession and setSession parse. setDatabase and setLine reset the model so that views re-read
 * everything.
 */
#include "udsservicesmodel.h"

#include "helper.h"

#include <algorithm>

namespace {

// Sessions 64 and above belong to the manufacturer; 1 to 4 are the standard ones.
constexpr quint32 firstManufacturerSession = 64;

// As an int, the type in which views hand a check state back, so equal states compare equal.
QVariant checkState(bool checked)
{
    return int(checked ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// sids is built from names and count from sids, which relies on these members being declared in
// that order.
UDSServicesModel::UDSServicesModel(QObject *parent)
    : QAbstractTableModel(parent)
    , names(UDSSIDDefinitions::getSIDNames())
    , sids(names.keys())
    , count(quint8(sids.size()))
{
}

void UDSServicesModel::setDatabase(ObjectDataBase *newDatabase)
{
    beginResetModel();
    database = newDatabase;
    endResetModel();
}

void UDSServicesModel::setLine(quint8 newLine)
{
    beginResetModel();
    line = newLine;
    endResetModel();
}

int UDSServicesModel::rowCount(const QModelIndex &) const
{
    // The row count comes from the SID list alone, even with no database; data() then returns
    // nothing for each cell.
    return count;
}

int UDSServicesModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

bool UDSServicesModel::validRow(const QModelIndex &index) const
{
    // Each database-> call after a validRow check therefore has a database.
    return index.isValid() && database && index.row() < count;
}

QVariant UDSServicesModel::getDisplayText(const QModelIndex &index) const
{
    const UDS::SID sid = sidOf(index);
    switch (index.column()) {
    case SidColumn:
        // Example: SID 0x22 shows as "0x22/34", two hex digits and then the decimal value.
        return QStringLiteral("0x%1/%2").arg(quint8(sid), 2, 16, QLatin1Char('0')).arg(quint8(sid));
    case NameColumn:
        return UDSSIDDefinitions::getSIDNames().value(sid);
    case ManufacturerSessionsColumn: {
        QStringList manufacturer;
        // Only stored items of 64 and above are shown, exactly as stored: "0x1,0x3,0x40" shows
        // "0x40".
        const QStringList stored = database->getUDSServiceSessions(line, sid).split(QLatin1Char(','));
        for (const QString &item : stored)
            if (Helper::toUInt32(item) >= firstManufacturerSession)
                manufacturer.append(item);
        return manufacturer.join(QLatin1Char(','));
    }
    case SecurityLevelsColumn:
        return database->getUDSServiceUserLevels(line, sid);
    default:
        return {};
    }
}

QVariant UDSServicesModel::data(const QModelIndex &index, int role) const
{
    if (!validRow(index))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return getDisplayText(index);
    if (role != Qt::CheckStateRole)
        return {};
    const UDS::SID sid = sidOf(index);
    switch (index.column()) {
    case ActiveColumn:
        return checkState(database->isUDSServiceActive(line, sid));
    case DefaultSessionColumn:
    case ProgrammingSessionColumn:
    case ExtendedSessionColumn:
    case SafetySessionColumn:
        // The column's offset from DefaultSessionColumn plus one is the session, so the four
        // standard columns stand for sessions 1 to 4.
        return checkState(hasSession(sid, quint8(index.column() - DefaultSessionColumn + 1)));
    default:
        return {};
    }
}

bool UDSServicesModel::hasSession(UDS::SID sid, quint8 session) const
{
    if (!database)
        return false;
    const QStringList stored = database->getUDSServiceSessions(line, sid).split(QLatin1Char(','));
    // Only the low byte is compared, so a stored "0x103" counts as session 3. An empty stored text
    // matches no session.
    return std::any_of(stored.begin(), stored.end(),
                       [session](const QString &item) { return (Helper::toUInt32(item) & 0xFF) == session; });
}

bool UDSServicesModel::setSession(UDS::SID sid, quint8 session, bool on)
{
    if (!database)
        return false;
    QList<quint8> sessions;
    const QStringList stored = database->getUDSServiceSessions(line, sid).split(QLatin1Char(','));
    for (const QString &item : stored)
        if (const quint32 value = Helper::toUInt32(item))
            sessions.append(quint8(value & 0xFF));
    if (on && !sessions.contains(session))
        sessions.append(session);
    if (!on)
        sessions.removeAll(session);
    // Sorting and removing repeats gives one normal form: stored "0x3,0x1,0x3" with session 2
    // switched on becomes "0x1,0x2,0x3". Values are written as hex without padding, so 64 becomes
    // "0x40".
    std::sort(sessions.begin(), sessions.end());
    // Stored lists written before this table may repeat a session; the normal form does not.
    sessions.erase(std::unique(sessions.begin(), sessions.end()), sessions.end());
    QStringList texts;
    for (quint8 value : std::as_const(sessions))
        texts.append(QStringLiteral("0x") + QString::number(value, 16));
    return database->setUDSServiceSessions(line, sid, texts.join(QLatin1Char(',')));
}

bool UDSServicesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A value equal to the current one for the same role writes nothing and emits nothing. Check
    // states compare equal because data() returns them as int.
    if (!validRow(index) || data(index, role) == value)
        return false;
    const UDS::SID sid = sidOf(index);
    bool written = true;
    switch (index.column()) {
    case ActiveColumn:
        if (role == Qt::CheckStateRole)
            written = database->setUDSServiceActive(line, sid, value.toInt() == Qt::Checked);
        break;
    case DefaultSessionColumn:
    case ProgrammingSessionColumn:
    case ExtendedSessionColumn:
    case SafetySessionColumn:
        if (role == Qt::CheckStateRole)
            written = setSession(sid, quint8(index.column() - DefaultSessionColumn + 1), value.toInt() == Qt::Checked);
        break;
    case ManufacturerSessionsColumn: {
        // First every stored manufacturer session is removed, then each typed one of 64 and above
        // is added; typed values below 64 are ignored. Each setSession is a separate write, and
        // earlier writes stay even when a later one fails.
        const QStringList stored = database->getUDSServiceSessions(line, sid).split(QLatin1Char(','));
        for (const QString &item : stored) {
            const quint32 session = Helper::toUInt32(item) & 0xFF;
            if (session >= firstManufacturerSession)
                written = setSession(sid, quint8(session), false) && written;
        }
        const QStringList typed = value.toString().split(QLatin1Char(','));
        for (const QString &item : typed) {
            const quint32 session = Helper::toUInt32(item) & 0xFF;
            if (session >= firstManufacturerSession)
                written = setSession(sid, quint8(session), true) && written;
        }
        break;
    }
    case SecurityLevelsColumn:
        written = database->setUDSServiceUserLevels(line, sid, value.toString());
        break;
    default:
        return false;
    }
    // Sessions show in several columns of the row.
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(ColumnCount - 1));
    return written;
}

Qt::ItemFlags UDSServicesModel::flags(const QModelIndex &index) const
{
    // Also rejects an index from another model shape whose column is past this model's range.
    if (!index.isValid() || index.column() >= ColumnCount)
        return Qt::NoItemFlags;
    switch (index.column()) {
    case ActiveColumn:
    case DefaultSessionColumn:
    case ProgrammingSessionColumn:
    case ExtendedSessionColumn:
    case SafetySessionColumn:
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    case ManufacturerSessionsColumn:
    case SecurityLevelsColumn:
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    default:
        return Qt::ItemIsEnabled;
    }
}

QVariant UDSServicesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case ActiveColumn:
            return tr("active");
        case SidColumn:
            return tr("SID");
        case NameColumn:
            return tr("Name");
        case DefaultSessionColumn:
            return tr("DS");
        case ProgrammingSessionColumn:
            return tr("PRGS");
        case ExtendedSessionColumn:
            return tr("EXTDS");
        case SafetySessionColumn:
            return tr("SSDS");
        case ManufacturerSessionsColumn:
            return tr("Manufacturer Sessions");
        case SecurityLevelsColumn:
            return tr("Security Levels");
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case DefaultSessionColumn:
            return tr("DefaultSession");
        case ProgrammingSessionColumn:
            return tr("ProgrammingSession");
        case ExtendedSessionColumn:
            return tr("ExtendedDiagnosticDession");
        case SafetySessionColumn:
            return tr("SafetySystemDiagnosticSession");
        case ManufacturerSessionsColumn:
            return tr("e.g 0x40, 0x41, 0x5e");
        case SecurityLevelsColumn:
            return tr("e.g. 2,4,6, .... ");
        default:
            return {};
        }
    }
    return {};
}

bool UDSServicesModel::setHeaderData(int, Qt::Orientation, const QVariant &, int)
{
    // The headers are fixed texts, so edits are refused.
    return false;
}
