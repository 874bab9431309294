#include "guioutputhandler.h"

#include "generatoroutputform.h"

#include <QTextDocumentFragment>

#include <cstdio>

GUIOutputHandler::GUIOutputHandler(QObject *parent)
    : OutputHandlerBase(parent)
{
}

void GUIOutputHandler::appendLogging(QVariant message)
{
    echo(message.toString());
    if (outputForm)
        outputForm->appendLogging(message.toString());
}

void GUIOutputHandler::appendLoggingRaw(QVariant message)
{
    echo(message.toString());
    if (outputForm)
        outputForm->appendPlainLogging(message.toString());
}

QString GUIOutputHandler::getLogging()
{
    return outputForm ? outputForm->getLogging() : QString();
}

void GUIOutputHandler::setOutputForm(QObject *form)
{
    outputForm = qobject_cast<GeneratorOutputForm *>(form);
}

bool GUIOutputHandler::isErrorLine(const QString &text)
{
    // Error lines of the run, the check and the start options all name themselves so; the
    // driver's own failures say "ERROR -" or "ABORT -", and its warnings that name the user's
    // text not kept "WARNING -" (a script must learn of them; the check's warnings stay out).
    return text.contains(QLatin1String("Error")) || text.contains(QLatin1String("ERROR - "))
           || text.contains(QLatin1String("ABORT - ")) || text.contains(QLatin1String("WARNING - "));
}

void GUIOutputHandler::echo(const QString &text)
{
    if (errorEcho && isErrorLine(text))
        writeErrorLine(text);
}

void GUIOutputHandler::writeErrorLine(const QString &text)
{
    const QString plain = QTextDocumentFragment::fromHtml(text).toPlainText().simplified();
    std::fputs(plain.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
