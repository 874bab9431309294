#include "lineimportdialog.h"

#include "database/objectdatabase.h"
#include "exchange/basedataimporter.h"
#include "generation/modelchecker.h"
#include "guihelper.h"
#include "helper.h"
#include "odlane/cohelper.h"
#include "ui_lineimportdialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QSet>

namespace {

const QString settingsGroup = QStringLiteral("General");
const QColor presentColor(255, 25, 25);
constexpr quint8 Staging = ObjectDataBase::StagingLine;
constexpr quint8 Transmit = ObjectDataBase::DirectionTransmit;
constexpr quint8 Receive = ObjectDataBase::DirectionReceive;
constexpr qint64 highestPgn = 0x3FFFF;

QString typeName(quint16 code)
{
    const QString name = COHelper::index2DataTypeString(code);
    return name.isEmpty() ? QString::number(code) : name;
}

} // namespace

LineImportDialog::LineImportDialog(const Kind &kind, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::LineImportDialog)
    , kind(kind)
{
    ui->setupUi(this);
    // Deleted by Qt after the close, however it came: Close, the title bar or Quit.
    setAttribute(Qt::WA_DeleteOnClose);
    GuiHelper::enableClearButton(ui->leFilter, tr("Clear filter"));
    const QColor translucent(255, 255, 255, 75);
    QPalette palette = ui->leFilter->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
            palette.setColor(group, role, translucent);
        palette.setColor(group, QPalette::Highlight, group == QPalette::Disabled ? QColor(51, 153, 255)
                                                                                : QColor(167, 222, 255));
    }
    ui->leFilter->setPalette(palette);

    const QVariant stored = GuiHelper::restoreSetting(settingsGroup, kind.settingKey);
    ui->edtFilePath->setText(stored.isValid() ? stored.toString() : QStringLiteral("."));
    // The list is the read file's: under another name Import would pass it off as that file.
    connect(ui->edtFilePath, &QLineEdit::textChanged, this, &LineImportDialog::updateImportButton);
    // Nothing is read yet: Import has nothing to take.
    updateImportButton();

    busyDialog = new QProgressDialog(this);
    auto *bar = new QProgressBar(busyDialog);
    bar->setFormat(tr("Parsing data... "));
    bar->setAlignment(Qt::AlignCenter);
    busyDialog->setBar(bar);
    busyDialog->setCancelButton(nullptr);
    busyDialog->setWindowFlags(busyDialog->windowFlags() | Qt::FramelessWindowHint);
    busyDialog->setWindowModality(Qt::WindowModal);
    busyDialog->setAttribute(Qt::WA_NoSystemBackground);
    busyDialog->setAttribute(Qt::WA_TranslucentBackground);
    busyDialog->setAttribute(Qt::WA_TransparentForMouseEvents);
    busyDialog->adjustSize();
    busyDialog->setMaximum(0);
    busyDialog->setValue(0);
    QFont bold = busyDialog->font();
    bold.setWeight(QFont::Bold);
    busyDialog->setFont(bold);
    // Stops its own timer too, so it shows only when a read asks for it.
    busyDialog->reset();
    busyDialog->close();
}

LineImportDialog::~LineImportDialog()
{
    // The importer writes into the staging database until its worker thread has ended.
    if (importer) {
        importer->disconnect(this);
        importer->wait();
    }
    delete ui;
}

bool LineImportDialog::setDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    projectDatabase = database;
    return true;
}

bool LineImportDialog::setImportDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    importDatabase = database;
    return true;
}

bool LineImportDialog::setLine(quint8 line)
{
    targetLine = line;
    return true;
}

