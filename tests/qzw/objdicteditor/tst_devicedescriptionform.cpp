#include "devicedescriptionform.h"
#include "dialoganswerer.h"
#include "projectfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Every item the page shows as a check box; the exact-one test writes the same text into all of
// them before the page reads them back.
const QStringList checkItems = {"BaudRate_10", "BaudRate_20", "BaudRate_50", "BaudRate_125", "BaudRate_250",
                                "BaudRate_500", "BaudRate_800", "BaudRate_1000", "Dummy0001", "Dummy0002",
                                "Dummy0003", "Dummy0004", "Dummy0005", "Dummy0006", "Dummy0007",
                                "LSS_Supported", "SelfStarting"};
const QStringList textItems = {"VendorName", "ProductName", "OrderCode", "FileVersion", "FileRevision",
                               "CreatedBy", "ModifiedBy", "Granularity", "Comment", "AdditionalSections"};

// One form on a freshly opened project; the form is declared after the fixture, so it is destroyed
// first, while the database it points to still exists.
struct Page
{
    ProjectFixture project;
    DeviceDescriptionForm page;

    bool open(std::initializer_list<quint8> lines = {0})
    {
        if (!project.open(lines) || !page.setDatabase(&project.db))
            return false;
        page.lineHandle(0);
        return true;
    }

    // Looks a widget up by object name anywhere below the form and logs the name when none is
    // found, so a renamed widget is named in the test output.
    template<class T> T *widget(const char *name) const
    {
        T *found = page.findChild<T *>(name);
        if (!found)
            qWarning() << "no widget" << name;
        return found;
    }
    QCheckBox *box(const char *name) const { return widget<QCheckBox>(name); }
    QLineEdit *vendor() const { return widget<QLineEdit>("edtVendor"); }
    QComboBox *granularity() const { return widget<QComboBox>("cbGranularity"); }
    QPlainTextEdit *comment() const { return widget<QPlainTextEdit>("plainTextEdit"); }

    QString stored(const QString &item, quint8 line = 0) { return project.db.getDescriptionSetting(item, line); }
    bool store(const QString &item, const QString &value, quint8 line = 0)
    {
        return project.db.setDescriptionSetting(item, value, line);
    }

    // Every row of the table, item -> value.
    QMap<QString, QString> rows()
    {
        QMap<QString, QString> all;
        for (const QString &item : project.db.getDescriptionSettingItems())
            all.insert(item, project.db.getDescriptionSetting(item, 0));
        return all;
    }
};

// Drops every row whose item ends with the suffix, so two snapshots can be compared outside one
// line.
QMap<QString, QString> withoutSuffix(const QMap<QString, QString> &rows, const QString &suffix)
{
    QMap<QString, QString> kept;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (!it.key().endsWith(suffix))
            kept.insert(it.key(), it.value());
    return kept;
}

} // namespace

class TestDeviceDescriptionForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QCoreApplication::setApplicationName("CANopen Zymoplan"); }
    void checkBoxReadsOnlyExactOne_data();
    void checkBoxReadsOnlyExactOne();
    void granularity_data();
    void granularity();
    void otherLineTouchesOnlyItsRows();
    void switchingLineWritesTheEditFirst();
    void removingShownLineShowsLineZero();
    void replacedProjectIsShownFromLineZero();
    void expertModeLocksRareItems();
    void resetRestoresStoredValuesWithoutWriting();
    void otherChangesKeepUnsavedEdits();
    void nothingWrittenBeforeFirstLoad();
    void failedWriteIsReported();
};

