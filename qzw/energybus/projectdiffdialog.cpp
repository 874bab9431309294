#include "projectdiffdialog.h"

#include "odlane/cohelper.h"
#include "diffconfigurationdialog.h"
#include "ui_projectdiffdialog.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QSet>

#include <algorithm>

namespace {

const QColor colourCurrent(0, 0, 255);
const QColor colourOther(205, 205, 0);
const QColor colourDifferent(255, 0, 0);
const QColor colourEqual(0, 0, 0);

template <typename T>
QList<T> unionOf(const QList<T> &current, const QList<T> &other, bool sorted)
{
    QList<T> all = current;
    const QSet<T> known(current.cbegin(), current.cend());
    for (const T &entry : other)
        if (!known.contains(entry))
            all.append(entry);
    if (sorted)
        std::sort(all.begin(), all.end());
    return all;
}

QString hex4(quint32 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

QTreeWidgetItem *row(const QString &text, const QColor &colour)
{
    auto *item = new QTreeWidgetItem(QStringList{text});
    item->setForeground(0, colour);
    return item;
}

bool spnEqual(const ObjectDataBase::SPN &a, const ObjectDataBase::SPN &b)
{
    return a.pos == b.pos && a.name == b.name && a.desc == b.desc && a.defaultvalue == b.defaultvalue
           && a.datatype == b.datatype && a.implementation == b.implementation && a.varname == b.varname
           && a.bitsize == b.bitsize && a.bitposition == b.bitposition;
}

bool dataElementEqual(const ObjectDataBase::SPN &a, const ObjectDataBase::SPN &b)
{
    // The bit position of a data element travels in slot_df.
    return a.pos == b.pos && a.name == b.name && a.desc == b.desc && a.defaultvalue == b.defaultvalue
           && a.datatype == b.datatype && a.implementation == b.implementation && a.varname == b.varname
           && a.bitsize == b.bitsize && a.slot_df == b.slot_df;
}

} // namespace

ProjectDiffDialog::ProjectDiffDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::ProjectDiffDialog)
{
    ui->setupUi(this);
    mActionImport = new QAction(tr("Import from other project"), this);
    mActionImportComplete = new QAction(tr("Import from other project (complete)"), this);
    mActionDelete = new QAction(tr("Delete from local project"), this);
    mActionTakeOver = new QAction(tr("Take setting from other project"), this);
    ui->btnAccept->hide();
    ui->btnReject->hide();
    ui->btnExpert->hide();
    ui->cbLines->hide();
}

ProjectDiffDialog::~ProjectDiffDialog()
{
    delete ui;
}

bool ProjectDiffDialog::setDatabase(ObjectDataBase *db)
{
    if (!db)
        return false;
    mDatabase = db;
    on_btnCompare_clicked();
    return true;
}

bool ProjectDiffDialog::setOtherDatabase(ObjectDataBase *db)
{
    if (!db)
        return false;
    mOtherDatabase = db;
    return true;
}

void ProjectDiffDialog::setMultiLine(bool multiLine)
{
    mMultiLine = multiLine;
    if (!multiLine || !mDatabase) {
        ui->cbLines->hide();
        return;
    }
    ui->cbLines->clear();
    for (quint8 node : mDatabase->getNodeList())
        if (node < 250)
            ui->cbLines->addItem(QIcon(), QStringLiteral("Line %1").arg(node));
    ui->cbLines->show();
}

void ProjectDiffDialog::on_btnCompare_clicked()
{
    if (!mOtherDatabase || !mDatabase)
        return;
    const QString path = ui->lineEdit->text();
    if (!path.isEmpty() && !loadOther(path)) {
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), tr("Cannot open project file."),
                        QMessageBox::Ok);
        box.exec();
        return;
    }
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    mDifferenceCount = 0;
    updateObjectTree();
    updatePgnTree();
    updateGeneralSettingsTable();
    updateCanIdTree();
    QCoreApplication::processEvents();
    setCursor(Qt::ArrowCursor);
}

