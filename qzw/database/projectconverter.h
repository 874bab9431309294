#pragma once

#include <QObject>
#include <QPointer>

class ObjectDataBase;

// Rewrites settings that older versions of the tool stored in older forms. Run after a project
// was opened; every correction can run again without changing a corrected project. Each
// answers whether all of its writes went through (the database's getLastError() says why not).
class ProjectConverter : public QObject
{
    Q_OBJECT

public:
    explicit ProjectConverter(QObject *parent = nullptr);

    bool setDataBase(ObjectDataBase *database);

    // Old group-filter switch to a define.
    bool doGenericCorrection();
    // Stack path from the application settings, old NMT-master list, USDO switches,
    // implementation of 0x1032.
    bool doStackSettingsCorrection();
    // EnergyBus device numbers in step with their items.
    bool doEnergyBusCorrection();
    // PGN mapping counts, data-page bits, safety types.
    bool doJ1939Correction();
    // The transmitted address-claim PGN is the stack's business, not the project's.
    bool doAddressClaimCorrection();

private:
    QPointer<ObjectDataBase> database;
};
