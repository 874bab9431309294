/*
 * Imports an XML list of NMEA 2000 parameter groups into the project database: each group with a
 * usable PGN becomes a transmit PGN of `line`, and each field becomes one or more SPNs. doImport
 * clears the state of a previous run and reads the whole document inside one database transaction.
 * readDocument streams the XML, readPGNInfo and readGroupElement gather a group's header into
 * `group`, and readField queues the fields through addField. finishGroup writes the group and then
 * has writeFields place the queued fields by bit, so `group`, `queued` and `fieldCounter` are
 * shared state that must follow this order. Everything changed or left out is collected in lists
 * and counters, which remarks turns into messages emitted through importError.
 */
#include "boatxmlimporter.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include "helper.h"
#include "exchange/exchangelog.h"
#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

namespace {

// The only direction used: every group and field is written with it, and remarks and
// removeIncompleteGroups look up groups only in this direction.
constexpr quint8 transmit = ObjectDataBase::DirectionTransmit;

// Gives unsigned 8-, 16-, 32- and 64-bit types the values 53 to 56 and every other type (signed,
// floating-point, strings, 0) the value 52; every written SPN gets its slot_df from here.
quint16 slotOf(quint16 dataType)
{
    switch (dataType) {
    case CAN::DT_UNSIGNED8: return 53;
    case CAN::DT_UNSIGNED16: return 54;
    case CAN::DT_UNSIGNED32: return 55;
    case CAN::DT_UNSIGNED64: return 56;
    default: return 52;
    }
}

} // namespace

BoatXMLImporter::BoatXMLImporter() = default;

void BoatXMLImporter::doImport()
{
    beginImport();
    qCDebug(lcExchange) << Q_FUNC_INFO << "Importing " << importFile;
    // Each early exit still calls finishImport, as the normal path does at the end.
    if (!dataBase) {
        failImport(tr("No project database has been given for the import."));
        finishImport();
        return;
    }
    dataBase->setBlockUpdates(false);

    QFile file(importFile);
    if (importFile.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        failImport(tr("The file %1 could not be opened: %2").arg(importFile, file.errorString()));
        finishImport();
        return;
    }
    // The size is checked before any XML is read, so a file that is too large writes nothing at
    // all.
    if (file.size() > maxFileSize) {
        failImport(tr("The file %1 is larger than %2 bytes and was not imported.").arg(importFile).arg(maxFileSize));
        finishImport();
        return;
    }

    QXmlStreamReader reader(&file);
    // The lists, counters and maps are members that remarks reads, so everything left from an
    // earlier run is cleared here; otherwise its entries would be reported for this file.
    for (QStringList *items : {&variableFields, &zeroLengthFields, &splitFields, &replacedDefinitions, &unsignedFields,
                               &integerFloats, &rawValueFields, &withoutNumber, &noNumberFields, &overlapping,
                               &outsideFields, &repeatedElements})
        items->clear();
    queued.clear();
    group = Group();
    scaled = withUnit = withLookup = withMatch = otherTransport = incompleteGroups = 0;
    definedPgns.clear();
    repeatingSets.clear();
    for (QMap<quint32, QString> *items : {&refusedPriorities, &unreadIntervals, &cutIntervals})
        items->clear();
    QString documentError;
    QStringList removed;
    // All writes of the read happen inside the lambda given to runInTransaction; the lambda
    // answers false for an unreadable document, for one without any numbered group, and for a
    // failed database call.
    const bool written = dataBase->runInTransaction([&]() {
        if (!readDocument(reader)) {
            // readDocument can fail without a reader error only when a database call failed;
            // documentError then stays empty and the !written branch below reports getLastError.
            if (reader.hasError())
                documentError = tr("The file %1 is no readable NMEA 2000 PGN list (line %2, column %3): %4")
                                    .arg(importFile).arg(reader.lineNumber()).arg(reader.columnNumber())
                                    .arg(reader.errorString());
            return false;
        }
        // As a description file without a section: nothing to import is no import.
        if (definedPgns.isEmpty()) {
            documentError = tr("The file %1 holds no parameter group with a PGN number; nothing was imported.")
                                .arg(importFile);
            return false;
        }
        return removeIncompleteGroups(removed);
    });
    // Built after the transaction because remarks asks the database which groups the line holds at
    // the end.
    const QStringList named = remarks(removed);
    // documentError without a reader error means the document was read but held no numbered group;
    // its remarks (for example the groups without a usable number) still say why.
    if (!documentError.isEmpty()) {
        // A document read to its end still tells why nothing was taken.
        if (!reader.hasError()) {
            for (const QString &remark : named)
                Q_EMIT importError(remark);
        }
        failImport(documentError);
    } else if (!written) {
        failImport(tr("The content of %1 could not be written into the project; nothing was "
                      "imported: %2").arg(importFile, dataBase->getLastError()));
    } else {
        for (const QString &remark : named)
            Q_EMIT importError(remark);
    }
    finishImport();
}

