#pragma once

#include "glimmet_global.h"

#include <QString>

// Marker class of the library; carries its version.
class GLIMMET_EXPORT Glimmet
{
public:
    Glimmet() {}
    Glimmet(const Glimmet &) {}
    Glimmet &operator=(const Glimmet &) { return *this; }
    Glimmet &operator=(Glimmet &&) { return *this; }

    static QString version;
};
