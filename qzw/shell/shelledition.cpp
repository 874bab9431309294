/*
 * Maps each edition to the application name it runs under. The current edition is found by
 * comparing the application name exactly against those names, and any other name, empty included,
 * gives Other.
 */
#include "shelledition.h"

#include <QCoreApplication>

namespace ShellEdition {

QString name(Kind kind)
{
    switch (kind) {
    case J1939:
        return QStringLiteral("J1939 Zymoplan");
    case CAN:
        return QStringLiteral("CAN Zymoplan");
    case CANopen:
        return QStringLiteral("CANopen Zymoplan");
    case EnergyBus:
        return QStringLiteral("EnergyBus Ombrel");
    case Other:
        break;
    }
    return QString();
}

Kind current()
{
    const QString application = QCoreApplication::applicationName();
    for (Kind kind : {J1939, CAN, CANopen, EnergyBus})
        if (application == name(kind))
            return kind;
    return Other;
}

} // namespace ShellEdition
