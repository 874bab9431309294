#include "fileimportdialog.h"

#include "database/objectdatabase.h"
#include "exchange/basedataimporter.h"
#include "exchange/codbimporter.h"
#include "exchange/edsimporter.h"
#include "guihelper.h"
#include "helper.h"
#include "odlane/canopentypes.h"
#include "ui_fileimportdialog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

namespace {

const QString settingsGroup = QStringLiteral("General");
const QColor presentColor(255, 25, 25);

// What the dialog offers and does for a file follows the importer it reads the file with.
ImportFileKind kindOf(const QString &path)
{
    return importFileKind(path, ImportTarget::ObjectDialog);
}

// The index at the start of a list item ("0x2000 - name"), which the dialog wrote itself.
quint16 indexNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = Helper::toInt64(text.trimmed(), &ok);
    return ok ? quint16(value) : 0;
}

// One end of the index range; false for a text that is no index.
bool rangeEnd(const QString &text, quint16 &index)
{
    bool ok = false;
    const qint64 value = Helper::toInt64(text.trimmed(), &ok);
    if (!ok || value < 0 || value > 0xFFFF)
        return false;
    index = quint16(value);
    return true;
}

// The index offset: a leading minus moves objects down. False for a text that is no number or
// moves by more than the index space.
bool indexOffset(const QString &text, qint32 &offset)
{
    bool ok = false;
    const qint64 value = Helper::toInt64(text.trimmed(), &ok);
    if (!ok || value < -0xFFFF || value > 0xFFFF)
        return false;
    offset = qint32(value);
    return true;
}

// Objects below are data type definitions, never offered.
constexpr quint16 firstListedIndex = 0x1000;

bool keepsSubIndexZero(quint16 index)
{
    return index == 0x1003 || index == 0x13FF || (index >= 0x1381 && index <= 0x13FD)
           || (index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1BFF);
}

} // namespace

