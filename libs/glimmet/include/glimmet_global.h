/*
 * Exports the library's symbols when it is built itself (GLIMMET_LIBRARY defined), imports them
 * otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(GLIMMET_LIBRARY)
#define GLIMMET_EXPORT Q_DECL_EXPORT
#else
#define GLIMMET_EXPORT Q_DECL_IMPORT
#endif