// Builds one message per kind of problem, in a fixed order, each listing the entries collected
// while reading; every entry already carries the line it comes from. Kinds with nothing collected
// give no message.
QStringList BoatXMLImporter::remarks(const QStringList &removed) const
{
    QStringList out;
    if (!withoutNumber.isEmpty())
        out << tr("%n parameter group(s) of %1 have no PGN number that can be used and were not "
                  "imported:\n%2", nullptr, int(withoutNumber.size()))
                   .arg(importFile, listed(withoutNumber));
    if (!outsideFields.isEmpty())
        out << tr("%n field(s) of %1 stand outside any parameter group and were not imported:\n%2",
                  nullptr, int(outsideFields.size()))
                   .arg(importFile, listed(outsideFields));
    if (!repeatedElements.isEmpty())
        out << tr("%n element(s) of %1 are given again in their parameter group or field; the first "
                  "of each was taken, these were not:\n%2", nullptr, int(repeatedElements.size()))
                   .arg(importFile, listed(repeatedElements));
    if (!variableFields.isEmpty())
        out << tr("%n field(s) of %1 have no bit length and were taken as texts of variable "
                  "length:\n%2", nullptr, int(variableFields.size()))
                   .arg(importFile, listed(variableFields));
    if (!zeroLengthFields.isEmpty())
        out << tr("%n field(s) of %1 have a bit length of 0, or one that is no number, and were taken as "
                  "texts of variable length; the fields behind them were placed by their BitOffset:\n%2",
                  nullptr, int(zeroLengthFields.size()))
                   .arg(importFile, listed(zeroLengthFields));
    if (!splitFields.isEmpty())
        out << tr("%n field(s) of %1 have a width without a data type of its own and were split "
                  "into several SPNs that cover it:\n%2", nullptr, int(splitFields.size()))
                   .arg(importFile, listed(splitFields));
    if (!unsignedFields.isEmpty())
        out << tr("%n signed field(s) of %1 have a width without a signed data type and were "
                  "imported as unsigned:\n%2", nullptr, int(unsignedFields.size()))
                   .arg(importFile, listed(unsignedFields));
    if (!noNumberFields.isEmpty())
        out << tr("%n field(s) of %1 hold no number and were imported as unsigned integers of their "
                  "width:\n%2", nullptr, int(noNumberFields.size()))
                   .arg(importFile, listed(noNumberFields));
    if (!overlapping.isEmpty())
        out << tr("%n field(s) of %1 share bits with the field before them and were placed behind "
                  "it:\n%2", nullptr, int(overlapping.size()))
                   .arg(importFile, listed(overlapping));
    if (!integerFloats.isEmpty())
        out << tr("%n floating-point field(s) of %1 have a width of neither 32 nor 64 bits and "
                  "were imported as integers:\n%2", nullptr, int(integerFloats.size()))
                   .arg(importFile, listed(integerFloats));
    // One message for everything that a line does not keep of a value: the counters say which
    // kinds occurred, and rawValueFields lists the fields and groups, a group's entry standing
    // before those of its fields.
    if (!rawValueFields.isEmpty()) {
        QStringList parts;
        if (scaled > 0)
            parts << tr("the resolution and offset of %n field(s)", nullptr, scaled);
        if (withUnit > 0)
            parts << tr("the unit of %n field(s)", nullptr, withUnit);
        if (withLookup > 0)
            parts << tr("the value descriptions of %n field(s)", nullptr, withLookup);
        if (withMatch > 0)
            parts << tr("the match values of %n field(s)", nullptr, withMatch);
        if (otherTransport > 0)
            parts << tr("the transport of %n group(s)", nullptr, otherTransport);
        if (incompleteGroups > 0)
            parts << tr("the notes that %n group(s) are incomplete", nullptr, incompleteGroups);
        out << rawValuesRemark(importFile, parts, rawValueFields);
    }
    // Of the groups the line holds at the end: a replaced or removed one has no say.
    const auto kept = [this](const QMap<quint32, QString> &items) {
        QStringList out;
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            if (dataBase->hasPGN(line, it.key(), transmit))
                out << it.value();
        }
        return out;
    };
    if (const QStringList items = kept(refusedPriorities); !items.isEmpty())
        out << tr("%n priority(ies) of %1 are no number from 0 to 7 and were not imported; the groups "
                  "concerned have priority 0, as a group without one:\n%2", nullptr, int(items.size()))
                   .arg(importFile, listed(items));
    if (const QStringList items = kept(unreadIntervals); !items.isEmpty())
        out << tr("%n transmission interval(s) of %1 are no whole number of milliseconds and were not "
                  "imported; the groups concerned have no cycle time:\n%2", nullptr, int(items.size()))
                   .arg(importFile, listed(items));
    if (const QStringList items = kept(cutIntervals); !items.isEmpty())
        out << tr("%n transmission interval(s) of %1 are longer than 65535 ms, the longest a line holds, "
                  "and were imported as 65535 ms:\n%2", nullptr, int(items.size()))
                   .arg(importFile, listed(items));
    if (!replacedDefinitions.isEmpty())
        out << tr("%n definition(s) of %1 were replaced by a later definition of the same PGN:\n%2",
                  nullptr, int(replacedDefinitions.size()))
                   .arg(importFile, listed(replacedDefinitions));
    // Filtered like the maps above; the line number is that of the PGN's last definition in
    // definedPgns.
    QStringList repeating;
    for (auto it = repeatingSets.cbegin(); it != repeatingSets.cend(); ++it) {
        if (dataBase->hasPGN(line, it.key(), transmit))
            repeating << tr("line %1: %2 (%3: %4)").arg(definedPgns.value(it.key())).arg(it.key())
                             .arg(dataBase->getPGNName(line, it.key(), transmit), it.value().join(QLatin1String(", ")));
    }
    if (!repeating.isEmpty())
        out << tr("%n PGN(s) of %1 have a set of fields that repeats as often as the message says; "
                  "each set was imported once:\n%2", nullptr, int(repeating.size()))
                   .arg(importFile, listed(repeating));
    if (!removed.isEmpty())
        out << tr("%n parameter group(s) were removed from the line because they have no field or a "
                  "field whose bit length has no data type, after reading %1:\n%2", nullptr, int(removed.size()))
                   .arg(importFile, listed(removed));
    return out;
}

