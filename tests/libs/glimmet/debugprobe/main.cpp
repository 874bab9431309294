// Constructs the application object with the given arguments, switches function tracing on and
// off, writes a debug message "x" and a warning "w", and ends.
#include "vorlinbaseapplication.h"

#include <QDebug>

int main(int argc, char **argv)
{
    VorlinBaseApplication app(argc, argv, QStringLiteral("J1939 Zymoplan"), QStringLiteral("4.2.0"));
    // Function tracing is not available in this program: no trace file may appear.
    app.onInstrumentFunctionChanged(true);
    app.onInstrumentFunctionChanged(false);
    qDebug("x");
    qWarning("w");
    return 0;
}
