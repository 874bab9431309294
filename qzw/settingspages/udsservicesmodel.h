#pragma once

#include "database/objectdatabase.h"

#include <QAbstractTableModel>
#include <QPointer>

// The UDS services of one line: whether the server offers each service, in which sessions and
// with which security levels. It keeps no copy: every cell is read from and written to the
// line's UDSSettings rows when asked. A service without a row reads as not offered.
class UDSServicesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        ActiveColumn,
        SidColumn,
        NameColumn,
        DefaultSessionColumn,
        ProgrammingSessionColumn,
        ExtendedSessionColumn,
        SafetySessionColumn,
        ManufacturerSessionsColumn,
        SecurityLevelsColumn,
        ColumnCount
    };

    explicit UDSServicesModel(QObject *parent = nullptr);

    // Both show the new project or line at once (a model reset).
    void setDatabase(ObjectDataBase *database);
    void setLine(quint8 line);
    quint8 getLine() const { return line; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

    QVariant getDisplayText(const QModelIndex &index) const;
    bool hasSession(UDS::SID sid, quint8 session) const;
    // The one writer of session lists: "0x"-prefixed lower-case hex, ascending, no duplicates.
    bool setSession(UDS::SID sid, quint8 session, bool on);

private:
    bool validRow(const QModelIndex &index) const;
    UDS::SID sidOf(const QModelIndex &index) const { return sids.at(index.row()); }

    QPointer<ObjectDataBase> database;
    QMap<UDS::SID, QString> names;
    QList<UDS::SID> sids;
    quint8 count = 0;
    quint8 line = 0;
};
