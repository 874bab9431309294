/*
 * Classic-stack gen_define.h: the shared base with its v4 flag false.
 */
#include "codefinegenerator.h"

CoDefineGenerator::CoDefineGenerator() : DefineGeneratorBase(false)
{
}