void LineImportDialog::showBox(QMessageBox::Icon icon, const QString &text, const QString &informativeText,
                               const QStringList &details)
{
    // Window-modal and not waited for: a read's signals go on arriving meanwhile.
    auto *box = new QMessageBox(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, this);
    box->setInformativeText(informativeText);
    // A list of any length, readable and scrollable in the box's detail text.
    if (!details.isEmpty())
        box->setDetailedText(details.join(QLatin1String("\n\n")));
    box->setDefaultButton(QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->show();
}

void LineImportDialog::on_btnSelectFile_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Select file"), ui->edtFilePath->text(), kind.fileFilter);
    ui->edtFilePath->setText(path);
    if (path.isEmpty())
        return;
    GuiHelper::saveSetting(settingsGroup, kind.settingKey, path);
    const bool project = kind.usesRange && QFileInfo(path).completeSuffix() == QLatin1String("zvqp");
    ui->spSrcLine->setEnabled(project);
    if (!project)
        ui->cbTypes->setCurrentIndex(0);
    ui->cbTypes->setEnabled(project);
}

void LineImportDialog::dropRead()
{
    ui->lbObjects->clear();
    ui->lblObjCount->clear();
    readPath.clear();
    updateImportButton();
}

QString LineImportDialog::importBlocked() const
{
    if (!ui->btnRead->isEnabled())
        return tr("Nothing was imported: a read is still running.");
    if (readPath.isEmpty())
        return tr("Nothing was imported: no file has been read that %1 can be imported from. Read a file first.")
            .arg(kind.entries);
    if (ui->edtFilePath->text() != readPath)
        return tr("Nothing was imported: the list holds what was read from %1. Read %2 to import from it.")
            .arg(readPath, ui->edtFilePath->text());
    return QString();
}

void LineImportDialog::updateImportButton()
{
    ui->btnImport->setEnabled(importBlocked().isEmpty());
}

void LineImportDialog::on_btnRead_clicked()
{
    const QString path = ui->edtFilePath->text();
    // Whatever this read comes to, the list of the read before is no longer what the path names;
    // a refused read leaves nothing that Import could take in its place.
    dropRead();
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        showBox(QMessageBox::Warning, tr("File error"), tr("File %1 is not readable.").arg(path));
        return;
    }
    if (!importDatabase || !projectDatabase) {
        showBox(QMessageBox::Warning, tr("File error"), tr("No project is open to import %1 into.").arg(path));
        return;
    }
    // The read before has reported 100, so its worker is at its end; it goes before line 255.
    if (importer) {
        importer->disconnect(this);
        importer->wait();
        importer.reset();
    }
    (void)importDatabase->removeNode(Staging);
    if (!importDatabase->addNode(Staging, ObjectDataBase::NODE_DATA_T())) {
        showBox(QMessageBox::Warning, tr("File error"),
                tr("The staging line for %1 cannot be created: %2").arg(path, importDatabase->getLastError()));
        return;
    }
    // PGN numbers are 18 bits wide: the bounds reach the importer whole. A range that names no
    // PGNs is said, not read as 0 and left to list nothing.
    bool firstRead = false;
    bool lastRead = false;
    const qint64 first = Helper::toInt64(ui->edtLow->text().trimmed(), &firstRead);
    const qint64 last = Helper::toInt64(ui->edtHigh->text().trimmed(), &lastRead);
    if (kind.usesRange
        && (!firstRead || !lastRead || first < 0 || last > highestPgn || first > last)) {
        showBox(QMessageBox::Warning, tr("File error"),
                tr("The PGN range %1 to %2 is not valid: two PGN numbers from 0x0 to 0x3FFFF are needed, the first "
                   "not above the second.")
                    .arg(ui->edtLow->text(), ui->edtHigh->text()));
        return;
    }
    listDirection = ui->cbTypes->currentIndex() == 1 ? Receive : Transmit;

    // Content the line does not carry is refused as the console refuses it, before anything is
    // read.
    if (const QString refusal = fileRefusal(projectDatabase, targetLine, path, kind.target); !refusal.isEmpty()) {
        showBox(QMessageBox::Warning, tr("File error"), refusal);
        return;
    }
    const ImportFileKind fileKind = importFileKind(path, kind.target);
    std::unique_ptr<BaseDataImporter> next = createImporter(fileKind);
    if (!next) {
        showBox(QMessageBox::Warning, tr("File error"), tr("Format of  %1 is not supported.").arg(path));
        return;
    }
    if (kind.usesRange)
        next->sourceLine = uchar(ui->spSrcLine->value());
    if (fileKind == ImportFileKind::Workbook && busyDialog)
        busyDialog->show();
    importer = std::move(next);
    importer->setLine(Staging);
    importer->pgnDirection = listDirection;
    importer->setDataBase(importDatabase);
    if (kind.usesRange)
        importer->setIndexRange(int(first), int(last));
    importer->setFile(path);
    readPath = path;

    ui->btnRead->setEnabled(false);
    updateImportButton();
    readRemarks.clear();
    connect(importer.get(), &BaseDataImporter::progress, this, &LineImportDialog::progressHandler);
    connect(importer.get(), qOverload<const QString &>(&BaseDataImporter::importError), this,
            &LineImportDialog::importErrorHandler);
    if (!importer->start()) {
        ui->btnRead->setEnabled(true);
        dropRead();
        if (busyDialog)
            busyDialog->close();
        showBox(QMessageBox::Warning, tr("File error"), tr("The import of %1 could not be started.").arg(path));
    }
}