bool ProjectDiffDialog::compareWithProject(const QString &path)
{
    if (!mOtherDatabase || !mDatabase || path == QLatin1String("/newproject.zvqp"))
        return false;
    if (!loadOther(path)) {
        // No count of an earlier comparison may stand for this one.
        mDifferenceCount = 0;
        return false;
    }
    QCoreApplication::processEvents();
    setCursor(Qt::WaitCursor);
    mDifferenceCount = 0;
    // Every line of either project counts, not only the one the trees show.
    QList<quint8> lines;
    for (quint8 node : unionOf(mDatabase->getNodeList(), mOtherDatabase->getNodeList(), true))
        if (node != 0 && ProjectLines::isProjectLine(node))
            lines.append(node);
    mCountOnly = true;
    for (quint8 line : std::as_const(lines)) {
        mLine = line;
        updateObjectTree();
        updatePgnTree();
        updateCanIdTree();
    }
    mCountOnly = false;
    mLine = 0;
    updateObjectTree();
    updatePgnTree();
    updateCanIdTree();
    updateGeneralSettingsTable();
    QCoreApplication::processEvents();
    setCursor(Qt::ArrowCursor);
    QCoreApplication::processEvents();
    ui->lineEdit->setText(path);
    return true;
}

bool ProjectDiffDialog::loadOther(const QString &path)
{
    // The same two forms the main window opens.
    return path.endsWith(QLatin1String("zvqt")) ? mOtherDatabase->openTextDataBase(path)
                                                : mOtherDatabase->openDataBase(path);
}

void ProjectDiffDialog::setTabsShown(bool canopenObjects, bool j1939, bool rawCan)
{
    const auto show = [this](QWidget *tab, bool shown) {
        const int index = ui->tabWidget->indexOf(tab);
        if (index >= 0)
            ui->tabWidget->setTabVisible(index, shown);
    };
    show(ui->tab, canopenObjects);
    show(ui->j1939PGNtab, j1939);
    show(ui->j1939settingstab, j1939);
    show(ui->rawCANtab, rawCan);
}

void ProjectDiffDialog::removeRawCanTab()
{
    if (ui->tabWidget->count() > 2)
        ui->tabWidget->removeTab(2);
}

void ProjectDiffDialog::removeCanopenTab()
{
    if (ui->tabWidget->count() > 0)
        ui->tabWidget->removeTab(0);
}

void ProjectDiffDialog::removeJ1939Tabs()
{
    if (ui->tabWidget->count() > 3)
        ui->tabWidget->removeTab(3);
    if (ui->tabWidget->count() > 1)
        ui->tabWidget->removeTab(1);
}

void ProjectDiffDialog::setWizardMode(bool wizardMode)
{
    mWizardMode = wizardMode;
    if (!wizardMode)
        return;
    ui->btnCompare->setEnabled(false);
    ui->btnFileSelection->setEnabled(false);
    ui->btnSettings->setEnabled(false);
    ui->tableWidget->setHorizontalHeaderItem(2, new QTableWidgetItem(tr("New Value")));
    ui->lineEdit->setEnabled(false);
    ui->label->setEnabled(false);
    ui->pushButton->setEnabled(false);
    mExpertMode = false;
    setWindowTitle(tr("Objects comparison after applying EnergyBus Ombrel settings."));
    ui->btnAccept->show();
    ui->btnReject->show();
    ui->btnExpert->show();
    ui->tab_2->hide();
    ui->tabWidget->removeTab(1);
}

QString ProjectDiffDialog::objectSuffix(State state) const
{
    switch (state) {
    case State::OnlyCurrent:
        return mWizardMode ? tr(" - to be removed") : tr(" - current");
    case State::OnlyOther:
        return mWizardMode ? tr(" - to be added") : tr(" - other");
    case State::Different:
        return tr(" - different");
    case State::Equal:
        break;
    }
    return QString();
}

bool ProjectDiffDialog::showObjectInWizard(quint16 index)
{
    if (index >= 0x2000 && index <= 0x5FFE)
        return false;
    const auto deviceClassIs = [this](quint16 objectIndex, const QString &deviceClass) {
        ObjectDataBase::INDEX_DATA_T current;
        ObjectDataBase::INDEX_DATA_T other;
        mDatabase->getIndex(0, objectIndex, current);
        mOtherDatabase->getIndex(0, objectIndex, other);
        return current.device_class == deviceClass || other.device_class == deviceClass;
    };
    if (index >= 0x1400 && index <= 0x17FF)
        return deviceClassIs(index, QStringLiteral("rpdo"));
    if (mTpdoFilter && index >= 0x1800 && index <= 0x1BFF)
        return deviceClassIs(index, QStringLiteral("tpdo"));
    return true;
}

