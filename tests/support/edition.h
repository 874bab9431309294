#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QString>

// The identity main gives the program of an edition ("J1939 Zymoplan", version 4.2.0,
// organisation "vorlin"). Its "AppNameWithVersion" names the settings file, which
// clearSettings empties so that a test starts from the defaults.
inline void setEdition(const QString &name, bool clearSettings = false)
{
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));
    const QString settingsName = QString(name + QStringLiteral("_4.2.0")).remove(QLatin1Char(' '));
    QCoreApplication::instance()->setProperty("AppNameWithVersion", settingsName);
    if (clearSettings)
        QSettings(QStringLiteral("vorlin"), settingsName).clear();
}
