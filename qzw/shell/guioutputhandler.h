#pragma once

#include "generation/outputhandlerbase.h"

#include <QPointer>

class GeneratorOutputForm;

// Sends every message of the generation run to the generator output page. Without a page
// (not yet set, or already destroyed) messages are dropped and the log is empty. An unattended
// run also gets its error lines on standard error, where its calling script reads them.
class GUIOutputHandler : public OutputHandlerBase
{
    Q_OBJECT

public:
    explicit GUIOutputHandler(QObject *parent = nullptr);

    void appendLogging(QVariant message) override;
    void appendLoggingRaw(QVariant message) override;
    QString getLogging() override;

    void setOutputForm(QObject *form);
    void setErrorEcho(bool echo) { errorEcho = echo; }

    // One line, its markup removed, on standard error.
    static void writeErrorLine(const QString &text);
    // Whether text is an error line, or a warning that names the user's text not kept, which an
    // unattended run echoes to standard error.
    static bool isErrorLine(const QString &text);

private:
    void echo(const QString &text);

    QPointer<GeneratorOutputForm> outputForm;
    bool errorEcho = false;
};
