/*
 * Fills the profile database's staging line with objects 0x1000 to 0x1FFF from a profile file,
 * using a CODBImporter on its own thread. Its progress is passed on and its errors are logged. A
 * new load first waits for the previous import, then rebuilds the staging line.
 */
#include "profileloader.h"

#include "exchange/codbimporter.h"

#include "database/objectdatabase.h"

#include <QDebug>

ProfileLoader::ProfileLoader(QObject *parent)
    : QObject(parent)
{
}

ProfileLoader::~ProfileLoader()
{
    // The importer's thread must end before the unique_ptr destroys it.
    wait();
}

void ProfileLoader::wait()
{
    if (importer)
        importer->wait();
}

void ProfileLoader::load(const QString &file)
{
    if (!profile)
        return;
    // The running import ends before a new importer replaces the old one.
    wait();
    importer = std::make_unique<CODBImporter>();
    (void)profile->removeNode(ObjectDataBase::StagingLine);
    if (!profile->addNode(ObjectDataBase::StagingLine, ObjectDataBase::NODE_DATA_T()))
        qWarning() << Q_FUNC_INFO << "profile line not created" << profile->getLastError();
    importer->setLine(ObjectDataBase::StagingLine);
    importer->setDataBase(profile);
    importer->setIndexRange(0x1000, 0x1FFF);
    if (!importer->setFile(file))
        qWarning() << Q_FUNC_INFO << "profile not readable" << file;
    connect(importer.get(), &BaseDataImporter::progress, this, &ProfileLoader::progress);
    connect(importer.get(), qOverload<const QString &>(&BaseDataImporter::importError), this,
            [](const QString &text) { qWarning() << "profile import:" << text; });
    importer->start();
}
