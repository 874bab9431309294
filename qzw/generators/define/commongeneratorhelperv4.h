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

    // ---- UDS (ISO 14229) server and client; every text is empty unless the UDS server or
    // client is switched on (udsserver_supported / udsclient_supported 1).
    // The session and security-level tables of the lines, udsServiceInitVars and one
    // udsLine<n> structure per line.
    QString getUdsInitVars();
    // The calls of udsStackInit_common and of udsStackInit_line for one line (multiLine: the
    // form with the line argument).
    QString getUdsCommonInit();
    QString getUdsLineInit(uchar line, bool multiLine);
    // Fills CAN-IDs of line 0 left at 0 from the configuration functions at run time.
    QString getUdsCanIdSetup();

    // The UDS tables of one line: empty when the line has no row for them (no active service
    // from 0x10 to 0xFE, or none with user levels for the security levels).
    QString getSessionTable(uchar line);
    QString getSecurityLevelTable(uchar line);
    QString getSessionTableName(uchar line);
    // "NULL" when the line has no security-level table.
    QString getSecurityLevelTableName(uchar line);
    // Rows of the session table (the count udsLine<n> carries) and of the security-level table.
    QString getSessionTableRowCount(uchar line);
    QString getSecurityLevelEntryCount(uchar line);
    // Name of a diagnostic session (low 8 bits) in the stack's UDS_SUB_SESSION_ names.
    static QString getSubSessionName(uint session);

protected:
    QPointer<ObjectDataBase> database;
    QMap<UDS::SID, QString> sidNames;
};
