/*
 * Tests DeviceTypeMaskForm as it sits inside the IndexForm of object 0x1000, where the low 16 bits
 * of the stored value pick a device profile and a profile page shows the bits above them as boxes
 * and combo boxes. The Mask helper builds a project with 0x1000 and, optionally, 0x6000. It opens
 * the index form on 0x1000 and reaches the mask, its profile combo and the page on its stacked
 * widget by object name. Each test loads, may pick a profile or check boxes, saves, and reads back
 * sub-index 0 of 0x1000, plus 0x6000 sub-indices 1 and 2 for profile 447.
 */
#include "devicetype410form.h"
#include "devicetypemaskform.h"
#include "dialoganswerer.h"
#include "indexform.h"
#include "projectfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

namespace {

// A project whose line 0 holds 0x1000 and, unless told otherwise, 0x6000 with sub-indices 0-2,
// edited through the index form of 0x1000 as the object dictionary page shows it.
struct Mask
{
    ProjectFixture project;
    std::unique_ptr<IndexForm> form;

    // Stores deviceType as the text of 0x1000 sub-index 0. With with6000 it also adds 0x6000 with
    // count 2 in sub-index 0 and the low and high texts in sub-indices 1 and 2. Any failing step
    // returns false.
    bool open(const QString &deviceType, bool with6000 = true, const QString &low = "0", const QString &high = "0")
    {
        if (!project.open({0}) || !project.addObject(0, 0x1000, "Device type", {0})
            || !project.setValue(0, 0x1000, 0, deviceType))
            return false;
        if (!with6000)
            return true;
        return project.addObject(0, 0x6000, "Virtual devices", {0, 1, 2}, 8) && project.setValue(0, 0x6000, 0, "2")
               && project.setValue(0, 0x6000, 1, low) && project.setValue(0, 0x6000, 2, high);
    }

    // Builds a new index form each time, so loading starts from the stored value. Fails if the
    // form can't open or load 0x1000, or holds no mask.
    bool show()
    {
        form = std::make_unique<IndexForm>();
        return form->init(0, 0x1000, &project.db, true, nullptr) && form->loadData() && mask();
    }

    DeviceTypeMaskForm *mask() const { return form->findChild<DeviceTypeMaskForm *>(); }
    // Direct children only: profile pages have combo boxes of their own, and the 402 page's combo
    // is also named comboBox.
    QComboBox *profiles() const { return mask()->findChild<QComboBox *>("comboBox", Qt::FindDirectChildrenOnly); }
    // Null when the stack shows no page, as for profile 0.
    QWidget *page() const { return mask()->findChild<QStackedWidget *>("stackedWidget")->currentWidget(); }

    // The user picks the profile from the combo box, also the one already shown.
    void choose(int profile)
    {
        // The item data holds the profile number; -1 selects other.
        const int row = profiles()->findData(profile);
        QVERIFY(row >= 0);
        profiles()->setCurrentIndex(row);
        // setCurrentIndex alone never emits activated, which only user interaction does, so it is
        // emitted by hand. Choosing the shown profile again then reloads it, as
        // choosingAgainDropsChanges checks.
        emit profiles()->activated(row);
    }

    void check(const QStringList &boxes)
    {
        for (const QString &name : boxes) {
            // Fails, naming the box, if the current page has no box of that name.
            auto *box = page()->findChild<QCheckBox *>(name);
            QVERIFY2(box, qPrintable(name));
            box->setChecked(true);
        }
    }

    // Sorted names of the checked boxes on the current page, or an empty list when there is no
    // page, so the result compares with a fixed list.
    QStringList checked() const
    {
        QStringList names;
        if (page())
            for (const QCheckBox *box : page()->findChildren<QCheckBox *>())
                if (box->isChecked())
                    names << box->objectName();
        names.sort();
        return names;
    }

    QString value(quint16 index, quint8 sub) { return project.db.getSubIndexDefaultValue(0, index, sub); }
};

} // namespace

class TestDeviceTypeMaskForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QCoreApplication::setApplicationName("CANopen Zymoplan"); }
    void storedValueShownAndSaved_data();
    void storedValueShownAndSaved();
    void chosenProfileSaved_data();
    void chosenProfileSaved();
    void choosingAgainDropsChanges();
    void virtualDevices447_data();
    void virtualDevices447();
    void refusedWriteKeepsValue();
};

