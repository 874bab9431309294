// Every service creator of the communication segment, run as a user runs it, leaves a project
// that its own model check accepts and whose generated sources compile: on the bundled example
// and on the empty line of a new project.
#include "dialoganswerer.h"
#include "emergenyservicemaskform.h"
#include "heartbeatservicemaskform.h"
#include "nmtmastermaskform.h"
#include "nodeguardingservicemaskform.h"
#include "pdoservicemaskform.h"
#include "sdoclientmaskform.h"
#include "srdoservicemaskform.h"
#include "syncservicemaskform.h"
#include "timecobidmaskform.h"

#include "generation/generatormainhandler.h"
#include "logoutput.h"

#include "../generators/fixtures/generatorfixtures.h"
#include "../generators/fixtures/srdofixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Drive = std::function<void(BaseObjectMask &)>;

// Looks up the named widget under the mask. When the widget is missing, it warns with the name and
// returns null, so the caller's dereference fails after a message naming the widget.
template <typename W>
W *child(BaseObjectMask &mask, const char *name)
{
    W *widget = mask.findChild<W *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no widget %s", name);
    return widget;
}

void setSpin(BaseObjectMask &mask, const char *name, int value)
{
    child<QSpinBox>(mask, name)->setValue(value);
}

// Selects by visible text and then invokes activated by hand, since setCurrentIndex does not emit
// it. A text that is not found makes findText return −1, which clears the selection.
void choose(BaseObjectMask &mask, const char *name, const QString &text)
{
    auto *box = child<QComboBox>(mask, name);
    box->setCurrentIndex(box->findText(text));
    QMetaObject::invokeMethod(box, "activated", Q_ARG(int, box->currentIndex()));
}

// The PDO creator's values: number 1, count, type and mapping kind.
Drive pdo(const QString &type, int count, const QString &mapping)
{
    // Captures by value, so the returned Drive stays valid after pdo returns.
    return [=](BaseObjectMask &m) {
        choose(m, "cbType", type);
        child<QLineEdit>(m, "edtNumber")->setText(QStringLiteral("1"));
        setSpin(m, "spCount", count);
        auto *box = child<QComboBox>(m, "cbMapping");
        // Unlike cbType, the mapping box only has its current index set, without an activated
        // call.
        box->setCurrentIndex(box->findText(mapping));
    };
}

// What the user does next in the mapping mask: one object mapped into each new PDO, so the
// check's rule that a PDO maps something holds.
bool mapOneObject(ObjectDataBase &db, quint16 first, quint16 last)
{
    // The object to map is 0x5FF0, a CANopen VAR (object type 7) with one optionally mappable
    // UNSIGNED8 sub-index.
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Process value");
    object.objecttype = 7;
    ObjectDataBase::SUBINDEX_DATA_T value = GeneratorFixtures::sub(GeneratorFixtures::Unsigned8, QStringLiteral("rw"),
                                                                   QStringLiteral("0"));
    value.pdomapping = PDOMapping(PDOMapping::Optional);
    if (!db.addIndex(0, 0x5FF0, object) || !db.addSubIndex(0, 0x5FF0, 0, value))
        return false;
    for (quint16 index : db.getIndexList(0, first, last)) {
        ObjectDataBase::SUBINDEX_DATA_T count;
        // Skips objects that already have more than sub 0, and objects whose sub 0 cannot be read.
        if (db.getSubIndexList(0, index).size() > 1 || !db.getSubIndex(0, index, 0, count))
            continue;
        // The entry copies sub 0's attributes and then overrides the name, type and value.
        ObjectDataBase::SUBINDEX_DATA_T entry = count;
        entry.name = QStringLiteral("Mapping entry 1");
        entry.datatype = GeneratorFixtures::Unsigned32;
        // In the CANopen mapping layout, 0x5FF00008 means index 0x5FF0, sub 0x00, 8 bits, which is
        // the object added above.
        entry.defaultvalue = QStringLiteral("0x5FF00008");
        count.defaultvalue = QStringLiteral("1");
        // Sub 0 is written back with the count 1, and then the entry goes to sub 1.
        if (!db.addSubIndex(0, index, 0, count) || !db.addSubIndex(0, index, 1, entry))
            return false;
    }
    return true;
}

} // namespace