void LineImportDialog::progressHandler(uchar progress)
{
    if (progress != 100)
        return;
    ui->btnRead->setEnabled(true);
    ui->lbObjects->clear();
    if (busyDialog)
        busyDialog->close();
    // 100 is the run's last signal, yet its commit may still fail: its outcome is final once
    // the worker has ended.
    if (importer)
        importer->wait();
    const QString path = readPath.isEmpty() ? ui->edtFilePath->text() : readPath;
    const bool failed = !importer || !importer->lastImportSucceeded();
    if (failed || !importDatabase) {
        // A failed run leaves nothing staged to offer; its remarks say why.
        dropRead();
    } else {
        listRead();
    }
    if (!readRemarks.isEmpty() || (failed && importer)) {
        const QStringList remarks = readRemarks;
        readRemarks.clear();
        showBox(QMessageBox::Warning,
                failed ? tr("Reading %1 failed.").arg(path)
                       : tr("Reading %1 gave %n remark(s).", nullptr, int(remarks.size())).arg(path),
                remarks.size() == 1 ? remarks.first() : remarks.isEmpty() ? QString() : tr("The details list them all."),
                remarks.size() == 1 ? QStringList() : remarks);
    }
}

void LineImportDialog::listRead()
{
    int red = 0;
    const QList<quint32> numbers = entryList(importDatabase, Staging, listDirection);
    // What the project has already, read once rather than asked per entry.
    QSet<quint32> present;
    if (projectDatabase) {
        const QList<quint32> existing = entryList(projectDatabase, targetLine, listDirection);
        present = QSet<quint32>(existing.cbegin(), existing.cend());
    }
    for (const quint32 number : numbers) {
        auto *item = new QListWidgetItem(QStringLiteral("0x%1 - %2")
                                             .arg(number, 4, 16, QLatin1Char('0'))
                                             .arg(entryName(importDatabase, Staging, number, listDirection)),
                                         ui->lbObjects);
        if (present.contains(number)) {
            item->setForeground(presentColor);
            ++red;
        }
    }
    const int count = ui->lbObjects->count();
    ui->lblObjCount->setText(
        red > 0 ? kind.readRedText.arg(count).arg(red) : kind.readText.arg(count));
    on_leFilter_textChanged(ui->leFilter->text());
    // Import copies only listed entries: a read that lists none offers nothing.
    if (count == 0)
        readPath.clear();
    updateImportButton();
}

void LineImportDialog::on_cbTypes_activated(int index)
{
    if (index == 0)
        ui->rbTransmit->setChecked(true);
    else if (index == 1)
        ui->rbReceive->setChecked(true);
}

void LineImportDialog::on_leFilter_textChanged(QString arg1)
{
    for (int row = 0; row < ui->lbObjects->count(); ++row) {
        QListWidgetItem *item = ui->lbObjects->item(row);
        item->setHidden(!arg1.isEmpty() && !item->text().contains(arg1, Qt::CaseInsensitive));
    }
}

