#pragma once

#include <QLatin1String>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// In-memory form of a CAN signal database in the DBC text format: what DbcReader fills and
// DbcWriter writes. Identifiers are kept as written in the file: an extended frame carries
// bit 31 (DbcMessage::ExtendedFlag).

// One attribute value ("BA_"): the name and the value as text (strings without their quotes,
// enumerations as their index). Kept in file order; a later value of the same name wins.
struct DbcAttributeValue
{
    QString name;
    QString value;
    int sourceLine = 0; // 0 when not read from a file
};

using DbcAttributeList = QList<DbcAttributeValue>;

// The node DBC tools write where a message has no sender or a signal no receiver.
inline QLatin1String dbcNoNode()
{
    return QLatin1String("Vector__XXX");
}

// Last value of name in list, or a null text.
QString dbcAttribute(const DbcAttributeList &list, const QString &name);
// Replaces the value of name, or appends it.
void setDbcAttribute(DbcAttributeList &list, const QString &name, const QString &value);

struct DbcSignal
{
    QString name;
    // "M" for the multiplexer, "m<n>" for a multiplexed signal, "m<n>M" for both; else empty.
    QString multiplexIndicator;
    quint32 startBit = 0;
    quint32 length = 0;
    bool bigEndian = false; // "@0" (Motorola); startBit is then the most significant bit
    bool isSigned = false;  // "-"
    double factor = 1;
    double offset = 0;
    double minimum = 0;
    double maximum = 0;
    QString unit;
    QStringList receivers;
    QString comment;
    DbcAttributeList attributes;
    // "SIG_VALTYPE_": 0 an integer, 1 an IEEE float, 2 an IEEE double.
    int valueType = 0;
    // "VAL_": raw value and its text, in file order.
    QList<QPair<QString, QString>> valueDescriptions;
    // "SG_MUL_VAL_" (extended multiplexing): the multiplexer signal, its value ranges as
    // written ("0-0"), and the line of the statement; empty and 0 without one.
    QString multiplexerName;
    QStringList multiplexerRanges;
    int multiplexerLine = 0;
    int sourceLine = 0;

    // Lowest bit the signal covers in the frame's little-endian bit numbering (bit n of the
    // frame = bit n % 8 of byte n / 8). Equals startBit for a little-endian signal.
    quint32 lowestBit() const;
};

struct DbcMessage
{
    static constexpr quint32 ExtendedFlag = 0x80000000u;

    quint32 id = 0; // as written; ExtendedFlag set for an extended frame
    QString name;
    quint32 dlc = 0;
    QString transmitter;
    // "BO_TX_BU_": every node that sends the message, in file order.
    QStringList transmitters;
    QList<DbcSignal> signalList;
    QString comment;
    DbcAttributeList attributes;
    int sourceLine = 0;

    bool isExtended() const { return id & ExtendedFlag; }
    quint32 frameId() const { return id & ~ExtendedFlag; }
    const DbcSignal *signal(const QString &name) const;
    DbcSignal *signal(const QString &name);
};

// "BA_DEF_" with its "BA_DEF_DEF_" default.
struct DbcAttributeDefinition
{
    enum class Object { Database, Node, Message, Signal, EnvironmentVariable };
    enum class Type { Int, Hex, Float, String, Enum };

    Object object = Object::Database;
    QString name;
    Type type = Type::Int;
    QString minimum; // Int, Hex, Float
    QString maximum;
    QStringList enumValues;
    QString defaultValue; // null when no default is given
    int defaultLine = 0;  // line of the "BA_DEF_DEF_" statement
};

struct DbcDatabase
{
    QString version;
    QStringList nodes;
    QString comment;
    QList<DbcAttributeDefinition> attributeDefinitions;
    DbcAttributeList attributes; // of the database itself
    QList<DbcMessage> messages;  // in file order, each identifier once

    const DbcMessage *message(quint32 id) const;
    DbcMessage *message(quint32 id);
    const DbcAttributeDefinition *attributeDefinition(const QString &name) const;
};
