/*
 * Defines the lcGeneration logging category as qzw.generation.
 */
#include "generation/generationlog.h"

Q_LOGGING_CATEGORY(lcGeneration, "qzw.generation")
