#pragma once

#include "glimmet_global.h"

#include <QObject>
#include <QString>

class QMenu;

// The "Manuals" menu: one entry per PDF file of a folder, titled from the table of known
// manuals (or the file's base name), opening the file with the desktop's viewer.
class GLIMMET_EXPORT ManualHandler : public QObject
{
    Q_OBJECT

public:
    explicit ManualHandler(QObject *parent = nullptr);
    // The menu has no parent widget; a menu bar showing it does not own it.
    ~ManualHandler() override;

    void setManualsPath(const QString &path);
    // Refills the same menu from the folder; null when it holds no entry.
    QMenu *getManualsMenu();

    // The product code of the programs built on this library, as it appears in manual names.
    static QString productCode();
    // "manual_<product>_<language>.pdf"
    static QString manualFileName(const QString &product, const QString &language);
    // The menu title of a manual's base name; the base name itself when it is not a known one.
    static QString manualTitle(const QString &baseName);

public Q_SLOTS:
    void actionTriggered();

private:
    QString manualsPath;
    QMenu *menu;
};