void LineImportDialog::on_btnImport_clicked()
{
    // Import may come while it is off (a shortcut, a call): it says why rather than take a list
    // that is not the named file's.
    if (const QString why = importBlocked(); !why.isEmpty()) {
        showBox(QMessageBox::Warning, why);
        return;
    }
    if (!ui->rbTransmit->isChecked() && !ui->rbReceive->isChecked()) {
        showBox(QMessageBox::Information, kind.directionText);
        return;
    }
    const quint8 direction = ui->rbTransmit->isChecked() ? Transmit : Receive;
    ui->btnImport->setEnabled(false);
    QList<quint32> numbers;
    const QList<QListWidgetItem *> selected = ui->lbObjects->selectedItems();
    for (const QListWidgetItem *item : selected)
        numbers << Helper::toUInt32(item->text().section(QLatin1Char(' '), 0, 0));
    static const quint8 implementations[] = {0, 2, 255};
    const int choice = ui->cbImplementation->currentIndex();
    const quint8 implementation = implementations[choice >= 0 && choice < 3 ? choice : 0];

    int imported = 0;
    // The entries not imported, by the reason why, in the order the reasons came up.
    QStringList reasons;
    QHash<QString, QStringList> failed;
    const auto fail = [&reasons, &failed](const QString &reason, const QString &entry) {
        if (!failed.contains(reason))
            reasons << reason;
        failed[reason] << entry;
    };
    QStringList ungeneratable;
    const QString file = QFileInfo(readPath).fileName();
    const auto hexName = [](quint32 number) { return QStringLiteral("0x%1").arg(number, 4, 16, QLatin1Char('0')); };
    QElapsedTimer shown;
    shown.start();
    beginCopy();
    const auto copyDone = qScopeGuard([this] { endCopy(); });
    // What the file has in each direction, read once rather than asked per entry.
    QHash<quint8, QSet<quint32>> staged;
    if (importDatabase) {
        for (const quint8 source : {Receive, Transmit}) {
            const QList<quint32> present = entryList(importDatabase, Staging, source);
            staged.insert(source, QSet<quint32>(present.cbegin(), present.cend()));
        }
    }
    // What keeps every entry out.
    QString blocked;
    if (!importDatabase || !projectDatabase)
        blocked = tr("no project is open");
    else if (!projectDatabase->hasNode(targetLine))
        blocked = tr("line %1 is not in the project").arg(targetLine);
    else if (const QString refusal = projectDatabase->contentRefusal(
                 targetLine, importedContent(ImportFileKind::Unsupported, kind.target));
             !refusal.isEmpty())
        blocked = refusal;
    else if (projectDatabase->isBlockUpdates())
        blocked = tr("the project takes no changes while files are generated");
    const auto copyAll = [&]() {
        for (qsizetype done = 0; done < numbers.size(); ++done) {
            const quint32 number = numbers.at(done);
            // The copy runs on this thread: the label shows how far it has come, painted at once.
            if (shown.elapsed() >= 100) {
                ui->lblObjCount->setText(tr("Importing %1 of %2 %3 from %4 ...")
                                             .arg(done + 1)
                                             .arg(numbers.size())
                                             .arg(kind.entries, file));
                ui->lblObjCount->repaint();
                shown.restart();
            }
            if (!blocked.isEmpty()) {
                fail(blocked, hexName(number));
                continue;
            }
            bool copied = false;
            bool failure = false;
            QList<ObjectDataBase::SPN> written;
            // The transmit entry is copied last, so it is what remains when the file has both.
            for (const quint8 source : {Receive, Transmit}) {
                if (failure || !staged.value(source).contains(number))
                    continue;
                if (copyEntry(number, source, direction, implementation, written))
                    copied = true;
                else
                    failure = true;
            }
            if (failure) {
                const QString reason = projectDatabase->getLastError();
                fail(reason.isEmpty() ? tr("the project did not take it") : reason, hexName(number));
            } else if (!copied) {
                fail(tr("the file read no longer holds it; read the file again"), hexName(number));
            } else {
                ++imported;
                ungeneratable << ungeneratableSignals(number, written);
            }
        }
        return true;
    };
    // One commit for the whole import: the project file is written once, not once per entry.
    // Each entry still has its own savepoint, so one that fails leaves only itself out; a
    // commit that fails leaves the project as it was, and every entry is named as not imported.
    const bool committed = projectDatabase ? projectDatabase->runInTransaction(copyAll) : copyAll();
    if (!committed) {
        const QString reason = projectDatabase->getLastError();
        imported = 0;
        ungeneratable.clear();
        reasons.clear();
        failed.clear();
        for (const quint32 number : std::as_const(numbers))
            fail(reason.isEmpty() ? tr("the project could not store the import") : reason, hexName(number));
    }
    updateImportButton();
    ui->lblObjCount->setText(kind.importedText.arg(imported));
    // One box for everything this import has to say.
    QStringList problems;
    QStringList details;
    for (const QString &reason : std::as_const(reasons))
        problems << tr("These %1 could not be imported: %2 (%3)")
                        .arg(kind.entries, failed.value(reason).join(QStringLiteral(", ")), reason);
    if (!ungeneratable.isEmpty()) {
        problems << tr("%n imported signal(s) cannot be generated with the implementation they have now; "
                       "choose another implementation for them, or import them \"as in source\". "
                       "The details list them.", nullptr, int(ungeneratable.size()));
        details = ungeneratable;
    }
    if (!problems.isEmpty())
        showBox(QMessageBox::Warning, problems.join(QLatin1String("\n\n")), QString(), details);
}

