#pragma once

#include "database/objectdatabase.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <memory>

class QSettings;

// Builds a new project from a master project and a set of INI files. The master's line 0 is a
// library of objects: each object names its group in the metadata key "Group_obj", each
// sub-object may carry a name in "Name_sub". The main configuration file lists object INIs
// (groups of object indices to take, and which sub-objects under which sub-index), info INIs
// (file and device information) and CSV object lists applied at the end. A run is synchronous.
class ProjectTransformer : public QObject
{
    Q_OBJECT

public:
    enum ErrorCode {
        NoError = 0,
        MasterNotFound = 1,
        MasterNotSet = 2,
        ConfigNotFound = 3,
        ConfigNotSet = 4,
        ConfigMalformed = 5,
        OutputNotSet = 6,
        MasterDatabaseError = 7,
        OutputDatabaseError = 8,
        IniMalformed = 9,
        CsvImportFailed = 10,
    };

    explicit ProjectTransformer(QObject *parent = nullptr);
    ~ProjectTransformer() override;

    void setConfigFile(const QString &path) { configFile = path; }
    // Empty: the next run takes the master from the configuration's "Project/masterproject".
    void setMasterFile(const QString &path) { masterFile = path; }
    void setOutputFile(const QString &path) { outputFile = path; }
    QString getMasterFile() const { return masterFile; }

    // One run; returns the error code and keeps it. The output file is written only when the
    // whole run succeeded.
    int transform();
    QString getErrorString() const;
    static QString errorText(int code);

Q_SIGNALS:
    void newError(QString errorText);

private:
    // (target sub-index, source sub-index) in the order the configuration gives them.
    using SubSelection = QList<QPair<quint8, quint8>>;

    int openDatabases();
    int processIncludes();
    int processInfo();
    int processProjectCsv();
    bool processObjectIni(const QString &path);
    bool readSubSelection(QSettings &ini, SubSelection &selection);
    SubSelection readSubIni(const QString &path);
    void readSubGroup(QSettings &ini, SubSelection &selection);
    void applyObjectIni(const QString &path, const SubSelection &selection);
    // False (each failure named through newError) when the object or a sub-object it has
    // could not be written.
    bool copyObject(quint16 index, const SubSelection &selection);
    bool applyInfoIni(const QString &path);
    bool applyCsvFile(const QString &path);
    void loadMetadata();
    bool findSubIndexByName(const QString &name, quint8 &subIndex);
    QString resolve(const QString &path) const;
    static bool endsWithIni(const QString &value);

    QString masterFile;
    QString configFile;
    QString outputFile;
    QString configFolder;
    // Owned; each run frees the databases of the run before, and with them their working files.
    std::unique_ptr<ObjectDataBase> masterDatabase;
    std::unique_ptr<ObjectDataBase> outputDatabase;
    QList<ObjectDataBase::SubIndexMetadataEntry> metadataList;
    bool metadataLoaded = false;
    // Set when an object of the includes could not be copied; the run then ends with an error.
    bool copyFailed = false;
    int errorCode = NoError;
};
