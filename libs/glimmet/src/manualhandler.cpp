/*
 * Builds a menu of the PDF manuals found in a folder and opens the chosen one with the system's
 * default application. setManualsPath must come before getManualsMenu, which rebuilds the menu's
 * actions on every call. Each action carries its file's absolute path, which actionTriggered
 * opens. Menu entries take their titles from a fixed table keyed by file base name, falling back
 * to the base name itself.
 */
#include "manualhandler.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QUrl>

namespace {

// Product codes of the maker's seven products; the first is the one of this system's programs.
const char *const productCodes[] = {"zpj1939", "zpcan", "zpcanopen", "ombrel", "prandel", "vorlinstack", "vorlinlib"};

// Built once on first use. Keys are file base names without ".pdf": two for each product code,
// plus the extension manuals.
const QHash<QString, QString> &manualTitles()
{
    static const QHash<QString, QString> titles = [] {
        QHash<QString, QString> table;
        for (const char *product : productCodes) {
            const QString code = QString::fromLatin1(product);
            table.insert(QStringLiteral("manual_%1_de").arg(code), QStringLiteral("Handbuch (de)"));
            table.insert(QStringLiteral("manual_%1_en").arg(code), QStringLiteral("Manual (en)"));
        }
        table.insert(QStringLiteral("erweiterung_zpcanopen_de"), QStringLiteral("Erweiterungshandbuch - Script (de)"));
        table.insert(QStringLiteral("vendor_erweiterung_zpcanopen_de"),
                     QStringLiteral("Erweiterungshandbuch - Vendor (de)"));
        table.insert(QStringLiteral("vendor_erweiterung_zpcanopen_en"),
                     QStringLiteral("Extension Manual - Vendor (en)"));
        table.insert(QStringLiteral("script_api_zpcanopen"), QStringLiteral("Script API (en)"));
        return table;
    }();
    return titles;
}

} // namespace

ManualHandler::ManualHandler(QObject *parent)
    : QObject(parent)
    , menu(new QMenu(QStringLiteral("Manuals")))
{
}

ManualHandler::~ManualHandler()
{
    delete menu;
}

void ManualHandler::setManualsPath(const QString &path)
{
    manualsPath = path;
}

QMenu *ManualHandler::getManualsMenu()
{
    // Actions from an earlier call are owned by the menu and deleted by clear.
    menu->clear();
    // Sorted by name, ignoring case.
    const QFileInfoList entries =
        QDir(manualsPath).entryInfoList({QStringLiteral("*.pdf")}, QDir::NoFilter, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        // baseName stops at the first dot, so "a.b.pdf" is looked up as "a".
        auto *action = new QAction(manualTitle(entry.baseName()), menu);
        action->setData(entry.absoluteFilePath());
        connect(action, &QAction::triggered, this, &ManualHandler::actionTriggered);
        menu->addAction(action);
    }
    // Returns nullptr when the folder has no PDF files or does not exist.
    return menu->actions().isEmpty() ? nullptr : menu;
}

QString ManualHandler::productCode()
{
    return QString::fromLatin1(productCodes[0]);
}

QString ManualHandler::manualFileName(const QString &product, const QString &language)
{
    // Example: ("abc", "en") gives "manual_abc_en.pdf".
    return QStringLiteral("manual_%1_%2.pdf").arg(product, language);
}

QString ManualHandler::manualTitle(const QString &baseName)
{
    return manualTitles().value(baseName, baseName);
}

void ManualHandler::actionTriggered()
{
    // sender is the action that was clicked; its data holds the file's path.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(action->data().toString()));
}
