/*
 * Registers this object as the desktop-services handler for each given scheme, so URLs opened with
 * those schemes are only collected.
 */
#include "desktopurlcatcher.h"

#include <QDesktopServices>

DesktopUrlCatcher::DesktopUrlCatcher(const QStringList &schemes, QObject *parent)
    : QObject(parent)
    , mSchemes(schemes)
{
    for (const QString &scheme : mSchemes)
        QDesktopServices::setUrlHandler(scheme, this, "openUrl");
}

DesktopUrlCatcher::~DesktopUrlCatcher()
{
    for (const QString &scheme : mSchemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

// Appends in arrival order and keeps duplicates.
void DesktopUrlCatcher::openUrl(const QUrl &url)
{
    mUrls.append(url);
}
