/*
 * Imports chosen GeneralSettings keys from another project file. The user picks a file, which is
 * opened as a separate ObjectDataBase. Every key's value there is first checked against the
 * target's range, and only when all of them pass is each one written into target. Each early
 * failure shows a warning titled by boxTitle() and returns false. Once writing has started the
 * result is true, and any keys that were not stored are listed in a warning.
 */
#include "settingsimport.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"
#include "guihelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Free translation helper, because this namespace has no QObject to supply tr(); texts are looked
// up under the SettingsImport context.
QString tr(const char *text)
{
    return QCoreApplication::translate("SettingsImport", text);
}

} // namespace

QString SettingsImport::boxTitle()
{
    return QCoreApplication::applicationName() + QStringLiteral("  ") + QCoreApplication::applicationVersion();
}

bool SettingsImport::copyGeneralSettings(QWidget *parent, ObjectDataBase *target, const QStringList &keys)
{
    if (!target)
        return false;
    const QString stored = GuiHelper::restoreSetting(QStringLiteral("General"), QStringLiteral("importpath")).toString();
    // The stored setting is a file path, so absolutePath() yields its folder; with nothing stored,
    // the dialog opens at the working directory.
    const QString folder = QFileInfo(stored.isEmpty() ? QStringLiteral(".") : stored).absolutePath();
    const QString path =
        QFileDialog::getOpenFileName(parent, tr("Select project file"), folder, tr("Project Files (*.zvqp)"));
    // An empty path is a cancelled dialog; nothing is shown then.
    if (path.isEmpty())
        return false;
    ObjectDataBase other;
    if (!other.openDataBase(path)) {
        const QString reason = other.getLastError();
        GuiHelper::showMessageBox(parent, boxTitle(), tr("The settings could not be imported."),
                                  tr("%1 cannot be opened as a project.").arg(QDir::toNativeSeparators(path))
                                      + (reason.isEmpty() ? QString() : QStringLiteral(" ") + reason),
                                  QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // The other project's values are checked as typed ones: a value out of range imports
    // nothing, so the project never holds half of the other one's settings.
    QStringList refusals;
    // Every key is checked before any is written, and all refusals are collected so one message
    // lists each bad key as "key: reason".
    for (const QString &key : keys) {
        const QString refusal =
            ValueRanges::storedRefusal(target, QStringLiteral("GeneralSettings"), key, other.getGeneralSetting(key));
        if (!refusal.isEmpty())
            refusals.append(QStringLiteral("%1: %2").arg(key, refusal));
    }
    if (!refusals.isEmpty()) {
        GuiHelper::showMessageBox(parent, boxTitle(), tr("The settings were not imported."),
                                  tr("%1 holds values out of range:\n%2")
                                      .arg(QDir::toNativeSeparators(path), refusals.join(QLatin1Char('\n'))),
                                  QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    QStringList failed;
    QString reason;
    // A failed write does not stop the loop, so the remaining keys are still tried; only the last
    // error text is kept for the message.
    for (const QString &key : keys) {
        if (!target->setGeneralSetting(key, other.getGeneralSetting(key))) {
            failed.append(key);
            reason = target->getLastError();
        }
    }
    // Saved only after the file opened and passed the range check, so a file that could not be
    // opened, or that was refused, does not become the next dialog's starting folder.
    GuiHelper::saveSetting(QStringLiteral("General"), QStringLiteral("importpath"), path);
    if (!failed.isEmpty()) {
        GuiHelper::showMessageBox(parent, boxTitle(), tr("Some settings could not be imported."),
                                  tr("Not stored: %1.").arg(failed.join(QStringLiteral(", ")))
                                      + (reason.isEmpty() ? QString() : QStringLiteral(" ") + reason),
                                  QMessageBox::Ok, QMessageBox::Warning);
    }
    // True even when some keys failed, because the others were stored.
    return true;
}
