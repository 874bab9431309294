/*
 * Table model over a list of parsed hardware-setting records, with one row per record and four
 * fixed columns. setUIModel replaces the whole list with a reset. data serves the display text,
 * the editor kind for any cell and, for the value column, the edit value, check state and choice
 * texts, while setData writes edits back into the record. Only the value column is editable, and a
 * list setting is stored as its choice's dbValue while its editor works with the choice's
 * position.
 */
#include "dynamichwtablemodel.h"

#include <QDebug>
#include <QFont>

DynamicHWTableModel::DynamicHWTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool DynamicHWTableModel::setUIModel(const QList<HWUIParser::ItemData> &items)
{
    qDebug() << Q_FUNC_INFO << "len: " << items.size();
    // The number of rows changes: views drop their persistent editors with the old rows.
    beginResetModel();
    rows = items;
    endResetModel();
    return true;
}

void DynamicHWTableModel::setLine(quint8 newLine)
{
    line = newLine;
}

int DynamicHWTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows.size());
}

int DynamicHWTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DynamicHWTableModel::getDisplayText(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    const HWUIParser::ItemData &item = rows.at(index.row());
    switch (index.column()) {
    case LineColumn:
        // A setting held per line shows the model's line and any other setting a dash.
        return item.multi ? QString::number(line) : QStringLiteral("-");
    case ItemColumn:
        return item.visualName;
    case ValueColumn:
        // Only entries show their value as text; check boxes and lists show theirs through their
        // editor.
        return item.type == HWUIParser::Entry ? item.value : QVariant();
    case DescriptionColumn:
        return item.description;
    default:
        return {};
    }
}

// What an editor starts from: the text of an entry, the state of a check box, the position of
// the chosen value among a list's choices (-1: none chosen).
QVariant DynamicHWTableModel::editValue(const HWUIParser::ItemData &item) const
{
    switch (item.type) {
    case HWUIParser::Entry:
        return item.value;
    case HWUIParser::Checkbox:
        return item.value.toBool();
    case HWUIParser::List:
        // With choices whose dbValues are "0" and "8", the value "8" gives 1; a value matching
        // none, or an invalid value, gives -1.
        for (int choice = 0; choice < item.choices.size(); ++choice)
            if (item.value.isValid() && item.choices.at(choice).dbValue == item.value.toString())
                return choice;
        return -1;
    }
    return {};
}

QVariant DynamicHWTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size() || index.column() >= ColumnCount)
        return {};
    const HWUIParser::ItemData &item = rows.at(index.row());
    // The editor kind is answered for every column, before the column checks below.
    if (role == EditorKindRole) {
        switch (item.type) {
        case HWUIParser::Checkbox:
            return int(CheckEditor);
        case HWUIParser::List:
            return int(ComboEditor);
        case HWUIParser::Entry:
            return int(LineEditor);
        }
        return int(NoEditor);
    }
    if (role == Qt::DisplayRole)
        return getDisplayText(index);
    if (index.column() == ValueColumn) {
        if (role == Qt::EditRole)
            return editValue(item);
        if (role == Qt::CheckStateRole && item.type == HWUIParser::Checkbox)
            return item.value == QVariant(true) ? Qt::Checked : Qt::Unchecked;
        if (role == ChoicesRole && item.type == HWUIParser::List) {
            QStringList texts;
            for (const HWUIParser::ChoiceData &choice : item.choices)
                texts.append(choice.description.isEmpty() ? choice.dbValue : choice.description);
            return texts;
        }
    }
    if (index.column() == DescriptionColumn) {
        if (role == Qt::ToolTipRole && !item.extendedDescription.isEmpty())
            return item.extendedDescription;
        if (role == Qt::FontRole) {
            QFont font(QStringLiteral("Courier New"), 10, QFont::Thin, false);
            return font;
        }
    }
    return {};
}

bool DynamicHWTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Comparing with data() for the same role skips unchanged values; for a list in EditRole that
    // is the current position, so picking the same choice returns false and emits nothing.
    if (!index.isValid() || index.row() >= rows.size() || index.column() != ValueColumn
        || data(index, role) == value)
        return false;
    HWUIParser::ItemData &item = rows[index.row()];
    switch (item.type) {
    case HWUIParser::Entry:
        item.value = value;
        break;
    case HWUIParser::Checkbox:
        // The check-state role carries Qt::Checked as an int, and any other role carries a bool.
        item.value = role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool();
        break;
    case HWUIParser::List: {
        // The editor hands the position of the choice; the record keeps the choice's value.
        bool ok = false;
        const int choice = value.toInt(&ok);
        if (!ok || choice < 0 || choice >= item.choices.size())
            return false;
        item.value = item.choices.at(choice).dbValue;
        break;
    }
    }
    // Only the written role is announced, for this one cell.
    emit dataChanged(index, index, {role});
    return true;
}

Qt::ItemFlags DynamicHWTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= ColumnCount)
        return Qt::NoItemFlags;
    switch (index.column()) {
    case LineColumn:
        // No flags at all, so the line cell is neither editable nor enabled.
        return Qt::NoItemFlags;
    case ValueColumn:
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    default:
        return QAbstractTableModel::flags(index);
    }
}

QVariant DynamicHWTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case LineColumn:
        return tr("Line Specific");
    case ItemColumn:
        return tr("Item");
    case ValueColumn:
        return tr("Value");
    case DescriptionColumn:
        return tr("Description");
    default:
        return {};
    }
}
