#pragma once

#include "definegeneratorbase.h"

// gen_define.h for the classic stack headers.
class CoDefineGenerator : public DefineGeneratorBase
{
    Q_OBJECT

public:
    CoDefineGenerator();
};
