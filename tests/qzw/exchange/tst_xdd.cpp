// CiA 1311 device descriptions: the XDD generator and the XDD import, alone and as a round
// trip.

#include "csvtestsupport.h"

#include "exchange/xddgenerator.h"
#include "exchange/xddimporter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using INDEX = ObjectDataBase::INDEX_DATA_T;
using SUB = ObjectDataBase::SUBINDEX_DATA_T;

namespace {

SUB makeSub(const QString &name, quint16 type, const QString &access,
            const QString &value = QString())
{
    SUB sub;
    sub.name = name;
    sub.datatype = type;
    sub.accesstype = access;
    sub.defaultvalue = value;
    return sub;
}

bool addObject(ObjectDataBase &db, quint8 line, quint16 index, const QString &name, qint32 type,
               quint16 datatype, const QList<SUB> &subs)
{
    INDEX object;
    object.name = name;
    object.objecttype = type;
    object.datatype = datatype;
    if (!db.addIndex(line, index, object))
        return false;
    for (int i = 0; i < subs.size(); ++i) {
        if (!db.addSubIndex(line, index, quint8(i), subs.at(i)))
            return false;
    }
    return true;
}

struct Run
{
    bool succeeded = false;
    QStringList errors;
};

Run importXdd(ObjectDataBase &db, const QString &path, quint8 line)
{
    Run run;
    XDDImporter importer;
    importer.setLine(line);
    importer.setDataBase(&db);
    importer.setFile(path);
    QObject::connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError),
                     [&run](const QString &text) { run.errors.append(text); });
    if (!importer.start())
        return run;
    importer.wait();
    run.succeeded = importer.lastImportSucceeded();
    return run;
}

} // namespace

