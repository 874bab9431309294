/*
 * Checks the behaviour BaseDataImporter gives every importer. This covers the start, wait and
 * isFinished cycle of a run in a worker thread, the success flag, the single importError and the
 * final progress 100, and the rule that a failed or empty run takes back its writes. It also
 * covers the static data-type helpers and makeVariableName. ScriptedImporter replaces doImport
 * with steps chosen by its public fields between beginImport and finishImport, so these rules are
 * checked without any file format. The last two tests go through objectImporterFor to the real
 * readers and check that each listed reader treats UTF-8, Windows-1252 and wide text alike.
 */
#include "database/objectdatabase.h"
#include "exchange/basedataimporter.h"
#include "exchange/objectimporter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTest>

// An importer whose run the test scripts.
class ScriptedImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    // Milliseconds the run sleeps after its first progress, so the tests can see it still running.
    int sleepMs = 0;
    // When not empty, the run calls failImport with this text before finishing.
    QString failure;
    // Written into the database before the failure, if any: the comment, then the object.
    QString comment;
    // When set and a database is present, the run adds object 0x3000 on the importer's line.
    bool writeObject = false;
    // The thread doImport ran in, compared with the test's own thread afterwards.
    QThread *ranIn = nullptr;
    // Atomic because doImport increments it in the worker thread while the test reads it in its
    // own.
    std::atomic<int> runs{0};

    QString storedFile() const { return importFile; }
    bool hasDataBase() const { return dataBase != nullptr; }

    // beginImport opens the run and finishImport closes it on every path, failure included. The
    // progress 100 that the tests expect is not emitted here, so it comes from the base class at
    // the end of the run.
    void doImport() override
    {
        beginImport();
        ranIn = QThread::currentThread();
        Q_EMIT progress(10);
        if (sleepMs)
            QThread::msleep(sleepMs);
        // The check is isNull, not isEmpty: an empty comment is still written, which the
        // comment-only row of runRules needs.
        if (dataBase && !comment.isNull())
            dataBase->setDescriptionSetting(QStringLiteral("Comment"), comment);
        if (dataBase && writeObject) {
            ObjectDataBase::INDEX_DATA_T object;
            object.name = QStringLiteral("Imported");
            object.objecttype = 7;
            dataBase->addIndex(line, 0x3000, object);
        }
        // finishImport follows failImport too, so a failing run closes the same way as a good one.
        if (!failure.isEmpty())
            failImport(failure);
        ++runs;
        finishImport();
    }
};

class tst_BaseDataImporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshImporter();
    void setters();
    void dataTypeForBitSize_data();
    void dataTypeForBitSize();
    void dataTypeAndRest_data();
    void dataTypeAndRest();
    void variableNames();
    void waitingWays_data();
    void waitingWays();
    void failureIsReported();
    void runRules_data();
    void runRules();
    void wideTextRefused_data();
    void wideTextRefused();
    void eightBitTextReadAlike_data();
    void eightBitTextReadAlike();
};

void tst_BaseDataImporter::freshImporter()
{
    // A never-started importer reports finished, its wait returns at once, and it has no
    // successful run.
    ScriptedImporter importer;
    QVERIFY(importer.isFinished());
    importer.wait(); // returns at once
    QVERIFY(!importer.lastImportSucceeded());
}

void tst_BaseDataImporter::setters()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.eds"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    ScriptedImporter importer;
    QVERIFY(importer.setFile(path));
    QCOMPARE(importer.storedFile(), path);
    // A failed setFile also forgets the earlier path, as the next comparison checks.
    QVERIFY(!importer.setFile(dir.filePath(QStringLiteral("missing.eds"))));
    QCOMPARE(importer.storedFile(), QString());
    QVERIFY(!importer.setFile(dir.path())); // a folder is no file
    // A null database is refused and leaves none set.
    QVERIFY(!importer.setDataBase(nullptr));
    QVERIFY(!importer.hasDataBase());
    QVERIFY(importer.setLine(7));
    QVERIFY(importer.setIndexRange(0x2000, 0x5FFF));
}

