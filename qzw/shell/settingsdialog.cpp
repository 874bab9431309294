/*
 * Loads the application settings from a QSettings store, named by the organization and the
 * AppNameWithVersion property, into the dialog's widgets. It then snapshots them as readValues,
 * and on OK writes back only the keys whose widget value differs from that snapshot. Project
 * values travel separately: the main window calls setValue per index, which records what the
 * widget then shows in projectValuesGiven, and later reads getValue and asks isChanged. Because
 * every setValue retakes both snapshots, the values must be handed in after construction and
 * before the user edits anything. The global and project post-generation groups hold each other
 * back through their toggled slots.
 */
#include "settingsdialog.h"

#include "ui_settingsdialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QScopeGuard>
#include <QSettings>

namespace {

// Each call makes a fresh QSettings parented to the caller, and the caller deletes it when done,
// so no store stays open while the dialog is showing. Without a qApp the application part of the
// name is empty.
QSettings *openSettings(QObject *parent)
{
    return new QSettings(QCoreApplication::organizationName(),
                         qApp ? qApp->property("AppNameWithVersion").toString() : QString(), parent);
}

// The five switches stored as 1 or 0; anything but exactly 1 reads as off.
bool intSwitch(const QSettings &settings, const QString &key)
{
    // A missing key reads as 0 and so as off. A stored 2 also reads as off, and so does a text
    // such as "yes", whose toInt is 0.
    return settings.value(key, 0).toInt() == 1;
}

// Used when writing the five integer switches, so a changed switch is stored in the same 1 or 0
// form that intSwitch reads back.
int intValue(bool on)
{
    return on ? 1 : 0;
}

QString boolText(bool on)
{
    // postGenEnabled is written as the text true or false rather than as a bool. The constructor
    // reads it with toBool, which turns the text "true" back into true.
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

SettingsDialog::SettingsDialog(QWidget *parent, bool j1939Edition)
    : QDialog(parent)
    , ui(new Ui::SettingsDialog)
    , j1939Edition(j1939Edition)
{
    ui->setupUi(this);
    // Hidden, but its key is still loaded here and compared on OK like every other setting, so a
    // stored value survives untouched.
    ui->cbEnableKeyboardNavigation->hide();

    QSettings *settings = openSettings(this);
    settings->beginGroup(QStringLiteral("General"));
    ui->chLastProject->setChecked(intSwitch(*settings, QStringLiteral("loadlastproject")));
    ui->chImplInfo->setChecked(intSwitch(*settings, QStringLiteral("implinfo")));
    ui->chFocusMask->setChecked(intSwitch(*settings, QStringLiteral("focusmask")));
    ui->chClear->setChecked(intSwitch(*settings, QStringLiteral("clearlogging")));
    ui->chWarn->setChecked(intSwitch(*settings, QStringLiteral("warnbeforedeleting")));
    ui->chShowMetaData->setChecked(settings->value(QStringLiteral("metadata"), false).toBool());
    ui->chShowRarelyUsed->setChecked(settings->value(QStringLiteral("rarelyused"), false).toBool());
    ui->cbInternal->setChecked(settings->value(QStringLiteral("enableinternalsettings"), false).toBool());
    ui->chDisableCheck->setChecked(settings->value(QStringLiteral("disablecheck"), false).toBool());
    ui->gbGlobalPostGen->setChecked(settings->value(QStringLiteral("postGenEnabled"), false).toBool());
    ui->edtPostCommandGlobal->setText(settings->value(QStringLiteral("postgenerationcommand")).toString());
    ui->edtPGCArgsGlobal->setText(settings->value(QStringLiteral("postgenerationcommandarguments")).toString());
    ui->cbIgnoreQyk->setChecked(settings->value(QStringLiteral("ignoreqyk"), false).toBool());
    ui->cbDisableAutoCorrection->setChecked(settings->value(QStringLiteral("disableautocorrection"), false).toBool());
    ui->cbAlwaysML->setChecked(settings->value(QStringLiteral("alwaysml"), false).toBool());
    ui->cbWaitPostGenGlobal->setChecked(settings->value(QStringLiteral("waitPostGen"), false).toBool());
    // A stored index without an item keeps the first one, so OK never writes -1.
    const int lineEnding = settings->value(QStringLiteral("line_ending_index"), 0).toInt();
    if (lineEnding >= 0 && lineEnding < ui->cbLineEnding->count())
        ui->cbLineEnding->setCurrentIndex(lineEnding);
    ui->cbEnableKeyboardNavigation->setChecked(settings->value(QStringLiteral("keyboardnavigation"), false).toBool());
    // Without a stored format the field is empty, not the form's sample text.
    ui->edtDateTimeFormat->setText(settings->value(QStringLiteral("date_time_format")).toString());
    settings->endGroup();
    settings->beginGroup(QStringLiteral("EDSChecker"));
    ui->edtPath->setText(settings->value(QStringLiteral("EDSCheckerPath")).toString());
    ui->chCheckEDS->setChecked(settings->value(QStringLiteral("checkeds"), false).toBool());
    settings->endGroup();
    // Deleted here rather than left to the dialog as parent, so the store is released as soon as
    // the widgets are filled.
    delete settings;

    setWindowTitle(tr("Settings - %1").arg(QCoreApplication::applicationName()));

    if (j1939Edition) {
        // Disabled, not emptied: OK writes their keys back unchanged.
        ui->tabWidget->setTabEnabled(ui->tabWidget->indexOf(ui->tab_3), false);
        ui->tabWidget->setTabEnabled(ui->tabWidget->indexOf(ui->tab_4), false);
        // Hidden switches cannot change, so OK never writes their keys.
        ui->chFocusMask->hide();
        ui->chWarn->hide();
    }
    ui->tabWidget->setCurrentWidget(ui->tab_2);
    // Taken after every widget is filled, so OK finds no difference for an untouched widget. Until
    // setValue is called, projectValuesGiven holds the widgets' form defaults.
    readValues = applicationValues();
    for (int index = 0; index < ProjectValueCount; ++index)
        projectValuesGiven[index] = getValue(index);
}

SettingsDialog::~SettingsDialog()
{
    delete ui;
}

QString SettingsDialog::projectKey(int index)
{
    // For example, 1 gives postgencmd, while 7 (ProjectValueCount) or -1 gives the empty string.
    switch (index) {
    case PostGenEnabled:
        return QStringLiteral("postGenEnabled");
    case PostGenCommand:
        return QStringLiteral("postgencmd");
    case PostGenArguments:
        return QStringLiteral("postgencmdargs");
    case PostGenWait:
        return QStringLiteral("postGenWait");
    case GenerateML:
        return QStringLiteral("generateML");
    case DisableDocu:
        return QStringLiteral("disableDocu");
    case StackPath:
        return QStringLiteral("costackpath");
    default:
        return QString();
    }
}

bool SettingsDialog::isChanged(int index) const
{
    // The range check comes first so an out-of-range index counts as unchanged instead of reading
    // past projectValuesGiven. The comparison is QVariant equality, so a command edited from "a"
    // to "a " counts as a change.
    return index >= 0 && index < ProjectValueCount && getValue(index) != projectValuesGiven[index];
}

void SettingsDialog::setValue(int index, const QVariant &value)
{
    // What the widget shows of the value given, so an untouched one is not a change.
    // The values are handed in before the dialog is shown; one box (GenerateML) also shows an
    // application setting, whose read value it now is.
    const auto given = qScopeGuard([this, index] {
        if (index >= 0 && index < ProjectValueCount)
            projectValuesGiven[index] = getValue(index);
        readValues = applicationValues();
    });
    // The guard runs after this switch on every exit. So the snapshot holds the widget's state
    // after the assignment, and an unknown index still retakes readValues without changing any
    // widget.
    switch (index) {
    case PostGenEnabled:
        ui->gbProjectPostGen->setChecked(value.toBool());
        break;
    case PostGenCommand:
        ui->edtPostCommandProject->setText(value.toString());
        break;
    case PostGenArguments:
        ui->edtPGCArgsProject->setText(value.toString());
        break;
    case PostGenWait:
        ui->cbWaitPostGenProject->setChecked(value.toBool());
        break;
    case GenerateML:
        // This is the same box as the application key alwaysml. Retaking readValues therefore
        // keeps a project value handed in from being written as a global change on OK.
        ui->cbAlwaysML->setChecked(value.toBool());
        break;
    case DisableDocu:
        ui->cbDisableDocu->setChecked(value.toBool());
        break;
    case StackPath:
        ui->edtCoPath->setText(value.toString());
        break;
    default:
        break;
    }
}

QVariant SettingsDialog::getValue(int index) const
{
    // Check boxes give a bool QVariant and edits a QString, matching the types setValue stored, so
    // isChanged compares like with like.
    switch (index) {
    case PostGenEnabled:
        return ui->gbProjectPostGen->isChecked();
    case PostGenCommand:
        return ui->edtPostCommandProject->text();
    case PostGenArguments:
        return ui->edtPGCArgsProject->text();
    case PostGenWait:
        return ui->cbWaitPostGenProject->isChecked();
    case GenerateML:
        return ui->cbAlwaysML->isChecked();
    case DisableDocu:
        return ui->cbDisableDocu->isChecked();
    case StackPath:
        return ui->edtCoPath->text();
    default:
        return QVariant();
    }
}

QList<QPair<QString, QVariant>> SettingsDialog::applicationValues() const
{
    // A key written as group/key lands where beginGroup(group) plus key was read, so the writes on
    // OK reach the same entries the constructor loaded.
    const auto general = [](const char *key) { return QStringLiteral("General/") + QLatin1String(key); };
    const auto checker = [](const char *key) { return QStringLiteral("EDSChecker/") + QLatin1String(key); };
    // on_buttonBox_accepted pairs these entries with readValues by position. Both lists come from
    // this one function, so an entry added or moved here stays paired with itself.
    return {
        {general("loadlastproject"), intValue(ui->chLastProject->isChecked())},
        {general("implinfo"), intValue(ui->chImplInfo->isChecked())},
        {general("focusmask"), intValue(ui->chFocusMask->isChecked())},
        {general("clearlogging"), intValue(ui->chClear->isChecked())},
        {general("warnbeforedeleting"), intValue(ui->chWarn->isChecked())},
        {general("metadata"), ui->chShowMetaData->isChecked()},
        {general("rarelyused"), ui->chShowRarelyUsed->isChecked()},
        {general("enableinternalsettings"), ui->cbInternal->isChecked()},
        {general("disablecheck"), ui->chDisableCheck->isChecked()},
        {general("postGenEnabled"), boolText(ui->gbGlobalPostGen->isChecked())},
        {general("postgenerationcommand"), ui->edtPostCommandGlobal->text()},
        {general("postgenerationcommandarguments"), ui->edtPGCArgsGlobal->text()},
        {general("ignoreqyk"), ui->cbIgnoreQyk->isChecked()},
        {general("disableautocorrection"), ui->cbDisableAutoCorrection->isChecked()},
        {general("alwaysml"), ui->cbAlwaysML->isChecked()},
        {general("waitPostGen"), ui->cbWaitPostGenGlobal->isChecked()},
        {general("line_ending_index"), ui->cbLineEnding->currentIndex()},
        {general("keyboardnavigation"), ui->cbEnableKeyboardNavigation->isChecked()},
        {general("date_time_format"), ui->edtDateTimeFormat->text()},
        {checker("EDSCheckerPath"), ui->edtPath->text()},
        {checker("checkeds"), ui->chCheckEDS->isChecked()},
    };
}

void SettingsDialog::on_buttonBox_accepted()
{
    // Only what the user changed: an untouched field (an empty date format read from no
    // stored one, a switch of a disabled tab) leaves its key as it was, or absent.
    QSettings *settings = openSettings(this);
    const QList<QPair<QString, QVariant>> values = applicationValues();
    // For example, if only chClear was toggled, only General/clearlogging differs, so only that
    // key is written. Keys never stored stay absent unless their widget changed.
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values.at(i).second != readValues.value(i).second)
            settings->setValue(values.at(i).first, values.at(i).second);
    // Flushed before the object is deleted and the dialog closes.
    settings->sync();
    delete settings;
    accept();
}

void SettingsDialog::on_buttonBox_rejected()
{
    reject();
}

void SettingsDialog::on_btnFileSelect_clicked()
{
    // On Windows the dialog offers only the .exe filter.
    QString filter = tr("EDS Checker (*.exe)");
#ifndef Q_OS_WIN
    // A checker program on Linux has no suffix.
    filter += QStringLiteral(";;") + tr("All files (*)");
#endif
    // Starts in the process's current working directory.
    const QString file = QFileDialog::getOpenFileName(this, tr("Find EDS Checker"), QStringLiteral("."), filter);
    if (!file.isEmpty())
        ui->edtPath->setText(file);
}

void SettingsDialog::on_btnPathSelect_clicked()
{
    // Starts at the path already in the field. A cancelled dialog returns an empty string, which
    // leaves the field as it was.
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Specify CANopen stack installation folder "),
                                                             ui->edtCoPath->text(), QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty())
        ui->edtCoPath->setText(folder);
}

void SettingsDialog::on_gbProjectPostGen_toggled(bool checked)
{
    // Project post-generation takes precedence: while it is checked, the global group cannot be
    // edited and its tooltip says why.
    ui->gbGlobalPostGen->setEnabled(!checked);
    ui->gbGlobalPostGen->setToolTip(checked ? tr("Disabled because project post generation is enabled.") : QString());
}

void SettingsDialog::on_gbGlobalPostGen_toggled(bool checked)
{
    // Checking the global group unchecks the project group, whose toggled slot then enables the
    // global group again. Unchecking the global group changes nothing.
    if (checked)
        ui->gbProjectPostGen->setChecked(false);
}
