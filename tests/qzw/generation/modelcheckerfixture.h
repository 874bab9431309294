#pragma once

// Small projects for the model checker tests: a CANopen line that passes every check, and
// helpers to add objects, sub-objects, PGNs and CAN-IDs to it.

#include "database/objectdatabase.h"
#include "generation/modelchecker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using ProjectSetup = std::function<void(ObjectDataBase &)>;
Q_DECLARE_METATYPE(ProjectSetup)

namespace fixture {

inline const QString errorPrefix = QStringLiteral("<strong>Error: </strong>");

inline void initApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("vorlin"));
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    qApp->setProperty("AppNameWithVersion", QStringLiteral("CANopenZymoplan_4.2.0"));
}

inline void setAutoCorrectionDisabled(bool disabled)
{
    QSettings settings(QCoreApplication::organizationName(),
                       qApp->property("AppNameWithVersion").toString());
    settings.setValue(QStringLiteral("General/disableautocorrection"), disabled);
    settings.sync();
}

inline Sub sub(quint16 datatype, const QString &access, const QString &value, quint8 implementation = 0)
{
    Sub record;
    record.name = QStringLiteral("entry");
    record.datatype = datatype;
    record.accesstype = access;
    record.defaultvalue = value;
    record.implementation = implementation;
    if (implementation == 2)
        record.varname = QStringLiteral("appVar");
    return record;
}

inline Sub mappable(Sub record)
{
    record.pdomapping = PDOMapping(PDOMapping::Optional);
    return record;
}

// The builders answer whether everything they wrote was stored.
[[nodiscard]] inline bool addObject(ObjectDataBase &db, quint8 line, quint16 index, qint32 objectType,
                                    const QMap<quint8, Sub> &subs,
                                    const QString &name = QStringLiteral("object"))
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = name;
    object.objecttype = objectType;
    if (!db.addIndex(line, index, object))
        return false;
    for (auto it = subs.cbegin(); it != subs.cend(); ++it) {
        if (!db.addSubIndex(line, index, it.key(), it.value()))
            return false;
    }
    return true;
}

[[nodiscard]] inline bool addVar(ObjectDataBase &db, quint8 line, quint16 index, const Sub &record)
{
    return addObject(db, line, index, 7, {{0, record}});
}

// Sub-index 0 of an array or record as the stack wants it: const, managed const.
inline Sub countEntry(const QString &value, const QString &access = QStringLiteral("const"))
{
    return sub(5, access, value, access == QLatin1String("const") ? 1 : 0);
}

// A CANopen line that passes every check of the line and of the project.
[[nodiscard]] inline bool addCleanCanopenLine(ObjectDataBase &db, quint8 line)
{
    if (line != 0) {
        ObjectDataBase::NODE_DATA_T node;
        if (!db.addNode(line, node))
            return false;
    }
    const bool settings = db.setGeneralSetting(QStringLiteral("line%1type").arg(line), QStringLiteral("1"))
        && db.setGeneralSettingForLine(QStringLiteral("co_node_id"), QString::number(line + 1), line)
        && db.setGeneralSettingForLine(QStringLiteral("receivebuffersize"), QStringLiteral("64"), line)
        && db.setGeneralSettingForLine(QStringLiteral("transmitbuffersize"), QStringLiteral("64"), line)
        && db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000"))
        && db.setGeneralSetting(QStringLiteral("bitwise_mapping"), QStringLiteral("0"));
    db.setCurrentLine(line);
    return settings && db.setDescriptionSetting(QStringLiteral("Granularity"), QStringLiteral("8"))
        && addVar(db, line, 0x1000, sub(7, QStringLiteral("ro"), QStringLiteral("0x191")))
        && addVar(db, line, 0x1001, sub(5, QStringLiteral("ro"), QStringLiteral("0")))
        && addVar(db, line, 0x1017, sub(6, QStringLiteral("rw"), QStringLiteral("1000")))
        && addObject(db, line, 0x1018, 9,
                     {{0, countEntry(QStringLiteral("1"))},
                      {1, sub(7, QStringLiteral("ro"), QStringLiteral("0x1234"))}});
}

inline std::unique_ptr<ObjectDataBase> newProject()
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase())
        return nullptr;
    return db;
}

// Every message of one check, in order.
struct Messages
{
    explicit Messages(ModelChecker &checker)
    {
        QObject::connect(&checker, &ModelChecker::newError, &checker,
                         [this](const QString &text) { list.append(text); });
    }
    QStringList list;

    QStringList errors() const
    {
        QStringList result;
        for (const QString &text : list) {
            if (text.startsWith(QLatin1String("<strong>Error: </strong>"))
                || text.startsWith(QLatin1String("<strong><font color='red'>Error: </font></strong>")))
                result.append(text);
        }
        return result;
    }
    // Messages other than the two stack-path notes every line check gives without a stack.
    QStringList findings() const
    {
        QStringList result;
        for (const QString &text : list) {
            if (!text.startsWith(QLatin1String("Info: Path to protocol stack"))
                && !text.startsWith(QLatin1String("Specify path to protocol stack")))
                result.append(text);
        }
        return result;
    }
};

// A check's findings are expected (printed when not), and errors of them, as many as the
// check counted, are errors. The caller returns when QTest::currentTestFailed().
inline void compareFindings(const Messages &messages, quint32 count, const QStringList &expected,
                            quint32 errors)
{
    if (messages.findings() != expected)
        qDebug().noquote() << messages.findings().join(QLatin1Char('\n'));
    QCOMPARE(messages.findings(), expected);
    QCOMPARE(count, errors);
    QCOMPARE(messages.errors().size(), int(errors));
}

// Columns of a data-driven check of line 0: what the row adds to a clean CANopen line, the
// auto-correction switch, the expected findings and how many of them are errors.
inline void addLineCheckColumns()
{
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<bool>("autoCorrectionOff");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<quint32>("errors");
}

// Builds the current row's project, checks line 0 and compares the findings; gives the project
// and whether the check corrected it. The caller returns when QTest::currentTestFailed().
inline void runLineCheck(std::unique_ptr<ObjectDataBase> &db, bool &corrected)
{
    QFETCH(ProjectSetup, setup);
    QFETCH(bool, autoCorrectionOff);
    QFETCH(QStringList, expected);
    QFETCH(quint32, errors);

    db = newProject();
    QVERIFY(db);
    QVERIFY(addCleanCanopenLine(*db, 0));
    setup(*db); // a row's setup verifies its own writes
    if (QTest::currentTestFailed())
        return;
    setAutoCorrectionDisabled(autoCorrectionOff);

    ModelChecker checker;
    Messages messages(checker);
    corrected = false;
    const quint32 count = checker.checkCANopenLine(0, db.get(), &corrected);
    compareFindings(messages, count, expected, errors);
}

} // namespace fixture