// Walks the whole document. pgn is non-zero only inside a group with a usable number, and inGroup
// is true inside any group, numbered or not; fields of an unnumbered group are passed over token
// by token and named only through that group's remark.
bool BoatXMLImporter::readDocument(QXmlStreamReader &reader)
{
    quint32 pgn = 0;
    bool inGroup = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // Reading stops at the first document type definition, so no declared entity is ever
        // expanded.
        if (token == QXmlStreamReader::DTD) {
            // Entities of a document type could make the document grow without bound.
            reader.raiseError(tr("The document has a document type definition, which is not read."));
            return false;
        }
        // The end of a group writes it and its queued fields.
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("PGNInfo")) {
            pgn = 0; // a field outside a group belongs to none
            inGroup = false;
            if (!finishGroup(reader))
                return false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        bool ok = true;
        if (reader.name() == QLatin1String("PGNInfo")) {
            // Writes whatever is still pending before the next group's header replaces `group`.
            if (!finishGroup(reader))
                return false;
            pgn = readPGNInfo(reader, ok);
            // readPGNInfo stops at the group's first field or at its end.
            inGroup = !reader.isEndElement();
            // readPGNInfo consumed the group's end tag, so the EndElement branch above will not
            // see it; the group without fields is written right away.
            if (!inGroup) {
                pgn = 0;
                if (ok && !reader.hasError() && !finishGroup(reader))
                    return false;
            }
        } else if (pgn != 0 && readGroupElement(reader)) {
            // Behind or between the fields.
            continue;
        }
        // Reached with the reader on a Field start tag, either one the loop met or the one at
        // which readPGNInfo stopped.
        if (ok && reader.isStartElement() && reader.name() == QLatin1String("Field")) {
            if (pgn != 0) {
                readField(reader, pgn, ok);
            } else if (!inGroup) {
                // The fields of a group without a number go with the group's remark.
                outsideFields << tr("line %1").arg(reader.lineNumber());
                reader.skipCurrentElement();
            }
        }
        if (!ok)
            return false;
    }
    // Writes a group still pending when the document ends.
    return !reader.hasError() && finishGroup(reader);
}

