#include "database/perlinelist.h"

#include <QTest>

Q_DECLARE_METATYPE(LineType)

// The one rule of per-line lists: element k belongs to the k-th project line in ascending
// order; a missing element is the last one, an empty one the item's default.
class tst_PerLineList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void elements_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<quint8>>("lines");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QStringList>("expected");
        const QList<quint8> gap{0, 2};
        QTest::newRow("by position, not by number") << "11,22,33" << gap << "0" << QStringList{"11", "22"};
        QTest::newRow("missing takes the last") << "12" << QList<quint8>{0, 1, 3} << "0" << QStringList{"12", "12", "12"};
        QTest::newRow("trailing comma: default") << "12," << QList<quint8>{0, 1} << "10" << QStringList{"12", "10"};
        QTest::newRow("blank element: default") << "4, ,6" << QList<quint8>{0, 1, 3} << "5" << QStringList{"4", "5", "6"};
        QTest::newRow("nothing stored") << "" << QList<quint8>{1} << "10" << QStringList{"10"};
        QTest::newRow("no default for names") << "fctA," << gap << "" << QStringList{"fctA", ""};
        QTest::newRow("clipboard nodes are no lines") << "1,2" << QList<quint8>{0, 254, 255} << "0" << QStringList{"1"};
    }

    void elements()
    {
        QFETCH(QString, stored);
        QFETCH(QList<quint8>, lines);
        QFETCH(QString, defaultValue);
        QFETCH(QStringList, expected);
        const PerLineList list(stored, lines, defaultValue);
        QCOMPARE(list.elements(), expected);
    }

    void changes()
    {
        // lines 0 and 2 own "a" and "b"; line 1 comes between them with the element it read
        QCOMPARE(PerLineList("a,b", {0, 1, 2}, "0").withLineAdded(1), QStringLiteral("a,b,b"));
        QCOMPARE(PerLineList("a", {0, 1}, "0").withLineAdded(1), QStringLiteral("a,a"));
        QCOMPARE(PerLineList("", {0, 1}, "0").withLineAdded(1), QString());
        // removing line 2 of 0, 2, 5 moves line 5's element down
        QCOMPARE(PerLineList("a,b,c", {0, 2, 5}, "0").withLineRemoved(2), QStringLiteral("a,c"));
        QCOMPARE(PerLineList("a", {0, 2}, "0").withLineRemoved(2), QStringLiteral("a"));
        // writing line 3 of 0, 3 fills nothing between: it is the second line
        QCOMPARE(PerLineList("", {0, 3}, "0").withElement(3, "x"), QStringLiteral(",x"));
        QCOMPARE(PerLineList("7", {0, 1, 2}, "0").withElement(2, "x"), QStringLiteral("7,7,x"));
        QCOMPARE(PerLineList("1,2,3,4", {0, 2}, "0").trimmed(), QStringLiteral("1,2"));
        QCOMPARE(PerLineList("1", {0, 2}, "0").trimmed(), QStringLiteral("1"));
    }

    void lineTypes()
    {
        QCOMPARE(ProjectLines::lineType("5"), LineType::CANopenJ1939);
        QCOMPARE(ProjectLines::lineType(" 2 "), LineType::J1939);
        QCOMPARE(ProjectLines::lineType("0x1"), LineType::Unknown);
        QCOMPARE(ProjectLines::lineType("3"), LineType::Unknown);
        QVERIFY(ProjectLines::carriesCANopen(LineType::CANopenJ1939) && ProjectLines::carriesJ1939(LineType::CANopenJ1939));
        QVERIFY(!ProjectLines::carriesJ1939(LineType::RawCAN));
        QCOMPARE(ProjectLines::fromNodes({255, 3, 0, 31, 32}), (QList<quint8>{0, 3, 31}));
    }

    // Which content each line type takes: objects with CANopen (a J1939 line too while it
    // serves them as CiA 510 SDO server), PGNs with J1939, CAN-IDs with raw CAN; an untyped
    // line nothing.
    void takes_data()
    {
        QTest::addColumn<LineType>("type");
        QTest::addColumn<bool>("objects");
        QTest::addColumn<bool>("objectsWithCia510Server");
        QTest::addColumn<bool>("pgns");
        QTest::addColumn<bool>("canIds");
        QTest::newRow("no type") << LineType::Unknown << false << false << false << false;
        QTest::newRow("CANopen") << LineType::CANopen << true << true << false << false;
        QTest::newRow("J1939") << LineType::J1939 << false << true << true << false;
        QTest::newRow("raw CAN") << LineType::RawCAN << false << false << false << true;
        QTest::newRow("CANopen and J1939") << LineType::CANopenJ1939 << true << true << true << false;
    }

    void takes()
    {
        QFETCH(LineType, type);
        QFETCH(bool, objects);
        QFETCH(bool, objectsWithCia510Server);
        QFETCH(bool, pgns);
        QFETCH(bool, canIds);
        QCOMPARE(ProjectLines::takes(type, LineContent::Objects, false), objects);
        QCOMPARE(ProjectLines::takes(type, LineContent::Objects, true), objectsWithCia510Server);
        for (const bool cia510Server : {false, true}) {
            QCOMPARE(ProjectLines::takes(type, LineContent::Pgns, cia510Server), pgns);
            QCOMPARE(ProjectLines::takes(type, LineContent::CanIds, cia510Server), canIds);
        }
    }
};

QTEST_GUILESS_MAIN(tst_PerLineList)
#include "tst_perlinelist.moc"
