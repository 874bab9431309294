/*
 * CRASHREPORT_EXPORT exports symbols when CRASHREPORT_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(CRASHREPORT_LIBRARY)
#define CRASHREPORT_EXPORT Q_DECL_EXPORT
#else
#define CRASHREPORT_EXPORT Q_DECL_IMPORT
#endif