// Reads a group's header into a fresh `group` and returns its PGN, or 0 for a group that is not
// written. group.itemAt records how many entries rawValueFields holds now: with 3 entries there,
// finishGroup inserts the group's own note at index 3, ahead of the entries its fields add
// afterwards.
quint32 BoatXMLImporter::readPGNInfo(QXmlStreamReader &reader, bool &ok)
{
    // Number and description in any order, up to the first field or the end of the group.
    const qint64 groupLine = reader.lineNumber();
    quint32 pgn = 0;
    QString pgnText;
    bool hasPgn = false;
    QString description;
    bool hasDescription = false;
    QStringList repeats;
    group = Group();
    group.line = groupLine;
    group.itemAt = rawValueFields.size();
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("PGNInfo"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("PGN")) {
            // One group, one number: the first counts, a second is named.
            if (hasPgn) {
                repeatedElements << tr("line %1: PGN \"%2\" (first \"%3\")")
                                        .arg(reader.lineNumber()).arg(reader.readElementText(), pgnText);
                continue;
            }
            pgnText = reader.readElementText();
            hasPgn = true;
            bool number = false;
            // A text that does not read as a number leaves pgn at 0, as does a PGN of 0, and the
            // group is then listed in withoutNumber.
            const quint64 read = Helper::toUInt64(pgnText, &number);
            // PGNs have 18 bits; a larger number is refused, not cut to another group.
            if (number && read > 0x3FFFF) {
                reader.raiseError(tr("The PGN %1 is larger than 0x3FFFF.").arg(pgnText));
                ok = false;
                return 0;
            }
            pgn = number ? quint32(read) : 0;
        }
        else if (name == QLatin1String("Description") && hasDescription)
            repeatedElements << tr("line %1: Description \"%2\" (first \"%3\")")
                                    .arg(reader.lineNumber()).arg(reader.readElementText(), description);
        else if (name == QLatin1String("Description")) {
            description = reader.readElementText();
            hasDescription = true;
        }
        else if (name == QLatin1String("Field"))
            break;
        else if (name == QLatin1String("RepeatingFields") || name.startsWith(QLatin1String("RepeatingFieldSet"))) {
            // The number of fields of a set that repeats: "RepeatingFieldSet<n>" or, in the
            // newer layout, "RepeatingFieldSet<n>Size" ("...CountField" and the like are other
            // elements).
            QStringView rest = name.mid(17);
            if (rest.endsWith(QLatin1String("Size")))
                rest.chop(4);
            bool setNumber = false;
            const bool setSize = name == QLatin1String("RepeatingFields")
                                 || (!rest.isEmpty() && rest.toUInt(&setNumber) > 0 && setNumber);
            if (!setSize)
                continue;
            const quint64 count = Helper::toUInt64(reader.readElementText());
            // A count of 0, or one that does not read, adds nothing; larger counts are capped so
            // they fit the int that tr takes for %n.
            if (count > 0)
                repeats << tr("%n field(s)", nullptr, int(qMin<quint64>(count, 0x7FFFFFFF)));
        }
        else
            readGroupElement(reader);
    }
    // On a reader error the caller stops at once, so nothing more is recorded.
    if (reader.hasError())
        return pgn;
    // group.pgn stays 0, so finishGroup writes nothing for this group, and readDocument does not
    // read its fields.
    if (pgn == 0) {
        withoutNumber << (hasPgn ? tr("line %1: \"%2\" (%3)").arg(groupLine).arg(pgnText, description)
                                 : tr("line %1: no PGN (%2)").arg(groupLine).arg(description));
        return 0;
    }
    // A later definition of a group replaces the earlier one (or the line's own) whole, so
    // that no field of the earlier one stays behind.
    if (dataBase->hasPGN(line, pgn, transmit)) {
        if (definedPgns.contains(pgn))
            replacedDefinitions << tr("line %1: %2 (%3), by line %4")
                                       .arg(definedPgns.value(pgn)).arg(pgn)
                                       .arg(dataBase->getPGNName(line, pgn, transmit)).arg(groupLine);
        else
            replacedDefinitions << tr("%1 (%2), which the line held before, by line %3")
                                       .arg(pgn).arg(dataBase->getPGNName(line, pgn, transmit)).arg(groupLine);
        // A failed deletion sets ok without a reader error, which doImport reports as a database
        // failure.
        if (!dataBase->deletePGN(line, pgn, transmit)) {
            ok = false;
            return pgn;
        }
    }
    // Holds the line of the last definition of each PGN; remarks and removeIncompleteGroups use it
    // to name groups.
    definedPgns.insert(pgn, groupLine);
    if (repeats.isEmpty())
        repeatingSets.remove(pgn);
    else
        repeatingSets.insert(pgn, repeats);
    // Written by finishGroup, with what stands behind the fields.
    group.pgn = pgn;
    group.record.name = description;
    group.record.direction = transmit;
    fieldCounter = 1;
    return pgn;
}

// Answers true when the current element belonged to the group and was read, and false with the
// reader still on its start tag otherwise.
bool BoatXMLImporter::readGroupElement(QXmlStreamReader &reader)
{
    const QString name = reader.name().toString();
    if (name == QLatin1String("Missing")) {
        // What the list's authors do not know yet of the group, one "MissingAttribute" each.
        int depth = 0;
        while (!reader.atEnd() && !reader.hasError()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (depth == 0 && reader.name() == QLatin1String("MissingAttribute")) {
                    group.missing << reader.readElementText().trimmed();
                    continue;
                }
                ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                if (depth == 0)
                    break;
                --depth;
            }
        }
        return true;
    }
    // "Id" restates the description and "Length" follows from the fields; "TransmissionIrregular"
    // is what a cycle time of 0 says.
    static const QStringList read = {QStringLiteral("Priority"), QStringLiteral("TransmissionInterval"),
                                     QStringLiteral("Type"), QStringLiteral("Complete")};
    // Other names are left to the caller.
    if (!read.contains(name))
        return false;
    const qint64 at = reader.lineNumber();
    const QString text = reader.readElementText();
    // group.texts maps an element name to its line and text; a repeated element keeps the first
    // text and is named.
    const auto first = group.texts.constFind(name);
    if (first != group.texts.constEnd())
        repeatedElements << tr("line %1: %2 \"%3\" (first \"%4\")").arg(at).arg(name, text, first->second);
    else
        group.texts.insert(name, {at, text});
    return true;
}

