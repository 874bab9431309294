#pragma once

// Shared by the PGN and CAN-ID store tests: a new project holding line 1, and a spy on the
// changes it announces.

#include "database/objectdatabase.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

inline constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
inline constexpr quint8 RX = ObjectDataBase::DirectionReceive;

class StoreFixture
{
protected:
    static void registerChangeSet()
    {
        qRegisterMetaType<ObjectDataBase::ChangeSet>("ObjectDataBase::ChangeSet");
    }

    void openStore()
    {
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        ObjectDataBase::NODE_DATA_T node;
        QVERIFY(db->addNode(1, node));
        spy = std::make_unique<QSignalSpy>(db.get(), &ObjectDataBase::updateNotify);
    }

    void closeStore()
    {
        spy.reset();
        db.reset();
    }

    // The changes announced since openStore(), in order.
    QList<ObjectDataBase::ChangeSet> changes() const
    {
        QList<ObjectDataBase::ChangeSet> list;
        for (const QList<QVariant> &args : *spy)
            list.append(args.at(0).value<ObjectDataBase::ChangeSet>());
        return list;
    }

    std::unique_ptr<ObjectDataBase> db;
    std::unique_ptr<QSignalSpy> spy;
};
