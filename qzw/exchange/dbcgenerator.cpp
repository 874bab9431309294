#include "dbcgenerator.h"

#include "basedbcimporter.h"
#include "generators/pgn/pgngenerator.h"

#include "database/valueranges.h"

#include "dbckit/dbcdatabase.h"
#include "dbckit/dbcwriter.h"

#include "atomicfile.h"
#include "helper.h"
#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>

namespace {

constexpr quint32 addressClaimingPgn = 0xEE00;
constexpr quint16 stringType = 121;     // variable length; the length is the SPN's bit size
constexpr int sigTypeStringDelimiter = 8;
constexpr int sendTypeCyclic = 0;
constexpr int sendTypeNone = 8;
constexpr int frameFormatJ1939 = 3;

using Definition = DbcAttributeDefinition;

Definition intDefinition(Definition::Object object, const char *name, qint64 minimum, qint64 maximum,
                         qint64 defaultValue)
{
    Definition d;
    d.object = object;
    d.name = QLatin1String(name);
    d.type = Definition::Type::Int;
    d.minimum = QString::number(minimum);
    d.maximum = QString::number(maximum);
    d.defaultValue = QString::number(defaultValue);
    return d;
}

Definition enumDefinition(Definition::Object object, const char *name, const QStringList &values, int defaultIndex)
{
    Definition d;
    d.object = object;
    d.name = QLatin1String(name);
    d.type = Definition::Type::Enum;
    d.enumValues = values;
    d.defaultValue = values.value(defaultIndex);
    return d;
}

Definition stringDefinition(Definition::Object object, const char *name, const QString &defaultValue)
{
    Definition d;
    d.object = object;
    d.name = QLatin1String(name);
    d.type = Definition::Type::String;
    d.defaultValue = defaultValue;
    return d;
}

// DBC names are C identifiers, which strict readers insist on: every other character
// becomes "_" (blanks too, which would split the statement), and a name that would start
// with a digit gets a leading "_". The same name always gives the same identifier.
QString dbcName(const QString &name)
{
    static const QRegularExpression notAllowed(QStringLiteral("[^0-9a-zA-Z_]"));
    QString result = name;
    result.replace(notAllowed, QStringLiteral("_"));
    if (result.isEmpty() || result.at(0).isDigit())
        result.prepend(QLatin1Char('_'));
    return result;
}

// Filler SPNs: names holding "dummy", and the "Dummy" gaps the DBC importer fills in. They
// get no signal, so that an imported file generated again gains none.
bool isFiller(const QString &name)
{
    return name.contains(QLatin1String("dummy")) || name == QLatin1String("Dummy");
}

DbcSignal fixedSignal(const char *name, quint32 start, quint32 length)
{
    DbcSignal s;
    s.name = dbcName(QLatin1String(name));
    s.startBit = start;
    s.length = length;
    return s;
}

constexpr quint32 dm1Pgn = 0xFECA;

// Lamps, then the first DTC (SPN, FMI, occurrence count, conversion method).
QList<DbcSignal> dm1Signals()
{
    return {fixedSignal("Protect Lamp", 0, 2), fixedSignal("AmberWarningLamp", 2, 2),
            fixedSignal("RedStopLamp", 4, 2),  fixedSignal("MILLamp", 6, 2),
            fixedSignal("SPN", 8, 19),         fixedSignal("FMI", 27, 5),
            fixedSignal("OC", 32, 7),          fixedSignal("CM", 39, 1)};
}

void setAttribute(DbcAttributeList &list, const char *name, const QString &value)
{
    setDbcAttribute(list, QLatin1String(name), value);
}

void setAttribute(DbcAttributeList &list, const char *name, qint64 value)
{
    setDbcAttribute(list, QLatin1String(name), QString::number(value));
}

} // namespace

DBCGenerator::DBCGenerator() = default;