// Writes the current group with its priority and cycle time, then its queued fields. std::exchange
// clears group.pgn, so a second call for the same group writes only fields queued since; with no
// group pending it still writes any queued fields.
bool BoatXMLImporter::finishGroup(QXmlStreamReader &reader)
{
    const quint32 pgn = std::exchange(group.pgn, 0);
    if (pgn == 0)
        return writeFields(reader);
    ObjectDataBase::PGN &record = group.record;
    // Formats one header element as an entry of the remark lists.
    const auto given = [this, pgn, &record](const std::pair<qint64, QString> &element) {
        return tr("line %1: %2 (%3): \"%4\"").arg(element.first).arg(pgn).arg(record.name, element.second);
    };
    // A later definition has its own say.
    for (QMap<quint32, QString> *items : {&refusedPriorities, &unreadIntervals, &cutIntervals})
        items->remove(pgn);
    const auto priority = group.texts.constFind(QStringLiteral("Priority"));
    if (priority != group.texts.constEnd()) {
        bool read = false;
        // A priority that does not read, or lies above the range's maximum, is listed and leaves
        // record.priority as the fresh Group() left it.
        const quint64 value = Helper::toUnsignedDecimal(priority->second, &read);
        // Priority has 3 bits: more is not cut, which could make it 0, the highest of all.
        if (read && value <= ValueRanges::priority().maximum)
            record.priority = quint8(value);
        else
            refusedPriorities.insert(pgn, given(*priority));
    }
    const auto interval = group.texts.constFind(QStringLiteral("TransmissionInterval"));
    if (interval != group.texts.constEnd()) {
        bool read = false;
        // A readable interval above the range's maximum is listed and written as that maximum:
        // with 65535, an interval of 70000 becomes 65535.
        const quint64 ms = Helper::toUnsignedDecimal(interval->second, &read);
        const quint64 longest = ValueRanges::cycleTime().maximum;
        if (!read)
            unreadIntervals.insert(pgn, given(*interval));
        else if (ms > longest)
            cutIntervals.insert(pgn, given(*interval));
        record.cycletime_ms = quint16(qMin(ms, longest));
    }

    // A single frame, or ISO 11783's transport (J1939's), is how a line sends a group anyway.
    QStringList lost;
    // An empty Type, "Single" and "ISO" pass without a remark; any other transport is named and
    // counted.
    const QString type = group.texts.value(QStringLiteral("Type")).second.trimmed();
    if (!type.isEmpty() && type != QLatin1String("Single") && type != QLatin1String("ISO")) {
        lost << tr("transport %1").arg(type);
        ++otherTransport;
    }
    // Incomplete when Complete reads "false" in any case, or when Missing listed anything.
    const bool incomplete =
        group.texts.value(QStringLiteral("Complete")).second.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
        || !group.missing.isEmpty();
    if (incomplete) {
        lost << (group.missing.isEmpty() ? tr("incomplete")
                                         : tr("incomplete: %1").arg(group.missing.join(QLatin1String(", "))));
        ++incompleteGroups;
    }
    // The group's note goes in at the position recorded by readPGNInfo; qMin keeps the index
    // inside the list.
    if (!lost.isEmpty())
        rawValueFields.insert(qMin(group.itemAt, rawValueFields.size()),
                              tr("line %1: %2 %3 (%4)").arg(group.line).arg(pgn).arg(record.name, lost.join(QLatin1String(", "))));
    // The PGN must exist before its SPNs are added; && skips writing the fields when adding the
    // group failed.
    return dataBase->addPGN(line, pgn, record) && writeFields(reader);
}

