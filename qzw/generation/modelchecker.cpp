/*
 * Checks a project before generation and sends every finding as one message through newError:
 * error() also counts it, report() does not, and the project-wide checks emit their messages
 * themselves and return their counts. checkCommon stores the database and project folder and runs
 * the checks that span all lines. The line checks then set line and database and read through the
 * null-safe helpers below, which answer with empty values when there is no database. A
 * LineSnapshotScope can load a line's object and sub-index tables once, so that readIndex and
 * subIndexList answer from memory for the length of a pass. The pre-defined COB-ID table built in
 * the constructor serves checkPredefinedCobId.
 */
#include "modelchecker.h"
#include "odlane/cohelper.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include "helper.h"
#include "generation/generationlog.h"

#include <QDebug>
#include <QCoreApplication>
#include <QRegularExpression>

// Builds one entry for each PDO communication object 0x1400-0x1403 and 0x1800-0x1803, each listing
// the five lower-case spellings of its sub-index 1 default that checkPredefinedCobId accepts.
ModelChecker::ModelChecker(QObject *parent)
    : QObject(parent)
{
    // RPDO 1-4 and TPDO 1-4 of the pre-defined connection set: the base plus the node-id,
    // written plain, with eight digits, and with the not-valid and/or RTR bits set.
    const QList<QPair<quint16, QString>> bases = {
        {0x1400, QStringLiteral("200")}, {0x1401, QStringLiteral("300")},
        {0x1402, QStringLiteral("400")}, {0x1403, QStringLiteral("500")},
        {0x1800, QStringLiteral("180")}, {0x1801, QStringLiteral("280")},
        {0x1802, QStringLiteral("380")}, {0x1803, QStringLiteral("480")},
    };
    for (const auto &base : bases) {
        PredefinedCobIdEntry entry;
        entry.index = base.first;
        entry.active = true;
        // For 0x1800 the list is "$nodeid+0x180", "$nodeid+0x00000180", "$nodeid+0x80000180",
        // "$nodeid+0x40000180" and "$nodeid+0xc0000180". The lower-case "c" matters because the
        // compared text is lower-cased, and a default without the "$nodeid+" prefix matches none
        // of them.
        entry.cobIds << QStringLiteral("$nodeid+0x") + base.second
                     << QStringLiteral("$nodeid+0x00000") + base.second
                     << QStringLiteral("$nodeid+0x80000") + base.second
                     << QStringLiteral("$nodeid+0x40000") + base.second
                     << QStringLiteral("$nodeid+0xc0000") + base.second;
        predefinedCobIds.append(entry);
    }
}

// ---- conversions and messages ---------------------------------------------------------------

