#include "clioutputhandler.h"

#include <QIODevice>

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
    // A tag is a '<' directly followed by a tag name or '/' and running to the next '>'
    // ("</?[A-Za-z][^<>]*>"). Anything else ("a < b") is text and stays. Scanned by hand:
    // the run prints every message of the check through here.
    const auto isLetter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
               || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    };
    const qsizetype size = text.size();
    qsizetype first = text.indexOf(QLatin1Char('<'));
    QString plain;
    if (first < 0) {
        plain = text;
    } else {
        plain.reserve(size);
        plain.append(QStringView(text).first(first));
        qsizetype i = first;
        while (i < size) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('<')) {
                qsizetype name = i + 1;
                if (name < size && text.at(name) == QLatin1Char('/'))
                    ++name;
                if (name < size && isLetter(text.at(name))) {
                    qsizetype end = name + 1;
                    while (end < size && text.at(end) != QLatin1Char('<') && text.at(end) != QLatin1Char('>'))
                        ++end;
                    if (end < size && text.at(end) == QLatin1Char('>')) {
                        i = end + 1;
                        continue;
                    }
                }
            }
            plain.append(c);
            ++i;
        }
    }
    // Values quoted into the messages are escaped for the window's log; the console shows
    // them as they were ("&amp;" last, so "&amp;lt;" stays "&lt;").
    if (plain.contains(QLatin1Char('&'))) {
        plain.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&#39;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return plain;
}

void CLIOutputHandler::appendLogging(QVariant message)
{
    const QString text = stripMarkup(message.toString());
    *stream << text << '\n';
    log += text;
    log += QLatin1Char('\n');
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