class tst_CreatorsGenerate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { GeneratorFixtures::initApplication(); }
    void checkAndGenerationPass_data();
    void checkAndGenerationPass();
};

// Each row holds a factory for the creator, the user's inputs, and a step run after saving. Each
// row is added twice, once per project, and the test picks the project from the tag's ending.
void tst_CreatorsGenerate::checkAndGenerationPass_data()
{
    using Make = std::function<BaseObjectMask *()>;
    using After = std::function<bool(ObjectDataBase &)>;
    QTest::addColumn<Make>("make");
    QTest::addColumn<Drive>("drive");
    QTest::addColumn<After>("after");

    // For creators that need no follow-up.
    const After nothing = [](ObjectDataBase &) { return true; };
    struct Row
    {
        const char *name;
        Make make;
        Drive drive;
        After after;
    };
    // Transmit PDO with count 4 creates mapping objects 0x1A00 to 0x1A03. The dynamic Receive PDO
    // with count 1 creates 0x1600. mapOneObject fills exactly these.
    const QList<Row> rows{
        {"PDO static", [] { return new PDOServiceMaskForm; }, pdo(QStringLiteral("Transmit PDO"), 4, QStringLiteral("static")),
         [](ObjectDataBase &db) { return mapOneObject(db, 0x1A00, 0x1A03); }},
        {"PDO dynamic", [] { return new PDOServiceMaskForm; }, pdo(QStringLiteral("Receive PDO"), 1, QStringLiteral("dynamic")),
         [](ObjectDataBase &db) { return mapOneObject(db, 0x1600, 0x1600); }},
        {"SRDO", [] { return new SRDOServiceMaskForm; },
         [](BaseObjectMask &m) {
             choose(m, "cbType", QStringLiteral("Transmit SRDO"));
             child<QLineEdit>(m, "edtNumber")->setText(QStringLiteral("1"));
             setSpin(m, "spCount", 1);
             setSpin(m, "spSct", 25);
             setSpin(m, "spSrvt", 20);
         },
         nothing},
        {"SYNC", [] { return new SyncServiceMaskForm; },
         [](BaseObjectMask &m) {
             child<QRadioButton>(m, "rbProd")->click();
             child<QCheckBox>(m, "cbSyncInterval")->click();
             child<QCheckBox>(m, "cbSyncCounter")->click();
             setSpin(m, "spCycle", 20000);
             setSpin(m, "spSyncCounter", 16);
         },
         nothing},
        {"Time Stamp", [] { return new TimeCobIdMaskForm; },
         [](BaseObjectMask &m) {
             child<QCheckBox>(m, "cbProducer")->setChecked(true);
             child<QLineEdit>(m, "edtCID")->setText(QStringLiteral("0x100"));
         },
         nothing},
        {"Emergency", [] { return new EmergenyServiceMaskForm; },
         [](BaseObjectMask &m) {
             child<QRadioButton>(m, "rbProducer")->click();
             child<QCheckBox>(m, "cbInhibit")->setChecked(true);
             setSpin(m, "spInhibit", 10);
         },
         nothing},
        {"heartbeat", [] { return new HeartbeatServiceMaskForm; },
         [](BaseObjectMask &m) {
             child<QRadioButton>(m, "rbProd")->click();
             setSpin(m, "spProd", 1500);
         },
         nothing},
        {"node guarding", [] { return new NodeGuardingServiceMaskForm; },
         [](BaseObjectMask &m) {
             setSpin(m, "spGuardTime", 1000);
             setSpin(m, "spLifeTime", 3);
         },
         nothing},
        {"SDO client", [] { return new SDOClientMaskForm; },
         [](BaseObjectMask &m) {
             setSpin(m, "spStartPos", 1);
             setSpin(m, "spNumber", 2);
         },
         nothing},
        {"NMT master", [] { return new NMTMasterMaskForm; }, [](BaseObjectMask &m) { setSpin(m, "spNmtInhibit", 1050); },
         nothing},
    };
    for (const Row &row : rows) {
        for (const char *project : {"example", "empty line"})
            QTest::addRow("%s, %s", row.name, project) << row.make << row.drive << row.after;
    }
}

