#pragma once

#include <QCoreApplication>
#include <QString>

// Tooltips that the first build target of the common settings page and every further target
// page show alike.
namespace SettingsTexts {

inline QString timerTip()
{
    return QCoreApplication::translate("SettingsTexts", "CO_TIMER_INTERVAL - This define specifies the timer "
                                                        "interval of the CPU timer for the CANopen stack.");
}

// The explanation of the CAN driver filter; the label's copy is headed by the define's name.
inline QString filterTip(bool withHeading)
{
    const QString body = QCoreApplication::translate(
        "SettingsTexts",
        "This setting activates the filter functionality. But note, you need a lot of filter to use it effectively. "
        "For a slave for example for the following services:\n<ul>\n<li>NMT</li>\n<li> SDO Request </li>\n<li> n "
        "RPDOs</li>\n</ul>\noptionally a slave can receive other nodes:\n\n<ul><li>Heart Beat (as consumer)</li>\n"
        "<li>EMCY (as consumer)</li>\n</ul>\nTypical the CAN controller is called FullCAN controller if it has  for "
        "each filtered out CAN frame Id a own hardware storage (message object).<br/>It can also be a sophisticated "
        "CAN receiver, preferred with a hardware FIFO,  with a sophisticated acceptance filter mechanism.</body></html>");
    return QStringLiteral("<html><head/><body>")
           + (withHeading ? QStringLiteral("\n<strong>CO_DRV_FILTER</strong><br/>\n") : QString()) + body;
}

// A switch as the settings store it.
inline const QString flagOn = QStringLiteral("1");
inline const QString flagOff = QStringLiteral("0");

} // namespace SettingsTexts
