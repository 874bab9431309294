#include "clioutputhandler.h"

#include <QIODevice>
#include <QRegularExpression>

#include <cstdio>

CLIOutputHandler::CLIOutputHandler(QObject *parent)
    : OutputHandlerBase(parent), stream(std::make_unique<QTextStream>(stdout, QIODevice::ReadWrite))
{
}

CLIOutputHandler::CLIOutputHandler(QIODevice *device, QObject *parent)
    : OutputHandlerBase(parent), stream(std::make_unique<QTextStream>(device))
{
}

CLIOutputHandler::~CLIOutputHandler() = default;

QString CLIOutputHandler::stripMarkup(const QString &text)
{
    // A tag is a '<' directly followed by a tag name or '/' and running to the next '>'.
    // Anything else ("a < b") is text and stays.
    static const QRegularExpression tag(QStringLiteral("</?[A-Za-z][^<>]*>"));
    QString plain = text;
    plain.remove(tag);
    return plain;
}

void CLIOutputHandler::appendLogging(QVariant message)
{
    const QString text = stripMarkup(message.toString());
    *stream << text << '\n';
    log += text + QLatin1Char('\n');
    stream->flush();
}

QString CLIOutputHandler::getLogging()
{
    return log;
}

CLIOutputHandler &CLIOutputHandler::operator<<(const QVariant &value)
{
    const QString text = value.toString() + QLatin1Char(' ');
    *stream << text;
    log += text;
    stream->flush();
    return *this;
}

void CLIOutputHandler::printHelpLine(const QString &option, const QString &text)
{
    *stream << '\t' << option << "\t\t" << text << '\n';
    stream->flush();
}
