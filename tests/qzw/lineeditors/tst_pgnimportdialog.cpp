/*
 * Tests PGNImportDialog, which lists PGNs from a J1939 reference with NMEA 2000 PGNs merged in,
 * filters that list, and on OK copies the chosen PGN with all its SPNs into one line of the
 * project. Each test builds a project with newLineProject and passes it to setDatabase, which
 * fills the list. It then sets line and direction and picks a row and presses OK through
 * chooseAndAccept. Refusals arrive as message boxes that DialogAnswerer records, and QTRY_COMPARE
 * waits where the box may come after the click returns. SQLite triggers and RefuseMerge make
 * writes fail, so tests can check the project is left unchanged.
 */
#include "dialoganswerer.h"
#include "linefixture.h"
#include "pgnimportdialog.h"
#include "refusedwrites.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

// Lets LineType be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(LineType)

namespace {

// Makes the dialog's J1939 reference refuse new PGNs once it is open, so that merging the
// NMEA 2000 PGNs into it fails. The reference is the dialog's first database child; a child
// is announced while its constructor runs, so it is found complete when the next one comes.
class RefuseMerge : public QObject
{
public:
    // Acts only on ChildAdded events until a reference is found, then never again. It takes the
    // first ObjectDataBase among all children, and returns false so every event still reaches the
    // dialog.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ChildAdded || reference)
            return false;
        for (QObject *child : watched->children()) {
            reference = qobject_cast<ObjectDataBase *>(child);
            if (!reference)
                continue;
            // Waits for ProjectReplaced before refusing, so loading the reference succeeds and
            // only the later inserts into PGNs0 fail; installed records whether refuseWrites took
            // hold.
            connect(reference, &ObjectDataBase::updateNotify, this, [this](ObjectDataBase::ChangeSet change) {
                if (change.type == ObjectDataBase::ProjectReplaced)
                    installed = refuseWrites(*reference, "PGNs0", {"insert"});
            });
            break;
        }
        return false;
    }

    // A QPointer reads null if the reference is deleted.
    QPointer<ObjectDataBase> reference;
    bool installed = false;
};

} // namespace

class TestPGNImportDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Registers the templates resource compiled into the test before any dialog is built.
    void initTestCase();
    void builtInReferencesAreListed();
    void filterFinds_data();
    void filterFinds();
    void pgnWithUntypedSpnIsNotOffered();
    void copyTakesTheWholePgn_data();
    void copyTakesTheWholePgn();
    void copyOverExistingWarns();
    void refusedWriteKeepsProject_data();
    void refusedWriteKeepsProject();
    void refusedMergeWarnsAndKeepsProject();
    void lineProtocolDecides_data();
    void lineProtocolDecides();

private:
    // Selects the first row whose text starts with prefix and presses OK.
    static void chooseAndAccept(PGNImportDialog &dialog, const QString &prefix, bool receive);
    static QStringList rows(PGNImportDialog &dialog);
};

void TestPGNImportDialog::initTestCase()
{
    Q_INIT_RESOURCE(templates);
}