void tst_BaseDataImporter::dataTypeForBitSize_data()
{
    // Each row gives a bit size, its signedness and the code getDataTypeForBitSize must return.
    // Several byte sizes appear with both signs and give a different code for each, and odd sizes
    // such as 0, 63 and 65 are included.
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("code");

    QTest::newRow("0") << 0 << false << 121;
    QTest::newRow("1") << 1 << false << 1;
    QTest::newRow("7") << 7 << false << 105;
    QTest::newRow("8 signed") << 8 << true << 2;
    QTest::newRow("8 unsigned") << 8 << false << 5;
    QTest::newRow("9") << 9 << false << 106;
    QTest::newRow("15") << 15 << false << 112;
    QTest::newRow("16 signed") << 16 << true << 3;
    QTest::newRow("18") << 18 << false << 118;
    QTest::newRow("19") << 19 << false << 117;
    QTest::newRow("24 signed") << 24 << true << 16;
    QTest::newRow("24 unsigned") << 24 << false << 22;
    QTest::newRow("40 signed") << 40 << true << 18;
    QTest::newRow("48 signed") << 48 << true << 19;
    QTest::newRow("48 unsigned") << 48 << false << 25;
    QTest::newRow("29") << 29 << false << 129;
    QTest::newRow("32 signed") << 32 << true << 4;
    QTest::newRow("32 unsigned") << 32 << false << 7;
    QTest::newRow("63") << 63 << false << 0;
    QTest::newRow("64 signed") << 64 << true << 21;
    QTest::newRow("64 unsigned") << 64 << false << 27;
    QTest::newRow("65") << 65 << false << 10;
}

void tst_BaseDataImporter::dataTypeForBitSize()
{
    QFETCH(int, bits);
    QFETCH(bool, isSigned);
    QFETCH(int, code);
    QCOMPARE(int(BaseDataImporter::getDataTypeForBitSize(ushort(bits), isSigned)), code);
}

void tst_BaseDataImporter::dataTypeAndRest_data()
{
    // getDataTypeAndRest takes the length by reference and leaves in it the bits the returned type
    // does not hold. For example, 17 unsigned gives the code of 16 exact (6) with rest 1, 33
    // signed gives the code of 32 signed (4) with rest 1, and 20 gives 117, the code 19 bits get
    // alone, with rest 1.
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("isSigned");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("rest");

    QTest::newRow("9 unsigned") << 9 << false << 106 << 0;
    QTest::newRow("17 unsigned") << 17 << false << 6 << 1;
    QTest::newRow("20") << 20 << false << 117 << 1;
    QTest::newRow("23") << 23 << false << 119 << 2;
    QTest::newRow("31") << 31 << false << 129 << 2;
    QTest::newRow("33 signed") << 33 << true << 4 << 1;
    QTest::newRow("70") << 70 << false << 10 << 0;
    QTest::newRow("0") << 0 << false << 121 << 0;
    QTest::newRow("16 exact") << 16 << false << 6 << 0;
}

void tst_BaseDataImporter::dataTypeAndRest()
{
    QFETCH(int, bits);
    QFETCH(bool, isSigned);
    QFETCH(int, code);
    QFETCH(int, rest);
    // Copied into a local because the call overwrites it with the rest.
    ushort length = ushort(bits);
    QCOMPARE(int(BaseDataImporter::getDataTypeAndRest(length, isSigned)), code);
    QCOMPARE(int(length), rest);
}

void tst_BaseDataImporter::variableNames()
{
    // One importer serves all calls, since it remembers the names it has already given.
    ScriptedImporter importer;
    QCOMPARE(importer.makeVariableName(0x1F, QStringLiteral("Engine Speed (rpm)")), QStringLiteral("enginespeedrpm"));
    // A repeated name gets '_' and the index in lower-case hex (0x1F gives 1f); a third gets a
    // further counter.
    QCOMPARE(importer.makeVariableName(0x1F, QStringLiteral("Engine Speed (rpm)")), QStringLiteral("enginespeedrpm_1f"));
    // A third one must not repeat the second: two variables of one name would not compile.
    QCOMPARE(importer.makeVariableName(0x1F, QStringLiteral("Engine Speed (rpm)")), QStringLiteral("enginespeedrpm_1f_2"));
    // Letters are lowered, digits and underscores are kept and everything else is dropped, so the
    // dot in Oil_Temp.2 goes.
    QCOMPARE(importer.makeVariableName(1, QStringLiteral("Oil_Temp.2")), QStringLiteral("oil_temp2"));
    QCOMPARE(importer.makeVariableName(1, QStringLiteral("a-b#c,d/e")), QStringLiteral("abcde"));
    // Whatever a C identifier cannot hold goes, whichever sign it is.
    QCOMPARE(importer.makeVariableName(1, QStringLiteral("Driver's Demand Engine - Percent Torque")),
             QStringLiteral("driversdemandenginepercenttorque"));
    QCOMPARE(importer.makeVariableName(1, QStringLiteral("Temp [°C] @ 50%: \"x\"; +1")), QStringLiteral("tempc50x1"));
    // A name starting with a digit gets a leading v, and a name with nothing left becomes just v.
    QCOMPARE(importer.makeVariableName(1, QStringLiteral("2nd Gear")), QStringLiteral("v2ndgear"));
    QCOMPARE(importer.makeVariableName(1, QStringLiteral("°'")), QStringLiteral("v"));
}