FileImportDialog::FileImportDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::FileImportDialog)
{
    ui->setupUi(this);
    // Qt deletes it once the close has run its course, whichever way it was closed (its
    // button, the title bar, Quit closing every window).
    setAttribute(Qt::WA_DeleteOnClose);

    const auto stored = [](const char *key, const QString &fallback) {
        const QVariant value = GuiHelper::restoreSetting(settingsGroup, QLatin1String(key));
        return value.isValid() ? value.toString() : fallback;
    };
    ui->edtFilePath->setText(stored("importpath", QStringLiteral(".")));
    ui->edtLow->setText(stored("importstartindex", QStringLiteral("0x6000")));
    ui->edtHigh->setText(stored("importendindex", QStringLiteral("0x9FFF")));

    // The built-in profile databases, then the device templates (not the J1939, EnergyBus and
    // NMEA 2000 reference projects).
    {
        const QSignalBlocker blocker(ui->cbZVQP);
        ui->cbZVQP->clear();
        ui->cbZVQP->addItem(tr(" "));
        QDirIterator profiles(QStringLiteral(":/codb/"), QDir::Files);
        QStringList profilePaths;
        while (profiles.hasNext())
            profilePaths << profiles.next();
        std::sort(profilePaths.begin(), profilePaths.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        ui->cbZVQP->addItems(profilePaths);
        QStringList templates;
        QDirIterator data(QStringLiteral(":/databases/data/"), QDir::Files);
        while (data.hasNext()) {
            const QString path = data.next();
            if (path.endsWith(QLatin1String(".zvqp")) && !path.contains(QLatin1String("j19"))
                && !path.contains(QLatin1String("omb")) && !path.contains(QLatin1String("nmea")))
                templates << path;
        }
        std::sort(templates.begin(), templates.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        ui->cbZVQP->addItems(templates);
    }
    applySuffixOptions(ui->edtFilePath->text());
    // Nothing is read yet: Import has nothing to take.
    updateImportButton();
    // The red marks follow the offset the import would use.
    connect(ui->edtOffset, &QLineEdit::textChanged, this, &FileImportDialog::markPresentObjects);

    busyDialog = new QProgressDialog(this);
    busyDialog->setMaximum(0);
    busyDialog->setLabelText(tr("Reading import file..."));
    busyDialog->setCancelButton(nullptr);
    busyDialog->setWindowFlags(busyDialog->windowFlags() | Qt::FramelessWindowHint);
    busyDialog->setWindowModality(Qt::WindowModal);
    // Stops its own timer too, so it shows only when a read asks for it.
    busyDialog->reset();
    busyDialog->close();
}

FileImportDialog::~FileImportDialog()
{
    releaseImporter();
    delete ui;
}

bool FileImportDialog::setDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    projectDatabase = database;
    return true;
}

bool FileImportDialog::setImportDatabase(ObjectDataBase *database)
{
    if (!database)
        return false;
    importDatabase = database;
    return true;
}

bool FileImportDialog::setLine(quint8 line)
{
    targetLine = line;
    return true;
}

void FileImportDialog::applySuffixOptions(const QString &path)
{
    ui->lblSrcLine->setEnabled(false);
    ui->spSrcLine->setEnabled(false);
    const ImportFileKind kind = kindOf(path);
    if (kind == ImportFileKind::ProfileDatabase) {
        setOptionText(tr("Include object copies"));
        ui->chIncludeMultiple->setEnabled(true);
    } else if (kind == ImportFileKind::DeviceDescription || kind == ImportFileKind::DeviceConfiguration) {
        setOptionText(tr("Import FileInfo && DeviceInfo"));
        ui->chIncludeMultiple->setEnabled(true);
    } else if (kind == ImportFileKind::Xdd) {
        setOptionText(QString());
        ui->chIncludeMultiple->setEnabled(false);
    } else if (kind == ImportFileKind::Project) {
        setOptionText(tr("Ignore implementation types in project file"));
        ui->chIncludeMultiple->setEnabled(true);
        ui->lblSrcLine->setEnabled(true);
        ui->spSrcLine->setEnabled(true);
    } else {
        setOptionText(QStringLiteral(" "));
        ui->chIncludeMultiple->setEnabled(false);
    }
}

void FileImportDialog::setOptionText(const QString &text)
{
    ui->chIncludeMultiple->setText(text);
    // Blank for files without an option, yet the box keeps a name.
    ui->chIncludeMultiple->setAccessibleName(text.trimmed().isEmpty()
                                                 ? tr("File option")
                                                 : QString(text).replace(QLatin1String("&&"), QLatin1String("&")));
}

void FileImportDialog::setExpertMode(bool expertModeActive)
{
    if (QCoreApplication::applicationName() != QLatin1String("EnergyBus Ombrel")) {
        ui->edtLow->setEnabled(true);
        ui->edtHigh->setEnabled(true);
        return;
    }
    ui->edtLow->setEnabled(expertModeActive);
    ui->edtHigh->setEnabled(expertModeActive);
    if (!expertModeActive) {
        ui->edtLow->setText(QStringLiteral("0x2000"));
        ui->edtHigh->setText(QStringLiteral("0x5FFF"));
    }
}

void FileImportDialog::on_btnSelectFile_clicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Select file"), ui->edtFilePath->text(),
        tr("CODB Files (*.codb);; EDS Files (*.eds);; XDD Files (1311 only) (*.xdd);; DCF Files (*.dcf);; Project "
           "Files (*.zvqp  *.zvqp.bak *.zvqt);;CSV Files (*.csv);; ICSV Files (*.icsv)"));
    // A cancelled choice keeps the path there was.
    if (path.isEmpty())
        return;
    ui->edtFilePath->setText(path);
    ui->cbZVQP->addItem(path);
    ui->cbZVQP->setCurrentIndex(0);
    GuiHelper::saveSetting(settingsGroup, QStringLiteral("importpath"), path);
    applySuffixOptions(path);
}

void FileImportDialog::on_cbZVQP_currentIndexChanged(int index)
{
    if (index <= 0)
        return;
    const QString path = ui->cbZVQP->itemText(index);
    ui->edtFilePath->setText(path);
    if (!path.isEmpty())
        GuiHelper::saveSetting(settingsGroup, QStringLiteral("importpath"), path);
}