// Reads the display text of column 0 of each row in model order, so it gives what the filter
// leaves.
QStringList TestPGNImportDialog::rows(PGNImportDialog &dialog)
{
    QAbstractItemModel *model = dialog.findChild<QListView *>("listView")->model();
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

void TestPGNImportDialog::chooseAndAccept(PGNImportDialog &dialog, const QString &prefix, bool receive)
{
    auto *view = dialog.findChild<QListView *>("listView");
    const QStringList texts = rows(dialog);
    // Every matching row becomes current in turn, so the last match stays selected; with no match
    // the current index is left unchanged.
    for (int row = 0; row < texts.size(); ++row)
        if (texts.at(row).startsWith(prefix))
            view->setCurrentIndex(view->model()->index(row, 0));
    // Transmit is the negation of receive.
    dialog.setTransmit(!receive);
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

void TestPGNImportDialog::builtInReferencesAreListed()
{
    auto db = newLineProject();
    QVERIFY(db);
    PGNImportDialog dialog;
    dialog.setDatabase(db.get());
    const QStringList texts = rows(dialog);
    // Rows are tab-separated: decimal PGN, lower-case hex with 0x, name, and a count.
    QVERIFY(texts.contains(QStringLiteral("65226\t0xfeca\tDM1 Active Diagnostic Trouble Codes\t8")));
    // The NMEA 2000 groups are merged in, and the data-page ones are blue.
    const int heading = texts.indexOf(QRegularExpression("^127250\t0x1f112\tVessel Heading\t6$"));
    QVERIFY(heading >= 0);
    QAbstractItemModel *model = dialog.findChild<QListView *>("listView")->model();
    // NMEA 2000 data-page rows carry this blue foreground, while J1939 rows such as 61444 carry no
    // foreground role.
    QCOMPARE(model->index(heading, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(25, 25, 250));
    const int eec1 = texts.indexOf(QRegularExpression("^61444\t.*"));
    QVERIFY(eec1 >= 0);
    QVERIFY(!model->index(eec1, 0).data(Qt::ForegroundRole).isValid());
}

void TestPGNImportDialog::filterFinds_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("hex") << "0xfeca";
    QTest::newRow("decimal") << "65226";
    QTest::newRow("part of the name, other case") << "dm1 active";
}

void TestPGNImportDialog::filterFinds()
{
    QFETCH(QString, filter);
    auto db = newLineProject();
    PGNImportDialog dialog;
    dialog.setDatabase(db.get());
    // Decimal, hex and part of the name all match, and the name match ignores case.
    dialog.findChild<QLineEdit *>("edtFilter")->setText(filter);
    const QStringList texts = rows(dialog);
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts.first().startsWith("65226\t"));
    // Clearing the filter brings the whole list back.
    dialog.findChild<QLineEdit *>("edtFilter")->clear();
    QVERIFY(rows(dialog).size() > 20);
}

void TestPGNImportDialog::pgnWithUntypedSpnIsNotOffered()
{
    QTemporaryDir dir;
    const QString reference = dir.filePath("reference.zvqt");
    QFile file(reference);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A small reference in settings form. PGN 200 has an SPN of datatype 0, so it is left out,
    // while PGN 100 has only a datatype-5 SPN.
    file.write("[GeneralSettings]\nline0type=2\n[Nodes]\n0\\name=r\n"
               "[PGNs0]\n100\\name=typed\n100\\direction=85\n200\\name=untyped\n200\\direction=119\n"
               "[SPNs0]\n100\\1\\datatype=5\n100\\1\\direction=85\n"
               "200\\1\\datatype=5\n200\\1\\direction=119\n200\\2\\datatype=0\n200\\2\\direction=119\n");
    file.close();
    auto db = newLineProject();
    PGNImportDialog dialog;
    // The second file does not exist, and the exact list below shows that it adds no rows.
    dialog.setReferenceFiles(reference, dir.filePath("missing.zvqp"));
    dialog.setDatabase(db.get());
    // The last field, 1, matches the single SPN of PGN 100.
    QCOMPARE(rows(dialog), QStringList({"100\t0x64\ttyped\t1"}));
}

void TestPGNImportDialog::copyTakesTheWholePgn_data()
{
    QTest::addColumn<bool>("receive");
    QTest::newRow("transmit") << false;
    QTest::newRow("receive") << true;
}

void TestPGNImportDialog::copyTakesTheWholePgn()
{
    QFETCH(bool, receive);
    const quint8 direction = receive ? RX : TX;
    auto db = newLineProject(LineType::J1939, 2);
    // The other direction does not stand in the way.
    QVERIFY(db->addPGN(1, 61444, pgnRecord("mine", receive ? TX : RX)));
    PGNImportDialog dialog;
    dialog.setDatabase(db.get());
    dialog.line = 1;
    chooseAndAccept(dialog, "61444\t", receive);
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(1, 61444, direction, pgn));
    QCOMPARE(pgn.name, QStringLiteral("EEC1 Electronic Engine Controller 1"));
    QCOMPARE(pgn.direction, direction);
    QCOMPARE(pgn.priority, quint8(3));
    QCOMPARE(pgn.cycletime_ms, quint16(20));
    const QList<quint32> spns = db->getSPNList(1, 61444, direction);
    QCOMPARE(spns.size(), 8);
    // mappingcount must equal the number of SPNs copied, 8 for EEC1.
    QCOMPARE(pgn.mappingcount, quint16(spns.size()));
    ObjectDataBase::SPN speed;
    QVERIFY(db->getSPN(1, 61444, direction, 190, speed));
    QCOMPARE(speed.datatype, quint16(6));
    // Each SPN keeps its reference layout and takes the chosen direction.
    QCOMPARE(speed.bitposition, quint16(24));
    QCOMPARE(speed.direction, direction);
}

void TestPGNImportDialog::copyOverExistingWarns()
{
    auto db = newLineProject();
    QVERIFY(db->addPGN(0, 65226, pgnRecord("my \"DM1\"; kept", TX)));
    PGNImportDialog dialog;
    dialog.setDatabase(db.get());
    DialogAnswerer answerer;
    chooseAndAccept(dialog, "65226\t", false);
    // QTRY_COMPARE waits for the box, which may open after the click returns.
    QTRY_COMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("This PGN already exists in the project."));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("The PGN has not been imported."));
    QCOMPARE(db->getPGNName(0, 65226, TX), QStringLiteral("my \"DM1\"; kept"));
    // The refused import adds no SPNs to the existing PGN.
    QVERIFY(db->getSPNList(0, 65226, TX).isEmpty());
}

