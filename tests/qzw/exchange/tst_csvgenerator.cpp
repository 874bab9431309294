/*
 * Runs the CSV documentation generator over a fresh fixture database for the project "dev" and
 * checks the dev.csv it writes into a temporary folder. Qt Test calls init before and cleanup
 * after each test function, so every test gets a new database built by buildFixture and an empty
 * folder. writeCsv runs the generator and splits the file into rows of fields, and row picks one
 * of them by index and sub-index. The tests check the header, the order of objects with their
 * separator lines, single rows, and that an aborted run leaves an earlier file in place.
 */
#include "csvtestsupport.h"

#include "exchange/csvgenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace EdsTest;
using namespace CsvTest;

class tst_CsvGenerator : public QObject
{
    Q_OBJECT

private:
    // Both pointers are owned here: init creates them for each test function and cleanup deletes
    // them, so additions made by one test never reach the next.
    ObjectDataBase *db = nullptr;
    QTemporaryDir *dir = nullptr;

    // Gives an empty list when the run fails, which columnsAndShape catches with isEmpty and
    // rowContents sees as a missing row.
    QList<QStringList> writeCsv()
    {
        CSVGenerator generator;
        if (!runGenerator(generator, db, dir->path(), QStringLiteral("dev")))
            return {};
        return rows(readText(dir->filePath(QStringLiteral("dev.csv"))));
    }
    // Linear search on the first two fields; the size check skips separator lines, which hold a
    // single field.
    static QStringList row(const QList<QStringList> &all, const QString &index, const QString &sub)
    {
        for (const QStringList &fields : all) {
            if (fields.size() > 1 && fields.at(0) == index && fields.at(1) == sub)
                return fields;
        }
        // With no match it returns a one-field marker naming the row, so the failing QCOMPARE
        // shows which row was absent instead of an empty list.
        return {QStringLiteral("<no row %1 %2>").arg(index, sub)};
    }

private Q_SLOTS:
    void init()
    {
        db = new ObjectDataBase;
        QVERIFY(db->createNewDataBase());
        QVERIFY(buildFixture(db));
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        // On failure the folder is kept, so the written file can still be inspected.
        if (QTest::currentTestFailed())
            dir->setAutoRemove(false);
        delete dir;
        delete db;
    }

    void columnsAndShape();
    void rowContents_data();
    void rowContents();
    void abortedRunKeepsOldFile();
};

void tst_CsvGenerator::columnsAndShape()
{
    const QList<QStringList> all = writeCsv();
    QVERIFY(!all.isEmpty());
    QCOMPARE(all.first().join(QLatin1Char(',')),
             QStringLiteral("Index,Sub,EDSname,Datatype,Access,Value,varname,LowLimit,UpLimit,hasDefault,hasLimit,"
                            "refuseRead,refuseWrite,defaultInEDS,implementation,Size,ObjectCode,mapable"));
    // One row per sub-object, no object rows, separator lines only before 0x2000 and 0x6000.
    QStringList shape;
    // The header is skipped; runs of rows with the same index collapse to one entry, so the five
    // rows of 0x1018 give a single "0x1018".
    for (const QStringList &fields : all.mid(1)) {
        if (fields == QStringList{QStringLiteral(" ")})
            shape.append(QStringLiteral("-"));
        else if (shape.isEmpty() || shape.last() != fields.at(0))
            shape.append(fields.at(0));
        // Every row that is not a separator must have one field per header column, 18 in all.
        if (fields.size() != 1)
            QCOMPARE(fields.size(), 18);
    }
    QCOMPARE(shape, (QStringList{"0x1000", "0x1001", "0x1018", "0x1400", "0x1600", "0x1800", "0x1a00", "-",
                                 "0x2000", "0x2001", "0x2100", "-", "0x6000"}));
}

