#include "annextestsupport.h"

#include "exchange/boatxmlimporter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace AnnexTest;

class tst_BoatXMLImporter : public QObject
{
    Q_OBJECT

private:
    Run import(const QByteArray &xml)
    {
        const QString path = dir.filePath(QStringLiteral("pgns.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Run();
        file.write(xml);
        file.close();
        BoatXMLImporter importer;
        return run(importer, db.get(), path);
    }

    QTemporaryDir dir;
    std::unique_ptr<ObjectDataBase> db;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(Staging, ObjectDataBase::NODE_DATA_T()));
    }
    void cleanup() { db.reset(); }

    void groupsAndFields();
    void brokenDocumentsChangeNothing_data();
    void brokenDocumentsChangeNothing();
    void corpus();
};

void tst_BoatXMLImporter::groupsAndFields()
{
    // A group the line had before, without SPNs, goes too.
    ObjectDataBase::PGN old;
    old.name = QStringLiteral("Old");
    old.direction = TX;
    QVERIFY(db->addPGN(Staging, 0xEF00, old));

    const Run result = import(
        "<?xml version=\"1.0\"?><PGNDefinitions><PGNs>"
        "<PGNInfo><PGN>59392</PGN><Description>ISO Acknowledgement</Description><Fields>"
        "<Field><Order>1</Order><Name>Control</Name><BitLength>8</BitLength><Signed>false</Signed></Field>"
        "<Field><Name>Reserved</Name><BitLength>16</BitLength></Field>"
        "<Field><Name>No length</Name><Signed>false</Signed><BitLength>8</BitLength></Field>"
        "<Field><Name>Group Function</Name><BitLength>0x20</BitLength></Field>"
        "</Fields></PGNInfo>"
        "<PGNInfo><PGN>60928</PGN><Description>Odd</Description><Fields>"
        "<Field><Name>Seventeen</Name><BitLength>17</BitLength></Field></Fields></PGNInfo>"
        "<PGNInfo><PGN>126208</PGN><Description>Empty</Description></PGNInfo>"
        "<PGNInfo><Description>No number</Description><Fields>"
        "<Field><Name>Lost</Name><BitLength>8</BitLength></Field></Fields></PGNInfo>"
        "</PGNs></PGNDefinitions>");
    QVERIFY(result.succeeded);
    QCOMPARE(result.lastProgress, 100);
    QCOMPARE(db->getPGNList(Staging, TX), QList<quint32>{59392});
    ObjectDataBase::PGN pgn;
    QVERIFY(db->getPGN(Staging, 59392, TX, pgn));
    QCOMPARE(pgn.name, QStringLiteral("ISO Acknowledgement"));
    // SPN numbers and positions follow the fields; "Reserved" is managed and unnamed.
    QCOMPARE(describeSPNs(db.get(), 59392),
             QStringLiteral("1 0 Control 5 8 2 control\n2 1 Reserved 6 16 0 \n3 2 Group Function 7 32 2 groupfunction"));
    ObjectDataBase::SPN spn;
    QVERIFY(db->getSPN(Staging, 59392, TX, 3, spn));
    QCOMPARE(spn.slot_df, quint16(55));
    // The removed groups are named, the old one included.
    QCOMPARE(result.errors.size(), 1);
    for (const char *name : {"60928 (Odd)", "126208 (Empty)", "61184 (Old)"})
        QVERIFY2(result.errors.at(0).contains(QLatin1String(name)), qPrintable(result.errors.at(0)));
}

void tst_BoatXMLImporter::brokenDocumentsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("not closed")
        << QByteArray("<PGNs><PGNInfo><PGN>59392</PGN><Description>A</Description>"
                      "<Field><Name>B</Name><BitLength>8</BitLength></Field>\n<PGNInfo>");
    QTest::newRow("document type with entities")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE PGNs [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
                      "<PGNs><PGNInfo><PGN>59392</PGN><Description>&b;</Description></PGNInfo></PGNs>");
}

void tst_BoatXMLImporter::brokenDocumentsChangeNothing()
{
    QFETCH(QByteArray, xml);
    const Run result = import(xml);
    QVERIFY(!result.succeeded);
    QCOMPARE(result.lastProgress, 100);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.at(0).contains(QLatin1String("pgns.xml is no readable NMEA 2000 PGN list (line 2")), qPrintable(result.errors.at(0)));
    QVERIFY(db->getPGNList(Staging, TX).isEmpty());
}

void tst_BoatXMLImporter::corpus()
{
    const QString path = QStringLiteral(QZW_CORPUS_DIR "/nmea2000/pgns.xml");
    if (!QFile::exists(path))
        QSKIP("no NMEA 2000 PGN list in the corpus");
    BoatXMLImporter importer;
    const Run result = run(importer, db.get(), path);
    QVERIFY(result.succeeded);
    const QList<quint32> pgns = db->getPGNList(Staging, TX);
    QVERIFY(!pgns.isEmpty());
    for (const quint32 pgn : pgns) {
        const QList<quint32> spns = db->getSPNList(Staging, pgn, TX);
        QVERIFY(!spns.isEmpty());
        for (const quint32 n : spns) {
            ObjectDataBase::SPN spn;
            QVERIFY(db->getSPN(Staging, pgn, TX, n, spn));
            QVERIFY2(spn.datatype != 0, qPrintable(QStringLiteral("PGN %1 SPN %2").arg(pgn).arg(n)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_BoatXMLImporter)
#include "tst_boatxmlimporter.moc"