bool ProjectDiffDialog::isObjectEqual(ushort index)
{
    if (!mWizardMode)
        return mDatabase->isIndexEqual(mOtherDatabase, mLine, mLine, index, index);
    if (!mExpertMode)
        return mDatabase->isIndexEqualWithOption(mOtherDatabase, mLine, mLine, index, index);
    return mDatabase->isIndexEqualWithBothOptions(mOtherDatabase, mLine, mLine, index, index);
}

void ProjectDiffDialog::updateObjectTree()
{
    if (!mCountOnly)
        ui->treeWidget->clear();
    if (!mDatabase || !mOtherDatabase)
        return;
    // One read per database for all sub-objects of the line; the comparisons answer from it.
    mDatabase->cacheAllSubs(mLine, 0);
    mOtherDatabase->cacheAllSubs(mLine, 0);
    const QList<quint16> current = mDatabase->getIndexList(mLine, 0x1000, 0xFFFF);
    const QList<quint16> other = mOtherDatabase->getIndexList(mLine, 0x1000, 0xFFFF);
    const QSet<quint16> inCurrent(current.cbegin(), current.cend());
    const QSet<quint16> inOther(other.cbegin(), other.cend());
    for (quint16 index : unionOf(current, other, true)) {
        if (mWizardMode && !showObjectInWizard(index))
            continue;
        State state = State::Equal;
        QString name;
        if (!inOther.contains(index)) {
            if (mWizardMode) {
                ObjectDataBase::SUBINDEX_DATA_T first;
                mDatabase->getSubIndex(mLine, index, 0, first);
                if (first.wizardsource != 454)
                    continue;
            }
            state = State::OnlyCurrent;
            name = mDatabase->getIndexName(mLine, index);
        } else {
            name = mOtherDatabase->getIndexName(mLine, index);
            state = !inCurrent.contains(index) ? State::OnlyOther
                                                : (isObjectEqual(index) ? State::Equal : State::Different);
        }
        if (state != State::Equal)
            ++mDifferenceCount;
        const QColor colour = state == State::OnlyCurrent ? colourCurrent
                              : state == State::OnlyOther ? colourOther
                              : state == State::Different ? colourDifferent
                                                          : colourEqual;
        QTreeWidgetItem *objectRow = row(QStringLiteral("0x%1 - %2").arg(hex4(index), name) + objectSuffix(state), colour);

        const QList<quint8> subs = unionOf(mDatabase->getSubIndexList(mLine, index, 0),
                                           mOtherDatabase->getSubIndexList(mLine, index, 0), true);
        const QList<quint8> currentSubs = inCurrent.contains(index) ? mDatabase->getSubIndexList(mLine, index, 0)
                                                                    : QList<quint8>();
        const QList<quint8> otherSubs = inOther.contains(index) ? mOtherDatabase->getSubIndexList(mLine, index, 0)
                                                                : QList<quint8>();
        for (quint8 sub : subs) {
            ObjectDataBase::SUBINDEX_DATA_T currentSub;
            ObjectDataBase::SUBINDEX_DATA_T otherSub;
            const bool hasCurrent = currentSubs.contains(sub) && mDatabase->getSubIndex(mLine, index, sub, currentSub);
            const bool hasOther = otherSubs.contains(sub) && mOtherDatabase->getSubIndex(mLine, index, sub, otherSub);
            State subState = State::Equal;
            QString subName;
            if (hasCurrent && !hasOther) {
                subState = State::OnlyCurrent;
                subName = mDatabase->getSubIndexName(mLine, index, sub, true);
                if (!mWizardMode)
                    ++mDifferenceCount;
            } else if (!hasCurrent && hasOther) {
                subState = State::OnlyOther;
                subName = mOtherDatabase->getSubIndexName(mLine, index, sub, true);
                if (!mWizardMode)
                    ++mDifferenceCount;
            } else {
                subName = mDatabase->getSubIndexName(mLine, index, sub, true);
                const bool equal = mWizardMode ? currentSub.isEqualForComparison(otherSub) : currentSub == otherSub;
                if (!equal) {
                    subState = State::Different;
                    ++mDifferenceCount;
                }
            }
            const QColor subColour = subState == State::OnlyCurrent ? colourCurrent
                                     : subState == State::OnlyOther ? colourOther
                                     : subState == State::Different ? colourDifferent
                                                                    : colourEqual;
            QTreeWidgetItem *subRow =
                row(QStringLiteral("%1 - %2").arg(sub).arg(subName) + objectSuffix(subState), subColour);
            if (subState == State::Different && (currentSub.changedbyuser || otherSub.changedbyuser))
                subRow->setBackground(0, QColor(255, 187, 187));
            objectRow->addChild(subRow);
        }
        if (mCountOnly)
            delete objectRow;
        else
            ui->treeWidget->addTopLevelItem(objectRow);
    }
    mDatabase->clearSubCache(mLine);
    mOtherDatabase->clearSubCache(mLine);
}

