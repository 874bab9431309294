#include "metadataform.h"

#include "guihelper.h"
#include "metadatainputdialog.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { KeyColumn = 0, ValueColumn = 1 };

} // namespace

MetaDataForm::MetaDataForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MetaDataForm"));
    auto *layout = new QVBoxLayout(this);
    tblMetaData = new QTableWidget(0, 2, this);
    tblMetaData->setObjectName(QStringLiteral("tblMetaData"));
    tblMetaData->horizontalHeader()->setStretchLastSection(true);
    tblMetaData->setContextMenuPolicy(Qt::CustomContextMenu);
    tblMetaData->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(tblMetaData);
    btnAddNewMetaData = new QPushButton(this);
    btnAddNewMetaData->setObjectName(QStringLiteral("btnAddNewMetaData"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAddNewMetaData);
    layout->addLayout(buttons);
    // Sets the visible texts once at construction; changeEvent repeats this on each language
    // change.
    retranslate();

    connect(tblMetaData, &QTableWidget::customContextMenuRequested, this,
            &MetaDataForm::tblMetaDataContextMenuRequest);
    // The dialog is a child of the form. The QPointer member becomes null if the dialog is
    // destroyed, which the guards in the slots rely on.
    dialog = new MetaDataInputDialog(this);
    connect(dialog, &MetaDataInputDialog::keyChanged, this, &MetaDataForm::inputTextChanged);
    // Binds on_btnAddNewMetaData_clicked to the button through its object name.
    QMetaObject::connectSlotsByName(this);
}

MetaDataForm::~MetaDataForm() = default;

void MetaDataForm::retranslate()
{
    setWindowTitle(tr("Form"));
    tblMetaData->setHorizontalHeaderLabels({tr("Key"), tr("Value")});
    tblMetaData->setAccessibleName(tr("Meta data"));
    btnAddNewMetaData->setText(QStringLiteral("+"));
    btnAddNewMetaData->setAccessibleName(tr("Add new entry"));
}

void MetaDataForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

MetaDataInputDialog *MetaDataForm::inputDialog() const
{
    return dialog;
}

void MetaDataForm::setDatabase(ObjectDataBase *db)
{
    database = db;
}

void MetaDataForm::setMetaData(const ObjectDataBase::MetadataMap &metadata)
{
    // Replaces all rows, appended in the map's iteration order.
    tblMetaData->setRowCount(0);
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        addMetaDataRow(it.key(), it.value());
}

QString MetaDataForm::cellText(int row, int column) const
{
    const QTableWidgetItem *item = tblMetaData->item(row, column);
    return item ? item->text() : QString();
}

ObjectDataBase::MetadataMap MetaDataForm::getMetaData() const
{
    ObjectDataBase::MetadataMap metadata;
    // A row with a missing cell contributes empty text for that cell.
    for (int row = 0; row < tblMetaData->rowCount(); ++row)
        metadata.insert(cellText(row, KeyColumn), cellText(row, ValueColumn));
    return metadata;
}

void MetaDataForm::addMetaDataRow(const QString &key, const QString &value)
{
    const int row = tblMetaData->rowCount();
    tblMetaData->insertRow(row);
    tblMetaData->setItem(row, KeyColumn, new QTableWidgetItem(key));
    tblMetaData->setItem(row, ValueColumn, new QTableWidgetItem(value));
}

QList<ObjectDataBase::MetadataMap> MetaDataForm::getExistingMetaData()
{
    QList<ObjectDataBase::MetadataMap> maps;
    if (database)
        database->getIndexMetadata(0, maps);
    return maps;
}

bool MetaDataForm::hasKey(const QString &key) const
{
    for (int row = 0; row < tblMetaData->rowCount(); ++row)
        if (cellText(row, KeyColumn) == key)
            return true;
    return false;
}

void MetaDataForm::on_btnAddNewMetaData_clicked()
{
    if (!dialog)
        return;
    // Texts kept from a cancelled run are judged against the rows as they are now.
    inputTextChanged(dialog->key());
    if (dialog->exec() != QDialog::Accepted)
        return;
    QString key;
    QString value;
    // getKeyValue also clears the dialog's fields, so the next run starts empty.
    dialog->getKeyValue(key, value);
    addMetaDataRow(key, value);
}