// Only the exact text 1 counts as checked: "true", "01", " 1" and the empty text all leave a box
// clear.
void TestDeviceDescriptionForm::checkBoxReadsOnlyExactOne_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("checked");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("true") << "true" << false;
    QTest::newRow("01") << "01" << false;
    QTest::newRow("leading blank") << " 1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDeviceDescriptionForm::checkBoxReadsOnlyExactOne()
{
    QFETCH(QString, value);
    QFETCH(bool, checked);
    Page p;
    QVERIFY(p.open());
    for (const QString &item : checkItems)
        QVERIFY(p.store(item, value));
    // Rereads the stored values into the widgets, since they were stored after the page loaded.
    p.page.on_btnResetChanges_clicked();
    // A sample of the boxes, from the lowest and highest baud rate to LSS and self-start.
    for (const char *name : {"cb_10", "cb_1000", "cbbool", "cbu32", "cb_lss", "cb_selfstart"})
        QCOMPARE(p.box(name)->isChecked(), checked);
    // A save without an edit keeps what is stored; a click writes the box's 1 or 0.
    p.page.saveData();
    for (const QString &item : checkItems)
        QCOMPARE(p.stored(item), value);
    p.box("cb_lss")->click();
    p.page.saveData();
    // Clicking flips the box, so the stored text becomes its opposite in 1/0 form: stored "1"
    // shows checked and saves "0", while "true" shows clear and saves "1".
    QCOMPARE(p.stored("LSS_Supported"), checked ? QString("0") : QString("1"));
}

// The combo shows the low byte of the stored number, hex allowed, with 0 and 1 shown as themselves
// and any other low byte as 8: 0x101 has low byte 1, 256 has low byte 0, and 2 and 16 both show 8.
// Text without a number shows 0.
void TestDeviceDescriptionForm::granularity_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << "0" << "0";
    QTest::newRow("1") << "1" << "1";
    QTest::newRow("hex 8") << "0x08" << "8";
    QTest::newRow("2") << "2" << "8";
    QTest::newRow("16") << "16" << "8";
    QTest::newRow("256, low byte 0") << "256" << "0";
    QTest::newRow("0x101, low byte 1") << "0x101" << "1";
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("no number") << "many" << "0";
}

void TestDeviceDescriptionForm::granularity()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.store("Granularity", value));
    p.page.on_btnResetChanges_clicked();
    QCOMPARE(p.granularity()->currentText(), shown);
    // Saving without an edit writes back the stored text unchanged, so 0x08 stays 0x08 and "many"
    // stays "many" rather than the number shown.
    p.page.saveData();
    QCOMPARE(p.stored("Granularity"), value);
}

void TestDeviceDescriptionForm::otherLineTouchesOnlyItsRows()
{
    Page p;
    QVERIFY(p.open({0, 2}));
    QVERIFY(p.store("VendorName", "Line zero vendor"));
    QVERIFY(p.store("VendorName", "Line two vendor", 2));
    QVERIFY(p.store("BaudRate_800", "1", 2));
    deliverChanges();
    // Snapshot of every row before the page writes anything; it is compared at the end with the
    // line-2 rows left out.
    const QMap<QString, QString> before = p.rows();

    p.page.lineHandle(2);
    QCOMPARE(p.page.line(), quint8(2));
    QCOMPARE(p.vendor()->text(), QString("Line two vendor"));
    QVERIFY(p.box("cb_800")->isChecked());

    // Quotes, a semicolon and line breaks reach the rows as typed.
    const QString vendor = "O'Neil; \"Drives\" GmbH";
    const QString comment = "first line\n  second; 'quoted'\n";
    p.vendor()->setText(vendor);
    p.comment()->setPlainText(comment);
    p.box("cb_800")->setChecked(false);
    p.page.saveData();
    QCOMPARE(p.stored("VendorName", 2), vendor);
    QCOMPARE(p.rows().value("VendorName_2"), vendor);
    QCOMPARE(p.stored("Comment", 2), comment);
    QCOMPARE(p.stored("BaudRate_800", 2), QString("0"));
    QCOMPARE(withoutSuffix(p.rows(), "_2"), withoutSuffix(before, "_2"));

    p.page.on_btnResetChanges_clicked();
    QCOMPARE(p.vendor()->text(), vendor);
    QCOMPARE(p.comment()->toPlainText(), comment);
}

