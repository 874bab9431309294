#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// Where every message of a generation run goes. The GUI shows messages on its output page,
// the console program prints them. getLogging must return at least every message of the
// current run, because the run writes it into the check log.
class OutputHandlerBase : public QObject
{
    Q_OBJECT

public:
    explicit OutputHandlerBase(QObject *parent) : QObject(parent) {}

    // One translated message (a QString, possibly with <b>/<strong> tags).
    virtual void appendLogging(QVariant message) = 0;
    // One message without decoration of the handler's own; an invalid QVariant is an empty line.
    virtual void appendLoggingRaw(QVariant message);
    virtual QString getLogging() = 0;
};
