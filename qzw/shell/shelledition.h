#pragma once

#include <QString>

// The four editions one GUI program serves, told apart by the application name.
namespace ShellEdition {

enum Kind { J1939, CAN, CANopen, EnergyBus, Other };

Kind current();
inline bool is(Kind kind)
{
    return current() == kind;
}
QString name(Kind kind);

} // namespace ShellEdition
