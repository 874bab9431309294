#pragma once

#include "basedataimporter.h"

#include <QString>

#include <memory>

// The importer that reads the objects of a CANopen line from path, chosen by its suffix:
// EDS and DCF device descriptions, and the comma-separated object lists (the generator's
// ".icsv" and any ".csv" that names its columns). Null for any other suffix. The console
// program's "-import" and the GUI's "-i" take the same files.
std::unique_ptr<BaseDataImporter> objectImporterFor(const QString &path);
