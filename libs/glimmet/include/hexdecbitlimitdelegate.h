#pragma once

#include "glimmet_global.h"

#include <QStyledItemDelegate>

#include <QTableWidgetItem>

// Edits unsigned numbers typed in decimal or with a lower-case 0x prefix in hexadecimal. Each
// cell's limit is the larger of 2^bits - 1 (its BitLengthRole data, capped at the largest int)
// and its AbsMaxRole data; cells above their limit paint bold red. Inside a QTableWidget the
// delegate reports each cell's validity when its edit starts and checks all its cells on request.
class GLIMMET_EXPORT HexDecBitLimitDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int BitLengthRole = Qt::UserRole + 1;
    static constexpr int AbsMaxRole = Qt::UserRole + 2;

    explicit HexDecBitLimitDelegate(QObject *parent = nullptr);
    ~HexDecBitLimitDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // True when no cell of the owning table widget that this delegate serves exceeds its limit;
    // always true outside a table widget.
    bool isValid() const;

Q_SIGNALS:
    void sigValidityChanged(QTableWidgetItem *item, bool isValid) const;

private:
    int calculateMaxValue(int bitLength) const;
    int getMax(const QModelIndex &index) const;
    bool isIndexValid(const QModelIndex &index) const;
    void checkAndEmitValidity(const QModelIndex &index, int value) const;
};
