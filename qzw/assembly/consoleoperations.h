#pragma once

#include <QCoreApplication>
#include <QString>

class GeneratorMainHandler;

// Operations of the console program on the project that the driver opened. They use the
// importers and the project modifier, which the driver's layer does not see.
class ConsoleOperations
{
    Q_DECLARE_TR_FUNCTIONS(ConsoleOperations)

public:
    // The driver is not owned and must outlive these operations.
    explicit ConsoleOperations(GeneratorMainHandler *driver) : driver(driver) {}

    void setStackPath(const QString &path);
    // False when the file is missing, its kind is not supported or the import failed.
    bool importFile(const QString &path);
    // False (with the reason in error) when the modifier file was refused or not applied.
    bool applyDbModifier(const QString &path, QString *error = nullptr);
    // Saves the project to the file it was opened from; false when that failed.
    bool saveProject();

private:
    GeneratorMainHandler *driver;
};