const QStringList &DBCGenerator::sigTypeNames()
{
    static const QStringList names{
        QStringLiteral("Default"),      QStringLiteral("Range"),          QStringLiteral("RangeSigned"),
        QStringLiteral("ASCII"),        QStringLiteral("Discrete"),       QStringLiteral("Control"),
        QStringLiteral("ReferencePGN"), QStringLiteral("DTC"),            QStringLiteral("StringDelimiter"),
        QStringLiteral("StringLength"), QStringLiteral("StringLengthControl"),
    };
    return names;
}

quint32 DBCGenerator::identifier(quint8 priority, quint32 pgn, quint8 direction, quint8 sourceAddress)
{
    // The caller has refused a priority or PGN beyond its field (the model check does too):
    // cut to the field, either would name another group.
    quint32 id = ((quint32(priority) << 18) | pgn) << 8;
    if (direction == ObjectDataBase::DirectionReceive) {
        // PDU1 (PDU format below 240): the destination byte carries the line's own address.
        if (((pgn >> 8) & 0xFF) < 0xF0)
            id += quint32(sourceAddress) << 8;
        id += 0xFE;
    } else if (direction == ObjectDataBase::DirectionTransmit) {
        id += sourceAddress;
    }
    return id;
}

namespace {

QString addressItem(ObjectDataBase *db, quint8 line)
{
    const QStringList items = db->getJ1939Setting(QStringLiteral("startaddress")).split(QLatin1Char(','));
    return line < items.size() ? items.at(line) : items.first();
}

} // namespace

quint8 DBCGenerator::sourceAddress(ObjectDataBase *db, quint8 line, bool *ok)
{
    const QString item = addressItem(db, line);
    bool number = false;
    const quint64 address = Helper::toUInt64(item, &number);
    // An empty element is no address yet and reads as 0; one beyond a byte is none.
    const bool fits = address <= 0xFF && (number || item.trimmed().isEmpty());
    if (ok)
        *ok = fits;
    return fits ? quint8(address) : 0;
}

bool DBCGenerator::isFixedDm1Message(const DbcMessage &message)
{
    if (((message.id >> 8) & 0x3FFFF) != dm1Pgn)
        return false;
    const QList<DbcSignal> fixed = dm1Signals();
    if (message.signalList.size() != fixed.size())
        return false;
    for (qsizetype i = 0; i < fixed.size(); ++i) {
        const DbcSignal &s = message.signalList.at(i);
        if (s.startBit != fixed.at(i).startBit || s.length != fixed.at(i).length || s.bigEndian || s.isSigned
            || !s.multiplexIndicator.isEmpty() || !dbcAttribute(s.attributes, QStringLiteral("SPN")).isNull())
            return false;
    }
    return true;
}

QString DBCGenerator::deviceNodeName(const QString &projectName)
{
    return projectName.trimmed().isEmpty() ? QStringLiteral("Device") : dbcName(projectName.trimmed());
}

QString DBCGenerator::outputFilePath() const
{
    if (multiLine)
        return QStringLiteral("%1/%2_%3.dbc").arg(outputDir, projectName).arg(line);
    return QStringLiteral("%1/%2.dbc").arg(outputDir, projectName);
}

bool DBCGenerator::isOutputWritable()
{
    return isFileWritable(outputFilePath());
}

GeneratorStatus DBCGenerator::startGeneration()
{
    if (busy)
        return GeneratorBusy;
    setObjectName(QStringLiteral("DBC File"));
    const QSettings settings(QCoreApplication::organizationName(),
                             qApp ? qApp->property("AppNameWithVersion").toString() : QString());
    implementationInfo = settings.value(QStringLiteral("General/implinfo"), 0).toInt() == 1;
    messageNames.clear();
    longMessages.clear();
    if (dataBase)
        addAddressClaimingPgn();
    return startWorker();
}

