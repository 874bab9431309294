#pragma once

#include "basedataimporter.h"
#include "database/perlinelist.h"

#include <QString>
#include <QStringList>

#include <memory>

class ObjectDataBase;

// What a file brings to an import, told by its name alone.
enum class ImportFileKind {
    Unsupported,
    ProfileDatabase,     // built-in CANopen profile database (".codb")
    Project,             // project file, its text form or a backup (".zvqp", ".zvqt", ".bak")
    DeviceDescription,   // EDS, or a DCF read like one
    DeviceConfiguration, // DCF read with its configured values
    Xdd,                 // XML device description
    ObjectList,          // comma-separated object list (".csv"); its copy and delete lines apply
    IcsvObjectList,      // the object list the program writes (".icsv"); copy and delete lines do not
    SignalList,          // comma-separated J1939 PGN list (".csv")
    Nmea2000Xml,         // NMEA 2000 PGN description (".bxml")
    J1939Dbc,            // DBC file read as J1939 PGNs
    RawCanDbc,           // DBC file read as raw CAN-IDs
    DocText,             // PGN text of the documentation ("*doc*.txt")
    Workbook,            // J1939 PGN workbook (".xlsx")
};

// Who imports: each place takes its own set of files.
enum class ImportTarget {
    StartOption,  // "-i" of the GUI program: objects into line 0
    Console,      // "-import" of the console program: as "-i", and documentation PGN texts
    ObjectDialog, // the file import dialog: CANopen objects into the staging line
    J1939Line,    // the J1939 line import dialog
    RawCanLine,   // the raw-CAN line import dialog
};

// The one choice of importer by file name, for the console, "-i", the dialogs and import
// scripts alike. The last suffix decides ("x.eds.csv" is an object list); suffixes are compared
// in lower case; the
// documentation text's "doc" is matched case-sensitively in the base name. The object dialog
// takes a profile database only when ".codb" follows the file name's first dot.
ImportFileKind importFileKind(const QString &path, ImportTarget target);
// What an import writes into a line: the J1939 line dialog PGNs, the raw-CAN one CAN-IDs,
// whatever the file; elsewhere PGNs for the J1939 kinds, CAN-IDs for a raw-CAN DBC file and
// objects for every other kind.
LineContent importedContent(ImportFileKind kind, ImportTarget target);
// Empty when line of project takes what a file of the kind brings (ObjectDataBase::contentRefusal);
// otherwise the refusal naming the file, the line and its protocol. Every import asks it before
// it writes anything.
QString importRefusal(ObjectDataBase *project, quint8 line, const QString &path, ImportFileKind kind,
                      ImportTarget target);
// As importRefusal for the file at path imported by target. A file target does not read is
// judged by what the console program's "-import" brings from it (a documentation PGN text brings
// PGNs), so a window refuses it with the console's reason rather than only for its format; empty
// for a file neither reads.
QString fileRefusal(ObjectDataBase *project, quint8 line, const QString &path, ImportTarget target);
// A new importer for the kind, configured for it (DCF mode); null for Unsupported.
std::unique_ptr<BaseDataImporter> createImporter(ImportFileKind kind);
// The importer for "-i" and the console program's "-import"; null for other files.
std::unique_ptr<BaseDataImporter> objectImporterFor(const QString &path,
                                                    ImportTarget target = ImportTarget::StartOption);
// Applies the copy and delete lists a CSV object list declares to one line of a project, in
// pairs (destination, source) and entry by entry; false when any step failed, or when a copy
// or delete line of the file did not read (or, with outsideRangeFails, lay outside the
// importer's index range, a range the caller fixed rather than one the user chose). failures
// (when given) receives each line that failed, written as in the file ("c,0x3041,0x2000",
// "d,0x2200") with its reason.
bool applyCsvCopyAndDeleteLists(BaseDataImporter *importer, ObjectDataBase *project, quint8 line,
                                QStringList *failures = nullptr, bool outsideRangeFails = false);
// The copy and delete lines of an object list of the kind: applied for a CSV object list as
// applyCsvCopyAndDeleteLists does; an ICSV file's are not applied, and any it holds is a failure
// named in failures. True for every other kind.
bool applyObjectListLines(ImportFileKind kind, BaseDataImporter *importer, ObjectDataBase *project, quint8 line,
                          QStringList *failures = nullptr, bool outsideRangeFails = false);
