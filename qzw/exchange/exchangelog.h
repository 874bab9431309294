#pragma once

#include <QLoggingCategory>

// Diagnostics of the importers and the documentation and exchange generators that are not meant for the user ("qzw.exchange");
// what the user must learn goes through the error texts, warnings and run output.
Q_DECLARE_LOGGING_CATEGORY(lcExchange)
