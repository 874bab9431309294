/*
 * Constructs the define generator by handing true to DefineGeneratorBase.
 */
#include "gendefinegenerator.h"

GenDefineGenerator::GenDefineGenerator() : DefineGeneratorBase(true)
{
}
