#include "guioutputhandler.h"

#include "generatoroutputform.h"

GUIOutputHandler::GUIOutputHandler(QObject *parent)
    : OutputHandlerBase(parent)
{
}

void GUIOutputHandler::appendLogging(QVariant message)
{
    if (outputForm)
        outputForm->appendLogging(message.toString());
}

void GUIOutputHandler::appendLoggingRaw(QVariant message)
{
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
