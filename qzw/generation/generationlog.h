#pragma once

#include <QLoggingCategory>

// Diagnostics of the generation driver, the model check and the post-generation steps that are not meant for the user ("qzw.generation");
// what the user must learn goes through the error texts, warnings and run output.
Q_DECLARE_LOGGING_CATEGORY(lcGeneration)
