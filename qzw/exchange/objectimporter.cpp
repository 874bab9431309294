/*
 * Chooses an importer from a file path and the place that imports it, checks whether a project
 * line accepts what that file brings, and afterwards carries out the copy and delete lines of an
 * object list. importFileKind maps the suffix and target to a kind. importedContent turns that
 * kind into the content a line would receive, and importRefusal puts that content to the project's
 * contentRefusal. createImporter builds the importer for the kind. After that importer has read
 * the file, applyObjectListLines applies (CSV) or reports (ICSV) the list lines it collected, so
 * it must get the same importer instance.
 */
#include "objectimporter.h"

#include "boatxmlimporter.h"
#include "codbimporter.h"
#include "csvimporter.h"
#include "database/objectdatabase.h"
#include "dbcimporter.h"
#include "doctxtimporter.h"
#include "edsimporter.h"
#include "exchangelog.h"
#include "j1939importer.h"
#include "j1939xlsximporter.h"
#include "rawcandbcimporter.h"
#include "xddimporter.h"
#include "zvqpimporter.h"

#include <QFileInfo>

namespace {

// baseName stops at the first dot and the match is case-sensitive: "mydoc.pgn.txt" matches (base
// "mydoc"), while "pgn.doc.txt" (base "pgn") and "MYDOC.txt" do not.
bool isDocText(const QFileInfo &info, const QString &suffix)
{
    return suffix == QLatin1String("txt") && info.baseName().contains(QLatin1String("doc"));
}

// A backup of a project file reads as the project; the object dialog takes any ".bak".
bool isProjectBackup(const QFileInfo &info)
{
    // completeSuffix is everything after the first dot, so "line.zvqp.bak" and "line.v2.zvqp.bak"
    // match but "line.bak" does not.
    return info.completeSuffix().toLower().endsWith(QLatin1String("zvqp.bak"));
}

} // namespace

// The target is switched on first, so one suffix can mean different kinds: ".csv" is an object
// list for the start option, the console and the object dialog, but a PGN signal list for the
// J1939 line dialog.
ImportFileKind importFileKind(const QString &path, ImportTarget target)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    switch (target) {
    case ImportTarget::StartOption:
    case ImportTarget::Console:
        if (suffix == QLatin1String("csv"))
            return ImportFileKind::ObjectList;
        if (suffix == QLatin1String("icsv"))
            return ImportFileKind::IcsvObjectList;
        // Straight into a project both read a DCF like an EDS.
        if (suffix == QLatin1String("eds") || suffix == QLatin1String("dcf"))
            return ImportFileKind::DeviceDescription;
        if (target == ImportTarget::Console && isDocText(info, suffix))
            return ImportFileKind::DocText;
        return ImportFileKind::Unsupported;
    case ImportTarget::ObjectDialog:
        // The whole text after the first dot must be "codb": "profile.codb" matches, while
        // "profile.v2.codb" falls through every later test and is Unsupported.
        if (info.completeSuffix().toLower() == QLatin1String("codb"))
            return ImportFileKind::ProfileDatabase;
        // Here any ".bak" counts as a project; the J1939 branch below asks for "zvqp.bak".
        if (suffix == QLatin1String("zvqp") || suffix == QLatin1String("zvqt") || suffix == QLatin1String("bak"))
            return ImportFileKind::Project;
        if (suffix == QLatin1String("eds"))
            return ImportFileKind::DeviceDescription;
        if (suffix == QLatin1String("xdd"))
            return ImportFileKind::Xdd;
        if (suffix == QLatin1String("dcf"))
            return ImportFileKind::DeviceConfiguration;
        if (suffix == QLatin1String("csv"))
            return ImportFileKind::ObjectList;
        if (suffix == QLatin1String("icsv"))
            return ImportFileKind::IcsvObjectList;
        return ImportFileKind::Unsupported;
    case ImportTarget::J1939Line:
        if (suffix == QLatin1String("zvqp") || (suffix == QLatin1String("bak") && isProjectBackup(info)))
            return ImportFileKind::Project;
        if (suffix == QLatin1String("csv"))
            return ImportFileKind::SignalList;
        if (suffix == QLatin1String("bxml"))
            return ImportFileKind::Nmea2000Xml;
        if (suffix == QLatin1String("dbc"))
            return ImportFileKind::J1939Dbc;
        if (isDocText(info, suffix))
            return ImportFileKind::DocText;
        if (suffix == QLatin1String("xlsx"))
            return ImportFileKind::Workbook;
        return ImportFileKind::Unsupported;
    case ImportTarget::RawCanLine:
        return suffix == QLatin1String("dbc") ? ImportFileKind::RawCanDbc : ImportFileKind::Unsupported;
    }
    // Reached only for a target value outside the enum.
    return ImportFileKind::Unsupported;
}

