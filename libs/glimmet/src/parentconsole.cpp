/*
 * On Windows, joins the console of the launching process, if it has one, and points stdout and
 * stderr at it.
 */
#include "parentconsole_p.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#include <cstdio>
#endif

namespace glimmet_private {

void attachParentConsole()
{
#ifdef Q_OS_WIN
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        FILE *stream = nullptr;
        freopen_s(&stream, "CONOUT$", "w", stdout);
        freopen_s(&stream, "CONOUT$", "w", stderr);
    }
#endif
}

} // namespace glimmet_private
