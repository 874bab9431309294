#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QProcess;

// Runs the external EDS checker program on one EDS file and collects what it prints on
// standard output. finished() comes once the program has ended, and also when it could not
// be started, so that nobody waits for a check that never runs.
class EdsCheckerWrapper : public QObject
{
    Q_OBJECT

public:
    explicit EdsCheckerWrapper(QObject *parent);

    // Stores the path when a file exists there.
    bool setCheckerPath(QString path);
    // Starts the checker on the file without waiting; false (nothing started) when the file
    // does not exist. Whether the program itself could start shows in finished().
    bool startCheck(QString edsFile);
    // The checker's standard output, or why it could not be started.
    QString getResultText();

Q_SIGNALS:
    void finished();

public Q_SLOTS:
    void processFinished(int exitcode);

private:
    QPointer<QProcess> checkerProcess;
    QString checkerPath;
    QString edsFile;
    QString startError;
};
