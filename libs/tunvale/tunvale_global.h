/*
 * TUNVALE_EXPORT exports symbols when TUNVALE_LIBRARY is defined, otherwise imports them.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(TUNVALE_LIBRARY)
#define TUNVALE_EXPORT Q_DECL_EXPORT
#else
#define TUNVALE_EXPORT Q_DECL_IMPORT
#endif
