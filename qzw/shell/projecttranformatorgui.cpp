/*
 * Lets the user pick a configuration INI, a master project and an output project, then runs one
 * ProjectTransformer over them when Start is pressed. The window shows the transformer's result
 * line and its error lines. The three paths live in the settings group named after the window's
 * object name: the constructor reads them and the destructor writes them back. The transformer is
 * made on the first Start and kept, and each run goes through it synchronously on the window's
 * thread.
 */
#include "projecttranformatorgui.h"

#include "projecttransformer.h"
#include "ui_projecttranformatorgui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QSettings>

ProjectTranformatorGui::ProjectTranformatorGui(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::ProjectTranformatorGui)
{
    ui->setupUi(this);
    // The object name is also the settings group below, so changing it loses the remembered paths.
    setObjectName(QStringLiteral("ProjectTransformator"));
    // Kept under the plain application name, not the versioned one of the other windows.
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    settings.beginGroup(objectName());
    ui->edtConfig->setText(settings.value(QStringLiteral("ConfigFilePath")).toString());
    ui->edtMasterproject->setText(settings.value(QStringLiteral("MasterFilePath")).toString());
    ui->edtOutput->setText(settings.value(QStringLiteral("OutputFilePath")).toString());
}

ProjectTranformatorGui::~ProjectTranformatorGui()
{
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("ConfigFilePath"), ui->edtConfig->text());
    settings.setValue(QStringLiteral("MasterFilePath"), ui->edtMasterproject->text());
    settings.setValue(QStringLiteral("OutputFilePath"), ui->edtOutput->text());
    delete ui;
}

void ProjectTranformatorGui::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void ProjectTranformatorGui::on_btnConfig_clicked()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Config file"), QString(), tr("INI (*.ini)"));
    // An empty path means the dialog was cancelled; the field keeps what it had.
    if (!path.isEmpty())
        ui->edtConfig->setText(path);
}

void ProjectTranformatorGui::on_btnMaster_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open Master project file"), QString(), tr("ZVQ Project (*.zvqp)"));
    if (!path.isEmpty())
        ui->edtMasterproject->setText(path);
}

void ProjectTranformatorGui::on_btnOutput_clicked()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save File"), QString(), tr("ZVQ Project (*.zvqp)"));
    if (!path.isEmpty())
        ui->edtOutput->setText(path);
}

void ProjectTranformatorGui::on_btnStart_clicked()
{
    ui->lblInfo->setText(QStringLiteral("Transformation started."));
    ui->textBrowser->clear();
    // The transformation below runs on this thread without returning to the event loop, so the
    // label is painted now or it would not show until the run ends.
    ui->lblInfo->repaint();
    // The master path may stay empty: the transformer then takes it from the configuration's
    // Project/masterproject key.
    if (ui->edtConfig->text().isEmpty() || ui->edtOutput->text().isEmpty()) {
        ui->lblInfo->setText(QStringLiteral("Specify config and output file above."));
        return;
    }
    // Created once and owned by the window, so the error signal is connected once and no message
    // is appended twice.
    if (!transformer) {
        transformer = new ProjectTransformer(this);
        connect(transformer, &ProjectTransformer::newError, this, &ProjectTranformatorGui::newTransformerError);
    }
    transformer->setConfigFile(ui->edtConfig->text());
    transformer->setMasterFile(ui->edtMasterproject->text());
    transformer->setOutputFile(ui->edtOutput->text());
    if (transformer->transform() == ProjectTransformer::NoError)
        ui->lblInfo->setText(tr("Transformation completed."));
    else
        ui->lblInfo->setText(transformer->getErrorString());
}

void ProjectTranformatorGui::newTransformerError(QString errorText)
{
    ui->textBrowser->append(errorText);
}