void tst_CsvGenerator::rowContents_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QStringList>("fields");

    // Only sub-index 0 of a RECORD or ARRAY carries the object code; its other sub-objects leave
    // that field empty.
    QTest::newRow("record sub-object") << "0x1018" << "0x01"
        << QStringList{"0x1018", "0x01", "Identity object Vendor-ID", "UNSIGNED32", "ro", "4660", "NONE", "0", "0",
                       "yes", "no", "no", "no", "1", "ManagedVariable", "0", "", "no"};
    QTest::newRow("record sub-index 0") << "0x1018" << "0x00"
        << QStringList{"0x1018", "0x00", "Identity object Highest sub-index supported", "UNSIGNED8", "ro", "4",
                       "NONE", "0", "0", "yes", "no", "no", "no", "1", "ManagedVariable", "0", "RECORD", "no"};
    QTest::newRow("array sub-index 0") << "0x2000" << "0x00"
        << QStringList{"0x2000", "0x00", "Outputs Number of outputs", "UNSIGNED8", "ro", "7", "NONE", "0", "0",
                       "yes", "no", "no", "no", "1", "ManagedVariable", "0", "ARRAY", "no"};
    // The mapping column holds "tpdo" here, and the limits -100 and 100 come with hasLimit "yes".
    QTest::newRow("var: only the object's name") << "0x6000" << "0x00"
        << QStringList{"0x6000", "0x00", "Analogue input", "INTEGER16", "ro", "-5", "NONE", "-100", "100", "yes",
                       "yes", "no", "no", "1", "ManagedVariable", "0", "", "tpdo"};
    // This row is the object added in rowContents: value 0x100000000 is written in decimal,
    // "big_$I_$l" becomes big_2300_0, refuseread gives refuseRead "yes", writedefaulttoeds 2 gives
    // defaultInEDS "2" and size 8 gives Size "8".
    QTest::newRow("application variable, large UNSIGNED64") << "0x2300" << "0x00"
        << QStringList{"0x2300", "0x00", "Big, \"wide\"", "UNSIGNED64", "rw", "4294967296", "big_2300_0", "0", "0",
                       "yes", "no", "yes", "no", "2", "Variable", "8", "", "no"};
}

void tst_CsvGenerator::rowContents()
{
    QFETCH(QString, index);
    QFETCH(QString, sub);
    QFETCH(QStringList, fields);
    // Added before every row of the table, since init builds a fresh database each time; only the
    // last row reads it.
    QVERIFY(db->addIndex(0, 0x2300, object(QStringLiteral("Big, \"wide\""), 7)));
    Sub big = EdsTest::sub(QStringLiteral("Big"), 27, QStringLiteral("rw"), QStringLiteral("0x100000000"));
    big.implementation = 2;
    big.varname = QStringLiteral("big_$I_$l");
    big.refuseread = true;
    big.writedefaulttoeds = 2;
    big.size = 8;
    QVERIFY(db->addSubIndex(0, 0x2300, 0, big));
    QCOMPARE(row(writeCsv(), index, sub), fields);
}

void tst_CsvGenerator::abortedRunKeepsOldFile()
{
    const QString path = dir->filePath(QStringLiteral("dev.csv"));
    // The old content must survive, so the generator may not truncate or replace the file before
    // finishing its run.
    QVERIFY(writeText(path, "old\n"));
    CSVGenerator generator;
    generator.setOutputDir(dir->path());
    generator.setDataBase(db);
    generator.setProjectName(QStringLiteral("dev"));
    // All four setters run before startGeneration, which reads them when it starts.
    generator.setLine(0);
    QCOMPARE(generator.startGeneration(), GeneratorStatus(AbstractGenerator::StatusOk));
    // Aborting right after a successful start must still end with hasError set once
    // waitForFinished returns.
    QCOMPARE(generator.abortGeneration(), GeneratorStatus(AbstractGenerator::StatusOk));
    generator.waitForFinished();
    QVERIFY(generator.hasError());
    QCOMPARE(generator.objectName(), QStringLiteral("CSV documentation"));
    QCOMPARE(readText(path), QStringLiteral("old\n"));
}

QTEST_GUILESS_MAIN(tst_CsvGenerator)
#include "tst_csvgenerator.moc"
