/*
 * Runs the EDS checker as a child QProcess with the arguments -e, the EDS file, -d and a database
 * file beside the checker, without waiting for it. A normal end and a failure to start both end in
 * the same finished() signal. setCheckerPath() must have stored a path before startCheck().
 * getResultText() then returns the start error, or what the process has printed.
 */
#include "edscheckerwrapper.h"
#include "generation/generationlog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

EdsCheckerWrapper::EdsCheckerWrapper(QObject *parent) : QObject(parent)
{
}

bool EdsCheckerWrapper::setCheckerPath(QString path)
{
    if (!QFileInfo::exists(path))
        return false;
    checkerPath = path;
    return true;
}

bool EdsCheckerWrapper::startCheck(QString file)
{
    if (!QFileInfo::exists(file))
        return false;
    edsFile = file;
    startError.clear();

    // The process is a child of the wrapper, so it is deleted with the wrapper; checkerProcess
    // points only at the process of the latest check.
    auto *process = new QProcess(this);
    checkerProcess = process;
    connect(process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus) { processFinished(exitCode); });
    // A program that cannot start never finishes; report the failure as the end of the
    // check. Deferred, because the error may be raised inside start() itself.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Only a failure to start counts, and only once per check: startError is cleared in
        // startCheck(), so a second error of the same start cannot emit finished() twice.
        if (error != QProcess::FailedToStart || !startError.isEmpty())
            return;
        startError = tr("The EDS checker \"%1\" could not be started: %2")
                         .arg(QDir::toNativeSeparators(checkerPath), process->errorString());
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(); });
    });

    // For a checker at tools/edscheck, the database path is tools/v301.codb.
    const QString codbPath = QFileInfo(checkerPath).absolutePath() + QStringLiteral("/v301.codb");
    const QStringList arguments{QStringLiteral("-e"), edsFile, QStringLiteral("-d"), codbPath};
    process->start(checkerPath, arguments, QIODevice::ReadWrite);
    qCDebug(lcGeneration) << "start " << checkerPath << arguments;
    return true;
}

QString EdsCheckerWrapper::getResultText()
{
    // A start error takes precedence, since a process that never started has printed nothing.
    if (!startError.isEmpty())
        return startError;
    if (!checkerProcess)
        return QString();
    // Latin-1 maps every byte to a character. readAll() consumes what it returns, so a second call
    // gives only output that arrived after the first.
    return QString::fromLatin1(checkerProcess->readAll());
}

void EdsCheckerWrapper::processFinished(int exitcode)
{
    qCDebug(lcGeneration) << exitcode << "= exitcode";
    Q_EMIT finished();
}