void DBCGenerator::addAddressClaimingPgn()
{
    // Driver's thread. Written under the thread lock; the update block is lifted only for
    // these writes, and block and lock are left as they were found.
    const bool wasBlocked = dataBase->isBlockUpdates();
    if (wasBlocked)
        dataBase->setBlockUpdates(false);
    dataBase->setThreadLock(true);
    // Deleted first, so that no field of an older definition stays.
    if (!dataBase->deletePGN(line, addressClaimingPgn, ObjectDataBase::DirectionTransmit)
        || !PGNGeneratorBase::addAddressClaimingPgn(dataBase, line, false, true))
        warnings << tr("The Address Claiming PGN of line %1 could not be written into the project.").arg(line);
    dataBase->setThreadLock(false);
    if (wasBlocked)
        dataBase->setBlockUpdates(true);
}

void DBCGenerator::doJob()
{
    // The base holds the project's update block around this function.
    if (!dataBase) {
        error = true;
        errorText = tr("No project database has been given for the DBC file.");
        return;
    }
    canFd = Helper::toDecimal(dataBase->getGeneralSetting(QStringLiteral("canfd_supported"))) > 0;
    Q_EMIT progress(25);

    layout = dataBase->j1939SpnLayout();
    DbcDatabase db;
    defineAttributes(db);
    db.attributes.append({QStringLiteral("ProtocolType"), QStringLiteral("J1939")});
    deviceNode = deviceNodeName(projectName);
    db.nodes << deviceNode;
    db.attributes.append({deviceNodeAttribute(), deviceNode});

    bool addressFits = false;
    const quint8 address = sourceAddress(dataBase, line, &addressFits);
    if (!addressFits) {
        error = true;
        errorText = tr("The DBC file of line %1 was not written: the J1939 address \"%2\" is no number from 0 to 255.")
                        .arg(line)
                        .arg(addressItem(dataBase, line).trimmed());
        return;
    }
    dataBase->cacheAllSPNs(line);
    for (const quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
        for (const quint32 number : dataBase->getPGNList(line, direction, false)) {
            if (!addPgnMessage(db, direction, number, address))
                break;
        }
    }
    dataBase->clearSPNCache();
    if (error)
        return;
    if (!longMessages.isEmpty())
        warnings << tr("%n message(s) of line %1 are longer than one %2 frame and are sent by the "
                       "transport protocol; the DBC file gives their whole length: %3", nullptr,
                       int(longMessages.size()))
                        .arg(line)
                        .arg(canFd ? QStringLiteral("CAN FD") : QStringLiteral("classic CAN"))
                        .arg(longMessages.join(QLatin1String(", ")));
    addFixedMessages(db, address, deviceNode);
    Q_EMIT progress(75);

    std::unique_ptr<AtomicFile> file = openOutputFile(outputFilePath());
    if (!file)
        return;
    // A failed write makes the commit fail; the old file then stays.
    file->write(DbcWriter::toText(db));
    commitOutputFile(*file);
}

void DBCGenerator::defineAttributes(DbcDatabase &db) const
{
    using O = Definition::Object;
    QList<Definition> &defs = db.attributeDefinitions;
    defs << stringDefinition(O::Database, "ProtocolType", QStringLiteral(""));
    defs << stringDefinition(O::Database, "vorlin_device", QString());
    defs << intDefinition(O::Message, "GenMsgCycleTime", 0, 3600000, 0);
    const QString reserved = QStringLiteral("reserved");
    defs << enumDefinition(O::Message, "GenMsgSendType",
                           {QStringLiteral("cyclic"), reserved, QStringLiteral("cyclicIfActive"), reserved,
                            reserved, reserved, reserved, reserved, QStringLiteral("noMsgSendType")},
                           sendTypeNone);
    defs << enumDefinition(O::Signal, "SigType", sigTypeNames(), 0);
    defs << enumDefinition(O::Message, "VFrameFormat",
                           {QStringLiteral("StandardCAN"), QStringLiteral("ExtendedCAN"), reserved,
                            QStringLiteral("J1939PG")},
                           frameFormatJ1939);
    defs << intDefinition(O::Signal, "SPN", 0, 524287, 0);
    if (implementationInfo) {
        defs << enumDefinition(O::Signal, "vorlin_implementation_type",
                               {QStringLiteral("Managed"), QStringLiteral("Variable")}, 0);
        defs << stringDefinition(O::Signal, "vorlin_variable_name", QString());
    }
    defs << intDefinition(O::Signal, "vorlin_bitsize", 0, 5120, 64);
}