// Reads one Field element, queues its SPNs through addField and returns fieldCounter, the number
// the next field will get. ok turns false on a reader error or a failed addField; any reader error
// stops the whole document.
quint32 BoatXMLImporter::readField(QXmlStreamReader &reader, quint32 pgn, bool &ok)
{
    // Only the field's own elements count: one without a bit length must not take the
    // next field's.
    const qint64 fieldLine = reader.lineNumber();
    QHash<QString, QString> texts;
    struct RepeatedElement
    {
        qint64 line;
        QString name;
        QString text;
        QString first;
    };
    QList<RepeatedElement> repeatedInField;
    bool hasLookup = false;
    int depth = 0;
    static const QStringList read = {
        QStringLiteral("Name"), QStringLiteral("BitLength"), QStringLiteral("Signed"),
        QStringLiteral("FieldType"), QStringLiteral("Resolution"), QStringLiteral("Offset"),
        QStringLiteral("Unit"), QStringLiteral("Units"), QStringLiteral("Description"),
        QStringLiteral("BitOffset"), QStringLiteral("Match")};
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            if (depth == 0 && read.contains(name)) {
                // An element given twice keeps its first text; the second is named.
                const qint64 at = reader.lineNumber();
                const QString text = reader.readElementText();
                const auto first = texts.constFind(name);
                if (first == texts.constEnd())
                    texts.insert(name, text);
                else
                    repeatedInField << RepeatedElement{at, name, text, *first};
                continue;
            }
            // Value texts inline ("EnumValues") or by the name of a list ("Lookup...").
            if (depth == 0 && (name.startsWith(QLatin1String("Enum")) || name.startsWith(QLatin1String("Lookup"))))
                hasLookup = true;
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            --depth;
        }
    }
    if (reader.hasError())
        return fieldCounter;
    const QString name = texts.value(QStringLiteral("Name"));
    const bool hasBitLength = texts.contains(QStringLiteral("BitLength"));
    const QString bitLength = texts.value(QStringLiteral("BitLength"));
    // A position is 16 bits, and so is a bit length: more would wrap or be cut.
    bool number = false;
    const quint64 bits = hasBitLength ? Helper::toUInt64(bitLength, &number) : 0;
    // Both limits end the whole import with a reader error: the bit length is kept in 16 bits and
    // field numbers above 0x10000 are refused.
    if ((number && bits > 0xFFFF) || fieldCounter > 0x10000) {
        reader.raiseError(tr("The field %1 of PGN %2 has the bit length %3; a PGN holds at most "
                             "65536 fields of at most 65535 bits.")
                              .arg(fieldCounter)
                              .arg(pgn)
                              .arg(bitLength));
        ok = false;
        return fieldCounter;
    }
    const QString where = tr("line %1: %2 %3").arg(fieldLine).arg(pgn).arg(name);
    for (const RepeatedElement &element : std::as_const(repeatedInField))
        repeatedElements << tr("line %1: %2 %3, %4 \"%5\" (first \"%6\")")
                                .arg(element.line).arg(pgn).arg(name, element.name, element.text, element.first);
    // fieldHasOffset and fieldOffset are members handed to addField, where only the first SPN of
    // this field takes them.
    fieldHasOffset = texts.contains(QStringLiteral("BitOffset"));
    bool offsetRead = !fieldHasOffset;
    const quint64 bitOffset = fieldHasOffset ? Helper::toUnsignedDecimal(texts.value(QStringLiteral("BitOffset")), &offsetRead) : 0;
    // An offset that does not read, or one above 65535, ends the import.
    if (!offsetRead || bitOffset > 0xFFFF) {
        reader.raiseError(tr("The field %1 of PGN %2 has the bit offset \"%3\"; a field starts at a "
                             "bit from 0 to 65535.")
                              .arg(fieldCounter)
                              .arg(pgn)
                              .arg(texts.value(QStringLiteral("BitOffset"))));
        ok = false;
        return fieldCounter;
    }
    fieldOffset = quint32(bitOffset);

    // What a line keeps of a value is its raw bits: scaling, unit, value texts and the value
    // to match are named.
    bool readNumber = false;
    const QString resolution = texts.value(QStringLiteral("Resolution")).trimmed();
    const QString offset = texts.value(QStringLiteral("Offset")).trimmed();
    const QString unit = texts.value(QStringLiteral("Unit"), texts.value(QStringLiteral("Units"))).trimmed();
    // A field is scaled when Resolution is not exactly 1 or Offset not exactly 0, including texts
    // that are no number: "0.01" or "abc" count as scaled, "1" and "1.0" do not.
    const bool scaledField = (!resolution.isEmpty() && !(resolution.toDouble(&readNumber) == 1 && readNumber))
                             || (!offset.isEmpty() && !(offset.toDouble(&readNumber) == 0 && readNumber));
    QStringList lost;
    if (scaledField)
        lost << tr("resolution %1").arg(resolution.isEmpty() ? QStringLiteral("1") : resolution)
                    + (offset.isEmpty() ? QString() : tr(", offset %1").arg(offset));
    if (!unit.isEmpty())
        lost << tr("unit %1").arg(unit);
    if (hasLookup)
        lost << tr("value descriptions");
    // The value that tells this definition from others of its PGN (a manufacturer's code).
    const QString match = texts.value(QStringLiteral("Match")).trimmed();
    if (!match.isEmpty())
        lost << tr("match %1").arg(match);
    // Each counter grows once per field that has its kind of value, and only with an entry in
    // rawValueFields.
    if (!lost.isEmpty()) {
        rawValueFields << tr("%1 (%2)").arg(where, lost.join(QLatin1String(", ")));
        scaled += scaledField;
        withUnit += !unit.isEmpty();
        withLookup += hasLookup;
        withMatch += !match.isEmpty();
    }

    ObjectDataBase::SPN spn;
    spn.name = name;
    spn.desc = texts.value(QStringLiteral("Description"));
    spn.defaultvalue = QStringLiteral("0");
    // A field named "Reserved" in any case gets implementation 0 and no variable name.
    const bool reserved = name.toLower() == QLatin1String("reserved");
    spn.implementation = reserved ? 0 : 2;
    // A field without BitLength, or with a bit length of 0, becomes a text of variable length.
    if (!hasBitLength || bits == 0) {
        // A text of variable length: its length is known only when it is sent. A bit length
        // of 0 (or none that reads) says so less plainly: it is named apart, and the fields
        // behind it that give a BitOffset keep their place.
        spn.datatype = CAN::DT_VIS_STRING_ASTERIKS;
        if (hasBitLength)
            zeroLengthFields << tr("%1 (field %2, bit length \"%3\")").arg(where).arg(fieldCounter).arg(bitLength);
        else
            variableFields << tr("%1 (field %2)").arg(where).arg(fieldCounter);
        // Tells writeFields that this field, unlike one without any bit length, does not make the
        // offsets of later fields be ignored.
        fieldZeroLength = hasBitLength;
        if (!reserved)
            spn.varname = makeVariableName(pgn, name);
        ok = addField(reader, pgn, spn);
        return fieldCounter;
    }
    spn.bitsize = quint16(bits);
    const bool isSigned = texts.value(QStringLiteral("Signed")).trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const QString fieldType = texts.value(QStringLiteral("FieldType")).trimmed();
    // BINARY and VARIABLE fields of at most 64 bits are only named; their type still comes from
    // their width below.
    if (fieldType.startsWith(QLatin1String("STRING")) && bits > 0) {
        // A text of fixed length is bytes, not a number, however short.
        spn.datatype = CAN::DT_OCTET_STRING;
    } else if ((fieldType == QLatin1String("BINARY") || fieldType == QLatin1String("VARIABLE")) && bits <= 64) {
        noNumberFields << tr("%1 (field %2, %3, %4 bits)").arg(where).arg(fieldCounter).arg(fieldType).arg(bits);
    }
    // A FLOAT of another width keeps datatype 0 here and gets an integer type of its width.
    if (fieldType == QLatin1String("FLOAT")) {
        if (bits == 32 || bits == 64)
            spn.datatype = bits == 32 ? CAN::DT_REAL32 : CAN::DT_REAL64;
        else
            integerFloats << tr("%1 (field %2, %3 bits)").arg(where).arg(fieldCounter).arg(bits);
    }
    // getDataTypeForBitSize may still leave 0 for a width without a type; such a field is split
    // below.
    if (spn.datatype == 0)
        spn.datatype = getDataTypeForBitSize(spn.bitsize, isSigned);
    // Signed was asked for but the chosen type is not signed.
    if (isSigned && spn.datatype != 0 && !COHelper::isSigned(spn.datatype))
        unsignedFields << tr("%1 (field %2, %3 bits)").arg(where).arg(fieldCounter).arg(bits);
    if (spn.datatype != 0) {
        if (!reserved)
            spn.varname = makeVariableName(pgn, name);
        ok = addField(reader, pgn, spn);
        return fieldCounter;
    }
    // A width without a data type (a 34-bit reserved field): parts of the widest types that
    // fit, as the DBC import fills its gaps, so that the fields behind keep their bits.
    splitFields << tr("%1 (field %2, %3 bits)").arg(where).arg(fieldCounter).arg(bits);
    if (isSigned)
        unsignedFields << tr("%1 (field %2, %3 bits)").arg(where).arg(fieldCounter).arg(bits);
    ushort rest = ushort(bits);
    for (int part = 1; rest > 0 && ok; ++part) {
        const ushort before = rest;
        ObjectDataBase::SPN piece = spn;
        piece.datatype = getDataTypeAndRest(rest, false);
        piece.bitsize = quint16(before - rest);
        if (part > 1)
            piece.name = tr("%1 part %2").arg(name).arg(part);
        if (!reserved)
            piece.varname = makeVariableName(pgn, piece.name);
        ok = addField(reader, pgn, piece);
    }
    return fieldCounter;
}

