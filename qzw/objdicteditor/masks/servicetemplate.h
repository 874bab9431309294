#pragma once

#include "database/objectdatabase.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// The template database a service creator copies a CANopen service from, open for one
// creation. Opening works on a temporary working copy: a creator may prepare objects inside
// the template (copy a template object to the target index and adjust it there) while the file
// in the program folder stays untouched. The copy goes when this object goes.
//
// The procedure every creator follows: read its widgets, open the template (open() reports a
// failure in a box; the creator then writes nothing and returns false), ask
// BaseObjectMask::confirmOverwrite for each object in its fixed order (stop with false on a
// refusal, keeping what this call made), copy each object from line 0 of the template, then
// write the mask's values over the template's with setSubIndexDefaultValue.
class ServiceTemplate
{
public:
    // Line of the template database that holds the templates.
    static constexpr quint8 templateLine = 0;

    // The service templates and the new-project template, under the program folder.
    static QString objectsPath();
    static QString newProjectPath();
    // Points both paths at another folder (its "data" sub-folder is not added); an empty folder
    // returns to the program folder. For tests, which must not touch the installed files.
    static void setTemplateFolder(const QString &folder);

    explicit ServiceTemplate(const QString &path = objectsPath());
    ~ServiceTemplate();
    ServiceTemplate(const ServiceTemplate &) = delete;
    ServiceTemplate &operator=(const ServiceTemplate &) = delete;

    // False, with errorText(), when the file is missing, unreadable or refused on opening.
    bool open();
    // As open(), and a failure is shown in a warning box over the parent.
    bool open(QWidget *boxParent);
    QString errorText() const { return error; }
    QString path() const { return filePath; }

    // The working copy; null before a successful open().
    ObjectDataBase *database() const;

    // Object copy: replaces the project's object with the template's, its connections removed.
    bool copyObject(ObjectDataBase *project, quint8 line, quint16 index);
    // Line copy: the same replacement of the one object, its connections kept.
    bool copyLineObject(ObjectDataBase *project, quint8 line, quint16 index);

    // An object with a count of entries: sub-index 0 gets the count, sub-index 1 (the pattern
    // every entry is made of) is copied to 2..count and entry i gets values[i - 1]. Template
    // entries above the count stay.
    static bool writeEntries(ObjectDataBase *project, quint8 line, quint16 index, const QStringList &values);

    // The two value forms the creators write: plain decimal, and "0x" with at least `digits`
    // lower-case hexadecimal digits.
    static QString decimalText(quint64 value) { return QString::number(value); }
    static QString hexText(quint64 value, int digits = 4)
    {
        return QStringLiteral("0x%1").arg(value, digits, 16, QLatin1Char('0'));
    }

    // Shows in a warning box over the parent that what (a sentence's subject, "The service
    // \"SDO Client\"") was not written completely, with the project database's reason.
    static void reportIncomplete(QWidget *boxParent, ObjectDataBase *project, const QString &what);
    // The same for one object.
    static void reportIncomplete(QWidget *boxParent, ObjectDataBase *project, quint16 index);

private:
    QString filePath;
    QString error;
    std::unique_ptr<ObjectDataBase> templateDb;
};