bool DBCGenerator::addPgnMessage(DbcDatabase &db, quint8 direction, quint32 number, quint8 sourceAddress)
{
    ObjectDataBase::PGN pgn;
    if (!dataBase->getPGN(line, number, direction, pgn))
        return true;
    // Cut to its field, a priority or PGN would give another group's identifier.
    const QString priority = QString::number(pgn.priority);
    const QString pgnText = QString::number(number);
    if (!ValueRanges::priority().accepts(priority) || !ValueRanges::pgnNumber().accepts(pgnText)) {
        error = true;
        errorText = tr("The DBC file of line %1 was not written: PGN %2: %3")
                        .arg(line)
                        .arg(number)
                        .arg(ValueRanges::pgnNumber().accepts(pgnText) ? ValueRanges::priority().refusal(priority)
                                                                       : ValueRanges::pgnNumber().refusal(pgnText));
        return false;
    }

    DbcMessage message;
    message.name = pgn.name.isEmpty() ? QStringLiteral("PGN_%1").arg(number) : dbcName(pgn.name);
    message.id = identifier(pgn.priority, number, direction, sourceAddress) | DbcMessage::ExtendedFlag;
    message.comment = pgn.desc;
    // The device sends what it transmits; what it receives comes from another node.
    message.transmitter = direction == ObjectDataBase::DirectionTransmit ? deviceNode : QString(dbcNoNode());
    setAttribute(message.attributes, "VFrameFormat", frameFormatJ1939);
    if (pgn.cycletime_ms > 0) {
        setAttribute(message.attributes, "GenMsgCycleTime", pgn.cycletime_ms);
        setAttribute(message.attributes, "GenMsgSendType", sendTypeCyclic);
    } else {
        setAttribute(message.attributes, "GenMsgSendType", sendTypeNone);
    }

    const QList<ObjectDataBase::SPN> spns = dataBase->getSPNRecords(line, number, direction);
    // Each signal starts where the chosen stack sends the SPN (packed on the classic stack,
    // at its stored position on V4), as gen_pgn.c places it: a bus analyser then decodes the
    // bits the device sends.
    const QList<quint16> startBits = ObjectDataBase::spnStartBits(spns, layout);
    quint32 end = 0; // of the data, for the DLC
    QSet<QString> signalNames;
    for (qsizetype i = 0; i < spns.size(); ++i) {
        const ObjectDataBase::SPN &spn = spns.at(i);
        const quint32 spnNumber = spn.spnnumber;
        const quint32 start = startBits.at(i);
        // Strings, long fields and widths without a data type of their own take their bit size.
        const quint32 length = ObjectDataBase::packedLengthBits(spn.datatype, spn.bitsize);
        // A string is sent as its first byte; the data still hold its whole length.
        end = qMax(end, start + (spn.datatype == stringType ? qMax<quint32>(length, 8) : length));
        if (isFiller(spn.name))
            continue;
        if (length == 0) {
            // A signal of no bits cannot be written; it would break the file.
            warnings << tr("SPN %1 of PGN 0x%2 has no bit length and is not in the DBC file.")
                            .arg(spnNumber).arg(number, 0, 16);
            continue;
        }
        DbcSignal signal;
        signal.name = BASEDBCImporter::uniqueName(
            spn.name.isEmpty() ? QStringLiteral("SPN_%1").arg(spnNumber) : dbcName(spn.name), signalNames);
        signal.startBit = start;
        // A string is sent as its first byte; its whole length goes into "vorlin_bitsize".
        signal.length = spn.datatype == stringType ? 8 : length;
        // Integer types keep their sign; strings and long fields are bytes, reals say what
        // they are through their value type.
        signal.isSigned = COHelper::isSigned(spn.datatype) && !COHelper::isReal(spn.datatype);
        // An IEEE value says so, or a reader takes its bits for an integer.
        if (spn.datatype == CAN::DT_REAL32)
            signal.valueType = 1;
        else if (spn.datatype == CAN::DT_REAL64)
            signal.valueType = 2;
        signal.comment = spn.desc;
        if (direction == ObjectDataBase::DirectionReceive)
            signal.receivers << deviceNode;
        setAttribute(signal.attributes, "SPN", spnNumber);
        if (spn.datatype == stringType) {
            setAttribute(signal.attributes, "SigType", sigTypeStringDelimiter);
            setAttribute(signal.attributes, "vorlin_bitsize", spn.bitsize);
        }
        if (implementationInfo) {
            if (spn.implementation == 0) {
                setAttribute(signal.attributes, "vorlin_implementation_type", 0);
            } else {
                setAttribute(signal.attributes, "vorlin_implementation_type", 1);
                setAttribute(signal.attributes, "vorlin_variable_name", spn.varname);
            }
        }
        message.signalList.append(signal);
    }
    // Whole bytes, rounded up so that the last bits stay in the frame; a classic frame has 8.
    quint32 dlc = (end + 7) / 8;
    if (!canFd && dlc < 8)
        dlc = 8;
    // Kept at its length, as J1939 tools expect of a group sent by the transport protocol;
    // said, because a reader taking the frame for a single classic or FD frame refuses it.
    const quint32 frameBytes = canFd ? 64 : 8;
    if (dlc > frameBytes)
        longMessages << tr("PGN 0x%1 (%2, %3 bytes)").arg(number, 0, 16).arg(message.name).arg(dlc);
    message.dlc = dlc;
    appendMessage(db, message);
    return true;
}

