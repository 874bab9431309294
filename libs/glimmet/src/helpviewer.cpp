/*
 * Shows a Qt Help collection in a dialog. setHelpFile builds a QHelpEngine for the collection,
 * puts its content, search and index widgets in tabs with a HelpBrowser beside them, and routes
 * link activations from all three to that browser. HelpBrowser loads qthelp: pages and their
 * resources from the engine.
 */
#include "helpviewer.h"

#include "ui_helpviewer.h"

#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QVBoxLayout>

HelpBrowser::HelpBrowser(QHelpEngine *helpEngine, QWidget *parent)
    : QTextBrowser(parent)
    , helpEngine(helpEngine)
{
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    // Other schemes go to the default QTextBrowser handling.
    if (name.scheme() == QLatin1String("qthelp"))
        return QVariant(helpEngine->fileData(name));
    return QTextBrowser::loadResource(type, name);
}

HelpViewer::HelpViewer(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::HelpViewer)
{
    ui->setupUi(this);
}

HelpViewer::~HelpViewer()
{
    delete ui;
}

void HelpViewer::setHelpFile(QString collectionFile)
{
    // Each call makes a new engine, browser and set of tabs.
    helpEngine = new QHelpEngine(collectionFile, this);
    // Created without a parent; adding it to the splitter below gives it one.
    browser = new HelpBrowser(helpEngine);

    QHelpSearchEngine *searchEngine = helpEngine->searchEngine();
    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(searchEngine->queryWidget());
    searchLayout->addWidget(searchEngine->resultWidget(), 1);

    ui->tabWidget->addTab(helpEngine->contentWidget(), tr("Content"));
    ui->tabWidget->addTab(searchPage, tr("Search"));
    ui->tabWidget->addTab(helpEngine->indexWidget(), tr("Index"));

    HelpBrowser *target = browser;
    // Both link signals go through this lambda, with the browser as context, so the connections
    // end when the browser is deleted.
    const auto showUrl = [target](const QUrl &url) { target->setSource(url); };
    connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, browser, showUrl);
    connect(helpEngine->contentWidget(), &QHelpContentWidget::linkActivated, browser, showUrl);
    connect(helpEngine->indexWidget(), &QHelpIndexWidget::documentActivated, this, &HelpViewer::onDocumentActivated);
    connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this, &HelpViewer::searchRequest);

    ui->splitter->addWidget(browser);
    // Stretch factor 4 for the splitter widget at index 1 lets it take most of the extra width.
    ui->splitter->setStretchFactor(1, 4);

    // setupData comes after the connections and loads the collection's contents and index into the
    // widgets.
    helpEngine->setupData();
}

void HelpViewer::searchRequest()
{
    QHelpSearchEngine *searchEngine = helpEngine->searchEngine();
    searchEngine->search(searchEngine->queryWidget()->searchInput());
}

void HelpViewer::onDocumentActivated(const QHelpLink &document, const QString &keyword)
{
    Q_UNUSED(keyword)
    if (browser)
        browser->setSource(document.url);
}

void HelpViewer::on_btnClose_clicked()
{
    close();
}