QString ModelChecker::hex4(quint32 value)
{
    // Zero-padded to at least four lower-case hex digits, without "0x": 0x1a gives "001a". Wider
    // values are not cut, so 0x12345 gives "12345".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

QString ModelChecker::hex2(quint32 value)
{
    // Works like hex4 with two digits: 5 gives "05".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

// Counted: errorCount is what checkCANopenLine returns, so for a line only messages sent here, or
// counts the caller adds to errorCount, are included.
void ModelChecker::error(const QString &text)
{
    ++errorCount;
    Q_EMIT newError(text);
}

// Sends through the same signal as error but leaves errorCount alone; it is used for warnings and
// hints.
void ModelChecker::report(const QString &text)
{
    Q_EMIT newError(text);
}

// ---- null-safe reads ---------------------------------------------------------------------------

QString ModelChecker::general(const QString &item) const
{
    // database is a QPointer, so it also reads as null once the database object has been
    // destroyed. Every reader then answers with an empty value instead of dereferencing it.
    return database ? database->getGeneralSetting(item) : QString();
}

QString ModelChecker::generalForLine(const QString &item) const
{
    // Reads this line's element of a per-line setting.
    return database ? database->getGeneralSettingForLine(item, line) : QString();
}

QString ModelChecker::j1939(const QString &item) const
{
    return database ? database->getJ1939Setting(item) : QString();
}

QString ModelChecker::j1939ForLine(const QString &item) const
{
    // The checks tell an unset element from a set one, so no default stands in.
    return database ? database->getJ1939SettingList(item).storedElement(line) : QString();
}

QString ModelChecker::misc(const QString &item) const
{
    return database ? database->getMiscSetting(item) : QString();
}

bool ModelChecker::hasIdx(quint16 index) const
{
    // Returns false both for a missing object and for a missing database.
    return database && database->hasIndex(line, index);
}

QList<quint16> ModelChecker::indexList(quint16 from, quint16 to) const
{
    return database ? database->getIndexList(line, from, to) : QList<quint16>();
}

QList<quint8> ModelChecker::subIndexList(quint16 index, quint8 from) const
{
    // While a snapshot is held the list comes from memory. An index absent from the table yields
    // an empty list, just as a missing object does.
    if (snapshotSubIndexLists) {
        QList<quint8> list = snapshotSubIndexLists->value(index);
        // Applies the same lower bound as the database query: with from 1, [0, 1, 2] becomes [1,
        // 2].
        if (from != 0)
            list.removeIf([from](quint8 subIndex) { return subIndex < from; });
        return list;
    }
    return database ? database->getSubIndexList(line, index, from) : QList<quint8>();
}

bool ModelChecker::readIndex(quint16 index, ObjectDataBase::INDEX_DATA_T &object) const
{
    // The object snapshot holds the line's whole table, so an index absent from it is missing and
    // the database is not asked.
    if (snapshotObjects) {
        const auto it = snapshotObjects->constFind(index);
        if (it == snapshotObjects->constEnd())
            return false;
        object = it.value();
        return true;
    }
    return database && database->getIndex(line, index, object);
}

ModelChecker::LineSnapshotScope::LineSnapshotScope(ModelChecker &checker, bool withObjects)
    : checker(checker)
{
    // Without a database nothing is loaded, and every read keeps its null-safe fallback.
    if (!checker.database)
        return;
    // A scope loads only the tables not already held. A nested scope, such as the one in
    // checkDefaultValues inside checkCANopenLine, therefore reuses the outer snapshot and owns
    // nothing.
    if (withObjects && !checker.snapshotObjects) {
        QHash<quint16, ObjectDataBase::INDEX_DATA_T> objects;
        // If the bulk read fails the optional stays empty, and reads go to the database one by
        // one.
        if (checker.database->getAllIndices(checker.line, objects)) {
            checker.snapshotObjects = std::move(objects);
            ownsObjects = true;
        }
    }
    if (!checker.snapshotSubIndexLists) {
        QHash<quint16, QList<quint8>> lists;
        if (checker.database->getAllSubIndexLists(checker.line, lists)) {
            checker.snapshotSubIndexLists = std::move(lists);
            ownsLists = true;
        }
    }
}

// Releases only what this scope loaded; an outer scope's tables stay until that scope ends.
ModelChecker::LineSnapshotScope::~LineSnapshotScope()
{
    if (ownsObjects)
        checker.snapshotObjects.reset();
    if (ownsLists)
        checker.snapshotSubIndexLists.reset();
}

QString ModelChecker::subDefault(quint16 index, quint8 subIndex) const
{
    return database ? database->getSubIndexDefaultValue(line, index, subIndex) : QString();
}

// Sub-object records are never snapshotted, so this always reads the database and sees corrections
// written during a pass.
bool ModelChecker::readSub(quint16 index, quint8 subIndex, ObjectDataBase::SUBINDEX_DATA_T &record) const
{
    return database && database->getSubIndex(line, index, subIndex, record);
}

// Read-modify-write of the whole record: only the default changes and every other field keeps its
// stored value. Nothing is written when the sub-object is missing. database is non-null past the
// read, because readSub needs it.
bool ModelChecker::writeSubIndexDefault(quint16 index, quint8 subIndex, const QString &value)
{
    ObjectDataBase::SUBINDEX_DATA_T record;
    if (!readSub(index, subIndex, record))
        return false;
    record.defaultvalue = value;
    return database->addSubIndex(line, index, subIndex, record);
}

// ---- project-wide checks -------------------------------------------------------------------------

quint32 ModelChecker::checkCommon(ObjectDataBase *db, const QString &folder)
{
    // Kept for the line checks that follow, each of which overwrites database with its own
    // argument.
    database = db;
    projectFolder = folder;
    quint32 count = 0;

    // Census of the project lines.
    const QList<quint8> nodes = database ? database->getLineList() : QList<quint8>();
    quint8 lineCount = 0;
    int type1 = 0, type2 = 0, type4 = 0, type5 = 0;
    // lineCount counts every line; the type counters feed only the multi-protocol test at the end.
    for (const quint8 node : nodes) {
        ++lineCount;
        switch (database->getLineType(node)) {
        case LineType::CANopen: ++type1; break;
        case LineType::J1939: ++type2; break;
        case LineType::RawCAN: ++type4; break;
        case LineType::CANopenJ1939: ++type5; break;
        default: break;
        }
    }

    // UDS server and client exclude each other on one line.
    const bool udsServer = ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported"));
    const bool udsClient = ValueRanges::switchOn(database, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"));
    const QString udsError = tr("<strong><font color='red'>Error: </font></strong>UDS server and UDS client together on one line is not possible.");
    // Both switches are project-wide. With one line that alone is the conflict; with several
    // lines, only a line whose server is active and whose client count is not 0 conflicts. At most
    // one message is sent, and count is set to 1 rather than added to.
    if (udsServer && udsClient) {
        if (lineCount == 1) {
            Q_EMIT newError(udsError);
            count = 1;
        } else if (lineCount > 1) {
            // The first conflicting line ends the loop.
            for (const quint8 node : nodes) {
                const QString server = database->getGeneralSettingForLine(QStringLiteral("uds_server_active"), node);
                const QString client = database->getGeneralSettingForLine(QStringLiteral("uds_client_cnt"), node);
                if (ValueRanges::switchOn(QStringLiteral("GeneralSettings"), QStringLiteral("uds_server_active"), server)
                    && quint8(Helper::toInt64(client)) != 0) {
                    Q_EMIT newError(udsError);
                    count = 1;
                    break;
                }
            }
        }
    }

    // Stack files to add after updating from an older tool, shown once.
    const QString previous = misc(QStringLiteral("PreviousToolVersion"));
    // Hints apply to an update from major version 3. A minor version below 7 lists the longer set
    // of files, 7 or 8 a shorter one: "3.6" gives the first hint and "3.8" the second. "3.9" or
    // "4.0" give none and leave the setting in place.
    if (!previous.isEmpty()) {
        const QStringList parts = previous.split(QLatin1Char('.'));
        // Without a minor number the version cannot be placed; leave it for a later run.
        if (parts.size() >= 2 && quint8(Helper::toDecimal(parts.at(0))) == 3) {
            const quint8 minor = quint8(Helper::toDecimal(parts.at(1)));
            // The application name selects which of the two file lists is shown.
            const bool canopenEdition =
                QCoreApplication::applicationName() == QLatin1String("CANopen Zymoplan");
            if (minor < 7) {
                Q_EMIT newError(canopenEdition
                    ? tr("<strong>Hint: </strong>Add <font color='red'>co_common.c and co_memcpy.c</font> to your project or Makefile.")
                    : tr("<strong>Hint: </strong>Add <font color='red'>co_common.c, co_memcpy.c and co_mapping.c</font> to your project or Makefile."));
                // Clearing the setting makes the hint appear once. If the write fails it is only
                // logged, and the hint returns on the next run.
                if (!database->setMiscSetting(QStringLiteral("PreviousToolVersion"), QString()))
                    qCWarning(lcGeneration) << "PreviousToolVersion not cleared:" << database->getLastError();
            } else if (minor == 7 || minor == 8) {
                Q_EMIT newError(canopenEdition
                    ? tr("<strong>Hint: </strong>Add <font color='red'>co_memcpy.c</font> to your project or Makefile.")
                    : tr("<strong>Hint: </strong>Add <font color='red'>co_memcpy.c and co_mapping.c</font> to your project or Makefile."));
                // uds_init.c is named only when UDS server or client support is switched on.
                if (udsServer || udsClient)
                    Q_EMIT newError(tr("<strong>Hint: </strong>Add <font color='red'>uds_init.c</font> to your project or Makefile."));
                if (!database->setMiscSetting(QStringLiteral("PreviousToolVersion"), QString()))
                    qCWarning(lcGeneration) << "PreviousToolVersion not cleared:" << database->getLastError();
            }
        }
    }

    // Each sub-check returns its own error count, which is added to the running total.
    count += checkSettingRanges(database);
    count += checkLineContents(database);
    count += checkLineLayout(database);

    // As the generator reads it: an interval of blanks writes no line either.
    if (general(QStringLiteral("co_timer_interval")).trimmed().isEmpty()) {
        Q_EMIT newError(tr("<strong><font color='red'>Error: </font></strong>Timer interval not set in Common Settings -> Hardware/Target."));
        ++count;
    }

    // Fires only in a project mixing at least one CANopen line with at least one J1939, raw-CAN or
    // combined line, and only when the NMT master setting contains a '2' anywhere in its text.
    if (lineCount > 1 && type1 > 0 && (type2 + type4 + type5) > 0
        && general(QStringLiteral("nmtmaster")).contains(QLatin1Char('2'))) {
        Q_EMIT newError(tr("<strong><font color='red'>Error: </font></strong>The CANopen setting 'NMT Master or Slave' is not supported in multi-protocol projects."));
        ++count;
    }

    return count;
}

// For each line, counts the stored items of each kind and asks the database whether the line
// refuses that kind. Each refused kind that has items gives one error.
quint32 ModelChecker::checkLineContents(ObjectDataBase *db)
{
    quint32 count = 0;
    if (!db)
        return count;
    // However it came there (a changed protocol, an older tool, a file written by hand), what a
    // line does not take is stored and saved yet never reaches the device, as an object below
    // 0x1000 does.
    for (const quint8 line : db->getLineList()) {
        // Everything stored on the line: all object indices from 0 to 0xFFFF, plus the PGN and
        // CAN-ID lists.
        const struct
        {
            LineContent content;
            qsizetype stored;
        } contents[] = {
            {LineContent::Objects, db->getIndexList(line, 0, 0xFFFF).size()},
            {LineContent::Pgns, db->getPGNList(line, 0).size()},
            {LineContent::CanIds, db->getCANIDList(line, 0).size()},
        };
        for (const auto &content : contents) {
            // When nothing is stored, nothing is lost, so the refusal is not even asked for.
            if (content.stored == 0)
                continue;
            // An empty refusal means the line's protocol takes this kind of content.
            const QString refusal = db->contentRefusal(line, content.content);
            if (refusal.isEmpty())
                continue;
            // A single item gets the singular text; otherwise the count fills the placeholder, so
            // 3 PGNs give "3 PGNs".
            const bool one = content.stored == 1;
            QString what;
            switch (content.content) {
            case LineContent::Objects:
                what = one ? tr("1 object") : tr("%1 objects");
                break;
            case LineContent::Pgns:
                what = one ? tr("1 PGN") : tr("%1 PGNs");
                break;
            case LineContent::CanIds:
                what = one ? tr("1 CAN-ID") : tr("%1 CAN-IDs");
                break;
            }
            if (!one)
                what = what.arg(content.stored);
            Q_EMIT newError(tr("<strong><font color='red'>Error: </font></strong>Line %1 holds %2 that no output "
                               "writes. %3 Delete them, or give the line a protocol that carries them.")
                                .arg(line)
                                .arg(what, refusal));
            ++count;
        }
    }
    return count;
}

quint32 ModelChecker::checkLineLayout(ObjectDataBase *db)
{
    quint32 count = 0;
    if (!db)
        return count;
    const QList<quint8> lines = db->getLineList();
    QList<quint8> untyped;
    QList<quint8> j1939Lines;
    bool serverObjects = false;
    // One pass collects the untyped lines and the pure J1939 lines, and notes whether any line
    // carrying J1939 holds an object in the carried index range.
    for (const quint8 node : lines) {
        const LineType type = db->getLineType(node);
        if (type == LineType::Unknown)
            untyped.append(node);
        if (type == LineType::J1939)
            j1939Lines.append(node);
        if (ProjectLines::carriesJ1939(type)
            && !db->getIndexList(node, ObjectDataBase::FirstCarriedIndex, ObjectDataBase::LastCarriedIndex).isEmpty())
            serverObjects = true;
    }
    // The stack numbers its lines by their count: a line no output writes would leave the
    // others misnumbered. A project of untyped lines alone generates its stack settings only.
    if (untyped.size() < lines.size()) {
        for (const quint8 node : std::as_const(untyped)) {
            Q_EMIT newError(tr("<strong><font color='red'>Error: </font></strong>Line %1 has no protocol, beside lines "
                               "that have one: no output writes it, yet the stack counts it among the lines. Set its "
                               "protocol, or delete the line.")
                                .arg(node));
            ++count;
        }
    }
    // The stack counts its lines and numbers them from 0: the sources of a line numbered past
    // the count would start it with a number beyond the stack's per-line tables.
    for (qsizetype position = 0; position < lines.size(); ++position) {
        if (lines.at(position) == position)
            continue;
        Q_EMIT newError(tr("<strong><font color='red'>Error: </font></strong>Line %1 stands where the stack expects "
                           "line %2: the stack numbers the project's %3 line(s) 0 to %4 without a gap, and the "
                           "sources would start line %1 beyond its tables. Number the lines from 0 without a gap.")
                            .arg(lines.at(position))
                            .arg(position)
                            .arg(lines.size())
                            .arg(lines.size() - 1));
        ++count;
    }
    // The server's dictionary holds the objects of the J1939 lines; without one there is none.
    if (!serverObjects && ValueRanges::switchOn(db, QStringLiteral("J1939Settings"), QStringLiteral("cia510serversupport"))) {
        for (const quint8 node : std::as_const(j1939Lines)) {
            Q_EMIT newError(tr("<strong><font color='red'>Error: </font></strong>Line %1: CiA 510 SDO server support "
                               "(J1939 Configuration, cia510serversupport) is on, but no J1939 line holds an object "
                               "for the server. Add the objects to the line, or switch the support off.")
                                .arg(node));
            ++count;
        }
    }
    return count;
}

// ---- services of the CANopen line check ----------------------------------------------------------

quint32 ModelChecker::checkDefaultValues()
{
    quint32 failures = 0;
    if (!database)
        return failures;

    // The node-id lets checkValue evaluate "$NODEID+" terms for this line.
    const quint8 nodeId = database->valueNodeId(line);

    // Reads only.
    const LineSnapshotScope snapshot(*this, false);
    const QList<quint16> indices = indexList(0x1000, 0xFFFF);
    for (const quint16 index : indices) {
        for (const quint8 sub : subIndexList(index, 0)) {
            ObjectDataBase::SUBINDEX_DATA_T record;
            if (!readSub(index, sub, record))
                continue;
            // Every value the outputs carry must be one its data type holds, or the generated
            // sources would hold another.
            const auto check = [&](const QString &what, const QString &text) {
                if (text.isEmpty())
                    return;
                const COHelper::ValueFit fit = COHelper::checkValue(record.datatype, text, nodeId);
                QString reason;
                if (fit == COHelper::ValueFit::NotANumber || fit == COHelper::ValueFit::OutOfRange)
                    reason = COHelper::valueFitReason(record.datatype, text.toHtmlEscaped(), fit);
                // Another node-id term than the generators compute would reach the device as
                // another value (the stack adds the node-id once to the number).
                else if (!COHelper::nodeIdTermSupported(index, sub, text))
                    reason = COHelper::nodeIdTermReason(index, sub, text.toHtmlEscaped());
                else
                    return;
                // An empty what marks the default value, which uses the older message wording.
                if (what.isEmpty()) {
                    Q_EMIT newError(tr("<strong>Error: </strong>Value conversion failed with Object 0x%1-0x%2. %3")
                                        .arg(hex4(index))
                                        .arg(sub, 0, 16)
                                        .arg(reason));
                } else {
                    Q_EMIT newError(tr("<strong>Error: </strong>Object 0x%1-0x%2: %3: %4")
                                        .arg(hex4(index))
                                        .arg(sub, 0, 16)
                                        .arg(what, reason));
                }
                // Messages go straight to newError rather than through error(), so the returned
                // count is the only place these failures are counted; checkCANopenLine adds it to
                // errorCount.
                ++failures;
            };
            check(QString(), record.defaultvalue);
            check(tr("current value"), record.currentvalue);
            if (record.limitineds) {
                check(tr("lower limit"), record.lowlimit);
                check(tr("upper limit"), record.uplimit);
            }
        }
    }
    return failures;
}

void ModelChecker::checkPredefinedCobId(quint8 lineNumber, ObjectDataBase *db)
{
    // Sets line and database itself, so it can also run outside a line check.
    line = lineNumber;
    database = db;
    if (!database)
        return;
    // With the overwrite switch on, any COB-IDs are intended and nothing is checked.
    if (Helper::toDecimal(generalForLine(QStringLiteral("overwrite_predef"))) != 0)
        return;

    QList<quint16> deviating;
    for (const quint16 index : {0x1400, 0x1401, 0x1402, 0x1403, 0x1800, 0x1801, 0x1802, 0x1803}) {
        if (!hasIdx(index))
            continue;
        // Lower-cased, so "$NODEID+0x180" matches the listed "$nodeid+0x180".
        const QString cobId = subDefault(index, 1).toLower();
        for (const PredefinedCobIdEntry &entry : std::as_const(predefinedCobIds)) {
            // The constructor makes one entry per index, so each deviating index is listed at most
            // once.
            if (entry.active && entry.index == index && !entry.cobIds.contains(cobId))
                deviating.append(index);
        }
    }
    // The warnings and the closing hint go through report and do not count as errors.
    for (const quint16 index : std::as_const(deviating)) {
        report(tr("Warning: Object 0x%1-0x01: The COB-ID for this PDO does not follow the pre-defined connection set.")
                   .arg(hex4(index)));
    }
    if (!deviating.isEmpty()) {
        report(tr("Enable CANopen Stack Settings -> Overwrite pre-defined connection set and call userOverwriteCobIdSettings() to use these COB-ID settings.")
               + QStringLiteral("\n\n"));
    }
}

QString ModelChecker::disableCobId(const QString &cobId)
{
    // Group 1 is an optional "$nodeid+" prefix in any case, and group 2 is the first hexadecimal
    // number. The result is built only from these captures.
    static const QRegularExpression pattern(QStringLiteral("(\\$nodeid\\+)*(0x[0-9A-Fa-f]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(cobId);
    if (!match.hasMatch())
        return cobId;

    const QString whole = match.captured(0);
    const QString prefix = match.captured(1);
    const QString numberText = match.captured(2);

    bool ok = false;
    // "$NODEID+0x180" gives prefix "$NODEID+" and number 0x180. Bit 31 is clear, so the result is
    // "$NODEID+0x80000180".
    const quint32 value = Helper::toUInt32(numberText, &ok);
    // A number beyond 32 bits is no COB-ID; leave such a text for the user instead of
    // replacing it by a made-up one.
    if (!ok)
        return cobId;

    QString disabled = numberText;
    // Sets bit 31 and writes eight digits. A number that already has bit 31 set keeps its original
    // text, so "0x80000181" stays as it is.
    if (!(value & 0x80000000u))
        disabled = QStringLiteral("0x%1").arg(value | 0x80000000u, 8, 16, QLatin1Char('0'));

    // A bare number comes back without a prefix: "0x180" gives "0x80000180".
    if (whole == numberText)
        return disabled;
    return prefix + disabled;
}
