#include "settingsimport.h"

#include "database/objectdatabase.h"
#include "guihelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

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
    const QString folder = QFileInfo(stored.isEmpty() ? QStringLiteral(".") : stored).absolutePath();
    const QString path =
        QFileDialog::getOpenFileName(parent, tr("Select project file"), folder, tr("Project Files (*.zvqp)"));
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
    QStringList failed;
    QString reason;
    for (const QString &key : keys) {
        if (!target->setGeneralSetting(key, other.getGeneralSetting(key))) {
            failed.append(key);
            reason = target->getLastError();
        }
    }
    GuiHelper::saveSetting(QStringLiteral("General"), QStringLiteral("importpath"), path);
    if (!failed.isEmpty()) {
        GuiHelper::showMessageBox(parent, boxTitle(), tr("Some settings could not be imported."),
                                  tr("Not stored: %1.").arg(failed.join(QStringLiteral(", ")))
                                      + (reason.isEmpty() ? QString() : QStringLiteral(" ") + reason),
                                  QMessageBox::Ok, QMessageBox::Warning);
    }
    return true;
}
