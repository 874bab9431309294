#pragma once

#include "glimmet_global.h"

#include <QDialog>
#include <QHelpLink>
#include <QPointer>
#include <QTextBrowser>

class QHelpEngine;
namespace Ui {
class HelpViewer;
}

// Text browser that serves "qthelp" pages from a help engine and everything else as usual.
class GLIMMET_EXPORT HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    HelpBrowser(QHelpEngine *helpEngine, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QHelpEngine *helpEngine;
};

// Contents, full-text search and index of a Qt Help collection beside a browser.
class GLIMMET_EXPORT HelpViewer : public QDialog
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget *parent = nullptr);
    ~HelpViewer() override;

    // Called once per dialog.
    void setHelpFile(QString collectionFile);

public Q_SLOTS:
    void searchRequest();
    void onDocumentActivated(const QHelpLink &document, const QString &keyword);

private Q_SLOTS:
    void on_btnClose_clicked();

private:
    Ui::HelpViewer *ui;
    QPointer<QHelpEngine> helpEngine;
    QPointer<HelpBrowser> browser;
};
