#pragma once

#include "tunvale_global.h"

// Ending a run from outside (a signal to the console program) without cutting short the work
// that must finish once begun, such as replacing the project file by its saved form.
class TUNVALE_EXPORT RunInterruption
{
public:
    // Work that completes before the run may end. Nested scopes of one thread are one scope;
    // once the run is ending, a scope another thread opens waits until the process is gone.
    class TUNVALE_EXPORT Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

    // Lets no new scope begin and waits until the open ones have ended. After it the caller
    // removes its temporaries and ends the process.
    static void beginEnding();
};
