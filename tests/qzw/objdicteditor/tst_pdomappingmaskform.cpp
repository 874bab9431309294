#include "dialoganswerer.h"
#include "pdomappingmaskform.h"
#include "projectfixture.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QSignalSpy>

namespace {

// Holds one project and the form under test. The form is rebuilt by each load, so one test can
// load several PDO kinds against the same database.
struct Mask
{
    ProjectFixture project;
    // Empty until load succeeds, so the table and selection helpers below need a prior load.
    std::unique_ptr<PdoMappingMaskForm> mask;

    bool open() { return project.open({0}); }

    // A mappable sub-object of 0x2000+offset sub-index 1.
    // An application variable by default: the only kind an SRDO takes.
    bool addMappable(quint16 index, quint16 type, PDOMapping::PDOMappingType mapping, const QString &access,
                     const QString &name = QStringLiteral("Signal"), quint8 implementation = 2)
    {
        if (!project.db.hasIndex(0, index) && !project.addObject(0, index, QStringLiteral("Object"), {0}, 9))
            return false;
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = name;
        sub.datatype = type;
        sub.pdomapping = PDOMapping(mapping);
        sub.accesstype = access;
        sub.implementation = implementation;
        return project.db.addSubIndex(0, index, 1, sub);
    }

    // A mapping object with sub-index 0 holding count and the given entries.
    bool addMapping(quint16 index, const QString &count, const QStringList &entries, const QString &access = "const")
    {
        // Sub-index 0 takes count as given, without checking it against entries. saveDynamic
        // relies on this to store a count of 2 over three entries.
        if (!project.addObject(0, index, QStringLiteral("Mapping"), {}, 9))
            return false;
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.defaultvalue = count;
        sub.accesstype = access;
        if (!project.db.addSubIndex(0, index, 0, sub))
            return false;
        // The same sub is reused, so every entry keeps the access type of sub-index 0. Entry i
        // goes to sub-index i+1.
        for (int i = 0; i < entries.size(); ++i) {
            sub.defaultvalue = entries[i];
            if (!project.db.addSubIndex(0, index, quint8(i + 1), sub))
                return false;
        }
        return true;
    }

    // The kind is fixed at construction, and loadData runs last. The && chain stops at the first
    // failing step and returns false, which can leave the form only partly configured.
    bool load(int kind, quint16 index)
    {
        mask = std::make_unique<PdoMappingMaskForm>(kind);
        mask->setIndex(index);
        return mask->setLine(0) && mask->setDatabase(&project.db) && mask->loadData();
    }

    // Returns null if the form has no child with this object name.
    QTableWidget *mappable() const { return mask->findChild<QTableWidget *>("tblMappableObjects"); }
    QTableWidget *mapped() const { return mask->findChild<QTableWidget *>("tblMappedObjects"); }

    // Yields one string per row and an empty string for a missing cell, so list positions stay
    // aligned with table rows.
    QStringList column(QTableWidget *table, int column) const
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        return texts;
    }

    // Clears the selection first so only the given rows end up selected. Each row is selected
    // across columns 0 to 3.
    void selectMappable(const QList<int> &rows)
    {
        mappable()->clearSelection();
        for (int row : rows)
            mappable()->setRangeSelected(QTableWidgetSelectionRange(row, 0, row, 3), true);
    }

    // Rows are selected in the order given, which lets removeRows compare ascending and descending
    // selections.
    void selectMapped(const QList<int> &rows)
    {
        mapped()->clearSelection();
        for (int row : rows)
            mapped()->setRangeSelected(QTableWidgetSelectionRange(row, 0, row, 3), true);
    }
};

} // namespace

class TestPdoMappingMaskForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function.
    void init() { QCoreApplication::setApplicationName("CANopen Zymoplan"); }
    void dummyRows_data();
    void dummyRows();
    void offeredByAccessAndAttribute_data();
    void offeredByAccessAndAttribute();
    void bitLimit_data();
    void bitLimit();
    void entryLimit();
    void damTakesOneEntry();
    void saveStatic();
    void saveDynamic();
    void entryTexts();
    void unchangedStaticReplacesNothing();
    void reorder();
    void removeRows_data();
    void removeRows();
    void moveWithoutSelection();
};

// Only the RPDO row expects dummy entries. The indexes are the first RPDO, TPDO and SRDO mapping
// objects.
void TestPdoMappingMaskForm::dummyRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("dummies");
    QTest::newRow("RPDO") << int(PdoMappingMaskForm::RPDO) << 0x1600 << true;
    QTest::newRow("TPDO") << int(PdoMappingMaskForm::TPDO) << 0x1A00 << false;
    QTest::newRow("SRDO") << int(PdoMappingMaskForm::SRDO) << 0x1381 << false;
}