void ProjectDiffDialog::updatePgnTree()
{
    if (!mCountOnly)
        ui->treePGN->clear();
    if (!mDatabase || !mOtherDatabase)
        return;
    auto *transmit = new QTreeWidgetItem(QStringList{tr("Transmit PGNs")});
    auto *receive = new QTreeWidgetItem(QStringList{tr("Receive PGNs")});
    fillPgnBranch(transmit, 0x55);
    fillPgnBranch(receive, 0x77);
    if (mCountOnly) {
        delete transmit;
        delete receive;
        return;
    }
    ui->treePGN->addTopLevelItem(transmit);
    ui->treePGN->addTopLevelItem(receive);
    updateJ1939SettingsTable();
}

void ProjectDiffDialog::fillPgnBranch(QTreeWidgetItem *group, uchar direction)
{
    const QList<quint32> current = mDatabase->getPGNList(mLine, direction);
    const QList<quint32> other = mOtherDatabase->getPGNList(mLine, direction);
    QList<quint32> all = unionOf(current, other, true);
    all.removeAll(0xEE00);
    for (quint32 number : std::as_const(all)) {
        const bool hasCurrent = current.contains(number);
        const bool hasOther = other.contains(number);
        QString text;
        QColor colour = colourEqual;
        const QString decimal = QString::number(number);
        if (hasCurrent && !hasOther) {
            text = tr("0x%1 - %2 %3 - current").arg(hex4(number), decimal, mDatabase->getPGNName(mLine, number, direction));
            colour = colourCurrent;
        } else if (!hasCurrent) {
            text = tr("0x%1 - %2 %3 - other").arg(hex4(number), decimal, mOtherDatabase->getPGNName(mLine, number, direction));
            colour = colourOther;
        } else if (mDatabase->isPGNEqual(mOtherDatabase, mLine, mLine, number, number, direction)) {
            text = tr("0x%1 - %2 %3").arg(hex4(number), decimal, mOtherDatabase->getPGNName(mLine, number, direction));
        } else {
            text = tr("0x%1 - %2 %3 - different").arg(hex4(number), decimal, mOtherDatabase->getPGNName(mLine, number, direction));
            colour = colourDifferent;
        }
        if (colour != colourEqual)
            ++mDifferenceCount;
        QTreeWidgetItem *pgnRow = row(text, colour);
        const QList<quint32> currentSpns = hasCurrent ? mDatabase->getSPNList(mLine, number, direction) : QList<quint32>();
        const QList<quint32> otherSpns = hasOther ? mOtherDatabase->getSPNList(mLine, number, direction) : QList<quint32>();
        for (quint32 spn : unionOf(currentSpns, otherSpns, false)) {
            ObjectDataBase::SPN currentSpn;
            ObjectDataBase::SPN otherSpn;
            const bool inCurrent = currentSpns.contains(spn) && mDatabase->getSPN(mLine, number, direction, spn, currentSpn);
            const bool inOther = otherSpns.contains(spn) && mOtherDatabase->getSPN(mLine, number, direction, spn, otherSpn);
            QString spnText;
            QColor spnColour = colourEqual;
            if (inCurrent && !inOther) {
                spnText = tr("%1 - %2 - current").arg(spn).arg(currentSpn.name);
                spnColour = colourCurrent;
            } else if (!inCurrent) {
                spnText = tr("%1 - %2 - other").arg(spn).arg(otherSpn.name);
                spnColour = colourCurrent;
            } else if (spnEqual(currentSpn, otherSpn)) {
                spnText = tr("%1 - %2").arg(spn).arg(currentSpn.name);
            } else {
                spnText = tr("%1 - %2 - different").arg(spn).arg(otherSpn.name);
                spnColour = colourDifferent;
            }
            if (spnColour != colourEqual)
                ++mDifferenceCount;
            pgnRow->addChild(row(spnText, spnColour));
        }
        group->addChild(pgnRow);
    }
}