void TestDeviceTypeMaskForm::storedValueShownAndSaved_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("profile");    // text of the chosen combo item
    QTest::addColumn<QString>("page");       // class of the page shown; empty: none
    QTest::addColumn<QString>("shown");      // text of the page's first combo box, if it has one
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("saved");
    // Low 16 bits of 405 or 0x1234 name no listed profile, so the page is other and the text is
    // saved exactly as stored.
    QTest::newRow("405 is other") << "405" << "other" << "OtherDeviceTypeForm" << "" << QStringList() << "405";
    QTest::newRow("0x1234 is other") << "0x1234" << "other" << "OtherDeviceTypeForm" << "" << QStringList()
                                     << "0x1234";
    // Bits above the low 16 do not make a profile: 0x00010000 and text with no number both show
    // none and save 0.
    QTest::newRow("none with bits") << "0x00010000" << "0 - none" << "" << "" << QStringList() << "0";
    QTest::newRow("no number") << "device" << "0 - none" << "" << "" << QStringList() << "0";
    // 401 is 0x0191. Saves write hex: bits 20-22 of 0x00F00191 are dropped and bit 23 is kept as
    // 0x800191, while 0x12 in bits 24-31 of the next row survives.
    QTest::newRow("401 alone") << "401" << "401 - Generic I/O modules" << "DeviceType401Form" << ""
                               << QStringList() << "0x0191";
    QTest::newRow("401 bits 20-23") << "0x00F00191" << "401 - Generic I/O modules" << "DeviceType401Form" << ""
                                    << QStringList{"cbBit23"} << "0x800191";
    QTest::newRow("401 inputs, MSB") << "0x12010191" << "401 - Generic I/O modules" << "DeviceType401Form" << ""
                                     << QStringList{"cbBit16"} << "0x12010191";
    // For 402 the byte above the profile splits into boxes and a code: 0x42 checks bit 22 (0x40)
    // and shows code 2 as Servo Drives. Code 3 shows - and is not saved.
    QTest::newRow("402 code 3") << "0x00030192" << "402 - Drives and motion control" << "DeviceType402Form" << "-"
                                << QStringList() << "0x0192";
    QTest::newRow("402 servo") << "0x00420192" << "402 - Drives and motion control" << "DeviceType402Form"
                               << "Servo Drives" << QStringList{"cbBit22"} << "0x420192";
    QTest::newRow("406 code 11") << "0x000b0196" << "406 - Encoders (rotating and linear)" << "DeviceType406Form"
                                 << "reserved" << QStringList() << "0x0196";
    // A profile page may drop bits it has no field for: 0xff in bits 24-31 is gone from the 406
    // save.
    QTest::newRow("406 high byte dropped")
        << "0xff040196" << "406 - Encoders (rotating and linear)" << "DeviceType406Form"
        << "Incremental rotary encoder" << QStringList() << "0x40196";
    // 410 is 0x019a. 0xff in bits 16-23 shows as reserved and saves as 0x0007019a, while a value
    // the page fully reads comes back unchanged.
    QTest::newRow("410 class 0xff") << "0x00ff019a" << "410 - Incliometers" << "DeviceType410Form"
                                    << "0xFF reserved" << QStringList() << "0x0007019a";
    QTest::newRow("410 all codes") << "0xf702019a" << "410 - Incliometers" << "DeviceType410Form" << "0x02 Class 2"
                                   << QStringList() << "0xf702019a";
    QTest::newRow("437 bit 31") << "0x800001b5" << "437 - Grid-based photovoltaic systems" << "DeviceType437Form"
                                << "" << QStringList{"cbBit31"} << "0x800001b5";
    QTest::newRow("447 reserved") << "0x000301bf" << "447 - Car add-on devices" << "DeviceType447Form"
                                  << "reserved" << QStringList() << "0x000201bf";
    // 454 is 0x1c6; all five of its boxes are read from 0xf0101c6, and saving gives the same
    // number back.
    QTest::newRow("454 all") << "0xf0101c6" << "454 - Energy Management Systems (former EnergyBus)"
                             << "DeviceType454Form" << ""
                             << QStringList{"cbBit16", "cbBit24", "cbBit25", "cbBit26", "cbBit27"} << "0xf0101c6";
}

