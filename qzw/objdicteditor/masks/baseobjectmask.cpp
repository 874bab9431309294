/*
 * Holds the state shared by every mask: its database, line, object index, expert flag and service
 * mode. It also offers two helpers: one asks before an existing object is overwritten, the other
 * selects a combo item by its data.
 */
#include "baseobjectmask.h"

#include "guihelper.h"

#include <QComboBox>
#include <QCoreApplication>

BaseObjectMask::BaseObjectMask(QWidget *parent)
    : BaseTreeForm(parent)
{
    // Starts on noLine until setLine gives a real line.
    line = noLine;
    expertFlag = false;
}

bool BaseObjectMask::setDatabase(ObjectDataBase *db)
{
    if (!db)
        return false;
    database = db;
    return true;
}

bool BaseObjectMask::setLine(quint8 maskLine)
{
    line = maskLine;
    return true;
}

bool BaseObjectMask::setIndex(quint16 objectIndex)
{
    index = objectIndex;
    return true;
}

bool BaseObjectMask::confirmOverwrite(quint8 targetLine, quint16 targetIndex)
{
    // Without a database, or with a free target index, no question is asked.
    if (!database || !database->hasIndex(targetLine, targetIndex))
        return true;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    tr("The existing index 0x%1 must be overwritten. Proceed?")
                        .arg(targetIndex, 4, 16, QLatin1Char('0')),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    // Escape maps to Cancel, so closing the box that way also refuses the overwrite.
    return box.exec() != QMessageBox::Cancel;
}

bool BaseObjectMask::selectComboItemByValue(QComboBox *box, int value, int *row)
{
    if (!box)
        return false;
    // Linear search; the first matching item wins when values repeat.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toInt() == value) {
            box->setCurrentIndex(i);
            if (row)
                *row = i;
            return true;
        }
    }
    // When nothing matches, the current item is left unchanged.
    if (row)
        *row = box->count();
    return false;
}
