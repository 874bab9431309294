// A generation run with the real documentation generators: a line that is CANopen and J1939
// gets two pages and two texts, one of each per protocol.
#include "doctestsupport.h"

#include "generation/generatormainhandler.h"
#include "logoutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace EdsTest;
using namespace DocTest;

class tst_DocumentationRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("qzwtest"));
        QCoreApplication::setOrganizationName(QStringLiteral("docrun-test"));
    }
    void mixedLineGetsTwoPagesAndTwoTexts_data();
    void mixedLineGetsTwoPagesAndTwoTexts();
};

void tst_DocumentationRun::mixedLineGetsTwoPagesAndTwoTexts_data()
{
    QTest::addColumn<int>("lineType");
    QTest::addColumn<QStringList>("files");
    // Each row names line type 0's protocol mix and the exact outputs expected, listed in name
    // order because the directory listing below is sorted by name.
    QTest::newRow("CANopen and J1939") << 5 << QStringList{"demo_co.html", "demo_doc_co.txt", "demo_doc_j1939.txt",
                                                          "demo_j1939.html"};
    QTest::newRow("CANopen") << 1 << QStringList{"demo.html", "demo_doc.txt"};
}

void tst_DocumentationRun::mixedLineGetsTwoPagesAndTwoTexts()
{
    QFETCH(int, lineType);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // Only the setting stored here differs between rows.
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QString::number(lineType)));
    QVERIFY(buildFixture(&db));
    // Both fixtures are built in every row, so in the CANopen row J1939 data is present, yet no
    // J1939 output may appear; the line type alone selects the generators.
    QVERIFY(buildJ1939Fixture(&db));

    LogOutput output;
    GeneratorMainHandler driver(&output, nullptr);
    driver.setProject(&db, dir.path(), QStringLiteral("demo"));
    driver.setEdsCheckDisabled(true);
    // The spy is checked right after generate returns, so the run must emit finished before it
    // returns.
    QSignalSpy finished(&driver, &GeneratorMainHandler::finished);
    driver.generate(true);
    QCOMPARE(finished.count(), 1);

    QStringList written;
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("*.html"), QStringLiteral("*.txt")}, QDir::Files))
        written << name;
    // The error log is dropped so that only generated documentation is compared; removeAll does
    // nothing if no log was written.
    written.removeAll(QStringLiteral("__zvqerrorlog.txt"));
    QCOMPARE(written, files);
    // Index 1 is the CANopen text in both rows: demo_doc_co.txt for type 5 and demo_doc.txt for
    // type 1.
    const QString objectText = readText(dir.filePath(files.at(1)));
    QVERIFY(objectText.startsWith(QLatin1String("CANopen Object Dictionary Documenation for demo")));
    if (lineType == 5) {
        QVERIFY(readText(dir.filePath(QStringLiteral("demo_doc_j1939.txt"))).startsWith(QLatin1String("PGN/SPN Documenation")));
        // The J1939 page must carry an element id for PGN 61444 from the J1939 fixture.
        QVERIFY(readText(dir.filePath(QStringLiteral("demo_j1939.html"))).contains(QLatin1String("id=\"61444\"")));
    }
}

QTEST_GUILESS_MAIN(tst_DocumentationRun)
#include "tst_documentationrun.moc"