void TestDeviceTypeMaskForm::storedValueShownAndSaved()
{
    QFETCH(QString, stored);
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(QString, shown);
    QFETCH(QStringList, checked);
    QFETCH(QString, saved);
    Mask m;
    QVERIFY(m.open(stored));
    QVERIFY(m.show());
    QCOMPARE(m.profiles()->currentText(), profile);
    QCOMPARE(m.page() ? QString::fromLatin1(m.page()->metaObject()->className()) : QString(), page);
    // The mask's own currentPage agrees with the stacked widget.
    QCOMPARE(static_cast<QWidget *>(m.mask()->currentPage()), m.page());
    if (!shown.isEmpty())
        QCOMPARE(m.page()->findChild<QComboBox *>()->currentText(), shown);
    QCOMPARE(m.checked(), checked);
    // Saves through the index form, the way the object dictionary page does; the mask's write is
    // reached from there.
    QVERIFY(m.form->saveData());
    QCOMPARE(m.value(0x1000, 0), saved);
}

void TestDeviceTypeMaskForm::chosenProfileSaved_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("profile");
    QTest::addColumn<QStringList>("check");
    QTest::addColumn<QString>("device"); // 402 device item to choose
    QTest::addColumn<QString>("saved");
    // Choosing none over a stored 401 writes 0.
    QTest::newRow("none") << "0x0191" << 0 << QStringList() << "" << "0";
    QTest::newRow("401 alone") << "0" << 401 << QStringList() << "" << "0x0191";
    QTest::newRow("401 bit 23") << "0" << 401 << QStringList{"cbBit23"} << "" << "0x800191";
    QTest::newRow("402 stepper") << "0" << 402 << QStringList() << "Stepper Motor" << "0x40192";
    // The new profile number replaces the low 16 bits: 0x0191 becomes 0x019a under 410, and
    // 0x0001019a becomes 0x000101bf under 447, whose upper 0x0001 shows as version 2.0.
    QTest::newRow("410 over 401") << "0x00000191" << 410 << QStringList() << "" << "0x0000019a";
    QTest::newRow("437 bit 31") << "0" << 437 << QStringList{"cbBit31"} << "" << "0x800001b5";
    QTest::newRow("447 over 410") << "0x0001019a" << 447 << QStringList() << "" << "0x000101bf";
    QTest::newRow("454 all") << "0" << 454 << QStringList{"cbBit16", "cbBit24", "cbBit25", "cbBit26", "cbBit27"}
                             << "" << "0xf0101c6";
    // -1 is the other item; choosing it keeps the stored text 0x0191 as it is.
    QTest::newRow("other keeps the text") << "0x0191" << -1 << QStringList() << "" << "0x0191";
}

void TestDeviceTypeMaskForm::chosenProfileSaved()
{
    QFETCH(QString, stored);
    QFETCH(int, profile);
    QFETCH(QStringList, check);
    QFETCH(QString, device);
    QFETCH(QString, saved);
    Mask m;
    QVERIFY(m.open(stored));
    QVERIFY(m.show());
    m.choose(profile);
    // Only none has no page.
    QCOMPARE(m.page() == nullptr, profile == 0);
    m.check(check);
    if (!device.isEmpty()) {
        auto *devices = m.page()->findChild<QComboBox *>("comboBox");
        devices->setCurrentIndex(devices->findText(device));
    }
    // Before saving, the 410 page already shows in edtObjValue the very text the save then writes.
    if (profile == 410)
        QCOMPARE(m.page()->findChild<QLineEdit *>("edtObjValue")->text(), saved);
    if (profile == 447)
        QCOMPARE(m.page()->findChild<QComboBox *>("cbVersion")->currentText(), QStringLiteral("2.0"));
    QVERIFY(m.form->saveData());
    QCOMPARE(m.value(0x1000, 0), saved);
}

void TestDeviceTypeMaskForm::choosingAgainDropsChanges()
{
    Mask m;
    // 0x00010191 is profile 401 with bit 16 set.
    QVERIFY(m.open("0x00010191"));
    QVERIFY(m.show());
    m.check({"cbBit17", "cbBit23"});
    // Choosing the shown profile again reloads it from the stored value, dropping the boxes
    // checked above.
    m.choose(401);
    QCOMPARE(m.checked(), QStringList{"cbBit16"});
    // A page replaced by another profile's is not saved either.
    m.check({"cbBit18"});
    // The 437 page also starts from the stored value, so only bit 16 is checked and the save gives
    // 0x10000 | 0x1b5.
    m.choose(437);
    QCOMPARE(m.checked(), QStringList{"cbBit16"});
    QVERIFY(m.form->saveData());
    QCOMPARE(m.value(0x1000, 0), QStringLiteral("0x101b5"));
}

