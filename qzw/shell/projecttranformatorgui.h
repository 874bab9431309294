#pragma once

#include <QMainWindow>
#include <QPointer>

class ProjectTransformer;
namespace Ui {
class ProjectTranformatorGui;
}

// The window of the project transformer: the configuration INI, the master project and the
// output project, a Start button, the result line and the run's error lines. The three paths
// are remembered from one start of the program to the next.
class ProjectTranformatorGui : public QMainWindow
{
    Q_OBJECT

public:
    explicit ProjectTranformatorGui(QWidget *parent = nullptr);
    // Writes the three paths to the settings.
    ~ProjectTranformatorGui() override;

public Q_SLOTS:
    void on_btnConfig_clicked();
    void on_btnMaster_clicked();
    void on_btnOutput_clicked();
    void on_btnStart_clicked();
    void newTransformerError(QString errorText);

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::ProjectTranformatorGui *ui;
    QPointer<ProjectTransformer> transformer;
};
