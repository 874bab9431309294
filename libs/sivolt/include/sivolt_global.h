/*
 * Makes SIVOLT_EXPORT export symbols when SIVOLT_LIBRARY is defined, and import them otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(SIVOLT_LIBRARY)
#define SIVOLT_EXPORT Q_DECL_EXPORT
#else
#define SIVOLT_EXPORT Q_DECL_IMPORT
#endif