// Queues one SPN of the current group. Numbers come from fieldCounter in reading order, so they
// are known before writeFields decides where the SPNs lie.
bool BoatXMLImporter::addField(QXmlStreamReader &reader, quint32 pgn, const ObjectDataBase::SPN &field)
{
    // A position is 16 bits: a field beyond would wrap onto the first ones.
    if (fieldCounter > 0x10000) {
        reader.raiseError(tr("PGN %1 has more than 65536 fields.").arg(pgn));
        return false;
    }
    QueuedField entry;
    entry.spn = field;
    entry.spn.slot_df = slotOf(field.datatype);
    entry.number = fieldCounter++;
    // The first SPN of a field starts at its offset; the further parts of a split one follow.
    entry.hasOffset = fieldHasOffset;
    // Copies the field's offset state into the entry and clears it, so the further pieces of a
    // split field follow the first one.
    entry.offset = fieldOffset;
    entry.zeroLength = fieldZeroLength;
    fieldHasOffset = false;
    fieldZeroLength = false;
    entry.where = tr("line %1: %2 %3").arg(reader.lineNumber()).arg(pgn).arg(field.name);
    queuedPgn = pgn;
    queued << entry;
    return true;
}

// Places the queued fields of one group by bit and writes them. Example: A at offset 0 with 8
// bits, B without offset with 16 bits, C at offset 32 with 8 bits give starts 0, 8 and 32; bits 24
// to 31 become reserved SPNs numbered from fieldCounter on (4 after three fields), and positions
// run A, B, gap, C.
bool BoatXMLImporter::writeFields(QXmlStreamReader &reader)
{
    if (queued.isEmpty())
        return true;
    const QList<QueuedField> fields = std::exchange(queued, {});
    const quint32 pgn = queuedPgn;

    // Each field starts at its BitOffset; one without, or any behind a field without a bit
    // length (whose end is known only when it is sent), follows the field before it. A field
    // of bit length 0 takes no bits: the fields behind it keep their BitOffset.
    struct Placed
    {
        const QueuedField *field;
        quint32 start;
    };
    QList<Placed> placed;
    quint32 previousEnd = 0;
    bool afterVariable = false;
    // First pass: a start for each field, from its offset or from the end of the field before.
    for (const QueuedField &field : fields) {
        const quint32 start = field.hasOffset && !afterVariable ? field.offset : previousEnd;
        const bool variable = field.spn.datatype == CAN::DT_VIS_STRING_ASTERIKS;
        // Once a field of truly variable length appears, the offsets of all later fields are
        // ignored; a field of bit length 0 does not do this.
        afterVariable = afterVariable || (variable && !field.zeroLength);
        previousEnd = start + (variable ? 0 : field.spn.bitsize);
        placed << Placed{&field, start};
    }
    // stable_sort keeps the reading order among fields with the same start.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.start < b.start; });

    quint32 position = 0;
    quint32 number = fieldCounter;
    quint32 running = 0;
    // Gives each written SPN the next position in bit order, whether it is a field or a gap.
    const auto add = [&](quint32 spnNumber, ObjectDataBase::SPN spn) {
        if (position > 0xFFFF) {
            reader.raiseError(tr("PGN %1 has more than 65536 fields.").arg(pgn));
            return false;
        }
        spn.pos = quint16(position++);
        return dataBase->addSPN(line, pgn, transmit, spnNumber, spn);
    };
    for (const Placed &entry : std::as_const(placed)) {
        const ObjectDataBase::SPN &spn = entry.field->spn;
        // Bits between the end of what is placed and the next start are filled with reserved SPNs,
        // numbered after the group's own fields.
        if (entry.start > running) {
            // Bits no field covers keep their place as reserved SPNs.
            ushort gap = ushort(entry.start - running);
            while (gap > 0) {
                const ushort before = gap;
                ObjectDataBase::SPN reserved;
                reserved.name = QStringLiteral("Reserved");
                reserved.defaultvalue = QStringLiteral("0");
                reserved.implementation = 0;
                reserved.datatype = getDataTypeAndRest(gap, false);
                reserved.bitsize = quint16(before - gap);
                reserved.slot_df = slotOf(reserved.datatype);
                if (!add(number++, reserved))
                    return false;
            }
        } else if (entry.start < running) {
            overlapping << tr("%1 (bit %2, behind bit %3)").arg(entry.field->where).arg(entry.start).arg(running);
        }
        // Taking the larger of running and start keeps an overlapping field from moving the end
        // backwards.
        running = qMax(running, entry.start)
                  + (spn.datatype == CAN::DT_VIS_STRING_ASTERIKS ? 0 : spn.bitsize);
        if (!add(entry.field->number, spn))
            return false;
    }
    // Moves the counter past the numbers given to gaps.
    fieldCounter = number;
    return true;
}