void tst_CreatorsGenerate::checkAndGenerationPass()
{
    using Make = std::function<BaseObjectMask *()>;
    using After = std::function<bool(ObjectDataBase &)>;
    QFETCH(Make, make);
    QFETCH(Drive, drive);
    QFETCH(After, after);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ObjectDataBase db;
    // The data tag alone decides which project is opened.
    if (QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("example"))) {
        const QString project = dir.filePath(QStringLiteral("iodevice.zvqt"));
        // The example is copied first, so saving changes only the copy in the temporary folder.
        QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), project));
        QVERIFY2(db.openDataBase(project), qPrintable(db.getLastError()));
    } else {
        // The template a new project of the CANopen editions starts from.
        QVERIFY2(db.openDataBase(QStringLiteral(QZW_BIN_DIR "/data/mt.data"), true), qPrintable(db.getLastError()));
        // What a user sets before a first generation: the node-id, the stack's timer and, for
        // dynamic mapping, the device's mapping granularity.
        QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")));
        QVERIFY(db.setGeneralSettingForLine(QStringLiteral("co_node_id"), QStringLiteral("32"), 0));
        QVERIFY(db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000")));
        QVERIFY(db.setDescriptionSetting(QStringLiteral("Granularity"), QStringLiteral("8")));
    }

    // The mask is owned here and db is declared earlier, so the database outlives the mask.
    std::unique_ptr<BaseObjectMask> mask(make());
    mask->setDatabase(&db);
    mask->setLine(0);
    mask->setExpertFlag(true);
    mask->setServiceMode(true);
    QVERIFY(mask->loadData());
    drive(*mask);
    {
        // Objects the line already has are replaced, as the user confirms.
        DialogAnswerer answerer;
        // The answers are queued before saving so that every overwrite question is confirmed. The
        // block ends the answerer before generation runs.
        for (int k = 0; k < 16; ++k)
            answerer.pressStandardButton(QMessageBox::Ok);
        QVERIFY(mask->saveData());
    }
    // Runs after the save, so it sees the mapping objects the creator just made.
    QVERIFY(after(db));

    const QString stack = dir.filePath(QStringLiteral("stack"));
    // A stack template is written into the temporary folder and set as the stack path the
    // generator reads.
    QVERIFY(SrdoFixtures::writeTemplate(stack));
    QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), stack));
    // The V4 stack with its core initialisation structure, as the console program generates.
    QVERIFY(db.setGeneralSetting(QStringLiteral("new_init_structure"), QStringLiteral("1")));
    QVERIFY(db.setGeneralSetting(QStringLiteral("use_core_headers"), QStringLiteral("V4")));
    const QString output = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(output));

    LogOutput log;
    GeneratorMainHandler driver(&log, nullptr);
    driver.setProject(&db, output, QStringLiteral("device"));
    driver.setEdsCheckDisabled(true);
    // The spy is created before generate, and the count is checked right after it returns, so
    // finished must be emitted during the call itself.
    QSignalSpy finished(&driver, &GeneratorMainHandler::finished);
    driver.generate(false);
    QCOMPARE(finished.count(), 1);
    const QString messages = log.messages.join(QLatin1Char('\n'));
    // Any line containing "Error" fails the row, and the full log is printed.
    QVERIFY2(!messages.contains(QLatin1String("Error")), qPrintable(messages));
    QCOMPARE(finished.first().first().value<GeneratorMainHandler::GeneratorResult>(), GeneratorMainHandler::GenerationOk);

    // Without gcc, only the compile step is skipped; generation has already been checked.
    if (GeneratorFixtures::gccPath().isEmpty())
        QSKIP("gcc is not installed");
    const QString stub = QStringLiteral(QZW_TEST_SOURCE_DIR "/../generators/stackstub");
    QString compilerLog;
    const QString objdict = GeneratorFixtures::readText(QDir(output).filePath(QStringLiteral("gen_objdict.c")));
    QVERIFY(!objdict.isEmpty());
    // The generated object dictionary, with count checks added, is compiled against the stack
    // stub. The compiler output is printed on failure.
    QVERIFY2(GeneratorFixtures::compileGenerated(output, GeneratorFixtures::withCountChecks(objdict), stub, &compilerLog),
             qPrintable(compilerLog));
}

QTEST_MAIN(tst_CreatorsGenerate)
#include "tst_creatorsgenerate.moc"