void MetaDataForm::inputTextChanged(const QString &key)
{
    if (dialog)
        dialog->setKeyExists(hasKey(key));
}

void MetaDataForm::removeMetaDataRow()
{
    const QModelIndexList selected = tblMetaData->selectionModel()->selectedIndexes();
    // Removes only the row of the first selected cell, even when cells in several rows are
    // selected.
    if (!selected.isEmpty())
        tblMetaData->removeRow(selected.first().row());
}

void MetaDataForm::insertExistingMetaData()
{
    // Works only when called from an action built by fillContextMenu, whose properties carry the
    // raw key and value.
    const auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    addMetaDataRow(action->property("key").toString(), action->property("value").toString());
}

void MetaDataForm::copyEntry()
{
    const int row = tblMetaData->currentRow();
    if (!database || row < 0)
        return;
    // The copied entry is kept by the database, not by this form.
    database->setMetaDataClipboard(cellText(row, KeyColumn), cellText(row, ValueColumn));
}

void MetaDataForm::pasteEntry()
{
    if (!database)
        return;
    const QPair<QString, QString> entry = database->getMetaDataClipboard();
    // A clipboard entry with an empty key or value is not pasted.
    if (!entry.first.isEmpty() && !entry.second.isEmpty())
        addMetaDataRow(entry.first, entry.second);
}

void MetaDataForm::addEDSDefine()
{
    // These four actions add a fixed key with an empty value for the user to fill in the table.
    addMetaDataRow(QStringLiteral("eds_define"), QString());
}

void MetaDataForm::addObjDefine()
{
    addMetaDataRow(QStringLiteral("objectdefine"), QString());
}

void MetaDataForm::addSubDefine()
{
    addMetaDataRow(QStringLiteral("subdefine"), QString());
}

void MetaDataForm::addEdsData()
{
    addMetaDataRow(QStringLiteral("eds_datatype"), QString());
}

void MetaDataForm::fillContextMenu(QMenu &menu)
{
    // Delete and copy are offered only when some cell is selected.
    const bool cellSelected = !tblMetaData->selectionModel()->selectedIndexes().isEmpty();
    menu.addAction(tr("Add new entry"), this, &MetaDataForm::on_btnAddNewMetaData_clicked);
    if (cellSelected)
        menu.addAction(tr("Delete entry"), this, &MetaDataForm::removeMetaDataRow);
    menu.addSeparator();
    menu.addAction(tr("Add eds_define"), this, &MetaDataForm::addEDSDefine);
    menu.addAction(tr("Add objectdefine"), this, &MetaDataForm::addObjDefine);
    menu.addAction(tr("Add subdefine"), this, &MetaDataForm::addSubDefine);
    menu.addAction(tr("Add eds_datatype"), this, &MetaDataForm::addEdsData);
    menu.addSeparator();
    if (cellSelected)
        menu.addAction(tr("Copy entry"), this, &MetaDataForm::copyEntry);
    menu.addAction(tr("Paste entry"), this, &MetaDataForm::pasteEntry);
    menu.addSeparator();
    for (const ObjectDataBase::MetadataMap &metadata : getExistingMetaData()) {
        for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) {
            // A "&" of the texts is shown, not taken as a shortcut mark.
            QString text = QStringLiteral("%1 : %2").arg(it.key(), it.value());
            // The "&" doubling applies only to the menu text; the properties below keep the
            // unescaped key and value.
            QAction *action = menu.addAction(text.replace(QLatin1Char('&'), QLatin1String("&&")));
            action->setProperty("key", it.key());
            action->setProperty("value", it.value());
            connect(action, &QAction::triggered, this, &MetaDataForm::insertExistingMetaData);
        }
    }
}

void MetaDataForm::tblMetaDataContextMenuRequest(const QPoint &pos)
{
    QMenu &menu = *GuiHelper::reusableMenu(this, QStringLiteral("metaDataMenu"));
    fillContextMenu(menu);
    // customContextMenuRequested gives pos in viewport coordinates, so it is mapped from the
    // viewport rather than the table.
    menu.exec(tblMetaData->viewport()->mapToGlobal(pos));
}
