#pragma once

#include "dravel/uds.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class ObjectDataBase;

// C text of the classic stack's initialisation structures, pasted by the generators into the
// files they write (indented by one tab: it goes into a function body). Short-lived: build one
// with the project database, take one text, destroy it.
class CommonGeneratorHelper : public QObject
{
    Q_OBJECT

public:
    explicit CommonGeneratorHelper(ObjectDataBase *database, QObject *parent = nullptr);
    ~CommonGeneratorHelper() override;

    // The common initialisation structure commonInitVars.
    QString getCommonInitVars();
    // Version of the initialisation structure of a protocol kind: 0 common, 1 raw CAN,
    // 2 CANopen, 3 J1939, 5 UDS; 0 for every other kind.
    quint8 getProtocolVersion(int kind);

protected:
    QPointer<ObjectDataBase> database;
    QMap<UDS::SID, QString> sidNames;
};
