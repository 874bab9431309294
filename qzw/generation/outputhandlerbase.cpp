/*
 * By default, raw messages go unchanged to appendLogging.
 */
#include "outputhandlerbase.h"

void OutputHandlerBase::appendLoggingRaw(QVariant message)
{
    appendLogging(message);
}