void TestPGNImportDialog::refusedWriteKeepsProject_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("the PGN refused") << "PGNs1";
    QTest::newRow("its SPNs refused") << "SPNs1";
}

// A write the project refuses leaves neither the PGN nor a part of its SPNs, and is said.
void TestPGNImportDialog::refusedWriteKeepsProject()
{
    QFETCH(QString, table);
    auto db = newLineProject(LineType::J1939, 2);
    SqlRows result;
    QVERIFY(db->execQuery(result, QStringLiteral("create trigger refuse before insert on %1 "
                                               "begin select raise(abort, 'refused'); end")
                                    .arg(table)));
    PGNImportDialog dialog;
    dialog.setDatabase(db.get());
    dialog.line = 1;
    DialogAnswerer answerer;
    chooseAndAccept(dialog, "61444\t", false);
    QTRY_COMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("PGN Import"));
    QVERIFY2(answerer.seen().first().text.startsWith(QStringLiteral("The PGN has not been imported: ")),
             qPrintable(answerer.seen().first().text));
    // Whether the PGN row or its SPN rows were refused, neither is left, so the import is all or
    // nothing.
    QVERIFY(!db->hasPGN(1, 61444, TX));
    QVERIFY(db->getSPNList(1, 61444, TX).isEmpty());
}

// PGNs go only into a line that carries J1939, as its protocol is when OK is pressed: another
// line gets none, and the box names it and its protocol.
void TestPGNImportDialog::lineProtocolDecides_data()
{
    QTest::addColumn<LineType>("type");
    QTest::addColumn<QString>("refusal"); // empty: imported
    const QString need = QStringLiteral("PGNs need a line with the protocol J1939.");
    QTest::newRow("CANopen") << LineType::CANopen << "Line 1 carries CANopen: " + need;
    QTest::newRow("raw CAN") << LineType::RawCAN << "Line 1 carries raw CAN: " + need;
    QTest::newRow("no protocol") << LineType::Unknown << "Line 1 has no protocol: " + need;
    QTest::newRow("J1939") << LineType::J1939 << QString();
    QTest::newRow("CANopen and J1939") << LineType::CANopenJ1939 << QString();
}

void TestPGNImportDialog::lineProtocolDecides()
{
    QFETCH(LineType, type);
    QFETCH(QString, refusal);
    auto db = newLineProject(LineType::J1939, 2);
    QVERIFY(db);
    PGNImportDialog dialog;
    dialog.setDatabase(db.get());
    dialog.line = 1;
    // The line type is stored as its integer value in the general setting line1type.
    QVERIFY(db->setGeneralSetting(QStringLiteral("line1type"), QString::number(int(type))));
    DialogAnswerer answerer;
    chooseAndAccept(dialog, "61444\t", false);
    // CANopenJ1939 is imported like J1939.
    if (refusal.isEmpty()) {
        QCOMPARE(db->getSPNList(1, 61444, TX).size(), 8);
        QCOMPARE(answerer.count(), 0);
        return;
    }
    QTRY_COMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("PGN Import"));
    QCOMPARE(answerer.seen().first().text, QStringLiteral("The PGN has not been imported. ") + refusal);
    QVERIFY(db->getPGNList(1, 0).isEmpty());
}

// The NMEA 2000 PGNs that cannot be merged into the list are said; the list keeps the J1939
// ones only, and the project is not touched.
void TestPGNImportDialog::refusedMergeWarnsAndKeepsProject()
{
    // Two lines, so PGNs1 and SPNs1 exist and can be compared.
    auto db = newLineProject(LineType::J1939, 2);
    QVERIFY(db);
    const QStringList before = tableRows(*db, "PGNs1") + tableRows(*db, "SPNs1");
    PGNImportDialog dialog;
    RefuseMerge refuse;
    // Installed before setDatabase, since the reference is created as a child during that call.
    dialog.installEventFilter(&refuse);
    DialogAnswerer answerer;
    dialog.setDatabase(db.get());
    // Shows the refusal was in place when the merge ran.
    QVERIFY(refuse.installed);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("PGN Import"));
    const QString text = answerer.seen().first().text;
    // With the reason the list gave.
    QVERIFY2(text.startsWith(QStringLiteral("The NMEA 2000 PGNs of ")) && !text.endsWith(QStringLiteral(": ")),
             qPrintable(text));
    const QStringList texts = rows(dialog);
    QVERIFY(texts.contains(QStringLiteral("65226\t0xfeca\tDM1 Active Diagnostic Trouble Codes\t8")));
    // No NMEA 2000 row such as 127250 is listed, while the J1939 rows remain.
    QVERIFY(texts.indexOf(QRegularExpression("^127250\t")) < 0);
    QCOMPARE(tableRows(*db, "PGNs1") + tableRows(*db, "SPNs1"), before);
}

QTEST_MAIN(TestPGNImportDialog)
#include "tst_pgnimportdialog.moc"
