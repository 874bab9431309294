#include "servicetemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QString &templateFolderOverride()
{
    // A function-local static: one override for the whole process, empty until setTemplateFolder
    // is called.
    static QString folder;
    return folder;
}

QString templateFile(const QString &name)
{
    const QString &folder = templateFolderOverride();
    // The override is used as given, with no "data" sub-folder; otherwise the path is the program
    // folder plus "/data/" plus the name.
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + name;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/") + name;
}

} // namespace

QString ServiceTemplate::objectsPath()
{
    return templateFile(QStringLiteral("objects.data"));
}

QString ServiceTemplate::newProjectPath()
{
    return templateFile(QStringLiteral("mt.data"));
}

void ServiceTemplate::setTemplateFolder(const QString &folder)
{
    templateFolderOverride() = folder;
}

ServiceTemplate::ServiceTemplate(const QString &path)
    : filePath(path)
{
}

ServiceTemplate::~ServiceTemplate() = default;

bool ServiceTemplate::open()
{
    // A second open starts clean, so errorText holds only this attempt's reason.
    error.clear();
    templateDb.reset();
    if (!QFileInfo(filePath).isFile()) {
        error = QCoreApplication::translate("ServiceTemplate", "The file does not exist.");
        return false;
    }
    // No parent: the template has a connection of its own and lives only for this creation.
    auto db = std::make_unique<ObjectDataBase>(nullptr);
    if (!db->openDataBase(filePath)) {
        error = db->getLastError();
        // Falls back to a generic reason when the database reports none.
        if (error.isEmpty())
            error = QCoreApplication::translate("ServiceTemplate", "The file is no project of this program.");
        return false;
    }
    // The database is kept only after it opened, so database() never returns a half-opened one.
    templateDb = std::move(db);
    return true;
}

bool ServiceTemplate::open(QWidget *boxParent)
{
    if (open())
        return true;
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    QCoreApplication::translate("ServiceTemplate",
                                                "The service template %1 could not be opened. Nothing was created.")
                        .arg(QDir::toNativeSeparators(filePath)),
                    QMessageBox::Ok, boxParent);
    box.setInformativeText(error);
    box.exec();
    return false;
}

ObjectDataBase *ServiceTemplate::database() const
{
    return templateDb.get();
}

bool ServiceTemplate::copyObject(ObjectDataBase *project, quint8 line, quint16 index)
{
    return templateDb && project && project->copyIndexFrom(templateDb.get(), templateLine, index, line, index, true);
}

bool ServiceTemplate::copyLineObject(ObjectDataBase *project, quint8 line, quint16 index)
{
    // Not copyLineFrom: that also brings the template line's PGNs and UDS settings along.
    return templateDb && project
           && project->copyIndexFrom(templateDb.get(), templateLine, index, line, index, true, true);
}

bool ServiceTemplate::writeEntries(ObjectDataBase *project, quint8 line, quint16 index, const QStringList &values)
{
    // Sub-index 0 holds the count in a quint8, so at most 254 entries; a longer list is refused
    // before anything is written.
    if (!project || values.size() > 254)
        return false;
    // Each step runs even after an earlier failure, because the call stands before "&& ok".
    // Example: {"a","b","c"} gives sub 0 "3", sub 1 "a", then sub 2 and sub 3 copied from sub 1
    // and set to "b" and "c".
    bool ok = project->setSubIndexDefaultValue(line, index, 0, decimalText(quint64(values.size())));
    for (qsizetype i = 1; i <= values.size(); ++i) {
        const quint8 sub = quint8(i);
        if (sub > 1)
            ok = project->copySubIndex(line, index, 1, sub) && ok;
        ok = project->setSubIndexDefaultValue(line, index, sub, values.at(i - 1)) && ok;
    }
    return ok;
}

void ServiceTemplate::reportIncomplete(QWidget *boxParent, ObjectDataBase *project, const QString &what)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    QCoreApplication::translate("ServiceTemplate", "%1 could not be written completely: %2")
                        .arg(what, project ? project->getLastError() : QString()),
                    QMessageBox::Ok, boxParent);
    box.exec();
}

void ServiceTemplate::reportIncomplete(QWidget *boxParent, ObjectDataBase *project, quint16 index)
{
    // The index is written with four lower-case hexadecimal digits, so 0x13ff gives "Object
    // 0x13ff".
    reportIncomplete(boxParent, project,
                     QCoreApplication::translate("ServiceTemplate", "Object 0x%1").arg(index, 4, 16, QLatin1Char('0')));
}