void tst_BaseDataImporter::waitingWays_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("wait") << 0;
    QTest::newRow("poll isFinished") << 1;
    QTest::newRow("progress 100") << 2;
}

void tst_BaseDataImporter::waitingWays()
{
    QFETCH(int, way);
    // Created on the heap so the test can delete it and check that its worker thread is gone
    // afterwards.
    auto *importer = new ScriptedImporter;
    importer->sleepMs = 100;
    QList<int> seen;
    // Queued into this thread, in emission order.
    connect(importer, &BaseDataImporter::progress, this, [&seen](uchar p) { seen.append(p); });

    QVERIFY(importer->start());
    QVERIFY(!importer->isFinished());
    QVERIFY(!importer->start()); // busy, or its thread still running

    // A caller may wait in three ways: block in wait, poll isFinished while an event loop runs, or
    // spin events until progress 100 arrives. Each must lead to the same end state.
    switch (way) {
    case 0:
        importer->wait();
        // Delivers the progress signals queued to this thread during the wait.
        QCoreApplication::processEvents();
        break;
    case 1:
        while (!importer->isFinished()) {
            // Each round runs a local loop for 100 ms, delivering queued signals while the run
            // goes on.
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QCoreApplication::processEvents();
        break;
    case 2:
        QTRY_VERIFY(seen.contains(100));
        break;
    }
    // QTRY_VERIFY runs events until the condition holds or it times out.
    QTRY_VERIFY(importer->isFinished());
    // Exactly the 10 from doImport and the closing 100 arrive, in order, and doImport ran once
    // although start was called twice.
    QCOMPARE(seen, (QList<int>{10, 100}));
    QCOMPARE(importer->runs.load(), 1);
    QVERIFY(importer->ranIn != QThread::currentThread());
    QVERIFY(importer->lastImportSucceeded());
    // Back in the caller's thread: usable and deletable like any object of its own.
    QCOMPARE(importer->thread(), QThread::currentThread());
    // QPointer turns null once the thread object is destroyed, which must have happened by the
    // line after the delete.
    QPointer<QThread> worker = importer->ranIn;
    delete importer;
    QVERIFY(worker.isNull());
}

void tst_BaseDataImporter::failureIsReported()
{
    ScriptedImporter importer;
    // importError is overloaded, so qOverload picks the version taking a single QString.
    QSignalSpy errors(&importer, qOverload<const QString &>(&BaseDataImporter::importError));
    QSignalSpy progress(&importer, &BaseDataImporter::progress);
    importer.failure = QStringLiteral("The file is broken.");
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(!importer.lastImportSucceeded());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("The file is broken."));
    // A failing run still ends with progress 100.
    QCOMPARE(progress.last().first().value<uchar>(), uchar(100));

    // A later good run of the same importer counts as a success.
    importer.failure.clear();
    QVERIFY(importer.start());
    importer.wait();
    QVERIFY(importer.lastImportSucceeded());
}