void FileImportDialog::on_edtFilePath_textChanged(QString arg1)
{
    setOptionText(kindOf(arg1) == ImportFileKind::ProfileDatabase ? tr("Include object copies")
                                                                   : tr("Import FileInfo && DeviceInfo"));
    // The list is the read file's: under another name Import would pass it off as that file.
    updateImportButton();
}

void FileImportDialog::showFileError(const QString &informativeText)
{
    QMessageBox box(this);
    box.setText(tr("File error"));
    box.setInformativeText(informativeText);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QCoreApplication::applicationName());
    box.exec();
}

void FileImportDialog::releaseImporter()
{
    if (!importer)
        return;
    importer->disconnect(this);
    importer->wait();
    importer.reset();
}

void FileImportDialog::dropRead()
{
    ui->lbObjects->clear();
    ui->lblObjCount->clear();
    ui->lblObjCount->setToolTip(QString());
    rangeRemark.clear();
    readPath.clear();
    updateImportButton();
}

QString FileImportDialog::importBlocked() const
{
    if (!ui->btnRead->isEnabled())
        return tr("Nothing was imported: a read is still running.");
    if (readPath.isEmpty())
        return tr("Nothing was imported: no file has been read that objects can be imported from. Read a file "
                  "first.");
    if (ui->edtFilePath->text() != readPath)
        return tr("Nothing was imported: the list holds what was read from %1. Read %2 to import from it.")
            .arg(readPath, ui->edtFilePath->text());
    return QString();
}

void FileImportDialog::updateImportButton()
{
    ui->btnImport->setEnabled(importBlocked().isEmpty());
}

void FileImportDialog::on_btnRead_clicked()
{
    const QString path = ui->edtFilePath->text();
    // Whatever this read comes to, the list of the read before is no longer what the path names;
    // a refused read leaves nothing that Import could take in its place.
    dropRead();
    if (!QFileInfo(path).isReadable() || !QFileInfo(path).isFile()) {
        showFileError(tr("File %1 is not readable.").arg(path));
        return;
    }
    if (!importDatabase || !projectDatabase) {
        showFileError(tr("No project is open to import %1 into.").arg(path));
        return;
    }
    quint16 first = 0;
    quint16 last = 0;
    if (!rangeEnd(ui->edtLow->text(), first) || !rangeEnd(ui->edtHigh->text(), last) || first > last) {
        showFileError(tr("The index range %1 to %2 is not valid: two indices from 0x0000 to 0xFFFF are needed, "
                         "the first not above the second.")
                          .arg(ui->edtLow->text(), ui->edtHigh->text()));
        return;
    }
    // A read still running writes into the line about to be emptied.
    releaseImporter();
    (void)importDatabase->removeNode(ObjectDataBase::StagingLine);
    if (!importDatabase->addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T())) {
        showFileError(tr("The staging line for %1 cannot be created: %2").arg(path, importDatabase->getLastError()));
        return;
    }
    GuiHelper::saveSetting(settingsGroup, QStringLiteral("importstartindex"), ui->edtLow->text());
    GuiHelper::saveSetting(settingsGroup, QStringLiteral("importendindex"), ui->edtHigh->text());

    // Content the line does not carry is refused as the console refuses it, before anything is
    // read.
    if (const QString refusal = fileRefusal(projectDatabase, targetLine, path, ImportTarget::ObjectDialog);
        !refusal.isEmpty()) {
        showFileError(refusal);
        return;
    }
    const ImportFileKind kind = kindOf(path);
    std::unique_ptr<BaseDataImporter> next = createImporter(kind);
    if (!next) {
        showFileError(tr("Format of  %1 is not supported.").arg(path));
        return;
    }
    switch (kind) {
    case ImportFileKind::ProfileDatabase:
        static_cast<CODBImporter *>(next.get())->setIncludeObjectCopies(ui->chIncludeMultiple->isChecked());
        break;
    case ImportFileKind::Project:
        next->sourceLine = uchar(ui->spSrcLine->value());
        break;
    case ImportFileKind::ObjectList:
    case ImportFileKind::IcsvObjectList:
        ui->cbImplementation->setCurrentIndex(2);
        break;
    default:
        break;
    }
    importer = std::move(next);
    importer->setLine(ObjectDataBase::StagingLine);
    importer->setDataBase(importDatabase);
    importer->setIndexRange(first, last);
    importer->setFile(path);
    readFirst = first;
    rangeRemark.clear();
    readLast = last;
    readPath = path;

    ui->btnRead->setEnabled(false);
    updateImportButton();
    connect(importer.get(), &BaseDataImporter::progress, this, &FileImportDialog::progressHandler);
    // The range remark comes first, then as importError: held for a line, not a box.
    connect(importer.get(), &BaseDataImporter::outsideRange, this, [this](const QString &remark) { rangeRemark = remark; });
    connect(importer.get(), qOverload<const QString &>(&BaseDataImporter::importError), this,
            &FileImportDialog::importErrorString);
    if (!importer->start()) {
        ui->btnRead->setEnabled(true);
        dropRead();
        showFileError(tr("The import of %1 could not be started.").arg(path));
        return;
    }
    QTimer::singleShot(500, this, &FileImportDialog::checkProgressNeeded);
}