void ProjectDiffDialog::updateCanIdTree()
{
    if (!mCountOnly)
        ui->treeCANID->clear();
    if (!mDatabase || !mOtherDatabase)
        return;
    auto *transmit = new QTreeWidgetItem(QStringList{tr("Transmit CAN-IDs")});
    auto *receive = new QTreeWidgetItem(QStringList{tr("Receive CAN-IDs")});
    fillCanIdBranch(transmit, 0x55);
    fillCanIdBranch(receive, 0x77);
    if (mCountOnly) {
        delete transmit;
        delete receive;
        return;
    }
    ui->treeCANID->addTopLevelItem(transmit);
    ui->treeCANID->addTopLevelItem(receive);
}

void ProjectDiffDialog::fillCanIdBranch(QTreeWidgetItem *group, uchar direction)
{
    const QList<quint32> current = mDatabase->getCANIDList(mLine, direction);
    const QList<quint32> other = mOtherDatabase->getCANIDList(mLine, direction);
    for (quint32 canId : unionOf(current, other, true)) {
        const bool hasCurrent = current.contains(canId);
        const bool hasOther = other.contains(canId);
        QString text;
        QColor colour = colourEqual;
        const QString decimal = QString::number(canId);
        if (hasCurrent && !hasOther) {
            text = tr("0x%1 - %2 %3 - current").arg(hex4(canId), decimal, mDatabase->getCANIDName(mLine, canId, direction));
            colour = colourCurrent;
        } else if (!hasCurrent) {
            text = tr("0x%1 - %2 %3 - other").arg(hex4(canId), decimal, mOtherDatabase->getCANIDName(mLine, canId, direction));
            colour = colourOther;
        } else if (mDatabase->isCANIDEqual(mOtherDatabase, mLine, mLine, canId, canId, direction)) {
            text = tr("0x%1 - %2 %3").arg(hex4(canId), decimal, mOtherDatabase->getCANIDName(mLine, canId, direction));
        } else {
            text = tr("0x%1 - %2 %3 - different").arg(hex4(canId), decimal, mOtherDatabase->getCANIDName(mLine, canId, direction));
            colour = colourDifferent;
        }
        if (colour != colourEqual)
            ++mDifferenceCount;
        QTreeWidgetItem *idRow = row(text, colour);
        const QList<quint32> currentElements =
            hasCurrent ? mDatabase->getDataElementList(mLine, canId, direction) : QList<quint32>();
        const QList<quint32> otherElements =
            hasOther ? mOtherDatabase->getDataElementList(mLine, canId, direction) : QList<quint32>();
        for (quint32 number : unionOf(currentElements, otherElements, false)) {
            ObjectDataBase::SPN currentElement;
            ObjectDataBase::SPN otherElement;
            const bool inCurrent = currentElements.contains(number)
                                   && mDatabase->getDataElement(mLine, canId, direction, number, currentElement);
            const bool inOther = otherElements.contains(number)
                                 && mOtherDatabase->getDataElement(mLine, canId, direction, number, otherElement);
            QString elementText;
            QColor elementColour = colourEqual;
            if (inCurrent && !inOther) {
                elementText = tr("%1 - %2 - current").arg(number).arg(currentElement.name);
                elementColour = colourCurrent;
            } else if (!inCurrent) {
                elementText = tr("%1 - %2 - other").arg(number).arg(otherElement.name);
                elementColour = colourCurrent;
            } else if (dataElementEqual(currentElement, otherElement)) {
                elementText = tr("%1 - %2").arg(number).arg(currentElement.name);
            } else {
                elementText = tr("%1 - %2 - different").arg(number).arg(otherElement.name);
                elementColour = colourDifferent;
            }
            if (elementColour != colourEqual)
                ++mDifferenceCount;
            idRow->addChild(row(elementText, elementColour));
        }
        group->addChild(idRow);
    }
}

