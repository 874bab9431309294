#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;

// Shows in the status bar what the window does with which file, with a progress bar, until
// end(). The file is read or written on the GUI thread, so progress is painted at once.
class FileActivity : public QObject
{
    Q_OBJECT

public:
    FileActivity(QStatusBar *statusBar, QWidget *window);

    void begin(const QString &text);
    void showProgress(int percent);
    void end();

private:
    QStatusBar *statusBar;
    QPointer<QLabel> label;
    QPointer<QProgressBar> bar;
};
