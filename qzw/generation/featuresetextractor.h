#pragma once

#include <QDomDocument>
#include <QObject>
#include <QString>

// Holder of a stack feature-set document; kept beside VersionReader for the stack tools.
class FeatureSetExtractor : public QObject
{
public:
    explicit FeatureSetExtractor(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

private:
    QDomDocument document;
    QString text;
    qint64 first = 0;
    qint64 second = 0;
    qint64 third = 0;
};
