/*
 * Compares the tool's version with the tool version required by each *_featureinfo_*.xml file in
 * the protocol stack folder. It reports info messages when the check cannot run, and one error at
 * the first file that does not match.
 */
#include "modelchecker.h"
#include "versionreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

void ModelChecker::checkInstalledStackVersion(QString stackFolder)
{
    // A relative folder is taken from projectFolder and made canonical. canonicalFilePath gives an
    // empty string for a path that does not exist, so such a path is treated as unspecified.
    if (!stackFolder.isEmpty() && QFileInfo(stackFolder).isRelative())
        stackFolder = QFileInfo(projectFolder + QLatin1Char('/') + stackFolder).canonicalFilePath();

    if (stackFolder.isEmpty()) {
        report(QStringLiteral("Info: Path to protocol stack not specified. Cannot check if generated code fits to installed stack/framework."));
        report(QStringLiteral("Specify path to protocol stack at Options -> Settings."));
        return;
    }

    const QStringList files = QDir(stackFolder).entryList({QStringLiteral("*_featureinfo_*.xml")}, QDir::Files,
                                                          QDir::Name | QDir::IgnoreCase);
    if (files.isEmpty()) {
        report(tr("Info: No *_featureinfo_*.xml file found in protocol stack folder %1. Cannot check if generated code fits to installed stack/framework.")
                   .arg(stackFolder));
        return;
    }

    // The stack names the tool by major and minor version only (4.2.0 and 4.2.0.1 are 4.2).
    QString toolVersion = QCoreApplication::applicationVersion();
    const int dots = toolVersion.count(QLatin1Char('.'));
    if (dots == 2 || dots == 3)
        toolVersion = toolVersion.section(QLatin1Char('.'), 0, 1);

    VersionReader reader;
    // Files are read in name order, ignoring case. Matching files are passed over, and the first
    // mismatch ends the loop after one error.
    for (const QString &file : files) {
        reader.setFile(stackFolder + QLatin1Char('/') + file);
        const QString required = reader.readRequiredToolVersion().trimmed();
        if (required == toolVersion)
            continue;
        // A required version of 0.0 gets its own message.
        if (required == QLatin1String("0.0"))
            error(tr("<strong><font color='red'>Error: </font></strong>Version of installed stack does not fit. It requires an older version of the tool. Cannot generate files."));
        else
            error(tr("<strong><font color='red'>Error: </font></strong>Version of installed stack does not fit. It requires tool version %1. Cannot generate files. This is version %2.")
                      .arg(required, toolVersion));
        break;
    }
}