void TestPdoMappingMaskForm::dummyRows()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(bool, dummies);
    Mask m;
    QVERIFY(m.open());
    QVERIFY(m.addMappable(0x2000, 7, PDOMapping::Optional, "rw"));
    // setDescriptionSetting takes no line argument, so the current line is set to 0 first.
    m.project.db.setCurrentLine(0);
    for (int i = 1; i <= 7; ++i)
        QVERIFY(m.project.db.setDescriptionSetting(QStringLiteral("Dummy000%1").arg(i), "1"));
    // Default const access with no entries gives an empty static mapping. Unlike the rw mappings
    // in saveDynamic and entryTexts, no Empty Mapping Entry row is expected.
    QVERIFY(m.addMapping(quint16(index), "0", {}));
    QVERIFY(m.load(kind, quint16(index)));
    QStringList expected = {"Object:Signal"};
    if (dummies)
        expected += QStringList{"Dummy BOOLEAN",   "Dummy INTEGER8",   "Dummy INTEGER16", "Dummy INTEGER32",
                                "Dummy UNSIGNED8", "Dummy UNSIGNED16", "Dummy UNSIGNED32"};
    // Column 3 lists the object first, then one dummy per enabled Dummy000n setting, in the order
    // 1 to 7.
    QCOMPARE(m.column(m.mappable(), 3), expected);
}

// Each row states whether the single sub-object appears among the mappable rows of an RPDO, a TPDO
// and an SRDO. For example, "ro TPDO" is offered to TPDO and SRDO but not to RPDO.
void TestPdoMappingMaskForm::offeredByAccessAndAttribute_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<int>("mapping");
    QTest::addColumn<bool>("rpdo");
    QTest::addColumn<bool>("tpdo");
    QTest::addColumn<bool>("srdo");
    QTest::addColumn<int>("implementation");
    QTest::newRow("rww default") << "rww" << int(PDOMapping::Default) << true << false << true << 2;
    QTest::newRow("ro TPDO") << "ro" << int(PDOMapping::TPDO) << false << true << true << 2;
    QTest::newRow("rw RPDO") << "rw" << int(PDOMapping::RPDO) << true << false << true << 2;
    QTest::newRow("const optional") << "const" << int(PDOMapping::Optional) << false << false << false << 2;
    QTest::newRow("rw forbidden") << "rw" << int(PDOMapping::NoMapping) << false << false << false << 2;
    // Generation takes only application variables into SRDOs (0x1001 is a managed variable).
    QTest::newRow("managed variable") << "rw" << int(PDOMapping::Optional) << true << true << false << 0;
    QTest::newRow("managed constant") << "ro" << int(PDOMapping::Optional) << false << true << false << 1;
}

void TestPdoMappingMaskForm::offeredByAccessAndAttribute()
{
    QFETCH(QString, access);
    QFETCH(int, mapping);
    QFETCH(bool, rpdo);
    QFETCH(bool, tpdo);
    QFETCH(bool, srdo);
    QFETCH(int, implementation);
    Mask m;
    QVERIFY(m.open());
    QVERIFY(m.addMappable(0x2000, 5, PDOMapping::PDOMappingType(mapping), access, QStringLiteral("Signal"),
                          quint8(implementation)));
    // All three mapping objects share one database. Each load replaces the form, so every kind
    // sees the same sub-object.
    QVERIFY(m.addMapping(0x1600, "0", {}));
    QVERIFY(m.addMapping(0x1A00, "0", {}));
    QVERIFY(m.addMapping(0x1381, "0", {}));
    QVERIFY(m.load(PdoMappingMaskForm::RPDO, 0x1600));
    QCOMPARE(m.mappable()->rowCount(), rpdo ? 1 : 0);
    QVERIFY(m.load(PdoMappingMaskForm::TPDO, 0x1A00));
    QCOMPARE(m.mappable()->rowCount(), tpdo ? 1 : 0);
    QVERIFY(m.load(PdoMappingMaskForm::SRDO, 0x1381));
    QCOMPARE(m.mappable()->rowCount(), srdo ? 1 : 0);
}

