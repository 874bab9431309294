#include "objectimporter.h"

#include "csvimporter.h"
#include "edsimporter.h"

#include <QFileInfo>

std::unique_ptr<BaseDataImporter> objectImporterFor(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("icsv"))
        return std::make_unique<CsvImporter>();
    if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf"))
        return std::make_unique<EDSImporter>();
    return nullptr;
}