void FileImportDialog::checkProgressNeeded()
{
    if (!importer || importer->isFinished() || ui->btnRead->isEnabled())
        return;
    if (busyDialog)
        busyDialog->show();
}

void FileImportDialog::progressHandler(uchar progress)
{
    if (progress != 100)
        return;
    if (busyDialog)
        busyDialog->close();
    ui->btnRead->setEnabled(true);
    // 100 is the run's last signal, yet its commit may still fail: its outcome is final once
    // the worker has ended.
    if (importer)
        importer->wait();
    if (!importDatabase || !importer || !importer->lastImportSucceeded()) {
        // The importer has said why; a failed run leaves nothing staged to offer.
        dropRead();
        return;
    }
    // What the file holds outside the range is never offered, whatever its importer staged.
    const QList<quint16> indices = importDatabase->getIndexList(ObjectDataBase::StagingLine,
                                                                qMax(firstListedIndex, readFirst), readLast);
    for (const quint16 index : indices) {
        new QListWidgetItem(QStringLiteral("0x%1 - %2")
                                .arg(index, 4, 16, QLatin1Char('0'))
                                .arg(importDatabase->getIndexName(ObjectDataBase::StagingLine, index)),
                            ui->lbObjects);
    }
    markPresentObjects();
    // Besides listed objects an import takes the copy and delete lines of an object list and the
    // file and device information of a device description; a read with none of it offers nothing.
    const ImportFileKind kind = kindOf(readPath);
    if (ui->lbObjects->count() == 0 && kind != ImportFileKind::ObjectList && kind != ImportFileKind::DeviceDescription
        && kind != ImportFileKind::DeviceConfiguration)
        readPath.clear();
    updateImportButton();
}

void FileImportDialog::markPresentObjects()
{
    // No read listed: the count line keeps what the last read or refusal left there.
    if (readPath.isEmpty() && ui->lbObjects->count() == 0)
        return;
    // An object is red when the import would replace one: at its index moved by the offset.
    qint32 offset = 0;
    const bool offsetRead = indexOffset(ui->edtOffset->text(), offset);
    int red = 0;
    for (int row = 0; row < ui->lbObjects->count(); ++row) {
        QListWidgetItem *item = ui->lbObjects->item(row);
        const qint64 destination = qint64(indexNumber(item->text().section(QLatin1Char(' '), 0, 0))) + offset;
        const bool present = offsetRead && destination >= 0 && destination <= 0xFFFF && projectDatabase
                             && projectDatabase->hasIndex(targetLine, quint16(destination));
        if (present)
            item->setForeground(presentColor);
        else
            item->setData(Qt::ForegroundRole, QVariant());
        if (present)
            ++red;
    }
    const int count = ui->lbObjects->count();
    QString text = red > 0 ? tr("%1 objects read. (%2 red objects already exist in project. Import overwrites them.)")
                                 .arg(count)
                                 .arg(red)
                           : tr("%1 objects read.").arg(count);
    if (!offsetRead)
        text += QLatin1Char(' ') + tr("(The index offset %1 is not a number from -0xFFFF to 0xFFFF.)").arg(ui->edtOffset->text());
    // What the user's own range left out is no error, only worth a line.
    if (!rangeRemark.isEmpty())
        text += QLatin1Char('\n') + rangeRemark.section(QLatin1Char('\n'), 0, 0);
    ui->lblObjCount->setText(text);
    ui->lblObjCount->setToolTip(rangeRemark);
}