void TestDeviceDescriptionForm::switchingLineWritesTheEditFirst()
{
    Page p;
    QVERIFY(p.open({0, 1, 2}));
    QVERIFY(p.store("ProductName", "Second line product", 2));
    p.page.lineHandle(1);
    p.vendor()->setText("Edited on line 1");
    // Only the edited item is written; rows the line lacks stay absent.
    SqlRows rows;
    QVERIFY(p.project.db.execQuery(rows, "delete from DescriptionSettings where item like '%\\_1' escape '\\'"));
    QVERIFY(!p.project.db.hasDescriptionSetting("VendorName", 1));

    p.page.lineHandle(2);
    QStringList lineOne;
    for (const QString &item : p.project.db.getDescriptionSettingItems())
        if (item.endsWith("_1"))
            lineOne.append(item.chopped(2));
    QCOMPARE(lineOne, QStringList{"VendorName"});
    QCOMPARE(p.stored("VendorName", 1), QString("Edited on line 1"));
    QCOMPARE(p.widget<QLineEdit>("edtProduct")->text(), QString("Second line product"));
}

void TestDeviceDescriptionForm::removingShownLineShowsLineZero()
{
    Page p;
    QVERIFY(p.open({0, 1, 2}));
    QVERIFY(p.store("VendorName", "Zero"));
    QVERIFY(p.store("VendorName", "One", 1));
    QVERIFY(p.store("VendorName", "Two", 2));
    deliverChanges();
    p.page.lineHandle(2);
    QVERIFY(p.project.db.removeNode(1));
    deliverChanges();
    QCOMPARE(p.page.line(), quint8(2));
    QCOMPARE(p.vendor()->text(), QString("Two"));
    QVERIFY(p.project.db.removeNode(2));
    deliverChanges();
    QCOMPARE(p.page.line(), quint8(0));
    QCOMPARE(p.vendor()->text(), QString("Zero"));
}

void TestDeviceDescriptionForm::replacedProjectIsShownFromLineZero()
{
    Page p;
    QVERIFY(p.open({0, 2}));
    p.page.lineHandle(2);
    QVERIFY(p.project.db.createNewDataBase());
    QVERIFY(p.store("VendorName", "New project"));
    deliverChanges();
    QCOMPARE(p.page.line(), quint8(0));
    QCOMPARE(p.vendor()->text(), QString("New project"));
    // What the page held of the old project's line 2 never reaches the new one.
    p.page.lineHandle(0);
    QVERIFY(!p.project.db.hasDescriptionSetting("VendorName", 2));
}

void TestDeviceDescriptionForm::expertModeLocksRareItems()
{
    Page p;
    QVERIFY(p.open());
    const QStringList rare = {"cb_10", "cb_20", "cb_50", "cb_125", "cb_500", "cb_800", "cb_1000", "cb_selfstart"};
    const QStringList common = {"cb_250", "cb_lss", "cbbool", "cbi8", "cbi16", "cbi32", "cbu8", "cbu16", "cbu32"};
    // The eight rare boxes follow the expert flag. The common boxes, the text fields, the
    // granularity and the reset button stay enabled either way.
    for (bool expert : {false, true}) {
        p.page.handleExpertMode(expert);
        for (const QString &name : rare)
            QVERIFY2(p.box(qPrintable(name))->isEnabled() == expert, qPrintable(name));
        for (const QString &name : common)
            QVERIFY2(p.box(qPrintable(name))->isEnabled(), qPrintable(name));
        QVERIFY(p.vendor()->isEnabled());
        QVERIFY(p.granularity()->isEnabled());
        QVERIFY(p.comment()->isEnabled());
        QVERIFY(p.widget<QPushButton>("btnResetChanges")->isEnabled());
    }
}

