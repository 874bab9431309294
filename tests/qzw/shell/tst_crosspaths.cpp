// One project, one reading on every path: every ranged key × {plain, maximum + 1, get-node,
// empty}, and a project without optional keys, read as qzw_cli reads it (the project as its
// file is) and as the window reads it (opened into the main window's pages). Both must store
// the same values and the check must refuse the same ones. The real programs, with their
// generated files, are compared for a few of these projects by tst_crosspathruns.

#include "dialoganswerer.h"
#include "edition.h"
#include "zvqmainwindow.h"

#include "database/objectdatabase.h"
#include "database/valueranges.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Settings = QMap<QString, QString>;

const Settings j1939Base{{"startaddress", "128"}, {"identitynumber", "1"}, {"manufacturercode", "1"},
                         {"ecuinstance", "0"},    {"functioninstance", "0"}, {"function", "0"},
                         {"vehiclesystem", "0"},  {"vehicleinstance", "0"},  {"industrygroup", "0"}};

QString keyOf(const ValueRange &range)
{
    // A key numbered per target stands for target 1 of two.
    const QString key = QString::fromLatin1(range.key);
    return key.contains(QLatin1String("%1")) ? key.arg(1) : key;
}

bool isJ1939(const ValueRange &range)
{
    return QLatin1String(range.table) == QLatin1String("J1939Settings") || range.lines == ValueRange::Lines::J1939;
}

// What a path reads of the project: every ranged setting as stored, and the check's refusals.
QStringList reading(ObjectDataBase *db)
{
    QStringList result;
    for (const ValueRange &range : ValueRanges::settings()) {
        if (!range.table)
            continue;
        const QString key = keyOf(range);
        const bool j1939 = QLatin1String(range.table) == QLatin1String("J1939Settings");
        result << key + QLatin1Char('=') + (j1939 ? db->getJ1939Setting(key) : db->getGeneralSetting(key));
    }
    result += ValueRanges::storedRefusals(db);
    result += ValueRanges::totalRefusals(db);
    return result;
}

} // namespace

class TestCrossPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowReadsAsConsole_data();
    void windowReadsAsConsole();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<ObjectDataBase> profile;
    std::unique_ptr<DialogAnswerer> answerer;
    std::unique_ptr<ZvqMainWindow> window;
};

void TestCrossPaths::initTestCase()
{
    setEdition("J1939 Zymoplan", true);
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    project = std::make_unique<ObjectDataBase>();
    QVERIFY(project->createNewDataBase());
    QVERIFY(project->addNode(0, ObjectDataBase::NODE_DATA_T()));
    profile = std::make_unique<ObjectDataBase>();
    QVERIFY(profile->createNewDataBase());
    QVERIFY(profile->addNode(0, ObjectDataBase::NODE_DATA_T()));
    answerer = std::make_unique<DialogAnswerer>();
    // One window for every row, as a user opens one project after another.
    window = std::make_unique<ZvqMainWindow>(QStringList{"qzw"});
    window->setProjectDatabase(project.get());
    window->setProfileDatabase(profile.get());
}

void TestCrossPaths::cleanupTestCase()
{
    window.reset();
    answerer.reset();
    project.reset();
    profile.reset();
}

void TestCrossPaths::windowReadsAsConsole_data()
{
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("CANopen, no optional keys") << false << QString() << QString() << QString();
    QTest::newRow("J1939, no optional keys") << true << QString() << QString() << QString();
    for (const ValueRange &range : ValueRanges::settings()) {
        if (!range.table)
            continue;
        const QString key = keyOf(range);
        const struct {
            const char *name;
            QString value;
        } values[] = {{"plain", QString::number(range.minimum)},
                      {"maximum + 1", QString::number(range.maximum + 1)},
                      {"get-node", QStringLiteral("get-node")},
                      {"empty", QString()}};
        for (const auto &value : values)
            QTest::addRow("%s %s", qPrintable(key), value.name)
                << isJ1939(range) << QString::fromLatin1(range.table) << key << value.value;
    }
}

void TestCrossPaths::windowReadsAsConsole()
{
    QFETCH(bool, j1939);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, value);
    static int row = 0;
    const QString path = dir->filePath(QStringLiteral("p%1.zvqt").arg(++row));
    // The console path: the project as its file is (the saved database holds just that).
    ObjectDataBase console;
    if (j1939) {
        QVERIFY(console.createNewDataBase());
        QVERIFY(console.addNode(0, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(console.setGeneralSetting("line0type", "2"));
        QVERIFY(console.setGeneralSetting("co_timer_interval", "1000"));
        for (auto it = j1939Base.cbegin(); it != j1939Base.cend(); ++it)
            QVERIFY(console.setJ1939Setting(it.key(), it.value()));
    } else {
        QVERIFY(console.openDataBase(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt")));
    }
    if (key.startsWith(QLatin1String("targetsettings_1_")))
        QVERIFY(console.setGeneralSetting("targetsettings_cnt", "2"));
    if (!key.isEmpty())
        QVERIFY(table == QLatin1String("J1939Settings") ? console.setJ1939Setting(key, value)
                                                        : console.setGeneralSetting(key, value));
    QVERIFY(console.saveDatabase(path));
    const QStringList expected = reading(&console);

    // The window path: opened into the pages (a question about the last row's changes is
    // answered Discard; the pages' refusals are answered and recorded).
    if (window->hasUnsavedChanges())
        answerer->pressStandardButton(QMessageBox::Discard);
    QVERIFY(window->openProject(path));
    const QStringList read = reading(project.get());
    // Every difference, so one row tells all that one path reads otherwise.
    QStringList differences;
    for (const QString &entry : read)
        if (!expected.contains(entry))
            differences << QStringLiteral("window: ") + entry;
    for (const QString &entry : expected)
        if (!read.contains(entry))
            differences << QStringLiteral("console: ") + entry;
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestCrossPaths)
#include "tst_crosspaths.moc"
