#pragma once

#include "generation/abstractgenerator.h"

#include "database/objectdatabase.h"

#include <QMap>
#include <QSet>
#include <QString>

struct DbcDatabase;
struct DbcMessage;

// The DBC signal database of one J1939 line, so that CAN analysis tools can decode its
// traffic: one message per PGN and direction with one signal per SPN at the bit the chosen
// stack sends it and gen_pgn.c gives it (ObjectDataBase::spnStartBits: packed on the classic
// stack, the stored positions on V4), the acknowledgement and DM1 messages, and the
// attributes that carry cycle times, SPN numbers, the J1939 frame format and (with the
// application setting "implinfo" 1) the variable names of the generated code. The device is
// the file's one node: it sends the transmitted PGNs, the received ones come from no node
// ("Vector__XXX"), and the database attribute "vorlin_device" names it, so that DBCImporter
// reads the file back with each PGN's direction.
//
// Before the worker starts, the line's Address Claiming PGN is (re)written into the project
// so that it is written like every other PGN.
class DBCGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    DBCGenerator();

    // Index = "SigType" enumeration value.
    static const QStringList &sigTypeNames();

    // 29-bit identifier of a PGN message of the line with source address sourceAddress: a
    // received PDU1 group carries the line's address as destination; a received group is sent
    // by the null address 0xFE.
    static quint32 identifier(quint8 priority, quint32 pgn, quint8 direction, quint8 sourceAddress);
    // The line's element of the J1939 setting "startaddress" (the first when the list is
    // shorter), with C number prefixes; an empty element gives 0. ok is false (and the answer
    // 0) for a text that is no number and for one beyond a byte, which is no address.
    static quint8 sourceAddress(ObjectDataBase *db, quint8 line, bool *ok = nullptr);
    // True for the DM1 message that every file gets unless the line defines PGN 0xFECA: known
    // by its layout, signals without SPN numbers, so that an import can leave it out.
    static bool isFixedDm1Message(const DbcMessage &message);
    // The database attribute that names the node standing for the device.
    static QString deviceNodeAttribute() { return QStringLiteral("vorlin_device"); }
    // The device's node: the project name as a DBC name, "Device" without one.
    static QString deviceNodeName(const QString &projectName);

    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

public Q_SLOTS:
    void doJob() override;

private:
    QString outputFilePath() const;
    void addAddressClaimingPgn();
    void defineAttributes(DbcDatabase &db) const;
    // False (with the run's error set) for a PGN whose identifier cannot be written.
    bool addPgnMessage(DbcDatabase &db, quint8 direction, quint32 number, quint8 sourceAddress);
    void addFixedMessages(DbcDatabase &db, quint8 sourceAddress, const QString &node);
    // Adds message under a name no other message has.
    void appendMessage(DbcDatabase &db, DbcMessage &message);

    bool implementationInfo = false;
    bool canFd = false;
    ObjectDataBase::SpnLayout layout = ObjectDataBase::SpnLayout::Positioned;
    QString deviceNode;
    QSet<QString> messageNames;
    QStringList longMessages; // "PGN 0x... (name, n bytes)" of messages longer than a frame
};
