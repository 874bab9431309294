/*
 * Defines the lcExchange logging category under the name "qzw.exchange".
 */
#include "exchange/exchangelog.h"

Q_LOGGING_CATEGORY(lcExchange, "qzw.exchange")
