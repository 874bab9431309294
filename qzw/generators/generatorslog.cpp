/*
 * Defines the lcGenerators logging category under the name qzw.generators.
 */
#include "generators/generatorslog.h"

Q_LOGGING_CATEGORY(lcGenerators, "qzw.generators")