// added is how many of the three selected objects reach the mapped table. Classic CAN takes 2 and
// shows one refusal; CAN FD and SRDO take all 3 with no dialog.
void TestPdoMappingMaskForm::bitLimit_data()
{
    QTest::addColumn<QString>("canFd");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("classic") << "0" << int(PdoMappingMaskForm::RPDO) << 2 << "Only 64 bits are allowed for a PDO.";
    QTest::newRow("CAN FD") << "1" << int(PdoMappingMaskForm::RPDO) << 3 << "";
    QTest::newRow("SRDO") << "0" << int(PdoMappingMaskForm::SRDO) << 3 << "";
}

void TestPdoMappingMaskForm::bitLimit()
{
    QFETCH(QString, canFd);
    QFETCH(int, kind);
    QFETCH(int, added);
    QFETCH(QString, refusal);
    Mask m;
    QVERIFY(m.open());
    // canfd_supported drives bitLimit: "1" gives 512, anything else 64, as checked below.
    QVERIFY(m.project.db.setGeneralSetting("canfd_supported", canFd));
    for (quint16 index : {0x2000, 0x2001, 0x2002})
        QVERIFY(m.addMappable(index, 7, PDOMapping::Optional, "rw"));
    const quint16 mapping = kind == PdoMappingMaskForm::SRDO ? 0x1381 : 0x1600;
    QVERIFY(m.addMapping(mapping, "0", {}));
    QVERIFY(m.load(kind, mapping));
    QCOMPARE(m.mask->bitLimit(), quint16(canFd == "1" ? 512 : 64));
    // Created before the add so it captures any message box the add raises.
    DialogAnswerer answerer;
    // Three at once on the empty PDO.
    m.selectMappable({0, 1, 2});
    m.mask->addMappableObject();
    QCOMPARE(m.mapped()->rowCount(), added);
    QCOMPARE(answerer.count(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty()) {
        QCOMPARE(answerer.seen().first().title, QStringLiteral("PDO Mapping"));
        QCOMPARE(answerer.seen().first().text, QStringLiteral("Size of mapped objects exceeds limit."));
        QCOMPARE(answerer.seen().first().informativeText, refusal);
    }
}

// CAN FD is on, so the bit limit is the larger one. The 63 prefilled entries leave room for
// exactly one more before the entry-count check refuses.
void TestPdoMappingMaskForm::entryLimit()
{
    Mask m;
    QVERIFY(m.open());
    QVERIFY(m.project.db.setGeneralSetting("canfd_supported", "1"));
    QVERIFY(m.addMappable(0x2000, 1, PDOMapping::Optional, "rw"));
    QStringList entries;
    for (int i = 0; i < 63; ++i)
        entries << "0x20000101";
    QVERIFY(m.addMapping(0x1600, "63", entries));
    QVERIFY(m.load(PdoMappingMaskForm::RPDO, 0x1600));
    DialogAnswerer answerer;
    m.selectMappable({0});
    m.mask->addMappableObject();
    QCOMPARE(m.mapped()->rowCount(), 64);
    QCOMPARE(answerer.count(), 0);
    // The second add is refused with the count message and leaves 64 rows.
    m.mask->addMappableObject();
    QCOMPARE(m.mapped()->rowCount(), 64);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Number of mapped objects exceeds limit."));
}

// A mapping count of 255 puts DAM first in the form's combo box. Two objects are selected, but
// only one is accepted, and one dialog explains the MPDO limit.
void TestPdoMappingMaskForm::damTakesOneEntry()
{
    Mask m;
    QVERIFY(m.open());
    QVERIFY(m.addMappable(0x2000, 5, PDOMapping::Optional, "rw"));
    QVERIFY(m.addMappable(0x2001, 5, PDOMapping::Optional, "rw"));
    QVERIFY(m.addMapping(0x1A00, "255", {}));
    QVERIFY(m.load(PdoMappingMaskForm::TPDO, 0x1A00));
    QCOMPARE(m.mask->findChild<QComboBox *>("comboBox")->itemText(0), QStringLiteral("DAM"));
    DialogAnswerer answerer;
    m.selectMappable({0, 1});
    m.mask->addMappableObject();
    QCOMPARE(m.mapped()->rowCount(), 1);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.seen().first().informativeText, QStringLiteral("Only 1 mapped objects is supported by an MPDO."));
    QVERIFY(m.mask->saveData());
    // Saving keeps sub-index 0 at 255 rather than replacing it with the number of mapped rows.
    QCOMPARE(m.project.db.getSubIndexDefaultValue(0, 0x1A00, 0), QStringLiteral("255"));
}

