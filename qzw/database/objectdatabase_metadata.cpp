/*
 * Reads and writes the metadata maps of objects and sub-objects in the per-line Objects and
 * SubObjects tables, storing each map as a QDataStream blob. Setters encode the map and run a
 * bound update; the sub-object setter also refreshes its cached entry. Readers decode each row and
 * either gather distinct non-empty maps or list every sub-object's map. A single key/value
 * clipboard pair is kept under the cache mutex, and helpers pick output names and turn
 * default-value text into bytes.
 */
#include "objectdatabase.h"

#include "helper.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>
#include <QSqlError>

// Metadata of objects and sub-objects: a key/value map stored as the bytes QDataStream
// (version 17, big-endian) writes for a QMap<QString, QString>, keys ascending.

namespace {

constexpr int metadataStreamVersion = 17;
// Smallest entry on disk: two empty texts, each a 32-bit length.
constexpr qint64 minimumEntryBytes = 8;

} // namespace

QString ObjectDataBase::outputName(const QString &name, const MetadataMap &metadata, quint16 index,
                                   quint8 subIndex, quint8 line, QString *failure)
{
    // When the metadata holds the literal-name key, the name is returned without variable
    // substitution and failure is left untouched.
    if (metadata.contains(literalNameKey()))
        return name;
    return Helper::substituteVariables(name, index, subIndex, line, failure);
}

QByteArray ObjectDataBase::defaultValueBytes(const QString &text)
{
    // Text without the "|x" prefix is taken as UTF-8; with it, the rest is read as hex pairs.
    if (!text.startsWith(QLatin1String("|x")))
        return text.toUtf8();
    QByteArray bytes;
    const QString hex = text.mid(2);
    bytes.reserve((hex.size() + 1) / 2);
    // Each two-digit slice gives one byte, an odd final digit forms its own byte, and a slice that
    // does not parse gives 0; for example "|xA1z" yields 0xA1 then 0x00.
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        bool ok = false;
        const uint byte = hex.mid(i, 2).toUInt(&ok, 16);
        bytes.append(char(ok ? byte & 0xFF : 0));
    }
    return bytes;
}

QByteArray ObjectDataBase::encodeMetadata(const MetadataMap &metadata)
{
    // Written entry by entry so the layout does not depend on how a Qt version streams maps.
    QByteArray blob;
    QDataStream stream(&blob, QIODevice::WriteOnly);
    stream.setVersion(metadataStreamVersion);
    // Layout: a 32-bit entry count, then each key and value as a QString, in the map's ascending
    // key order.
    stream << quint32(metadata.size());
    for (auto it = metadata.constBegin(); it != metadata.constEnd(); ++it)
        stream << it.key() << it.value();
    return blob;
}

bool ObjectDataBase::decodeMetadata(const QByteArray &blob, MetadataMap &metadata)
{
    metadata.clear();
    QDataStream stream(blob);
    stream.setVersion(metadataStreamVersion);
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return false;
    // All ones is how QDataStream marks a null container, so it decodes to an empty map and
    // succeeds.
    if (count == 0xFFFFFFFFu)
        return true;
    // A count the bytes cannot hold is malformed: refuse it before reading anything.
    if (qint64(count) * minimumEntryBytes > blob.size() - 4)
        return false;
    // With the check above, a 20-byte blob leaves 16 bytes after the count and so admits at most 2
    // entries. A read failure part way clears the map, so no partial map is returned.
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QString value;
        stream >> key >> value;
        if (stream.status() != QDataStream::Ok) {
            metadata.clear();
            return false;
        }
        metadata.insert(key, value);
    }
    return true;
}

bool ObjectDataBase::setIndexMetadata(quint8 line, quint16 index, const MetadataMap &metadata)
{
    SqlRows query;
    const QString sql =
        QStringLiteral("update Objects%1 SET metadata = ? where objectindex = ?").arg(line);
    const bool ok = execBound(query, sql, {encodeMetadata(metadata), index});
    if (!ok)
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
    return ok;
}

bool ObjectDataBase::setSubIndexMetadata(quint8 line, quint16 index, quint8 subIndex,
                                         const MetadataMap &metadata)
{
    SqlRows query;
    const QString sql =
        QStringLiteral("update SubObjects%1 SET metadata = ? where objectindex = ? and subindex = ?")
            .arg(line);
    const bool ok = execBound(query, sql, {encodeMetadata(metadata), index, subIndex});
    if (!ok) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        return false;
    }
    // Runs only after a successful update, so the cached sub-object matches the stored metadata.
    refreshCachedSub(line, index, subIndex);
    return true;
}

bool ObjectDataBase::getIndexMetadata(quint8 line, QList<MetadataMap> &list)
{
    SqlRows query;
    const QString sql = QStringLiteral("select metadata from Objects%1 where objectindex >= ? "
                                       "order by objectindex asc")
                            .arg(line);
    // Only objects with index 0x1000 or higher are read, in ascending order.
    if (!execBound(query, sql, {0x1000})) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        return setLastError(tr("The metadata of line %1 could not be read: %2")
                                .arg(line)
                                .arg(query.lastError().text()));
    }
    while (query.next()) {
        const QByteArray blob = query.value(0).toByteArray();
        if (blob.isEmpty())
            continue;
        MetadataMap metadata;
        // The decode result is ignored: a malformed blob leaves an empty map, which the next check
        // drops. Equal maps are kept once, in first-seen order.
        decodeMetadata(blob, metadata);
        if (!metadata.isEmpty() && !list.contains(metadata))
            list.append(metadata);
    }
    return true;
}

bool ObjectDataBase::getSubIndexMetadataList(quint8 line, QList<SubIndexMetadataEntry> &list)
{
    SqlRows query;
    const QString sql =
        QStringLiteral("SELECT objectindex, subindex, metadata from SubObjects%1 WHERE metadata "
                       "IS NOT NULL")
            .arg(line);
    if (!execQuery(query, sql)) {
        qCDebug(lcDatabase) << Q_FUNC_INFO << sql << query.lastError().text();
        return false;
    }
    while (query.next()) {
        SubIndexMetadataEntry entry;
        entry.index = quint16(query.value(0).toUInt());
        entry.subIndex = quint8(query.value(1).toUInt());
        // Decode failure is not checked, so the entry is still appended with an empty map.
        decodeMetadata(query.value(2).toByteArray(), entry.metadata);
        list.append(entry);
    }
    return true;
}

void ObjectDataBase::setMetaDataClipboard(const QString &key, const QString &value)
{
    // The same mutex as the cache guards the pair, so a reader never sees a key from one call and
    // a value from another.
    CacheLock locker(cacheMutex);
    metaDataClipboard = qMakePair(key, value);
}

QPair<QString, QString> ObjectDataBase::getMetaDataClipboard() const
{
    CacheLock locker(cacheMutex);
    return metaDataClipboard;
}
