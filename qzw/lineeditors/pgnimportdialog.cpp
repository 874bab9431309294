/*
 * Offers PGNs of reference projects for copying into a project line. The first setDatabase opens
 * the J1939 reference, opens the NMEA 2000 reference beside it and copies its PGNs into the J1939
 * one. fillList then turns the result into one tab-separated row per usable PGN, shown through
 * PgnFilterModel. OK maps the selected row back to its PGN and writes it with its SPNs into the
 * project in one transaction, in the chosen direction.
 */
#include "pgnimportdialog.h"

#include <algorithm>

#include <QDebug>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 receive = ObjectDataBase::DirectionReceive;
// The largest 18-bit PGN; bounds the merge of the NMEA 2000 reference.
constexpr quint32 highestPGN = 0x3FFFF;
// Colour of rows whose PGN has bit 16, the data page bit, set, i.e. numbers from 0x10000 up.
const QColor dataPageColour(25, 25, 250);
} // namespace

const QString PGNImportDialog::j1939Reference = QStringLiteral(":/databases/data/j1939.zvqp");
const QString PGNImportDialog::nmea2000Reference = QStringLiteral(":/databases/data/nmea2000.zvqp");

PgnFilterModel::PgnFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

// Lowercases once here so filterAcceptsRow only lowercases the row text. The reset around the
// change makes attached views drop and re-request every row under the new filter.
void PgnFilterModel::setFilterString(const QString &text)
{
    beginResetModel();
    filterString = text.toLower();
    endResetModel();
}

// Only column 0 is searched, and it holds the whole row text. The hex part is written in
// lowercase, so typing "0xF0" becomes "0xf0" and keeps 61444, shown as 0xf004.
bool PgnFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (filterString.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return sourceModel()->data(index).toString().toLower().contains(filterString);
}

PGNImportDialog::PGNImportDialog(QWidget *parent)
    : QDialog(parent)
    , j1939Path(j1939Reference)
    , nmea2000Path(nmea2000Reference)
{
    setObjectName(QStringLiteral("PGNImportDialog"));
    setWindowTitle(tr("PGN Import"));
    resize(677, 427);
    setWindowOpacity(0.95);
    auto *layout = new QVBoxLayout(this);
    auto *filterRow = new QHBoxLayout;
    auto *label = new QLabel(tr("Filter:"), this);
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setAccessibleName(tr("Filter:"));
    label->setBuddy(edtFilter);
    filterRow->addWidget(label);
    filterRow->addWidget(edtFilter);
    layout->addLayout(filterRow);
    listView = new QListView(this);
    listView->setObjectName(QStringLiteral("listView"));
    listView->setAccessibleName(tr("Reference PGNs"));
    listView->setAlternatingRowColors(true);
    listView->setSelectionMode(QAbstractItemView::SingleSelection);
    listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(listView);
    auto *directions = new QHBoxLayout;
    rbTx = new QRadioButton(tr("Transmit PGN"), this);
    rbTx->setObjectName(QStringLiteral("rbTx"));
    rbTx->setChecked(true);
    rbRx = new QRadioButton(tr("ReceivePGN"), this);
    rbRx->setObjectName(QStringLiteral("rbRx"));
    directions->addWidget(rbTx);
    directions->addWidget(rbRx);
    layout->addLayout(directions);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    // OK is also bound to on_buttonBox_accepted by connectSlotsByName below. This earlier
    // connection runs first, so the dialog closes whatever the import then does.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    listModel.setColumnCount(1);
    filterModel = new PgnFilterModel(this);
    // The view shows proxy indices, so selections must be mapped back to listModel before items
    // are read.
    filterModel->setSourceModel(&listModel);
    listView->setModel(filterModel);
    QMetaObject::connectSlotsByName(this);
}

void PGNImportDialog::setReferenceFiles(const QString &j1939, const QString &nmea2000)
{
    j1939Path = j1939;
    nmea2000Path = nmea2000;
}

void PGNImportDialog::setDatabase(ObjectDataBase *database)
{
    // The project is replaced on each call, while the reference list is built only on the first,
    // when referenceDatabase is still null.
    projectDatabase = database;
    if (referenceDatabase)
        return;
    referenceDatabase = new ObjectDataBase(this);
    auto *nmea2000 = new ObjectDataBase(this);
    // A reference that cannot be opened contributes no rows.
    if (!referenceDatabase->openDataBase(j1939Path))
        qWarning() << "PGN reference not opened:" << j1939Path << referenceDatabase->getLastError();
    if (!nmea2000->openDataBase(nmea2000Path))
        qWarning() << "PGN reference not opened:" << nmea2000Path << nmea2000->getLastError();
    // The copy also answers false when there is nothing to copy; only groups that exist and
    // did not arrive are missing from the list.
    if (!referenceDatabase->copyPGNsFrom(nmea2000, 0, 0, 0, highestPGN, transmit)
        && !nmea2000->getPGNList(0, transmit).isEmpty()) {
        QMessageBox::warning(this, tr("PGN Import"),
                             tr("The NMEA 2000 PGNs of %1 could not be added to the list: %2")
                                 .arg(nmea2000Path, referenceDatabase->getLastError()));
    }
    fillList();
}

