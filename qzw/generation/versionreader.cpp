/*
 * Finds the stack's required tool version in an XML file whose path setFile has checked exists.
 */
#include "versionreader.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

VersionReader::VersionReader(QObject *parent)
    : QObject(parent)
{
}

bool VersionReader::setFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    fileName = path;
    return true;
}

QString VersionReader::readRequiredToolVersion()
{
    // Every early return below answers this default.
    QString version = QStringLiteral("0.0");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return version;
    QDomDocument document;
    const bool parsed = document.setContent(&file);
    file.close();
    if (!parsed)
        return version;
    const QDomNodeList elements = document.elementsByTagName(QStringLiteral("required_tool_version"));
    if (!elements.isEmpty())
        version = elements.at(0).firstChild().toText().data();
    return version;
}
