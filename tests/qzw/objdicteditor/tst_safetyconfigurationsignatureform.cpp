#include "dialoganswerer.h"
#include "projectfixture.h"
#include "safetyconfigurationsignatureform.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Line 0 with a 0x13FF holding sub-indices 0 and 1, and the mask on it.
struct Signatures
{
    // Each Signatures instance owns its own project database, which the form reads and writes.
    ProjectFixture project;
    // Only open() creates the form, so it stays null until open() gets past the project setup.
    std::unique_ptr<SafetyConfigurationSignatureForm> form;

    bool open()
    {
        // Sub-index 0 is set to 1 and sub-index 1 to 0x1234. Later tests can then see that a
        // signature left alone still holds 0x1234. Any failing step returns false before a form
        // exists.
        if (!project.open() || !project.addObject(0, 0x13FF, "Safety configuration checksum", {0, 1}, 8)
            || !project.setValue(0, 0x13FF, 0, "1") || !project.setValue(0, 0x13FF, 1, "0x1234"))
            return false;
        // The form gets its database, line and index in this order before loadData. open() returns
        // loadData's result.
        form = std::make_unique<SafetyConfigurationSignatureForm>();
        form->setDatabase(&project.db);
        form->setLine(0);
        form->setIndex(0x13FF);
        return form->loadData();
    }

    // SRDO n with its communication values (sub-indices 1 to 6) and mapping entries.
    bool addSrdo(quint8 n, const QStringList &communication, const QStringList &entries)
    {
        // SRDO n has its communication object at 0x1300 + n and its mapping object at 0x1380 + n.
        // For n = 1 these are 0x1301 and 0x1381.
        const auto c = quint16(0x1300 + n);
        const auto m = quint16(0x1380 + n);
        // The mapping object is created with sub-index 0 only, which is set to the entry count.
        // For two entries it holds "2", and the loop below writes them to sub-indices 1 and 2.
        if (!project.addObject(0, c, "SRDO communication", {0, 1, 2, 3, 4, 5, 6}, 9)
            || !project.addObject(0, m, "SRDO mapping", {0}, 9)
            || !project.setValue(0, m, 0, QString::number(entries.size())))
            return false;
        // communication.at(0) goes to sub-index 1, so the six values of plainSrdo fill sub-indices
        // 1 to 6 in order.
        for (int i = 0; i < communication.size(); ++i)
            if (!project.setValue(0, c, quint8(i + 1), communication.at(i)))
                return false;
        for (int i = 0; i < entries.size(); ++i)
            if (!project.setValue(0, m, quint8(i + 1), entries.at(i)))
                return false;
        return true;
    }

    // Looked up by object name on every call; the result is null if the form has no child called
    // tblCrc.
    QTableWidget *table() const { return form->findChild<QTableWidget *>("tblCrc"); }
    QList<QStringList> rows() const
    {
        QList<QStringList> result;
        // Each row becomes the texts of its two columns. The items are used unchecked, so every
        // cell must have one.
        for (int row = 0; row < table()->rowCount(); ++row)
            result.append({table()->item(row, 0)->text(), table()->item(row, 1)->text()});
        return result;
    }
    // Clicks the button with that object name. A name that matches no button dereferences null.
    void press(const char *name) { form->findChild<QPushButton *>(QString::fromLatin1(name))->click(); }
    QString value(quint8 sub) { return project.db.getSubIndexDefaultValue(0, 0x13FF, sub); }
};

// Values for communication sub-indices 1 to 6 that the tests below calculate successfully; with no
// mapped entries they give 0xe658.
const QStringList plainSrdo{"1", "25", "20", "254", "0x109", "0x10A"};

} // namespace

class TestSafetyConfigurationSignatureForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signature_data();
    void signature();
    void loadShowsStoredSignatures();
    void recalcMarksWhatCannotBeCalculated();
    void takeOverWritesAndCreates();
    void takeOverAsksFirst();
    void takeOverRefusesMoreThanSixteenBits();
    void emptyLine();
};