// Deleting rows 3 and 4 of five lowers the active count to 3. Saving writes count 3 and leaves
// only sub-indexes 1 to 3 of the entries.
void TestPdoMappingMaskForm::saveStatic()
{
    Mask m;
    QVERIFY(m.open());
    QVERIFY(m.addMapping(0x1A00, "5", {"0x20000108", "0x20010108", "0x20020108", "0x20030108", "0x20040108"}));
    QVERIFY(m.load(PdoMappingMaskForm::TPDO, 0x1A00));
    m.selectMapped({3, 4});
    m.mask->deleteMappedObject();
    QCOMPARE(m.mask->findChild<QSpinBox *>("spActiveMapping")->value(), 3);
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.project.db.getSubIndexDefaultValue(0, 0x1A00, 0), QStringLiteral("3"));
    QCOMPARE(m.project.db.getSubIndexList(0, 0x1A00, 0), (QList<quint8>{0, 1, 2, 3}));
}

// rw access on the mapping object selects combo index 1, which the comment below calls dynamic
// mapping. The count of 2 is saved unchanged even though three entries exist.
void TestPdoMappingMaskForm::saveDynamic()
{
    Mask m;
    QVERIFY(m.open());
    QVERIFY(m.addMapping(0x1600, "2", {"0x20000108", "0x20010108", "0x20020108"}, "rw"));
    QVERIFY(m.load(PdoMappingMaskForm::RPDO, 0x1600));
    QCOMPARE(m.mask->findChild<QComboBox *>("comboBox")->currentIndex(), 1);
    // Dynamic mapping offers the empty entry.
    QCOMPARE(m.column(m.mappable(), 3).value(0), QStringLiteral("Empty Mapping Entry"));
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.project.db.getSubIndexDefaultValue(0, 0x1600, 0), QStringLiteral("2"));
    QCOMPARE(m.project.db.getSubIndexList(0, 0x1600, 0), (QList<quint8>{0, 1, 2, 3}));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    // Entry 3 lies beyond the count, yet it is still written as rw with implementation 0.
    QVERIFY(m.project.db.getSubIndex(0, 0x1600, 3, sub));
    QCOMPARE(sub.accesstype, QStringLiteral("rw"));
    QCOMPARE(int(sub.implementation), 0);
}

void TestPdoMappingMaskForm::entryTexts()
{
    Mask m;
    QVERIFY(m.open());
    // Added with a default INDEX_DATA_T and no name, so the mappable text falls back to "unnamed
    // object".
    ObjectDataBase::INDEX_DATA_T profileObject;
    QVERIFY(m.project.db.addIndex(0, 0x6000, profileObject));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.pdomapping = PDOMapping(PDOMapping::Optional);
    sub.accesstype = "rw";
    sub.name = "Input";
    QVERIFY(m.project.db.addSubIndex(0, 0x6000, 1, sub));
    m.project.db.setCurrentLine(0);
    // Only Dummy0005 is enabled, so a single dummy row, UNSIGNED8, is offered.
    QVERIFY(m.project.db.setDescriptionSetting("Dummy0005", "1"));
    QVERIFY(m.addMapping(0x1600, "0", {}, "rw"));
    QVERIFY(m.load(PdoMappingMaskForm::RPDO, 0x1600));
    // Row order is object, then dummies, then the empty entry. The three selected rows are saved
    // as entries 1 to 3 in that order.
    QCOMPARE(m.column(m.mappable(), 3), (QStringList{"unnamed object:Input", "Dummy UNSIGNED8", "Empty Mapping Entry"}));
    m.selectMappable({0, 1, 2});
    m.mask->addMappableObject();
    QVERIFY(m.mask->saveData());
    QCOMPARE(m.project.db.getSubIndexDefaultValue(0, 0x1600, 1), QStringLiteral("0x60000108"));
    // The dummy is saved with a 0x5 index part and a name and datatype of its own, which are
    // checked below.
    QCOMPARE(m.project.db.getSubIndexDefaultValue(0, 0x1600, 2), QStringLiteral("0x50008"));
    QCOMPARE(m.project.db.getSubIndexDefaultValue(0, 0x1600, 3), QStringLiteral("0x0000"));
    ObjectDataBase::SUBINDEX_DATA_T entry;
    QVERIFY(m.project.db.getSubIndex(0, 0x1600, 2, entry));
    QCOMPARE(entry.name, QStringLiteral("Mapping Entry 2"));
    QCOMPARE(entry.datatype, quint16(7));
    // Reloaded, the entries show their names.
    QVERIFY(m.mask->loadData());
    // After reload the dummy entry shows as "Dummy Mapping" rather than its type name.
    QCOMPARE(m.column(m.mapped(), 3), (QStringList{"unnamed object:Input", "Dummy Mapping", "Empty Mapping Entry"}));
}