void LineImportDialog::importErrorHandler(QString errorString)
{
    qDebug() << Q_FUNC_INFO << errorString;
    // Kept for one box at the end of the read, not one box per remark.
    readRemarks << errorString;
}

QString LineImportDialog::generationProblem(const ObjectDataBase::SPN &signal, bool j1939)
{
    // The rules are the model check's; the dialog names the first one the signal breaks.
    const ModelChecker::SignalProblems problems = ModelChecker::signalProblems(signal, j1939);
    if (problems & ModelChecker::SignalProblem::NoManagedArray)
        return tr("the stack keeps no managed variables of type %1").arg(typeName(signal.datatype));
    if (problems & ModelChecker::SignalProblem::VariableNameMissing)
        return tr("an application variable needs a variable name");
    if (problems & ModelChecker::SignalProblem::NoApplicationCType)
        return tr("the stack has no C type for an application variable of type %1").arg(typeName(signal.datatype));
    return QString();
}

void LineImportDialog::on_btnCancel_clicked()
{
    close();
}

// ---- J1939 ------------------------------------------------------------------------------------

J1939ProjectImportDialog::J1939ProjectImportDialog(QWidget *parent)
    : LineImportDialog({tr("PGNs"), tr("%1 PGNs read."),
                        tr("%1 PGNs read. (%2 red PGNs already exist in project. Import overwrites them.)"),
                        tr("%1 PGNs imported."),
                        tr("Either Receive or Transmit direction must be selected for the imported PGNs."),
                        QStringLiteral("j1939importpath"),
                        tr("Project Files (*.zvqp  *.zvqp.bak);;vorlin files (*.csv);; vorlin files (*.bxml);; dbc "
                           "files (*.dbc);;txt/doc files (*_doc.txt);; XLSX files (*.xlsx)"),
                        ImportTarget::J1939Line, true},
                       parent)
{
    setObjectName(QStringLiteral("J1939ProjectImportDialog"));
}

QList<quint32> J1939ProjectImportDialog::entryList(ObjectDataBase *database, quint8 line, quint8 direction) const
{
    return database->getPGNList(line, direction, false);
}

QString J1939ProjectImportDialog::entryName(ObjectDataBase *database, quint8 line, quint32 number,
                                            quint8 direction) const
{
    return database->getPGNName(line, number, direction);
}

bool J1939ProjectImportDialog::copyEntry(quint32 number, quint8 sourceDirection, quint8 direction,
                                         quint8 implementation, QList<ObjectDataBase::SPN> &written)
{
    return projectDatabase->copyPGNFrom(importDatabase, ObjectDataBase::StagingLine, line(), number, sourceDirection,
                                        direction, implementation, &written);
}

