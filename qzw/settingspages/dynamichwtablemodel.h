#pragma once

#include "hwuiparser.h"

#include <QAbstractTableModel>

// The rows of the hardware settings table: one per setting of a UI-definition file, with the
// line shown for settings held per CAN line. Values live in the records only.
class DynamicHWTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { LineColumn, ItemColumn, ValueColumn, DescriptionColumn, ColumnCount };
    // Every cell of a row gives the editor its value needs: 3 check box, 2 combo box, 1 line
    // edit, 0 none.
    static constexpr int EditorKindRole = Qt::UserRole + 1;
    // The value column of a list setting gives the texts of its choices.
    static constexpr int ChoicesRole = Qt::UserRole + 2;
    enum EditorKind { NoEditor = 0, LineEditor = 1, ComboEditor = 2, CheckEditor = 3 };

    explicit DynamicHWTableModel(QObject *parent = nullptr);

    bool setUIModel(const QList<HWUIParser::ItemData> &items);
    // Only the text of the line column follows; views repaint it when they next paint.
    void setLine(quint8 line);
    QList<HWUIParser::ItemData> items() const { return rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QVariant getDisplayText(const QModelIndex &index) const;

private:
    QVariant editValue(const HWUIParser::ItemData &item) const;

    QList<HWUIParser::ItemData> rows;
    quint8 line = 0;
};
