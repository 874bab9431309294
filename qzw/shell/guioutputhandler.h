#pragma once

#include "generation/outputhandlerbase.h"

#include <QPointer>

class GeneratorOutputForm;

// Sends every message of the generation run to the generator output page. Without a page
// (not yet set, or already destroyed) messages are dropped and the log is empty.
class GUIOutputHandler : public OutputHandlerBase
{
    Q_OBJECT

public:
    explicit GUIOutputHandler(QObject *parent = nullptr);

    void appendLogging(QVariant message) override;
    void appendLoggingRaw(QVariant message) override;
    QString getLogging() override;

    void setOutputForm(QObject *form);

private:
    QPointer<GeneratorOutputForm> outputForm;
};
