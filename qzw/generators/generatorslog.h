#pragma once

#include <QLoggingCategory>

// Diagnostics of the file generators that are not meant for the user ("qzw.generators");
// what the user must learn goes through the error texts, warnings and run output.
Q_DECLARE_LOGGING_CATEGORY(lcGenerators)