// The rules of every run: a run that fails or yields nothing from a file that is not empty
// takes back all it wrote, settings included; an empty file or one that yields is kept.
void tst_BaseDataImporter::runRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("comment"); // what the reader writes; null: nothing
    QTest::addColumn<bool>("writeObject");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error"); // part of the one error; empty: the run succeeds

    const QString nothing = QStringLiteral("Nothing could be imported from ");
    // Plain text that yields nothing makes the run fail with the 'nothing' message, which must
    // also name the file.
    QTest::newRow("nothing from text") << QByteArray("some text\n") << QString() << false << QString() << nothing;
    // The measured case: the comment emptied by a file that gave nothing else.
    QTest::newRow("comment only") << QByteArray("some text\n") << QString("") << false << QString() << nothing;
    // The reader writes the comment and an object, then fails; both writes must be taken back.
    QTest::newRow("failure after writes") << QByteArray("some text\n") << QString("new") << true
                                          << QString("The file is broken.") << QString("The file is broken.");
    // An object makes the run yield, so it succeeds and keeps the new comment.
    QTest::newRow("object") << QByteArray("some text\n") << QString("new") << true << QString() << QString();
    // An empty file with no writes succeeds.
    QTest::newRow("empty file") << QByteArray() << QString() << false << QString() << QString();
}

void tst_BaseDataImporter::runRules()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, comment);
    QFETCH(bool, writeObject);
    QFETCH(QString, failure);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // The database gets node 0 and the comment 'kept' before the run, so a taken-back run shows as
    // the comment still reading 'kept'.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Comment"), QStringLiteral("kept")));

    ScriptedImporter importer;
    importer.comment = comment;
    importer.writeObject = writeObject;
    importer.failure = failure;
    QVERIFY(importer.setFile(path));
    QVERIFY(importer.setDataBase(&db));
    QSignalSpy errors(&importer, qOverload<const QString &>(&BaseDataImporter::importError));
    QSignalSpy progress(&importer, &BaseDataImporter::progress);
    QVERIFY(importer.start());
    importer.wait();
    QCOMPARE(progress.last().first().value<uchar>(), uchar(100));
    if (error.isEmpty()) {
        QVERIFY(importer.lastImportSucceeded());
        QVERIFY(errors.isEmpty());
        QCOMPARE(db.hasIndex(0, 0x3000), writeObject);
        // On success the comment is the one written, or 'kept' when the row writes none (null).
        QCOMPARE(db.getDescriptionSetting(QStringLiteral("Comment")), comment.isNull() ? QStringLiteral("kept") : comment);
        return;
    }
    QVERIFY(!importer.lastImportSucceeded());
    QCOMPARE(errors.size(), 1);
    const QString text = errors.first().first().toString();
    // The error must contain the expected text, and also the path unless the reader's own failure
    // text is the error.
    QVERIFY2(text.contains(error) && (!failure.isEmpty() || text.contains(path)), qPrintable(text));
    QVERIFY(!db.hasIndex(0, 0x3000));
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("Comment")), QStringLiteral("kept"));
}

// Every reader of 8-bit text refuses a UTF-16 or UTF-32 file, marked or not, naming the
// encoding; read as 8-bit text it would give nothing but lines left out. The project stays as it was.
void tst_BaseDataImporter::wideTextRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("encoding"); // empty: UTF-8, which imports
    QTest::addColumn<bool>("marked");

    const QList<std::pair<const char *, QString>> readers = {
        {"objects.csv", QStringLiteral("index,sub,objectcode,datatype,edsname,access,value\n"
                                       "0x3040,0,VAR,UNSIGNED8,Real row,rw,4\n")},
        {"device.eds", QStringLiteral("[FileInfo]\nFileName=device.eds\n[MandatoryObjects]\nSupportedObjects=1\n"
                                      "1=0x1000\n[1000]\nParameterName=Device type\nObjectType=0x7\n"
                                      "DataType=0x0007\nAccessType=ro\nDefaultValue=0\nPDOMapping=0\n")},
        {"j1939_doc.txt", QStringLiteral("PGN/SPN Documenation for other - generated by qzw 1.0 Sun Dec 13 10:00:00 "
                                         "2026\n\nPGN:\t0xff10/65296\tName:\tImported PGN\tDirection:\tTX\t"
                                         "Cycle Time (ms):\t100\tPriority:\t6\n\tSPN:\t520192\tName:\tImported "
                                         "SPN\tData type:\tUNSIGNED8\tSize:\t8\t\n")},
    };
    struct Encoding
    {
        const char *name;
        QStringConverter::Encoding encoding;
        bool mark;
    };
    const Encoding encodings[] = {
        {"UTF-8", QStringConverter::Utf8, false},
        {"UTF-16 little-endian", QStringConverter::Utf16LE, true},
        {"UTF-16 little-endian", QStringConverter::Utf16LE, false},
        {"UTF-16 big-endian", QStringConverter::Utf16BE, true},
        {"UTF-16 big-endian", QStringConverter::Utf16BE, false},
        {"UTF-32 little-endian", QStringConverter::Utf32LE, false},
        {"UTF-32 big-endian", QStringConverter::Utf32BE, true},
    };
    // Three readers times seven encodings make 21 rows; unmarked UTF-8 is the one row per reader
    // expected to import.
    for (const auto &[fileName, text] : readers) {
        for (const Encoding &e : encodings) {
            // WriteBom makes the encoder put the byte-order mark before its first output; rows
            // without it can only be recognised by their NUL bytes.
            QStringEncoder encoder(e.encoding, e.mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            const bool utf8 = e.encoding == QStringConverter::Utf8;
            QTest::addRow("%s %s%s", fileName, e.name, e.mark ? " marked" : "")
                << QString::fromLatin1(fileName) << QByteArray(encoder.encode(text))
                << (utf8 ? QString() : QString::fromLatin1(e.name)) << e.mark;
        }
    }
}