// Each row gives the SRDO's communication values, its mapping entries, the bytes the signature is
// computed over, the expected CRC (-1 where none is compared) and whether the signature can be
// calculated.
void TestSafetyConfigurationSignatureForm::signature_data()
{
    QTest::addColumn<QStringList>("communication");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("crc");
    QTest::addColumn<bool>("valid");
    QTest::newRow("two entries")
        << plainSrdo << QStringList{"0x60000108", "0x60000208"}
        << QByteArray::fromHex("01190014090100000A01000002010801006002080200 60") << 0xc400 << true;
    QTest::newRow("no entries") << plainSrdo << QStringList{}
                                << QByteArray::fromHex("01190014090100000A01000000") << 0xe658 << true;
    // Transmission type (sub-index 4) does not count.
    QTest::newRow("other transmission type")
        << QStringList{"1", "25", "20", "1", "0x109", "0x10A"} << QStringList{}
        << QByteArray::fromHex("01190014090100000A01000000") << 0xe658 << true;
    // Node-ID formulas in both COB-IDs make the result invalid, and crc -1 skips the CRC
    // comparison.
    QTest::newRow("node-relative COB-IDs")
        << QStringList{"1", "25", "20", "254", "0xff + 2 * $NODEID", "0x100 + 2 * $NODEID"} << QStringList{}
        << QByteArray::fromHex("011900140000000000000000 00") << -1 << false;
    // COB-IDs of 0x80000000 likewise make the result invalid, here with 0x1234 as the second
    // value.
    QTest::newRow("disabled COB-IDs")
        << QStringList{"2", "0x1234", "20", "254", "0x80000000", "0x80000000"} << QStringList{}
        << QByteArray::fromHex("02341214000000000000000000") << -1 << false;
}

// Runs each data row on SRDO 1. It compares the byte image as spaced hex, so a mismatch shows
// which byte differs. It then checks the validity flag, the CRC and, after btnRecalc, the single
// table row.
void TestSafetyConfigurationSignatureForm::signature()
{
    QFETCH(QStringList, communication);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, bytes);
    QFETCH(int, crc);
    QFETCH(bool, valid);
    Signatures s;
    QVERIFY(s.open());
    QVERIFY(s.addSrdo(1, communication, entries));
    // isValid starts as true so that invalid rows prove the call clears it. It is set to true
    // again before calculateSignature for the same reason.
    bool isValid = true;
    QCOMPARE(s.form->signatureBytes(1, &isValid).toHex(' '), bytes.toHex(' '));
    QCOMPARE(isValid, valid);
    isValid = true;
    const quint16 signature = s.form->calculateSignature(1, &isValid);
    if (crc >= 0)
        QCOMPARE(signature, quint16(crc));
    s.press("btnRecalc");
    // A valid signature is shown as "0x" plus four lower-case hex digits; crc 58968 becomes
    // "0xe658". An invalid one shows the fixed text instead.
    QCOMPARE(s.rows(), (QList<QStringList>{{"1", valid ? QStringLiteral("0x%1").arg(crc, 4, 16, QLatin1Char('0'))
                                                         : QStringLiteral("Cannot be calculated.")}}));
}

void TestSafetyConfigurationSignatureForm::loadShowsStoredSignatures()
{
    Signatures s;
    QVERIFY(s.open());
    // Sub-index 2 gets 0x12345, wider than 16 bits, and sub-index 7 gets decimal 1234. Both must
    // show in hex after the reload.
    QVERIFY(s.project.setValue(0, 0x13FF, 1, "0xC400"));
    QVERIFY(s.project.setValue(0, 0x13FF, 2, "0x12345"));
    QVERIFY(s.project.setValue(0, 0x13FF, 7, "1234"));
    QVERIFY(s.form->loadData());
    // Sub-index 0 is no signature; values are shown cut to 16 bits.
    QCOMPARE(s.rows(), (QList<QStringList>{{"1", "0xc400"}, {"2", "0x2345"}, {"7", "0x04d2"}}));
    // The SRDO number cell has no flags at all, while the signature cell can be edited.
    QCOMPARE(s.table()->item(0, 0)->flags(), Qt::NoItemFlags);
    QVERIFY(s.table()->item(0, 1)->flags() & Qt::ItemIsEditable);
}

void TestSafetyConfigurationSignatureForm::recalcMarksWhatCannotBeCalculated()
{
    Signatures s;
    QVERIFY(s.open());
    // SRDO 1 has node-relative COB-IDs, SRDO 2 disabled ones, SRDO 4 plain values and SRDO 5 a
    // COB-ID of 0. Only SRDO 4 gets a value.
    QVERIFY(s.addSrdo(1, {"1", "25", "20", "254", "0xff + 2 * $NODEID", "0x100 + 2 * $NODEID"}, {}));
    QVERIFY(s.addSrdo(2, {"2", "25", "20", "254", "0x80000000", "0x80000000"}, {}));
    QVERIFY(s.addSrdo(4, plainSrdo, {}));
    QVERIFY(s.addSrdo(5, {"1", "25", "20", "254", "0x109", "0"}, {}));
    s.press("btnRecalc");
    const QString cannot = QStringLiteral("Cannot be calculated.");
    QCOMPARE(s.rows(), (QList<QStringList>{{"1", cannot}, {"2", cannot}, {"4", "0xe658"}, {"5", cannot}}));
    // The tooltip of a failed row gives the reason the signature could not be calculated.
    QCOMPARE(s.table()->item(0, 1)->toolTip(),
             QStringLiteral("Either a COB-ID is 0 or contains a formular with the node-Id."));

    // Only the calculated signature is taken over.
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Ok);
    s.press("btnTakeOver");
    // Even with four rows there is only the one confirmation box.
    QCOMPARE(answerer.count(), 1);
    // Sub-index 4 is created for SRDO 4. Sub-index 1 keeps 0x1234 because its row failed, and no
    // sub-index appears for SRDOs 2 or 5.
    QCOMPARE(s.project.db.getSubIndexList(0, 0x13FF), (QList<quint8>{0, 1, 4}));
    QCOMPARE(s.value(4), QStringLiteral("0xe658"));
    QCOMPARE(s.value(1), QStringLiteral("0x1234"));
}