// Goes through every transmit PGN the line holds at the end, including groups that were there
// before the import, and deletes each one without any SPN or with an SPN whose data type is 0. A
// failed read or deletion returns false and ends the transaction's work.
bool BoatXMLImporter::removeIncompleteGroups(QStringList &removed)
{
    // What the groups hold at the end counts: a later definition may have replaced a field.
    const QList<quint32> pgns = dataBase->getPGNList(line, transmit);
    for (const quint32 pgn : pgns) {
        const QList<quint32> spns = dataBase->getSPNList(line, pgn, transmit);
        bool keep = !spns.isEmpty();
        for (const quint32 number : spns) {
            ObjectDataBase::SPN spn;
            if (!dataBase->getSPN(line, pgn, transmit, number, spn))
                return false;
            if (spn.datatype == 0) {
                keep = false;
                break;
            }
        }
        if (keep)
            continue;
        const QString name = dataBase->getPGNName(line, pgn, transmit);
        removed << (definedPgns.contains(pgn) ? tr("line %1: %2 (%3)").arg(definedPgns.value(pgn)).arg(pgn).arg(name)
                                              : tr("%1 (%2), which the line held before").arg(pgn).arg(name));
        if (!dataBase->deletePGN(line, pgn, transmit))
            return false;
    }
    return true;
}