void tst_BaseDataImporter::wideTextRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, encoding);
    QFETCH(bool, marked);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.setDescriptionSetting(QStringLiteral("Comment"), QStringLiteral("kept")));

    // objectImporterFor picks the reader from the file's name and the target.
    const std::unique_ptr<BaseDataImporter> importer = objectImporterFor(path, ImportTarget::Console);
    QVERIFY(importer);
    QVERIFY(importer->setFile(path));
    QVERIFY(importer->setDataBase(&db));
    importer->setLine(0);
    // The range is wide enough for every object the rows hold, such as 0x1000 and 0x3040.
    importer->setIndexRange(0, 0x3FFFF);
    QStringList errors;
    // DirectConnection runs the lambda where the signal is emitted, so the list is complete after
    // wait without running this thread's events.
    connect(importer.get(), qOverload<const QString &>(&BaseDataImporter::importError), this,
            [&errors](const QString &text) { errors << text; }, Qt::DirectConnection);
    QVERIFY(importer->start());
    importer->wait();
    if (encoding.isEmpty()) {
        QVERIFY2(importer->lastImportSucceeded(), qPrintable(errors.join(QLatin1Char('\n'))));
        return;
    }
    QVERIFY(!importer->lastImportSucceeded());
    QCOMPARE(errors.size(), 1);
    // The message differs by how the encoding was found: by the mark, or by NUL bytes when there
    // is no mark.
    const QString expected = marked ? encoding + QStringLiteral(" text (by its byte-order mark)")
                                    : encoding + QStringLiteral(" text without a byte-order mark (by its NUL bytes)");
    QVERIFY2(errors.first().contains(expected), qPrintable(errors.first()));
    // A refused file leaves no object and the old comment, so nothing of it was kept.
    QVERIFY(db.getIndexList(0, 0, 0xFFFF).isEmpty());
    QCOMPARE(db.getDescriptionSetting(QStringLiteral("Comment")), QStringLiteral("kept"));
}