void PGNImportDialog::fillList()
{
    // Rows are cleared first so a rebuild does not duplicate them. Receive PGNs are listed before
    // transmit ones, and a number held in both directions gets two rows.
    listModel.removeRows(0, listModel.rowCount());
    referenceDatabase->cacheAllSPNs(0);
    for (const quint8 direction : {receive, transmit}) {
        const QList<quint32> numbers = referenceDatabase->getPGNList(0, direction, false);
        for (const quint32 number : numbers) {
            ObjectDataBase::PGN pgn;
            referenceDatabase->getPGN(0, number, direction, pgn);
            const QList<quint32> spns = referenceDatabase->getSPNList(0, number, direction);
            // A PGN with an SPN of unknown data type cannot be used by the stack.
            const bool complete = std::all_of(spns.cbegin(), spns.cend(), [&](quint32 spnNumber) {
                ObjectDataBase::SPN spn;
                referenceDatabase->getSPN(0, number, direction, spnNumber, spn);
                return spn.datatype != 0;
            });
            if (!complete)
                continue;
            // The fields are decimal number, hex number, name and SPN count, e.g. 61444 with three
            // SPNs gives 61444, 0xf004, its name and 3. The accept handler reads back only the
            // first field.
            auto *item = new QStandardItem(QStringLiteral("%1\t0x%2\t%3\t%4")
                                               .arg(number)
                                               .arg(number, 0, 16)
                                               .arg(pgn.name)
                                               .arg(spns.size()));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (number >= 0x10000)
                item->setForeground(dataPageColour);
            listModel.appendRow(item);
        }
    }
    referenceDatabase->clearSPNCache();
}

void PGNImportDialog::setTransmit(bool transmit)
{
    (transmit ? rbTx : rbRx)->setChecked(true);
}

void PGNImportDialog::on_buttonBox_accepted()
{
    const quint8 direction = rbRx->isChecked() ? receive : transmit;
    const QModelIndex current = listView->currentIndex();
    QStandardItem *item = current.isValid() ? listModel.itemFromIndex(filterModel->mapToSource(current)) : nullptr;
    qDebug() << "getPgn" << current << item;
    // With no selected row, or a database gone, OK does nothing and the dialog still closes.
    if (!item || !projectDatabase || !referenceDatabase)
        return;
    const quint32 number = item->text().section(QLatin1Char('\t'), 0, 0).toUInt();
    // The line's protocol may have changed since its page offered the import.
    if (const QString refusal = projectDatabase->contentRefusal(line, LineContent::Pgns); !refusal.isEmpty()) {
        QMessageBox::warning(this, tr("PGN Import"), tr("The PGN has not been imported. %1").arg(refusal));
        return;
    }
    // Only the chosen direction is checked; the same number in the other direction does not block
    // the import.
    if (projectDatabase->hasPGN(line, number, direction)) {
        QMessageBox::warning(this, tr("This PGN already exists in the project."), tr("The PGN has not been imported."),
                             QMessageBox::Ok);
        return;
    }
    ObjectDataBase::PGN pgn;
    // The reference is tried in receive first, then transmit. source keeps the direction the PGN
    // was found in so its SPNs are read from there, while the copy takes the chosen direction.
    quint8 source = receive;
    if (!referenceDatabase->getPGN(0, number, receive, pgn)) {
        source = transmit;
        referenceDatabase->getPGN(0, number, transmit, pgn);
    }
    pgn.direction = direction;
    // The PGN arrives with all its SPNs or not at all.
    QString failure;
    const bool imported = projectDatabase->runInTransaction([&]() {
        // The PGN is written before its SPNs and written again at the end with mappingcount set to
        // the number of SPNs added.
        if (!projectDatabase->addPGN(line, number, pgn))
            return false;
        quint16 count = 0;
        for (const quint32 spnNumber : referenceDatabase->getSPNList(0, number, source)) {
            ObjectDataBase::SPN spn;
            if (!referenceDatabase->getSPN(0, number, source, spnNumber, spn)) {
                // Only a read failure from the reference sets its own text; project write failures
                // are reported through getLastError.
                failure = tr("SPN %1 could not be read from the reference.").arg(spnNumber);
                return false;
            }
            spn.direction = direction;
            if (!projectDatabase->addSPN(line, number, direction, spnNumber, spn))
                return false;
            ++count;
        }
        pgn.mappingcount = count;
        return projectDatabase->addPGN(line, number, pgn);
    });
    if (!imported)
        QMessageBox::warning(this, tr("PGN Import"),
                             tr("The PGN has not been imported: %1")
                                 .arg(failure.isEmpty() ? projectDatabase->getLastError() : failure));
}

void PGNImportDialog::on_edtFilter_textChanged(const QString &arg1)
{
    // Typing emits both textChanged and textEdited, so the filter is set twice per keystroke; a
    // programmatic setText reaches only this handler.
    filterText = arg1;
    filterModel->setFilterString(arg1);
}

void PGNImportDialog::on_edtFilter_textEdited(const QString &arg1)
{
    filterText = arg1;
    filterModel->setFilterString(arg1);
}
