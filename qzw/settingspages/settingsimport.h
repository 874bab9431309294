#pragma once

#include <QStringList>

class ObjectDataBase;
class QWidget;

// "Import Settings" of the settings pages: asks for another project file (the folder of the
// last one chosen), opens it as a project of its own and copies whole GeneralSettings items
// from it into target. The file is outside input: nothing is copied unless it opens as a
// project, and its values reach the project through the database's setters. Failures are
// shown to the user. A value outside its range (checked for the target's lines) imports
// nothing. False when nothing was imported (cancelled, the file did not open, a value refused).
namespace SettingsImport {

QString boxTitle();
bool copyGeneralSettings(QWidget *parent, ObjectDataBase *target, const QStringList &keys);

} // namespace SettingsImport