class TestXdd : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<ObjectDataBase> db;

    // Line 2 of a project: identity with vendor-ID 0x0000ABCD, a VAR, an ARRAY, a RECORD with
    // every access and default case, and an object at 0xC000.
    void fillProject()
    {
        db = std::make_unique<ObjectDataBase>();
        QVERIFY(db->createNewDataBase());
        QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db->setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("line zero"), 0));
        QVERIFY(db->setDescriptionSetting(QStringLiteral("VendorName"), QStringLiteral("Vendor & Co"), 2));
        QVERIFY(db->setDescriptionSetting(QStringLiteral("ProductName"), QStringLiteral("Widget"), 2));
        QVERIFY(addObject(*db, 2, 0x1018, QStringLiteral("Identity"), 9, 5,
                          {makeSub(QStringLiteral("Highest"), 5, QStringLiteral("const"), QStringLiteral("1")),
                           makeSub(QStringLiteral("Vendor-ID"), 7, QStringLiteral("ro"), QStringLiteral("0x0000ABCD"))}));
        QVERIFY(addObject(*db, 2, 0x1017, QStringLiteral("Heartbeat"), 7, 6,
                          {makeSub(QStringLiteral("Heartbeat"), 6, QStringLiteral("rw"), QStringLiteral("100"))}));
        QVERIFY(addObject(*db, 2, 0x1003, QStringLiteral("Errors"), 8, 7,
                          {makeSub(QStringLiteral("Count"), 5, QStringLiteral("rw"), QStringLiteral("0")),
                           makeSub(QStringLiteral("Error $s"), 7, QStringLiteral("ro"))}));
        SUB rww = makeSub(QStringLiteral("rww"), 5, QStringLiteral("rww"), QStringLiteral("7"));
        rww.pdomapping = PDOMapping(PDOMapping::RPDO);
        SUB hidden = makeSub(QStringLiteral("hidden default"), 5, QStringLiteral("rw"), QStringLiteral("9"));
        hidden.defaultineds = false;
        SUB forced = hidden;
        forced.name = QStringLiteral("forced default");
        forced.writedefaulttoeds = 2;
        QVERIFY(addObject(*db, 2, 0x2000, QStringLiteral("Record"), 9, 5,
                          {makeSub(QStringLiteral("Highest"), 5, QStringLiteral("const"), QStringLiteral("3")),
                           rww, hidden, forced}));
        // Limits (one of them node-id dependent) and a sub-object whose limits are off.
        SUB limited = makeSub(QStringLiteral("limited"), 7, QStringLiteral("rw"), QStringLiteral("$NODEID+0x180"));
        limited.limitineds = true;
        limited.lowlimit = QStringLiteral("$NODEID+0x100");
        limited.uplimit = QStringLiteral("0x7FF");
        SUB signedLimited = makeSub(QStringLiteral("signed"), 3, QStringLiteral("rw"), QStringLiteral("-5"));
        signedLimited.limitineds = true;
        signedLimited.lowlimit = QStringLiteral("-100");
        signedLimited.uplimit = QStringLiteral("100");
        SUB unlimited = makeSub(QStringLiteral("unlimited"), 5, QStringLiteral("rw"), QStringLiteral("1"));
        unlimited.lowlimit = QStringLiteral("2");
        unlimited.uplimit = QStringLiteral("3");
        QVERIFY(addObject(*db, 2, 0x2100, QStringLiteral("Limits"), 9, 5,
                          {makeSub(QStringLiteral("Highest"), 5, QStringLiteral("const"), QStringLiteral("3")),
                           limited, signedLimited, unlimited}));
        QVERIFY(addObject(*db, 2, 0xC000, QStringLiteral("Beyond"), 7, 5,
                          {makeSub(QStringLiteral("Beyond"), 5, QStringLiteral("ro"))}));
    }

    QString generate()
    {
        XDDGenerator generator;
        QString error;
        if (!CsvTest::runGenerator(generator, db.get(), dir.path(), QStringLiteral("proj"), 2,
                                   true, &error))
            return QString();
        return dir.filePath(QStringLiteral("0000abcd_proj_2.xdd"));
    }

    QString writeFile(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(text);
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void generatedFile()
    {
        fillProject();
        const QString path = generate();
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());

        QVERIFY(text.startsWith(QLatin1String(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")));
        QVERIFY(text.contains(QLatin1String("<vendorID>0x0000ABCD</vendorID>")));
        QVERIFY(text.contains(QLatin1String("<vendorName>Vendor &amp; Co</vendorName>")));
        QVERIFY(text.contains(QLatin1String("xsi:type=\"ProfileBody_CommunicatioNetwork_CANopenFD\"")));
        QVERIFY(text.contains(QLatin1String("fileName=\"0000abcd_proj_2.xdd\"")));
        QVERIFY(text.contains(QLatin1String("<ProfileName></ProfileName>")));
        QVERIFY(text.contains(QLatin1String(
            "<CANopenFDDataObject index=\"1018\" name=\"Identity\" objectType=\"9\">")));
        QVERIFY(text.contains(QLatin1String(
            "<CANopenFDDataObject index=\"1003\" name=\"Errors\" objectType=\"8\" dataType=\"07\">")));
        QVERIFY(text.contains(QLatin1String("subIndex=\"01\" name=\"Error 1\"")));
        QVERIFY(text.contains(QLatin1String(
            "name=\"rww\" dataType=\"05\" modification=\"true\" accessUSDO=\"rw\" accessPDO=\"r\" defaultValue=\"7\"/>")));
        QVERIFY(text.contains(QLatin1String(
            "name=\"Highest\" dataType=\"05\" modification=\"false\" accessUSDO=\"ro\"")));
        QVERIFY(text.contains(QLatin1String("name=\"hidden default\" dataType=\"05\" modification=\"true\" accessUSDO=\"rw\" accessPDO=\"no\"/>")));
        QVERIFY(text.contains(QLatin1String("name=\"forced default\" dataType=\"05\" modification=\"true\" accessUSDO=\"rw\" accessPDO=\"no\" defaultValue=\"9\"/>")));
        QVERIFY(!text.contains(QLatin1String("index=\"c000\"")));
        QVERIFY(!text.contains(QLatin1String("line zero")));
    }

    void roundTrip()
    {
        fillProject();
        const QString path = generate();
        QVERIFY(!path.isEmpty());

        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        QVERIFY(target->addNode(1, ObjectDataBase::NODE_DATA_T()));
        const Run run = importXdd(*target, path, 1);
        QVERIFY2(run.succeeded, qPrintable(run.errors.join(QLatin1Char('\n'))));
        QCOMPARE(target->getIndexList(1), (QList<quint16>{0x1003, 0x1017, 0x1018, 0x2000, 0x2100}));
        QCOMPARE(target->getDescriptionSetting(QStringLiteral("ProductName"), 1), QStringLiteral("Widget"));

        for (const quint16 index : target->getIndexList(1)) {
            INDEX mine;
            INDEX theirs;
            QVERIFY(db->getIndex(2, index, mine));
            QVERIFY(target->getIndex(1, index, theirs));
            QCOMPARE(theirs.objecttype, mine.objecttype);
            QCOMPARE(theirs.datatype, mine.objecttype == 9 ? quint16(5) : mine.datatype);
            QCOMPARE(theirs.name, mine.name);
        }
        SUB sub;
        QVERIFY(target->getSubIndex(1, 0x1018, 1, sub));
        QCOMPARE(sub.defaultvalue, QStringLiteral("0x0000ABCD"));
        QCOMPARE(sub.datatype, quint16(7));
        QCOMPARE(sub.accesstype, QStringLiteral("ro"));
        QVERIFY(target->getSubIndex(1, 0x1018, 0, sub));
        QCOMPARE(sub.accesstype, QStringLiteral("const"));
        QCOMPARE(sub.implementation, quint8(1));
        QVERIFY(target->getSubIndex(1, 0x2000, 1, sub));
        QCOMPARE(sub.accesstype, QStringLiteral("rww"));
        QVERIFY(sub.pdomapping == PDOMapping(PDOMapping::RPDO));
        QVERIFY(target->getSubIndex(1, 0x2000, 2, sub));
        QCOMPARE(sub.defaultvalue, QString());
        QCOMPARE(sub.writedefaulttoeds, quint8(0));
        QVERIFY(target->getSubIndex(1, 0x1003, 1, sub));
        QCOMPARE(sub.name, QStringLiteral("Error 1"));

        // Limits come back as written, node-id forms included; limits that are off stay off.
        for (const quint8 subIndex : {1, 2, 3}) {
            SUB mine;
            QVERIFY(db->getSubIndex(2, 0x2100, subIndex, mine));
            QVERIFY(target->getSubIndex(1, 0x2100, subIndex, sub));
            QCOMPARE(sub.limitineds, mine.limitineds);
            if (mine.limitineds) {
                QCOMPARE(sub.lowlimit, mine.lowlimit);
                QCOMPARE(sub.uplimit, mine.uplimit);
            }
            QCOMPARE(sub.defaultvalue, mine.defaultvalue);
        }
    }

    void importRules()
    {
        const QString path = writeFile(QStringLiteral("rules.xdd"),
            "<?xml version=\"1.0\"?>\n<root>\n"
            "<CANopenFDDataElement subIndex=\"00\" name=\"orphan\"/>\n"
            "<CANopenFDDataObject name=\"no index\"/>\n"
            "<CANopenFDDataElement subIndex=\"00\" name=\"orphan too\"/>\n"
            "<CANopenFDDataObject index=\"2100\" name=\"obj\" objectType=\"9\"/>\n"
            "<CANopenFDDataElement subIndex=\"01\" dataType=\"07\" accessUSDO=\"rw\" accessPDO=\"t\"/>\n"
            "<CANopenFDDataElement subIndex=\"02\" modification=\"false\" accessUSDO=\"rw\" accessPDO=\"tr\"/>\n"
            "<CANopenFDDataElement subIndex=\"03\" highLimit=\"100\"/>\n"
            "</root>\n");
        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        QVERIFY(importXdd(*target, path, 0).succeeded);
        QCOMPARE(target->getIndexList(0), (QList<quint16>{0x2100}));
        QCOMPARE(target->getSubIndexList(0, 0x2100), (QList<quint8>{1, 2, 3}));
        SUB sub;
        QVERIFY(target->getSubIndex(0, 0x2100, 1, sub));
        QCOMPARE(sub.accesstype, QStringLiteral("rwr"));
        QCOMPARE(sub.lowlimit, QStringLiteral("0"));
        QCOMPARE(sub.uplimit, QStringLiteral("4294967295"));
        QVERIFY(!sub.limitineds);
        QVERIFY(target->getSubIndex(0, 0x2100, 2, sub));
        QCOMPARE(sub.accesstype, QStringLiteral("const"));
        QVERIFY(!sub.pdomapping.isMappable());
        QVERIFY(target->getSubIndex(0, 0x2100, 3, sub));
        QCOMPARE(sub.lowlimit, QString());
        QCOMPARE(sub.uplimit, QStringLiteral("100"));
        QVERIFY(sub.limitineds);
    }

    void leftOutAreNamed_data()
    {
        // The body follows two lines ("<?xml ...?>", "<root>"), so its first line is line 3.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kept"); // "index/sub name" of every sub-object afterwards
        QTest::addColumn<QStringList>("named"); // parts of the remark; empty: no remark
        const QByteArray good = "<CANopenFDDataObject index=\"2000\" name=\"first\" objectType=\"7\" dataType=\"06\">\n"
                                "<CANopenFDDataElement subIndex=\"00\" name=\"a\" dataType=\"06\" accessUSDO=\"rw\"/>\n"
                                "</CANopenFDDataObject>\n";
        QTest::newRow("object twice keeps the first")
            << good + "<CANopenFDDataObject index=\"2000\" name=\"second\" objectType=\"7\" dataType=\"05\">\n"
                      "<CANopenFDDataElement subIndex=\"00\" name=\"b\" dataType=\"05\"/>\n</CANopenFDDataObject>\n"
            << "2000/0 a" << QStringList{"1 element(s)", "line 6: object 0x2000 repeats the object of line 3"};
        QTest::newRow("object without index")
            << "<CANopenFDDataObject name=\"x\" objectType=\"7\">\n<CANopenFDDataElement subIndex=\"00\"/>\n"
               "</CANopenFDDataObject>\n" + good
            << "2000/0 a" << QStringList{"line 3: a CANopenFDDataObject without index"};
        QTest::newRow("element without sub-index")
            << "<CANopenFDDataObject index=\"2000\" name=\"first\" objectType=\"9\">\n"
               "<CANopenFDDataElement name=\"x\"/>\n<CANopenFDDataElement subIndex=\"01\" name=\"a\"/>\n"
               "</CANopenFDDataObject>\n"_ba
            << "2000/1 a" << QStringList{"line 4: a CANopenFDDataElement of object 0x2000 without subIndex"};
        QTest::newRow("sub-index twice keeps the first")
            << "<CANopenFDDataObject index=\"2000\" name=\"first\" objectType=\"9\">\n"
               "<CANopenFDDataElement subIndex=\"01\" name=\"a\"/>\n<CANopenFDDataElement subIndex=\"1\" name=\"b\"/>\n"
               "</CANopenFDDataObject>\n"_ba
            << "2000/1 a" << QStringList{"line 5: sub-index 01 of object 0x2000 repeats the data element of line 4"};
        QTest::newRow("object data type ZZ")
            << "<CANopenFDDataObject index=\"2001\" objectType=\"7\" dataType=\"ZZ\">\n"
               "<CANopenFDDataElement subIndex=\"00\"/>\n</CANopenFDDataObject>\n" + good
            << "2000/0 a" << QStringList{"line 3: object 0x2001: the dataType \"ZZ\" is no data type"};
        QTest::newRow("element data type ZZ")
            << good + "<CANopenFDDataObject index=\"2001\" objectType=\"9\">\n"
                      "<CANopenFDDataElement subIndex=\"01\" dataType=\"ZZ\"/>\n</CANopenFDDataObject>\n"
            << "2000/0 a" << QStringList{"line 7: sub-index 01 of object 0x2001: the dataType \"ZZ\" is no data type"};
        QTest::newRow("unknown access texts")
            << good + "<CANopenFDDataObject index=\"2001\" objectType=\"9\">\n"
                      "<CANopenFDDataElement subIndex=\"01\" accessUSDO=\"xyz\" accessPDO=\"q\"/>\n"
                      "</CANopenFDDataObject>\n"
            << "2000/0 a" << QStringList{"line 7: sub-index 01 of object 0x2001", "accessUSDO \"xyz\"", "accessPDO \"q\""};
        QTest::newRow("element before any object")
            << "<CANopenFDDataElement subIndex=\"00\"/>\n" + good << "2000/0 a"
            << QStringList{"line 3: a CANopenFDDataElement before any CANopenFDDataObject"};
        for (const char *index : {"0005", "C000", "FFFF"}) {
            QTest::addRow("object %s outside the range", index)
                << good + "<CANopenFDDataObject index=\"" + index + "\" objectType=\"7\" dataType=\"05\">\n"
                          "<CANopenFDDataElement subIndex=\"00\"/>\n</CANopenFDDataObject>\n"
                << "2000/0 a"
                << QStringList{"1 line(s)", "lie outside the objects 0x1000 to 0xbfff and were left out:\nline 6: object 0x"
                                                + QString::fromLatin1(index).toLower()};
        }
        // Plain paths: what the generator writes and the edges of the range.
        QTest::newRow("plain object") << good << "2000/0 a" << QStringList();
        QTest::newRow("range edges")
            << "<CANopenFDDataObject index=\"1000\" objectType=\"7\" dataType=\"07\">\n"
               "<CANopenFDDataElement subIndex=\"00\" name=\"low\" dataType=\"07\" modification=\"false\" accessUSDO=\"ro\"/>\n"
               "</CANopenFDDataObject>\n<CANopenFDDataObject index=\"bfff\" objectType=\"7\">\n"
               "<CANopenFDDataElement subIndex=\"00\" name=\"high\" accessUSDO=\"wo\" accessPDO=\"r\"/>\n"
               "</CANopenFDDataObject>\n"_ba
            << "1000/0 low, bfff/0 high" << QStringList();
    }

    void leftOutAreNamed()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, kept);
        QFETCH(QStringList, named);
        const QString path = writeFile(QStringLiteral("named.xdd"), "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n");
        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        const Run run = importXdd(*target, path, 0);
        QVERIFY2(run.succeeded, qPrintable(run.errors.join(QLatin1Char('\n'))));
        QStringList found;
        for (const quint16 index : target->getIndexList(0)) {
            for (const quint8 sub : target->getSubIndexList(0, index)) {
                SUB data;
                QVERIFY(target->getSubIndex(0, index, sub, data));
                found << QStringLiteral("%1/%2 %3").arg(index, 4, 16, QLatin1Char('0')).arg(sub).arg(data.name);
            }
        }
        QCOMPARE(found.join(QLatin1String(", ")), kept);
        if (named.isEmpty()) {
            QCOMPARE(run.errors, QStringList());
            return;
        }
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors.first().contains(path), qPrintable(run.errors.first()));
        for (const QString &part : named)
            QVERIFY2(run.errors.first().contains(part), qPrintable(run.errors.first()));
    }

    void importFailures()
    {
        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());

        QVERIFY(target->setDescriptionSetting(QStringLiteral("ProductName"), QStringLiteral("Mine"), 0));

        // A file of another schema is refused before its product name reaches the line.
        const QString other = writeFile(QStringLiteral("other.xdd"),
            "<?xml version=\"1.0\"?><ISO15745ProfileContainer><productName>Theirs</productName>"
            "</ISO15745ProfileContainer>");
        Run run = importXdd(*target, other, 0);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors, QStringList{other + QStringLiteral(" is not in CiA 1311 XDD format.")});
        QCOMPARE(target->getDescriptionSetting(QStringLiteral("ProductName"), 0), QStringLiteral("Mine"));

        // An XML error keeps nothing of the file; the error names the file and line.
        const QString broken = writeFile(QStringLiteral("broken.xdd"),
            "<?xml version=\"1.0\"?>\n<a><productName>Theirs</productName>\n"
            "<CANopenFDDataObject index=\"2000\"/>\n<b></a>\n");
        run = importXdd(*target, broken, 0);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors.size(), 1);
        QVERIFY(run.errors.first().startsWith(broken + QStringLiteral(", line 4")));
        QVERIFY(!target->hasIndex(0, 0x2000));
        QCOMPARE(target->getDescriptionSetting(QStringLiteral("ProductName"), 0), QStringLiteral("Mine"));

        // No document type declaration, so no entity is ever expanded.
        const QString dtd = writeFile(QStringLiteral("dtd.xdd"),
            "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\">]>\n"
            "<a><CANopenFDDataObject index=\"2001\" name=\"&x;\"/></a>\n");
        run = importXdd(*target, dtd, 0);
        QVERIFY(!run.succeeded);
        QVERIFY(!target->hasIndex(0, 0x2001));
    }

    void fileYieldingNothingRefused()
    {
        // Objects that are all left out leave nothing to import: the file is refused with
        // the reasons.
        auto target = std::make_unique<ObjectDataBase>();
        QVERIFY(target->createNewDataBase());
        const QString path = writeFile(QStringLiteral("nothing.xdd"),
            "<?xml version=\"1.0\"?>\n<root>\n<CANopenFDDataObject name=\"no index\"/>\n"
            "<CANopenFDDataObject index=\"2000\" dataType=\"ZZ\"/>\n</root>\n");
        const Run run = importXdd(*target, path, 0);
        QVERIFY(!run.succeeded);
        QCOMPARE(run.errors.size(), 1);
        QVERIFY2(run.errors.first().startsWith(QStringLiteral("No data object of %1 could be read:\nline 3: ").arg(path))
                     && run.errors.first().contains(QLatin1String("line 4: object 0x2000")),
                 qPrintable(run.errors.first()));
        QVERIFY(target->getIndexList(0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestXdd)
#include "tst_xdd.moc"