// Marks sub-indexes 0 to 2 as implementation 1 by rewriting them. Saving an unchanged static
// mapping must then emit no updateNotify and keep its entries.
void TestPdoMappingMaskForm::unchangedStaticReplacesNothing()
{
    Mask m;
    QVERIFY(m.open());
    QVERIFY(m.addMapping(0x1A00, "2", {"0x20000108", "0x20010108"}));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    for (quint8 i : {0, 1, 2}) {
        QVERIFY(m.project.db.getSubIndex(0, 0x1A00, i, sub));
        sub.implementation = 1;
        QVERIFY(m.project.db.addSubIndex(0, 0x1A00, i, sub));
    }
    QVERIFY(m.load(PdoMappingMaskForm::TPDO, 0x1A00));
    // The spy is attached after load, so only signals from saveData are counted.
    QSignalSpy changes(&m.project.db, &ObjectDataBase::updateNotify);
    QVERIFY(m.mask->saveData());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m.project.db.getSubIndexDefaultValue(0, 0x1A00, 2), QStringLiteral("0x20010108"));
}

void TestPdoMappingMaskForm::reorder()
{
    Mask m;
    QVERIFY(m.open());
    QVERIFY(m.addMapping(0x1A00, "5", {"0x20000108", "0x20010108", "0x20020108", "0x20030108", "0x20040108"}));
    QVERIFY(m.load(PdoMappingMaskForm::TPDO, 0x1A00));
    m.selectMapped({1, 2, 3, 4});
    // Reversing rows 1 to 4 leaves row 0 in place: 2000, 2004, 2003, 2002, 2001.
    m.mask->reverseMappedObjects();
    QCOMPARE(m.column(m.mapped(), 0), (QStringList{"0x2000", "0x2004", "0x2003", "0x2002", "0x2001"}));
    m.selectMapped({0, 1, 2, 3, 4});
    m.mask->shuffleMappedObjects();
    QStringList shuffled = m.column(m.mapped(), 0);
    shuffled.sort();
    // A shuffle is random, so only the set of indexes is compared after sorting.
    QCOMPARE(shuffled, (QStringList{"0x2000", "0x2001", "0x2002", "0x2003", "0x2004"}));
    m.selectMapped({2});
    const QString moved = m.column(m.mapped(), 0).at(2);
    // The following downs move the same object, so the selection must follow the moved row. It
    // goes from row 2 up to 1, then down twice to 3.
    m.mask->upMappedObject();
    QCOMPARE(m.column(m.mapped(), 0).at(1), moved);
    m.mask->downMappedObject();
    m.mask->downMappedObject();
    QCOMPARE(m.column(m.mapped(), 0).at(3), moved);
}

// The same rows in opposite order must remove the same entries.
void TestPdoMappingMaskForm::removeRows_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("ascending") << QList<int>{1, 4};
    QTest::newRow("descending") << QList<int>{4, 1};
}

void TestPdoMappingMaskForm::removeRows()
{
    QFETCH(QList<int>, rows);
    Mask m;
    QVERIFY(m.open());
    QVERIFY(m.addMapping(0x1A00, "6",
                         {"0x20000108", "0x20010108", "0x20020108", "0x20030108", "0x20040108", "0x20050108"}));
    QVERIFY(m.load(PdoMappingMaskForm::TPDO, 0x1A00));
    m.selectMapped(rows);
    m.mask->deleteMappedObject();
    // Rows 1 and 4 are removed, which is 0x2001 and 0x2004, whatever the selection order.
    QCOMPARE(m.column(m.mapped(), 0), (QStringList{"0x2000", "0x2002", "0x2003", "0x2005"}));
}

void TestPdoMappingMaskForm::moveWithoutSelection()
{
    Mask m;
    QVERIFY(m.open());
    QVERIFY(m.addMapping(0x1A00, "2", {"0x20000108", "0x20010108"}));
    QVERIFY(m.load(PdoMappingMaskForm::TPDO, 0x1A00));
    // With nothing selected, both moves must leave the order as loaded.
    m.mapped()->clearSelection();
    m.mask->upMappedObject();
    m.mask->downMappedObject();
    QCOMPARE(m.column(m.mapped(), 0), (QStringList{"0x2000", "0x2001"}));
}

QTEST_MAIN(TestPdoMappingMaskForm)
#include "tst_pdomappingmaskform.moc"