void TestDeviceDescriptionForm::resetRestoresStoredValuesWithoutWriting()
{
    Page p;
    QVERIFY(p.open({0, 3}));
    QVERIFY(p.store("VendorName", "Stored", 3));
    QVERIFY(p.store("Granularity", "8", 3));
    p.page.lineHandle(3);
    const QMap<QString, QString> before = p.rows();
    // Counts the database's update notices, so any write during the edits and the reset shows up
    // as a nonzero count.
    QSignalSpy writes(&p.project.db, &ObjectDataBase::updateNotify);
    p.vendor()->setText("Typed");
    p.granularity()->setCurrentIndex(1);
    p.box("cb_lss")->toggle();
    // Remembers the toggled state, so the check after the reset can expect its opposite.
    const bool lss = p.box("cb_lss")->isChecked();
    // A real mouse click on the button rather than a direct slot call, so the name-based
    // connection to on_btnResetChanges_clicked is exercised too.
    QTest::mouseClick(p.widget<QPushButton>("btnResetChanges"), Qt::LeftButton);
    QCOMPARE(p.vendor()->text(), QString("Stored"));
    QCOMPARE(p.granularity()->currentText(), QString("8"));
    QCOMPARE(p.box("cb_lss")->isChecked(), !lss);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(p.rows(), before);
}

void TestDeviceDescriptionForm::otherChangesKeepUnsavedEdits()
{
    Page p;
    QVERIFY(p.open({0, 1}));
    p.page.lineHandle(1);
    p.vendor()->setText("Unsaved");
    // An object of the page's line, a description row of another line.
    QVERIFY(p.project.addObject(1, 0x2000, "Object"));
    QVERIFY(p.store("VendorName", "Line zero"));
    deliverChanges();
    QCOMPARE(p.vendor()->text(), QString("Unsaved"));
    // A description row of its own line is shown.
    QVERIFY(p.store("ProductName", "Written elsewhere", 1));
    deliverChanges();
    QCOMPARE(p.widget<QLineEdit>("edtProduct")->text(), QString("Written elsewhere"));
}

void TestDeviceDescriptionForm::nothingWrittenBeforeFirstLoad()
{
    ProjectFixture project;
    QVERIFY(project.open());
    QVERIFY(project.db.setDescriptionSetting("Comment", "Stored comment"));
    QVERIFY(project.db.setDescriptionSetting("BaudRate_125", "0"));
    // Built by hand without lineHandle, so the form never loaded anything from the project.
    DeviceDescriptionForm page;
    QVERIFY(page.setDatabase(&project.db));
    // The placeholders (a comment, 125 kbit/s) are not the project's values.
    page.saveData();
    QCOMPARE(project.db.getDescriptionSetting("Comment", 0), QString("Stored comment"));
    QCOMPARE(project.db.getDescriptionSetting("BaudRate_125", 0), QString("0"));
}

void TestDeviceDescriptionForm::failedWriteIsReported()
{
    Page p;
    QVERIFY(p.open());
    QVERIFY(p.store("VendorName", "Kept"));
    p.page.on_btnResetChanges_clicked();
    SqlRows rows;
    QVERIFY(p.project.db.execQuery(rows, "create trigger refuse before update on DescriptionSettings "
                                         "when new.item = 'VendorName' begin select raise(abort, 'refused'); end"));
    p.vendor()->setText("Lost?");
    // Collects the message boxes shown while it exists; its count and seen are read below.
    DialogAnswerer answerer;
    p.page.saveData();
    // One box, whose main text says the save failed and whose details name the item and carry the
    // database's own error text.
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.seen().first().text.contains("could not be saved"));
    QVERIFY(answerer.seen().first().informativeText.contains("VendorName"));
    QVERIFY(answerer.seen().first().informativeText.contains("refused"));
    QCOMPARE(p.stored("VendorName"), QString("Kept"));
    // The edit stays on the page for another try.
    QCOMPARE(p.vendor()->text(), QString("Lost?"));
}

QTEST_MAIN(TestDeviceDescriptionForm)
#include "tst_devicedescriptionform.moc"