void TestDeviceTypeMaskForm::virtualDevices447_data()
{
    QTest::addColumn<bool>("with6000");
    QTest::addColumn<QString>("low");
    QTest::addColumn<QString>("high");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("check");
    QTest::addColumn<QString>("savedLow");
    QTest::addColumn<QString>("savedHigh");
    QStringList all;
    for (int n = 0; n < 32; ++n)
        all << QStringLiteral("checkBox%1").arg(n);
    // Sub-index 1 maps to checkBox0-31 bit by bit, and sub-index 2 to checkBox32 and up; checking
    // 32 and 33 saves 3 in sub-index 2.
    QTest::newRow("engine and speed control") << true << "0" << "0" << QStringList()
                                              << QStringList{"checkBox32", "checkBox33"} << "0" << "3";
    // 0xffffffff in sub-index 2 shows only checkBox32 and checkBox33 and saves 3, so the other
    // high bits are not kept.
    QTest::newRow("sub-index 2 all ones") << true << "0" << "0xffffffff" << QStringList{"checkBox32", "checkBox33"}
                                          << QStringList() << "0" << "3";
    // All 32 low boxes give 4294967295, that is 2^32 - 1, written in decimal.
    QTest::newRow("devices 0 to 31") << true << "0" << "0" << QStringList() << all << "4294967295" << "0";
    // Values are read as hex or decimal and written in decimal: 0x5 checks boxes 0 and 2 and saves
    // 5, while 2 checks box 33.
    QTest::newRow("bits read back") << true << "0x5" << "2" << QStringList{"checkBox0", "checkBox2", "checkBox33"}
                                    << QStringList() << "5" << "2";
    // Without 0x6000 the boxes can still be checked, but nothing is written and the object is not
    // created.
    QTest::newRow("no 0x6000") << false << "" << "" << QStringList() << QStringList{"checkBox1"} << "" << "";
}

void TestDeviceTypeMaskForm::virtualDevices447()
{
    QFETCH(bool, with6000);
    QFETCH(QString, low);
    QFETCH(QString, high);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, check);
    QFETCH(QString, savedLow);
    QFETCH(QString, savedHigh);
    Mask m;
    // 0x000001bf is profile 447 with nothing above the low 16 bits, shown as version 1.0.
    QVERIFY(m.open("0x000001bf", with6000, low, high));
    QVERIFY(m.show());
    QCOMPARE(m.page()->findChild<QComboBox *>("cbVersion")->currentText(), QStringLiteral("1.0"));
    QStringList expected = shown;
    expected.sort();
    QCOMPARE(m.checked(), expected);
    m.check(check);
    QVERIFY(m.form->saveData());
    // The unchanged value of 0x1000 keeps its text as stored.
    QCOMPARE(m.value(0x1000, 0), QStringLiteral("0x000001bf"));
    QCOMPARE(m.value(0x6000, 1), savedLow);
    QCOMPARE(m.value(0x6000, 2), savedHigh);
    QCOMPARE(m.project.db.hasIndex(0, 0x6000), with6000);
}

void TestDeviceTypeMaskForm::refusedWriteKeepsValue()
{
    Mask m;
    QVERIFY(m.open("0x0191"));
    QVERIFY(m.show());
    m.check({"cbBit16"});
    // While updates are blocked the database refuses writes.
    m.project.db.setBlockUpdates(true);
    // ignoreMessage also fails the test if this warning never appears, so the refused write must
    // log it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Sub-index 0 of object 0x1000 has not been written"));
    // The refusal reaches the user as a box, the same route every page and mask takes.
    DialogAnswerer answerer;
    // Calls the mask directly, leaving the index form's own save out.
    m.mask()->saveData();
    m.project.db.setBlockUpdates(false);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Sub-index 0 of object 0x1000 has not been written."));
    // The stored text stays 0x0191, without bit 16.
    QCOMPARE(m.value(0x1000, 0), QStringLiteral("0x0191"));
}

QTEST_MAIN(TestDeviceTypeMaskForm)
#include "tst_devicetypemaskform.moc"
