// Constructs the application object with the given arguments, writes a debug message "x" and
// a warning "w", and ends.
#include "vorlinbaseapplication.h"

#include <QDebug>

int main(int argc, char **argv)
{
    VorlinBaseApplication app(argc, argv, QStringLiteral("J1939 Zymoplan"), QStringLiteral("4.2.0"));
    qDebug("x");
    qWarning("w");
    return 0;
}