LineContent importedContent(ImportFileKind kind, ImportTarget target)
{
    // The line dialogs bring only their line's own entries, a project file's included.
    if (target == ImportTarget::J1939Line)
        return LineContent::Pgns;
    if (target == ImportTarget::RawCanLine)
        return LineContent::CanIds;
    // Outside the two line dialogs, the kind alone decides.
    switch (kind) {
    case ImportFileKind::SignalList:
    case ImportFileKind::Nmea2000Xml:
    case ImportFileKind::J1939Dbc:
    case ImportFileKind::DocText:
    case ImportFileKind::Workbook:
        return LineContent::Pgns;
    case ImportFileKind::RawCanDbc:
        return LineContent::CanIds;
    default:
        return LineContent::Objects;
    }
}

QString importRefusal(ObjectDataBase *project, quint8 line, const QString &path, ImportFileKind kind,
                      ImportTarget target)
{
    // Without a project there is nothing to refuse, and an empty string means accepted.
    if (!project)
        return QString();
    const QString refusal = project->contentRefusal(line, importedContent(kind, target));
    if (refusal.isEmpty())
        return refusal;
    return QObject::tr("Nothing of %1 was imported. %2").arg(path, refusal);
}

QString fileRefusal(ObjectDataBase *project, quint8 line, const QString &path, ImportTarget target)
{
    // A file the target does not read is judged again as the console would read it. For example,
    // "pgns_doc.txt" in the object dialog becomes DocText. Because the target also changes,
    // importedContent then judges by kind and reports that PGNs are refused.
    ImportFileKind kind = importFileKind(path, target);
    if (kind == ImportFileKind::Unsupported) {
        target = ImportTarget::Console;
        kind = importFileKind(path, target);
    }
    if (kind == ImportFileKind::Unsupported)
        return QString();
    return importRefusal(project, line, path, kind, target);
}

std::unique_ptr<BaseDataImporter> createImporter(ImportFileKind kind)
{
    switch (kind) {
    case ImportFileKind::Unsupported:
        return nullptr;
    case ImportFileKind::ProfileDatabase:
        return std::make_unique<CODBImporter>();
    case ImportFileKind::Project:
        return std::make_unique<ZVQPImporter>();
    case ImportFileKind::DeviceDescription:
        return std::make_unique<EDSImporter>();
    // A DCF uses the EDS importer, switched to DCF mode before it is handed out, so callers need
    // no further setup.
    case ImportFileKind::DeviceConfiguration: {
        auto importer = std::make_unique<EDSImporter>();
        importer->setDcfMode(true);
        return importer;
    }
    case ImportFileKind::Xdd:
        return std::make_unique<XDDImporter>();
    case ImportFileKind::ObjectList:
    // Both list kinds share one importer; only applyObjectListLines treats them differently.
    case ImportFileKind::IcsvObjectList:
        return std::make_unique<CsvImporter>();
    case ImportFileKind::SignalList:
        return std::make_unique<J1939Importer>();
    case ImportFileKind::Nmea2000Xml:
        return std::make_unique<BoatXMLImporter>();
    case ImportFileKind::J1939Dbc:
        return std::make_unique<DBCImporter>();
    case ImportFileKind::RawCanDbc:
        return std::make_unique<RawCanDBCImporter>();
    case ImportFileKind::DocText:
        return std::make_unique<DOCTXTImporter>();
    case ImportFileKind::Workbook:
        return std::make_unique<J1939XLSXImporter>();
    }
    return nullptr;
}

std::unique_ptr<BaseDataImporter> objectImporterFor(const QString &path, ImportTarget target)
{
    return createImporter(importFileKind(path, target));
}

