#pragma once

#include <QObject>
#include <QString>

// Reads the tool version that an installed protocol stack asks for from one of its
// feature-info files (element required_tool_version).
class VersionReader : public QObject
{
public:
    explicit VersionReader(QObject *parent = nullptr);

    // Keeps the path when the file exists; otherwise keeps the previous one and answers false.
    bool setFile(const QString &path);
    // "0.0" when the file cannot be read or parsed or names no version.
    QString readRequiredToolVersion();

private:
    QString fileName;
};