void FileImportDialog::importErrorString(QString errorString)
{
    if (importer && sender() == importer.get() && !rangeRemark.isEmpty() && errorString == rangeRemark)
        return;
    // One box per report, none waiting for the next: the read goes on meanwhile.
    auto *box =
        new QMessageBox(QMessageBox::Critical, QStringLiteral("Import error"), errorString, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->show();
}

void FileImportDialog::on_btnCancel_clicked()
{
    close();
}

QString FileImportDialog::variableName(const QString &text)
{
    return text.simplified().replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char('-')).toLower();
}

void FileImportDialog::on_btnImport_clicked()
{
    // Import may come while it is off (a shortcut, a call): it says why rather than take a list
    // that is not the named file's.
    if (const QString blocked = importBlocked(); !blocked.isEmpty()) {
        showFileError(blocked);
        return;
    }
    const QString path = readPath;
    QList<quint16> indices;
    const QList<QListWidgetItem *> selected = ui->lbObjects->selectedItems();
    for (const QListWidgetItem *item : selected)
        indices << indexNumber(item->text().section(QLatin1Char(' '), 0, 0));
    const auto hex = [](quint32 index) { return QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0')); };

    // The line's protocol may have changed since the dialog opened for it.
    const QString refusal = importRefusal(projectDatabase, targetLine, path, kindOf(path), ImportTarget::ObjectDialog);
    if (!refusal.isEmpty()) {
        showFileError(refusal);
        return;
    }

    // The offset and every destination are checked before anything is written.
    qint32 offset = 0;
    if (!indexOffset(ui->edtOffset->text(), offset)) {
        showFileError(tr("The index offset %1 is not a number from -0xFFFF to 0xFFFF. Nothing was imported.")
                          .arg(ui->edtOffset->text()));
        return;
    }
    QStringList outside;
    for (const quint16 index : std::as_const(indices)) {
        const qint64 destination = qint64(index) + offset;
        if (!ObjectDataBase::isCarriedIndex(quint32(qBound(qint64(0), destination, qint64(0x10000)))))
            outside << QStringLiteral("%1 (%2%3)")
                           .arg(hex(index), destination < 0 ? QStringLiteral("-") : QString(),
                                hex(quint32(qAbs(destination))));
    }
    if (!outside.isEmpty()) {
        // Below 0x1000 no output carries an object: the device would never show it.
        showFileError(tr("With the index offset %1 these objects would lie outside 0x%2 to 0x%3: %4. Nothing was "
                         "imported.")
                          .arg(ui->edtOffset->text())
                          .arg(ObjectDataBase::FirstCarriedIndex, 4, 16, QLatin1Char('0'))
                          .arg(ObjectDataBase::LastCarriedIndex, 4, 16, QLatin1Char('0'))
                          .arg(outside.join(QLatin1String(", "))));
        return;
    }

    ui->btnImport->setEnabled(false);
    const quint8 firstDropped = quint8(ui->spMaxSub->value() + 1);
    const ImportFileKind kind = kindOf(path);
    const bool keepTypes = kind == ImportFileKind::Project && !ui->chIncludeMultiple->isChecked();
    const int choice = ui->cbImplementation->currentIndex();
    QString result = tr("managed variables");
    if (keepTypes || choice == 2)
        result = tr("original implementation types");
    else if (choice == 1)
        result = tr("application variables");

    int imported = 0;
    // Objects not imported, each with its reason, and those whose implementation failed.
    QStringList failed;
    QStringList notConverted;
    if (projectDatabase && importDatabase) {
        for (const quint16 index : std::as_const(indices)) {
            const quint16 destination = quint16(qint64(index) + offset);
            QString reason;
            bool converting = false;
            // Each object arrives whole, with its implementation and without the wizard's
            // marks, or not at all: marks left on it would let the next EnergyBus Apply delete it.
            const bool done = projectDatabase->runInTransaction([&]() {
                if (!projectDatabase->copyIndexFrom(importDatabase, ObjectDataBase::StagingLine, index, targetLine,
                                                    destination, true)) {
                    reason = tr("the copy failed");
                    return false;
                }
                if (!keepTypes && choice != 2) {
                    converting = true;
                    const bool converted = choice == 1 ? convertToApplicationVariables(targetLine, destination)
                                                       : convertToManagedVariables(targetLine, destination);
                    if (!converted) {
                        reason = tr("its sub-objects could not be made %1").arg(result);
                        return false;
                    }
                    converting = false;
                }
                const QList<quint8> dropped = projectDatabase->getSubIndexList(targetLine, destination, firstDropped);
                for (const quint8 sub : dropped) {
                    if (sub >= firstDropped && !projectDatabase->deleteSubIndex(targetLine, destination, sub)) {
                        reason = tr("its sub-index %1 above the highest one could not be deleted").arg(sub);
                        return false;
                    }
                }
                if (!updateSubIndexCount(targetLine, destination)) {
                    reason = tr("its sub-index 0 could not be set to count the sub-objects");
                    return false;
                }
                if (!clearWizardMarks(destination)) {
                    reason = tr("its EnergyBus wizard marks could not be cleared");
                    return false;
                }
                return true;
            });
            if (done) {
                ++imported;
                continue;
            }
            if (converting)
                notConverted << hex(destination);
            if (reason.isEmpty())
                reason = tr("it could not be written");
            const QString why = projectDatabase->getLastError();
            failed << QStringLiteral("%1 (%2%3)").arg(hex(destination), reason,
                                                      why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        }
        if (kind == ImportFileKind::ObjectList || kind == ImportFileKind::IcsvObjectList) {
            QStringList lines;
            if (importer && !applyObjectListLines(kind, importer.get(), projectDatabase, targetLine, &lines))
                importErrorString(tr("These copy and delete lines of %1 could not be applied: %2.")
                                      .arg(path, lines.join(QLatin1String(", "))));
        }
        if ((kind == ImportFileKind::DeviceDescription || kind == ImportFileKind::DeviceConfiguration)
            && ui->chIncludeMultiple->isChecked()) {
            EDSImporter description;
            description.setLine(0);
            description.setDataBase(projectDatabase);
            if (description.setFile(path) && !description.importDescriptionSettings())
                importErrorString(tr("The file and device information of %1 could not be taken over.").arg(path));
        }
    }
    updateImportButton();
    QString summary = tr("%1 objects imported as %2.").arg(imported).arg(result);
    if (!notConverted.isEmpty())
        summary += QLatin1Char(' ')
                   + tr("Making %1 %2 failed; they were not imported.").arg(notConverted.join(QLatin1String(", ")), result);
    ui->lblObjCount->setText(summary);
    ui->lblObjCount->setToolTip(QString());
    if (!failed.isEmpty()) {
        importErrorString(tr("These objects could not be imported and were left as they were: %1.")
                              .arg(failed.join(QLatin1String(", "))));
    }
}

namespace {

// Rewrites each sub-object of an object in place; one that rewrite() leaves out is not written.
// False when the object cannot be read or a sub-object cannot be read or written.
template<typename Rewrite>
bool rewriteSubObjects(ObjectDataBase *database, quint8 line, quint16 index, Rewrite rewrite)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (!database || !database->getIndex(line, index, object))
        return false;
    const QList<quint8> subs = database->getSubIndexList(line, index);
    for (const quint8 sub : subs) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        if (!database->getSubIndex(line, index, sub, data))
            return false;
        if (rewrite(object, sub, data) && !database->addSubIndex(line, index, sub, data))
            return false;
    }
    return true;
}

} // namespace

