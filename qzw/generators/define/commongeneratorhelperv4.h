#pragma once

#include "dravel/uds.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class ObjectDataBase;

// The V4 stack's counterpart of CommonGeneratorHelper (CORE_ names); its structures stand at
// file level.
class CommonGeneratorHelperV4 : public QObject
{
    Q_OBJECT

public:
    explicit CommonGeneratorHelperV4(ObjectDataBase *database, QObject *parent = nullptr);
    ~CommonGeneratorHelperV4() override;

    QString getCommonInitVars();
    quint8 getProtocolVersion(int kind);

protected:
    QPointer<ObjectDataBase> database;
    QMap<UDS::SID, QString> sidNames;
};
