#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes the URLs that the code under test hands to QDesktopServices, so nothing outside the
// test is opened. Handles the given schemes from construction to destruction.
class DesktopUrlCatcher : public QObject
{
    Q_OBJECT

public:
    explicit DesktopUrlCatcher(const QStringList &schemes = {QStringLiteral("file"), QStringLiteral("http"),
                                                              QStringLiteral("https"), QStringLiteral("mailto")},
                               QObject *parent = nullptr);
    ~DesktopUrlCatcher() override;

    const QList<QUrl> &urls() const { return mUrls; }

public Q_SLOTS:
    void openUrl(const QUrl &url);

private:
    QStringList mSchemes;
    QList<QUrl> mUrls;
};