bool FileImportDialog::convertToApplicationVariables(quint8 line, quint16 index)
{
    return rewriteSubObjects(projectDatabase, line, index, [](const ObjectDataBase::INDEX_DATA_T &object, quint8 sub,
                                                        ObjectDataBase::SUBINDEX_DATA_T &data) {
        if (object.objecttype == CANopen::OC_VAR) {
            data.implementation = 2;
            if (data.varname.isEmpty())
                data.varname = variableName(data.name);
        } else if (object.objecttype == CANopen::OC_ARRAY && sub != 0) {
            data.implementation = 2;
            if (data.varname.isEmpty())
                data.varname = variableName(object.name) + QStringLiteral("[%1]").arg(sub - 1);
        } else if (object.objecttype == CANopen::OC_RECORD && sub != 0) {
            data.implementation = 2;
            if (data.varname.isEmpty())
                data.varname = variableName(object.name) + QLatin1Char('.') + variableName(data.name);
        } else {
            return false;
        }
        return true;
    });
}

bool FileImportDialog::convertToManagedVariables(quint8 line, quint16 index)
{
    return rewriteSubObjects(projectDatabase, line, index, [](const ObjectDataBase::INDEX_DATA_T &object, quint8 sub,
                                                        ObjectDataBase::SUBINDEX_DATA_T &data) {
        const bool text = data.datatype == CAN::DT_VISIBLE_STRING || data.datatype == CAN::DT_UTF8_STRING;
        const bool bytes = data.datatype == CAN::DT_OCTET_STRING || data.datatype == CAN::DT_DOMAIN;
        if (object.objecttype == CANopen::OC_VAR) {
            if (text && data.accesstype == QLatin1String("ro")) {
                data.implementation = 1;
            } else if (text || bytes) {
                data.implementation = 2;
                data.varname = variableName(data.name);
            } else {
                data.implementation = 0;
                data.varname.clear();
            }
        } else if ((object.objecttype == CANopen::OC_ARRAY || object.objecttype == CANopen::OC_RECORD) && sub != 0) {
            if (data.datatype == CAN::DT_DOMAIN) {
                data.implementation = 2;
                data.varname = variableName(data.name);
            } else {
                data.implementation = 0;
                data.varname.clear();
            }
        } else {
            return false;
        }
        return true;
    });
}

