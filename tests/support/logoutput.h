#pragma once

#include "generation/outputhandlerbase.h"

#include <QStringList>
#include <QVariant>

// Output of a generation run kept as the list of its messages, for tests that run the driver.
class LogOutput : public OutputHandlerBase
{
public:
    LogOutput() : OutputHandlerBase(nullptr) {}
    void appendLogging(QVariant message) override { messages << message.toString(); }
    QString getLogging() override { return messages.join(QLatin1Char('\n')); }
    QStringList messages;
};