void DBCGenerator::addFixedMessages(DbcDatabase &db, quint8 sourceAddress, const QString &node)
{
    // A line that defines these groups itself (an imported DBC file, for instance) keeps its
    // own message: a second message of the same identifier would be ambiguous.
    auto taken = [&db](quint32 id) { return db.message(id | DbcMessage::ExtendedFlag) != nullptr; };

    const quint32 ackId = ((6u << 18) | 0xE800u) << 8 | sourceAddress;
    if (!taken(ackId)) {
        DbcMessage ack;
        ack.name = QStringLiteral("Acknowledge_Message");
        ack.id = ackId | DbcMessage::ExtendedFlag;
        ack.dlc = 8;
        ack.transmitter = node;
        ack.signalList << fixedSignal("Control Byte", 0, 8) << fixedSignal("Group Function", 8, 8)
                       << fixedSignal("reserved", 16, 16) << fixedSignal("Address", 32, 8)
                       << fixedSignal("PGN", 40, 24);
        setAttribute(ack.attributes, "VFrameFormat", frameFormatJ1939);
        appendMessage(db, ack);
    }

    const quint32 dm1Id = (((6u << 18) | dm1Pgn) << 8) | sourceAddress;
    if (!taken(dm1Id)) {
        DbcMessage dm1;
        dm1.name = QStringLiteral("Diagnostic_Message_%1").arg(1);
        dm1.id = dm1Id | DbcMessage::ExtendedFlag;
        dm1.dlc = 8;
        dm1.transmitter = node;
        dm1.signalList = dm1Signals();
        setAttribute(dm1.attributes, "VFrameFormat", frameFormatJ1939);
        appendMessage(db, dm1);
    }
}

void DBCGenerator::appendMessage(DbcDatabase &db, DbcMessage &message)
{
    // The same PGN in both directions has one name; the second message gets "_2".
    message.name = BASEDBCImporter::uniqueName(message.name, messageNames);
    db.messages.append(message);
}