bool FileImportDialog::updateSubIndexCount(quint8 line, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (!projectDatabase || !projectDatabase->getIndex(line, index, object))
        return false;
    const QList<quint8> subs = projectDatabase->getSubIndexList(line, index);
    if (subs.isEmpty() || (object.objecttype != CANopen::OC_ARRAY && object.objecttype != CANopen::OC_RECORD)
        || keepsSubIndexZero(index))
        return true;
    const quint8 highest = *std::max_element(subs.cbegin(), subs.cend());
    if (!projectDatabase->setSubIndexDefaultValue(line, index, 0, QString::number(highest)))
        return false;
    ObjectDataBase::SUBINDEX_DATA_T zero;
    if (!projectDatabase->getSubIndex(line, index, 0, zero))
        return true;
    if (zero.implementation != 3)
        zero.implementation = 1;
    return projectDatabase->addSubIndex(line, index, 0, zero);
}

bool FileImportDialog::clearWizardMarks(quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    if (!projectDatabase || !projectDatabase->getIndex(targetLine, index, object))
        return false;
    object.device_class.clear();
    object.fwsupported = false;
    if (!projectDatabase->addIndex(targetLine, index, object))
        return false;
    const QList<quint8> subs = projectDatabase->getSubIndexList(targetLine, index);
    for (const quint8 sub : subs) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        if (!projectDatabase->getSubIndex(targetLine, index, sub, data))
            return false;
        data.changedbyuser = false;
        data.wizardsource = 0;
        if (!projectDatabase->addSubIndex(targetLine, index, sub, data))
            return false;
    }
    return true;
}
