#pragma once

#include <QStyledItemDelegate>

// The permanent editors of the hardware settings' value column: a line edit, a combo box of
// the setting's choices or a check box, as the model's editor-kind role asks.
class WidgetDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit WidgetDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};
