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
    // Values quoted into the messages are escaped for the window's log; the console shows
    // them as they were ("&amp;" last, so "&amp;lt;" stays "&lt;").
    plain.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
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
