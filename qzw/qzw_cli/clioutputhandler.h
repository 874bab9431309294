#pragma once

#include "generation/outputhandlerbase.h"

#include <QString>
#include <QTextStream>
#include <QVariant>

#include <memory>

// Prints every message of the console program and of the generation run to standard output
// at once, without mark-up, and keeps what it printed for the check log.
class CLIOutputHandler : public OutputHandlerBase
{
    Q_OBJECT

public:
    explicit CLIOutputHandler(QObject *parent = nullptr);
    // For tests: write to the given device instead of standard output.
    CLIOutputHandler(QIODevice *device, QObject *parent);
    ~CLIOutputHandler() override;

    void appendLogging(QVariant message) override;
    QString getLogging() override;

    CLIOutputHandler &operator<<(const QVariant &value);
    void printHelpLine(const QString &option, const QString &text);

    // Removes tags only; the text between tags stays ("<strong>Error: </strong>x" -> "Error: x").
    static QString stripMarkup(const QString &text);

private:
    std::unique_ptr<QTextStream> stream;
    QString log;
};