bool applyCsvCopyAndDeleteLists(BaseDataImporter *importer, ObjectDataBase *project, quint8 line,
                                QStringList *failures, bool outsideRangeFails)
{
    // qobject_cast gives null for any importer that is not a CsvImporter. In that case, or without
    // a project, nothing is applied and the result is false.
    auto *csv = qobject_cast<CsvImporter *>(importer);
    if (!csv || !project)
        return false;
    // A list line the importer left out is a copy or deletion the file asked for and did not get.
    QStringList leftOut = csv->unreadListLines();
    if (outsideRangeFails)
        leftOut += csv->outsideRangeListLines();
    if (failures)
        *failures << leftOut;
    // Pads the index to four hex digits: 0x41 gives "0x0041" and 0x2000 gives "0x2000".
    const auto hex = [](quint16 index) { return QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0')); };
    // Each failed line is named as the file writes it, with the reason.
    const auto failed = [&](const QString &written, quint16 needed) {
        if (!failures)
            return;
        // The reason is read after the step failed. If the object the step needed is absent, that
        // is named; otherwise the project's last error is used. An empty reason leaves the line
        // text alone.
        const QString reason = !project->hasIndex(line, needed)
                                   ? QObject::tr("object %1 does not exist").arg(hex(needed))
                                   : project->getLastError();
        *failures << (reason.isEmpty() ? written : QStringLiteral("%1 (%2)").arg(written, reason));
    };
    // Lines that were left out already make the result false, but every copy and deletion is still
    // attempted.
    bool ok = leftOut.isEmpty();
    QList<SubAddress> copies;
    // The list holds pairs of destination then source. A list that is empty or of odd size is not
    // applied at all, and that does not alter ok.
    if (csv->getCopyList(copies) && copies.size() >= 2 && copies.size() % 2 == 0) {
        for (qsizetype i = 0; i + 1 < copies.size(); i += 2) {
            const SubAddress &destination = copies.at(i);
            const SubAddress &source = copies.at(i + 1);
            qCDebug(lcExchange) << (destination.wholeObject && source.wholeObject ? "copy i" : "copy s")
                                << destination.index;
            // A whole object is copied only when both entries name whole objects.
            if (destination.wholeObject && source.wholeObject) {
                if (!project->copyIndex(line, source.index, line, destination.index)) {
                    ok = false;
                    failed(QStringLiteral("c,%1,%2").arg(hex(destination.index), hex(source.index)), source.index);
                }
            } else if (!project->copySubIndex(line, source.index, source.subIndex, destination.subIndex)) {
                ok = false;
                // For source 0x2000, destination sub-entry 5 and source sub-entry 3, this gives
                // "c,0x2000,5,3".
                failed(QStringLiteral("c,%1,%2,%3").arg(hex(source.index)).arg(destination.subIndex).arg(source.subIndex),
                       source.index);
            }
        }
    }
    QList<SubAddress> deletions;
    if (csv->getDeleteList(deletions)) {
        // Deletions run after all copies, in list order, and each one is tried even after an
        // earlier failure.
        for (const SubAddress &entry : std::as_const(deletions)) {
            qCDebug(lcExchange) << "delete" << entry.index;
            const bool deleted = entry.wholeObject ? project->deleteIndex(line, entry.index)
                                                   : project->deleteSubIndex(line, entry.index, entry.subIndex);
            if (!deleted) {
                ok = false;
                failed(entry.wholeObject ? QStringLiteral("d,%1").arg(hex(entry.index))
                                         : QStringLiteral("d,%1,%2").arg(hex(entry.index)).arg(entry.subIndex),
                       entry.index);
            }
        }
    }
    return ok;
}

// Only the two object-list kinds have copy and delete lines.
bool applyObjectListLines(ImportFileKind kind, BaseDataImporter *importer, ObjectDataBase *project, quint8 line,
                          QStringList *failures, bool outsideRangeFails)
{
    if (kind == ImportFileKind::ObjectList)
        return applyCsvCopyAndDeleteLists(importer, project, line, failures, outsideRangeFails);
    auto *csv = qobject_cast<CsvImporter *>(importer);
    // Every other kind, or an ICSV kind read by an importer that is not a CsvImporter, has nothing
    // to apply.
    if (kind != ImportFileKind::IcsvObjectList || !csv)
        return true;
    // The program writes no such line into an ICSV file; one found there is not carried out,
    // and is named rather than dropped.
    QList<SubAddress> copies;
    QList<SubAddress> deletions;
    const bool hasCopies = csv->getCopyList(copies);
    const bool hasDeletions = csv->getDeleteList(deletions);
    QStringList notApplied = csv->unreadListLines();
    if (outsideRangeFails)
        notApplied += csv->outsideRangeListLines();
    if (hasCopies)
        notApplied << QObject::tr("%n copy line(s)", nullptr, int(copies.size() / 2));
    if (hasDeletions)
        notApplied << QObject::tr("%n delete line(s)", nullptr, int(deletions.size()));
    if (notApplied.isEmpty())
        return true;
    if (failures) {
        for (const QString &entry : std::as_const(notApplied))
            *failures << QObject::tr("%1 (an ICSV file's copy and delete lines are not applied)").arg(entry);
    }
    // Anything listed, whether unread, out of range or merely present, makes the ICSV result
    // false.
    return false;
}