namespace {

// A file of each reader of 8-bit text holding one name, and where the reader stores it.
struct EightBitReader
{
    // The file name handed to objectImporterFor, which picks the reader from it.
    const char *fileName;
    ImportTarget target;
    // content builds the file text around a name; stored reads it back and gives a text in
    // parentheses when the record is absent.
    QString (*content)(const QString &name);
    QString (*stored)(ObjectDataBase &db);
};

QString objectName(ObjectDataBase &db)
{
    ObjectDataBase::INDEX_DATA_T object;
    return db.getIndex(0, 0x3110, object) ? object.name : QStringLiteral("(no object)");
}

QString pgnName(ObjectDataBase &db, quint32 number, bool description)
{
    ObjectDataBase::PGN pgn;
    // Only the transmit direction is looked up; description chooses the PGN's desc over its name.
    if (!db.getPGN(0, number, ObjectDataBase::DirectionTransmit, pgn))
        return QStringLiteral("(no PGN)");
    return description ? pgn.desc : pgn.name;
}

const EightBitReader eightBitReaders[] = {
    {"objects.csv", ImportTarget::Console,
     [](const QString &name) {
         return QStringLiteral("index,sub,edsname,objectcode,datatype,access,value\n0x3110,0,%1,VAR,UNSIGNED8,rw,7\n")
             .arg(name);
     },
     objectName},
    {"objects.icsv", ImportTarget::Console,
     [](const QString &name) {
         return QStringLiteral("index;sub;edsname;objectcode;datatype;access;value\n0x3110;0;%1;VAR;UNSIGNED8;rw;7\n")
             .arg(name);
     },
     objectName},
    {"device.eds", ImportTarget::Console,
     [](const QString &name) {
         return QStringLiteral("[FileInfo]\nFileName=device.eds\n[OptionalObjects]\nSupportedObjects=1\n1=0x3110\n"
                               "[3110]\nParameterName=%1\nObjectType=0x7\nDataType=0x0005\nAccessType=rw\n"
                               "DefaultValue=7\nPDOMapping=0\n")
             .arg(name);
     },
     objectName},
    {"profile.codb", ImportTarget::ObjectDialog,
     [](const QString &name) {
         // Twenty-three empty fields are joined by ':', with index, sub-index, name and type set
         // in theirs.
         QStringList sub(23);
         sub[0] = QStringLiteral("3110");
         sub[1] = QStringLiteral("00");
         sub[2] = QStringLiteral("Entries");
         sub[7] = QStringLiteral("UNSIGNED8");
         return QStringLiteral("3110::%1:optional::RECORD\n%2\n").arg(name, sub.join(QLatin1Char(':')));
     },
     objectName},
    {"j1939_doc.txt", ImportTarget::Console,
     [](const QString &name) {
         return QStringLiteral("PGN:\t0xff10/65296\tName:\t%1\tDirection:\tTX\tCycle Time (ms):\t100\tPriority:\t6\n"
                               "\tSPN:\t520192\tName:\tSignal\tData type:\tUNSIGNED8\tSize:\t8\t\n")
             .arg(name);
     },
     [](ObjectDataBase &db) { return pgnName(db, 0xFF10, false); }},
    {"annex.csv", ImportTarget::J1939Line,
     [](const QString &name) {
         // The fields of a J1939DA record, which the section sign separates.
         QStringList f(30);
         f[4] = QStringLiteral("65000");
         f[5] = QStringLiteral("Label 65000");
         f[6] = QStringLiteral("ACR");
         f[12] = QStringLiteral("100 ms");
         f[14] = QStringLiteral("6");
         f[16] = QStringLiteral("1");
         f[17] = QStringLiteral("1");
         // Field 18 carries the name; the reader is expected to store it as SPN 1 of PGN 65000.
         f[18] = name;
         f[19] = QStringLiteral("1 byte");
         f[29] = QStringLiteral("J1939DA");
         return f.join(QChar(0x00A7)) + QLatin1Char('\n');
     },
     [](ObjectDataBase &db) {
         ObjectDataBase::SPN spn;
         return db.getSPN(0, 65000, ObjectDataBase::DirectionTransmit, 1, spn) ? spn.name : QStringLiteral("(no SPN)");
     }},
    {"signals.dbc", ImportTarget::J1939Line,
     [](const QString &name) {
         // The name goes into the CM_ BO_ comment of the one message; stored reads it from the
         // description of PGN 0xFECA.
         return QStringLiteral("VERSION \"\"\n\nNS_ :\n\tCM_\n\nBS_:\n\nBU_: ECU\n\n"
                               "BO_ 2566834688 One: 8 Vector__XXX\n SG_ a : 0|8@1+ (1,0) [0|0] \"\" Vector__XXX\n\n"
                               "CM_ BO_ 2566834688 \"%1\";\n")
             .arg(name);
     },
     [](ObjectDataBase &db) { return pgnName(db, 0xFECA, true); }},
};

// Windows-1252 bytes of text: Latin-1 with the characters of the 0x80 row.
QByteArray windows1252(const QString &text)
{
    // Only the euro sign and the en dash are mapped from the 0x80 row; any other character goes
    // through toLatin1, so the rest of the text must be Latin-1, as the German name is.
    QByteArray bytes;
    for (const QChar c : text) {
        if (c == QChar(0x20AC))
            bytes += char(0x80);
        else if (c == QChar(0x2013))
            bytes += char(0x96);
        else
            bytes += char(c.toLatin1());
    }
    return bytes;
}

} // namespace