void ProjectDiffDialog::fillSettingsTable(QTableWidget *table, const QStringList &items,
                                          const std::function<QString(ObjectDataBase *, const QString &)> &read,
                                          bool &anyDifferent)
{
    table->setRowCount(0);
    anyDifferent = false;
    for (const QString &item : items) {
        const int rowIndex = table->rowCount();
        table->insertRow(rowIndex);
        auto *key = new QTableWidgetItem(COHelper::convertDbNames(item));
        key->setData(Qt::UserRole, item);
        const QString currentValue = read(mDatabase, item);
        const QString otherValue = read(mOtherDatabase, item);
        auto *current = new QTableWidgetItem(currentValue);
        auto *other = new QTableWidgetItem(otherValue);
        table->setItem(rowIndex, 0, key);
        table->setItem(rowIndex, 1, current);
        table->setItem(rowIndex, 2, other);
        // "0" stands for an absent value.
        const auto normalised = [](const QString &value) { return value == QLatin1String("0") ? QString() : value; };
        if (normalised(currentValue) == normalised(otherValue)) {
            table->hideRow(rowIndex);
            continue;
        }
        for (QTableWidgetItem *cell : {key, current, other})
            cell->setForeground(colourDifferent);
        current->setData(Qt::UserRole, 1);
        anyDifferent = true;
        ++mDifferenceCount;
    }
    table->insertRow(table->rowCount());
}

void ProjectDiffDialog::updateGeneralSettingsTable()
{
    if (!mDatabase || !mOtherDatabase)
        return;
    bool anyDifferent = false;
    fillSettingsTable(ui->tblGeneralSettings, mDatabase->getGeneralSettingItems(),
                      [](ObjectDataBase *db, const QString &item) { return db->getGeneralSetting(item); }, anyDifferent);
    if (anyDifferent) {
        ui->lblTempStatus->hide();
    } else {
        ui->lblTempStatus->setText(tr("No differences found."));
        ui->lblTempStatus->show();
    }
}

void ProjectDiffDialog::updateJ1939SettingsTable()
{
    if (!mDatabase || !mOtherDatabase)
        return;
    bool anyDifferent = false;
    fillSettingsTable(ui->tblJ1939Settings, mDatabase->getJ1939SettingItems(),
                      [](ObjectDataBase *db, const QString &item) { return db->getJ1939Setting(item); }, anyDifferent);
}

void ProjectDiffDialog::on_btnFileSelection_clicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select project file"), ui->lineEdit->text(),
        tr("Project Files (*.zvqp);; Project Files (*.zvqt);; Backup Files (*.zvqp.bak)"));
    ui->lineEdit->setText(path);
    on_btnCompare_clicked();
}

void ProjectDiffDialog::on_cbLines_currentIndexChanged(int index)
{
    if (!mMultiLine || index < 0)
        return;
    mLine = uchar(index);
    on_btnCompare_clicked();
}

void ProjectDiffDialog::on_cbInternal_clicked(bool checked)
{
    mShowInternalProperties = checked;
}

void ProjectDiffDialog::on_btnSettings_clicked()
{
    DiffConfigurationDialog dialog;
    dialog.exec();
}

void ProjectDiffDialog::on_btnExpert_clicked()
{
    mExpertMode = true;
    ui->btnCompare->setEnabled(true);
    ui->btnExpert->setText(tr("Expert Mode active"));
    ui->btnAccept->setEnabled(false);
    ui->btnExpert->setEnabled(false);
    ui->btnReject->setEnabled(false);
    ui->pushButton->setEnabled(true);
    on_btnCompare_clicked();
}

void ProjectDiffDialog::on_btnAccept_clicked()
{
    accept();
}

void ProjectDiffDialog::on_pushButton_clicked()
{
    accept();
}

void ProjectDiffDialog::on_btnReject_clicked()
{
    reject();
}
