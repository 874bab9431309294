/*
 * Lookup helpers and the one derived bit position of the DBC data model. Every lookup is a linear
 * scan that gives null, or a null text, when nothing matches.
 */
#include "dbcdatabase.h"

#include <algorithm>

QString dbcAttribute(const DbcAttributeList &list, const QString &name)
{
    // Scanned from the end so the last value of a name wins, as it does in the file.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (it->name == name)
            return it->value;
    }
    return QString();
}

void setDbcAttribute(DbcAttributeList &list, const QString &name, const QString &value)
{
    // Only the first entry with the name is replaced; an entry is appended when none exists.
    for (DbcAttributeValue &entry : list) {
        if (entry.name == name) {
            entry.value = value;
            return;
        }
    }
    list.append({name, value});
}

quint32 DbcSignal::lowestBit() const
{
    // Example: a Motorola signal with startBit 13 and length 3 covers bits 13, 12 and 11, giving
    // 11. With length 12 its first byte holds bits 13 down to 8, giving 8.
    if (!bigEndian || length == 0)
        return startBit;
    // A Motorola signal runs from its most significant bit downwards through its first byte,
    // then on through the following bytes: its lowest bit lies in the first byte.
    return startBit - std::min<quint32>(length - 1, startBit % 8);
}

const DbcSignal *DbcMessage::signal(const QString &signalName) const
{
    for (const DbcSignal &s : signalList) {
        if (s.name == signalName)
            return &s;
    }
    return nullptr;
}

DbcSignal *DbcMessage::signal(const QString &signalName)
{
    // The non-const lookup reuses the const one and removes const from its result.
    return const_cast<DbcSignal *>(std::as_const(*this).signal(signalName));
}

const DbcMessage *DbcDatabase::message(quint32 id) const
{
    for (const DbcMessage &m : messages) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

DbcMessage *DbcDatabase::message(quint32 id)
{
    return const_cast<DbcMessage *>(std::as_const(*this).message(id));
}

const DbcAttributeDefinition *DbcDatabase::attributeDefinition(const QString &name) const
{
    for (const DbcAttributeDefinition &d : attributeDefinitions) {
        if (d.name == name)
            return &d;
    }
    return nullptr;
}