void TestSafetyConfigurationSignatureForm::takeOverWritesAndCreates()
{
    Signatures s;
    QVERIFY(s.open());
    QVERIFY(s.addSrdo(1, plainSrdo, {"0x60000108", "0x60000208"}));
    QVERIFY(s.addSrdo(3, plainSrdo, {}));
    s.press("btnRecalc");
    // SRDO 1 with its two mapped entries gives 0xc400; SRDO 3 with none gives 0xe658.
    QCOMPARE(s.rows(), (QList<QStringList>{{"1", "0xc400"}, {"3", "0xe658"}}));
    // A typed value is taken over as it stands.
    s.table()->item(1, 1)->setText("1234");
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Ok);
    s.press("btnTakeOver");
    QCOMPARE(answerer.count(), 1);
    // The confirmation box asks this exact question.
    QCOMPARE(answerer.seen().first().text,
             QStringLiteral("Do you really want to take over these values into the sub indices?"));
    QCOMPARE(s.value(1), QStringLiteral("0xc400"));
    QCOMPARE(s.value(3), QStringLiteral("1234"));
    // Sub-index 3 did not exist before the take-over. It is created with a name built from the
    // SRDO number, data type 6 and read-write access.
    ObjectDataBase::SUBINDEX_DATA_T created;
    QVERIFY(s.project.db.getSubIndex(0, 0x13FF, 3, created));
    QCOMPARE(created.name, QStringLiteral("SRDO3 Signature"));
    QCOMPARE(created.datatype, quint16(6));
    QCOMPARE(created.accesstype, QStringLiteral("rw"));
    // The entry count is not the mask's business.
    QCOMPARE(s.value(0), QStringLiteral("1"));
}

// Cancel on the confirmation writes nothing, so sub-index 1 keeps 0x1234 although the recalculated
// value differs.
void TestSafetyConfigurationSignatureForm::takeOverAsksFirst()
{
    Signatures s;
    QVERIFY(s.open());
    QVERIFY(s.addSrdo(1, plainSrdo, {}));
    s.press("btnRecalc");
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Cancel);
    s.press("btnTakeOver");
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(s.value(1), QStringLiteral("0x1234"));
}

void TestSafetyConfigurationSignatureForm::takeOverRefusesMoreThanSixteenBits()
{
    Signatures s;
    QVERIFY(s.open());
    QVERIFY(s.addSrdo(1, plainSrdo, {}));
    QVERIFY(s.addSrdo(2, plainSrdo, {}));
    s.press("btnRecalc");
    // The typed 0x10000 for SRDO 2 does not fit 16 bits.
    s.table()->item(1, 1)->setText("0x10000");
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Ok);
    s.press("btnTakeOver");
    // The second box, shown after the confirmation, reports the oversized value. Nothing is
    // written: not SRDO 1's valid value and no new sub-index 2.
    QCOMPARE(answerer.count(), 2);
    QVERIFY(answerer.seen().at(1).text.startsWith("CRC of SRDO 2: 0x10000 is larger than 0xffff"));
    QCOMPARE(s.project.db.getSubIndexList(0, 0x13FF), (QList<quint8>{0, 1}));
    QCOMPARE(s.value(1), QStringLiteral("0x1234"));
}

void TestSafetyConfigurationSignatureForm::emptyLine()
{
    Signatures s;
    QVERIFY(s.open());
    // An object at 0x1300 with no SRDO beside it gives an empty table. Take-over then leaves
    // 0x13FF as it was.
    QVERIFY(s.project.addObject(0, 0x1300, "GFC parameter", {0}));
    s.press("btnRecalc");
    QCOMPARE(s.table()->rowCount(), 0);
    DialogAnswerer answerer;
    answerer.pressStandardButton(QMessageBox::Ok);
    s.press("btnTakeOver");
    QCOMPARE(s.project.db.getSubIndexList(0, 0x13FF), (QList<quint8>{0, 1}));
    QCOMPARE(s.value(1), QStringLiteral("0x1234"));
}

QTEST_MAIN(TestSafetyConfigurationSignatureForm)
#include "tst_safetyconfigurationsignatureform.moc"
