#pragma once

#include "basedataimporter.h"

#include "database/objectdatabase.h"
#include "odlane/canopenrecords.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

class EdsIniFile;
class EdsParser;

// Imports an EDS or DCF file into one line: objects and sub-objects, the file's description
// settings, the PDO objects the device information announces but the file lacks, and the
// ";;" description comments that the EDS generator writes.
class EDSImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    EDSImporter();

    // Reads [FileInfo], [DeviceInfo], [DummyUsage] and [Comments] of the file into the
    // DescriptionSettings of the database's current line. Also used without a run.
    // False when the file cannot be read (nothing is written then).
    bool importDescriptionSettings();

    // Take a DCF's ParameterValue entries as default values.
    void setDcfMode(bool on) { dcfMode = on; }
    bool dcfMode = false;

public Q_SLOTS:
    void doImport() override;

protected:
    // The INI reader names a wide encoding in the words of EDS and DCF files.
    bool readsEightBitText() const override { return false; }

public Q_SLOTS:
    void newIndex(const CANopen::CANopenIndex &index);
    void newSubIndex(const CANopenSubindex &subIndex);

private:
    bool addMissingPdoObjects();
    bool addPdoCommunicationObject(quint16 index, bool transmit);
    bool addPdoMappingObject(quint16 index);
    // Whether a compact object's "[xxxxValue]" section, if any, fits its CompactSubObj;
    // otherwise notes the first fault for the run's error. entryKeys: the key that gives
    // each entry ("1" or "01"); an entry given twice keeps its first key, the other is named.
    bool checkValueSection(const EdsIniFile &ini, const QString &section, int compactSubObj,
                           QHash<int, QString> &entryKeys);
    // Marks a name that the name substitution would change as the file's literal text.
    static void markLiteral(const QString &name, ObjectDataBase::MetadataMap &metadata);
    bool importDescriptionSettings(const EdsIniFile &ini);
    bool importDescriptionComments();
    // Stores the ";;" comment lines found after header as the description of its object or
    // sub-object; true when there was nothing to store.
    bool storeDescription(const QString &header, QString comment);

    // Names what the parser and the run left out, and the object sections outside the range.
    void reportLeftOut();
    // "line N: section [xxxx]" of each object section outside the index range.
    QStringList outsideSections() const;
    // Whether the file states any object: an object section, or an entry of an object list.
    static bool statesObjects(const EdsIniFile &ini);
    // "line N: ..." of each section and key of the file that the run takes nothing of: what no
    // part of the project models ([DeviceComissioning], a vendor's own sections, a sub-object's
    // Unit). What the parser or the index range left out is named with them, not here.
    QStringList unreadParts() const;

    QPointer<EdsParser> parser;
    // Objects the parser delivered outside the index range, left out.
    QSet<quint16> outside;
    QList<ObjectDataBase::SubEntry> subEntries;
    // The line's objects before the run: each index comes once from the parser, so only these
    // can be there already when it comes.
    QSet<quint16> existingIndices;
    // The object last written by newIndex, which its sub-objects come right after.
    int writtenIndex = -1;
    // Objects newIndex wrote in this run.
    int writtenObjects = 0;
    ObjectDataBase::INDEX_DATA_T lastObject;
    bool writeFailed = false;
    QString formatError;
    // "line N: ..." of what the importer itself left out, named beside the parser's remarks.
    QStringList notes;
};
