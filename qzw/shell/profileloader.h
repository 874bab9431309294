#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class CODBImporter;
class ObjectDataBase;

// Reads the communication profile into the profile database's staging line in the
// background, made anew on every load, while the window starts up.
class ProfileLoader : public QObject
{
    Q_OBJECT

public:
    explicit ProfileLoader(QObject *parent = nullptr);
    // The worker thread has ended before the importer goes.
    ~ProfileLoader() override;

    void setDatabase(ObjectDataBase *db) { profile = db; }
    // ":/codb/v301.codb" or ":/codb/v302.codb"; a load still running ends first.
    void load(const QString &file);
    // Blocks until the running load has ended; at once when none runs.
    void wait();

Q_SIGNALS:
    void progress(uchar percent);

private:
    QPointer<ObjectDataBase> profile;
    std::unique_ptr<CODBImporter> importer;
};