// Every reader of 8-bit text reads a file alike: UTF-8 with or without a mark as UTF-8, other
// bytes as Windows-1252 and says so, UTF-16 refused by name also when most of it is Cyrillic.
void tst_BaseDataImporter::eightBitTextReadAlike_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");     // as stored; empty: refused
    QTest::addColumn<bool>("windows1252"); // the remark expected

    // The German name mixes Latin-1 letters with the en dash and euro sign, so its UTF-8 and
    // Windows-1252 bytes differ. The Russian name has no Windows-1252 form, so it gets only UTF-8
    // and UTF-16 rows.
    const QString german = QStringLiteral("Temperatur \u00b0C \u00e4u\u00dfen \u2013 5 \u20ac");
    const QString russian = QStringLiteral("Температура охлаждающей жидкости двигателя и масла в картере");
    for (int r = 0; r < int(std::size(eightBitReaders)); ++r) {
        const EightBitReader &reader = eightBitReaders[r];
        const QString text = reader.content(german);
        const QString cyrillic = reader.content(russian);
        // Without the WriteBom flag, the UTF-16 rows carry no mark and must be recognised by NUL
        // bytes alone.
        QStringEncoder utf16(QStringConverter::Utf16LE);
        QTest::addRow("%s UTF-8", reader.fileName) << r << text.toUtf8() << german << false;
        // EF BB BF is the UTF-8 byte-order mark; the name must read the same as without it.
        QTest::addRow("%s UTF-8 marked", reader.fileName) << r << "\xEF\xBB\xBF" + text.toUtf8() << german << false;
        QTest::addRow("%s Windows-1252", reader.fileName) << r << windows1252(text) << german << true;
        QTest::addRow("%s UTF-16LE", reader.fileName) << r << QByteArray(utf16.encode(text)) << QString() << false;
        QTest::addRow("%s Cyrillic UTF-8", reader.fileName) << r << cyrillic.toUtf8() << russian << false;
        // Cyrillic letters give no NUL byte in UTF-16LE (U+0422 is 22 04), so the refusal rests on
        // the NULs of the ASCII format text around the name, such as a space's 20 00.
        QTest::addRow("%s Cyrillic UTF-16LE", reader.fileName)
            << r << QByteArray(utf16.encode(cyrillic)) << QString() << false;
    }
}

void tst_BaseDataImporter::eightBitTextReadAlike()
{
    QFETCH(int, reader);
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(bool, windows1252);
    const EightBitReader &kind = eightBitReaders[reader];
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kind.fileName));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    // A line of both protocols takes objects and PGNs.
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("5")));
    QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));

    const std::unique_ptr<BaseDataImporter> importer = objectImporterFor(path, kind.target);
    QVERIFY(importer);
    QVERIFY(importer->setFile(path));
    QVERIFY(importer->setDataBase(&db));
    importer->setLine(0);
    QStringList errors;
    connect(importer.get(), qOverload<const QString &>(&BaseDataImporter::importError), this,
            [&errors](const QString &text) { errors << text; }, Qt::DirectConnection);
    QVERIFY(importer->start());
    importer->wait();
    if (name.isEmpty()) {
        QVERIFY(!importer->lastImportSucceeded());
        QCOMPARE(errors.size(), 1);
        // The EDS reader says it in its own words around the same note.
        const QString &refusal = errors.first();
        QVERIFY2(refusal.contains(path)
                     && refusal.contains(QLatin1String("is UTF-16 little-endian text without a byte-order mark (by its "
                                                       "NUL bytes)"))
                     && refusal.contains(QLatin1String("read as UTF-8 or Windows-1252 text: save it in UTF-8.")),
                 qPrintable(refusal));
        // Stored text starting with '(' means the database has no record, so nothing of the
        // refused file was written.
        QCOMPARE(kind.stored(db).front(), QLatin1Char('('));
        return;
    }
    QVERIFY2(importer->lastImportSucceeded(), qPrintable(errors.join(QLatin1Char('\n'))));
    QCOMPARE(kind.stored(db), name);
    // The remark must come once for Windows-1252 rows and never for UTF-8 ones; count compares
    // whole messages.
    const QString remark = QStringLiteral("The file %1 is no UTF-8 text and was read as Windows-1252.").arg(path);
    QCOMPARE(errors.count(remark), windows1252 ? 1 : 0);
}

QTEST_GUILESS_MAIN(tst_BaseDataImporter)
#include "tst_basedataimporter.moc"
