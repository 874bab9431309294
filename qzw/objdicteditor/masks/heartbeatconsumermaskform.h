#pragma once

#include "valuemask.h"

#include <QList>
#include <QPair>

class QAction;
class QSpinBox;
class QTableWidget;

// Mask of 0x1016: the consumer heartbeat entries as rows of node-ID and time, row r standing
// for sub-index r + 1. An edited table rewrites the whole object; an unedited one writes
// nothing.
class HeartbeatConsumerMaskForm : public ValueMask
{
    Q_OBJECT

public:
    // CiA 301 provides for 127 consumer entries.
    static constexpr int maxEntries = 127;

    explicit HeartbeatConsumerMaskForm(QWidget *parent = nullptr);

    bool loadData() override;
    bool saveData() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Node-ID and time of each row, from the first.
    QList<QPair<int, int>> entries() const;

public Q_SLOTS:
    void addEntry();
    void deleteEntry();
    void displayContextMenu(const QPoint &point);

private:
    void insertRow(int row, int nodeId, int time);
    int rowOf(const QWidget *cellWidget) const;
    // Makes sub-index sub of the object from an existing entry, or anew when there is none.
    bool createEntry(quint8 sub);

    QTableWidget *tblConsumer = nullptr;
    QAction *addAction = nullptr;
    QAction *deleteAction = nullptr;
    QList<QPair<int, int>> loaded;
};
