#pragma once

#include "definegeneratorbase.h"

// gen_define.h for the V4 stack headers.
class GenDefineGenerator : public DefineGeneratorBase
{
    Q_OBJECT

public:
    GenDefineGenerator();
};