void J1939ProjectImportDialog::beginCopy()
{
    // The SPNs of the staging line in one read; nothing writes to it until the next read.
    if (importDatabase)
        importDatabase->cacheAllSPNs(Staging);
}

void J1939ProjectImportDialog::endCopy()
{
    if (importDatabase)
        importDatabase->clearSPNCache();
}

QStringList J1939ProjectImportDialog::ungeneratableSignals(quint32 number,
                                                          const QList<ObjectDataBase::SPN> &written) const
{
    // written is in the order of the signal page (by position), as the copy reads it.
    QStringList found;
    for (const ObjectDataBase::SPN &spn : written) {
        const QString problem = generationProblem(spn, true);
        if (!problem.isEmpty())
            found << tr("PGN 0x%1, SPN %2 %3: %4").arg(number, 4, 16, QLatin1Char('0')).arg(spn.spnnumber).arg(spn.name, problem);
    }
    return found;
}

// ---- raw CAN ----------------------------------------------------------------------------------

RawCANProjectImportDialog::RawCANProjectImportDialog(QWidget *parent)
    : LineImportDialog({tr("CAN-IDs"), tr("%1 CAN-IDs read."),
                        tr("%1 CAN-IDs read. (%2 red CAN-IDs already exist in project. Import overwrites them.)"),
                        tr("%1 CAN-IDs imported."),
                        tr("Either Receive or Transmit direction must be selected for the imported CAN-IDs."),
                        QStringLiteral("tolvoimportpath"), tr("dbc files (*.dbc)"),
                        ImportTarget::RawCanLine, false},
                       parent)
{
    setObjectName(QStringLiteral("RawCANProjectImportDialog"));
    setWindowTitle(tr("RawCAN project import dialog"));
    ui->groupBox->setTitle(tr("Select file"));
    // A DBC file has neither PGN range nor source line.
    for (QWidget *widget : {static_cast<QWidget *>(ui->label), static_cast<QWidget *>(ui->edtLow),
                            static_cast<QWidget *>(ui->label_2), static_cast<QWidget *>(ui->edtHigh),
                            static_cast<QWidget *>(ui->lblSrcLine), static_cast<QWidget *>(ui->spSrcLine)})
        widget->hide();
    ui->cbTypes->setItemText(0, tr("Transmit CAN-IDs only"));
    ui->cbTypes->setItemText(1, tr("Receive CAN-IDs only"));
    ui->groupBox_2->setTitle(tr("CAN-ID Selection"));
    ui->rbTransmit->setText(tr("Import as Transmit CAN-IDs"));
    ui->rbReceive->setText(tr("Import as Receive CAN-IDs"));
    ui->label_4->setText(tr("Implementation:"));
}

QList<quint32> RawCANProjectImportDialog::entryList(ObjectDataBase *database, quint8 line, quint8 direction) const
{
    return database->getCANIDList(line, direction);
}

QString RawCANProjectImportDialog::entryName(ObjectDataBase *database, quint8 line, quint32 number,
                                             quint8 direction) const
{
    return database->getCANIDName(line, number, direction);
}

bool RawCANProjectImportDialog::copyEntry(quint32 number, quint8 sourceDirection, quint8 direction,
                                          quint8 implementation, QList<ObjectDataBase::SPN> &written)
{
    return projectDatabase->copyCANIDFrom(importDatabase, ObjectDataBase::StagingLine, line(), number,
                                          sourceDirection, direction, implementation, &written);
}

QStringList RawCANProjectImportDialog::ungeneratableSignals(quint32 number,
                                                           const QList<ObjectDataBase::SPN> &written) const
{
    QStringList found;
    for (const ObjectDataBase::SPN &signal : written) {
        const QString problem = generationProblem(signal, false);
        if (!problem.isEmpty())
            found << tr("CAN-ID 0x%1, signal %2 %3: %4").arg(number, 0, 16).arg(signal.spnnumber + 1).arg(signal.name, problem);
    }
    return found;
}
