/*
 * Drives the EDS exchange code the way its callers do and builds a device to feed it. generate
 * configures an EDSGenerator, starts it and blocks until it finishes, returning the output path
 * and any error. import configures an EDSImporter, collects every importError text and blocks on
 * wait. readText, writeText and withoutTimes let tests compare files while ignoring the time-stamp
 * lines. buildFixture, with the sub and object record helpers, writes device settings,
 * communication and PDO objects, manufacturer objects and one object at 0x6000 onto a single line.
 */
#pragma once

// Shared steps of the EDS tests: run the generator as the generation driver does, run the
// importer as the console program does, and compare EDS texts without their time stamps.

#include "database/objectdatabase.h"
#include "exchange/edsgenerator.h"
#include "exchange/edsimporter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>

namespace EdsTest {

// Result of generate: the path is filled even when the start fails, and errorText stays empty in
// that case.
struct GeneratorRun
{
    QString path;
    bool error = false;
    QString errorText;
};

inline GeneratorRun generate(ObjectDataBase *db, const QString &dir, const QString &project,
                             quint8 line = 0, const QString &variant = QString(),
                             bool canFd = false, bool classical = false, bool multiLine = false)
{
    GeneratorRun run;
    // The variant and the two bus flags go to the constructor, while multiLine is a public field
    // set before generation starts.
    EDSGenerator generator(variant, canFd, classical);
    generator.multiLine = multiLine;
    generator.setOutputDir(dir);
    generator.setDataBase(db);
    generator.setProjectName(project);
    generator.setLine(line);
    // The path is read only once directory, project and line are set.
    run.path = generator.outputFilePath();
    // A refused start returns at once: no generation runs, so there is nothing to wait for and no
    // error text is taken.
    if (generator.startGeneration() != AbstractGenerator::StatusOk) {
        run.error = true;
        return run;
    }
    // Blocks until the generation is done, so hasError and getErrorText below describe the
    // finished run.
    generator.waitForFinished();
    run.error = generator.hasError();
    run.errorText = generator.getErrorText();
    return run;
}

// Result of import: started is start()'s answer, succeeded is lastImportSucceeded() after the
// wait, and errors holds every importError text in order.
struct ImportRun
{
    bool started = false;
    bool succeeded = false;
    QStringList errors;
};

inline ImportRun import(ObjectDataBase *db, const QString &path, quint8 line = 0,
                        bool dcfMode = false, int first = ObjectDataBase::FirstCarriedIndex,
                        int last = ObjectDataBase::LastCarriedIndex)
{
    ImportRun run;
    EDSImporter importer;
    importer.setIndexRange(first, last);
    importer.setLine(line);
    importer.setDataBase(db);
    importer.setFile(path);
    importer.setDcfMode(dcfMode);
    // The lambda holds run by reference; run outlives the importer, which is destroyed when this
    // function returns, after the wait.
    QObject::connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError),
                     [&run](const QString &text) { run.errors.append(text); });
    run.started = importer.start();
    // wait returns at once for an importer that is not running, so succeeded is read whether or
    // not the start was accepted.
    importer.wait();
    run.succeeded = importer.lastImportSucceeded();
    return run;
}

inline QString readText(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives a text naming the path instead of an empty one, so a
    // comparison against it fails and shows which file was absent.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(path);
    return QString::fromUtf8(file.readAll());
}

// The text without the lines that carry the time of writing.
inline QString withoutTimes(const QString &text)
{
    // MultilineOption makes ^ and $ match at each line. Since . stops at a line break, each
    // matching line is emptied but its break stays, so both texts keep their line layout. The
    // pattern is static, so it is compiled once.
    static const QRegularExpression times(
        QStringLiteral("^(CreationTime|CreationDate|ModificationTime|ModificationDate)=.*$"),
        QRegularExpression::MultilineOption);
    QString result = text;
    result.replace(times, QString());
    return result;
}

inline bool writeText(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Truncate drops any earlier content; the result is true only when open succeeds and every
    // byte is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

using Sub = ObjectDataBase::SUBINDEX_DATA_T;
using Object = ObjectDataBase::INDEX_DATA_T;

// Builds one sub-index record from name, data type code, access text and default value; the
// mapping defaults to NoMapping.
inline Sub sub(const QString &name, quint16 type, const QString &access, const QString &value,
               PDOMapping::PDOMappingType mapping = PDOMapping::NoMapping)
{
    Sub s;
    s.name = name;
    s.datatype = type;
    s.accesstype = access;
    s.defaultvalue = value;
    s.pdomapping = PDOMapping(mapping);
    return s;
}

inline Object object(const QString &name, qint32 type, const QString &description = QString())
{
    Object o;
    o.name = name;
    o.objecttype = type;
    o.description = description;
    return o;
}

// A small device with something of every kind the EDS carries. Returns false when a write
// failed.
inline bool buildFixture(ObjectDataBase *db, quint8 line = 0)
{
    // Each call stands before '&& ok', so all writes run and ok turns false after any failure.
    bool ok = true;
    // setDescriptionSetting takes no line, so the line is made current before the settings are
    // written.
    db->setCurrentLine(line);
    // Beside ordinary device and baud-rate flags, the values carry semicolons, commas, quotes and
    // a line break, which have meaning in INI-style EDS text.
    const QList<QPair<const char *, QString>> settings = {
        {"VendorName", QStringLiteral("ACME; Devices")},
        {"ProductName", QStringLiteral("Widget, Mk 2, \"blue\"")},
        {"OrderCode", QStringLiteral("W-2")},
        {"FileVersion", QStringLiteral("3")},
        {"FileRevision", QStringLiteral("7")},
        {"CreatedBy", QStringLiteral("Tester")},
        {"ModifiedBy", QStringLiteral("Tester 2")},
        {"LSS_Supported", QStringLiteral("1")},
        {"Granularity", QStringLiteral("8")},
        {"BaudRate_125", QStringLiteral("1")},
        {"BaudRate_250", QStringLiteral("1")},
        {"BaudRate_500", QStringLiteral("0")},
        {"Dummy0002", QStringLiteral("1")},
        {"Dummy0005", QStringLiteral("0")},
        {"Comment", QStringLiteral("First comment line\nsecond; with semicolon")},
    };
    for (const auto &item : settings)
        ok = db->setDescriptionSetting(QLatin1String(item.first), item.second) && ok;

    ok = db->addIndex(line, 0x1000, object(QStringLiteral("Device type"), 7)) && ok;
    ok = db->addSubIndex(line, 0x1000, 0, sub(QStringLiteral("Device type"), 7, QStringLiteral("ro"),
                                              QStringLiteral("0x00000191"))) && ok;
    ok = db->addIndex(line, 0x1001, object(QStringLiteral("Error register"), 7)) && ok;
    ok = db->addSubIndex(line, 0x1001, 0, sub(QStringLiteral("Error register"), 5, QStringLiteral("ro"),
                                              QString(), PDOMapping::TPDO)) && ok;

    ok = db->addIndex(line, 0x1018, object(QStringLiteral("Identity object"), 9,
                                           QStringLiteral("Who the device is"))) && ok;
    ok = db->addSubIndex(line, 0x1018, 0, sub(QStringLiteral("Highest sub-index supported"), 5,
                                              QStringLiteral("ro"), QStringLiteral("4"))) && ok;
    // The two arrays run in step, entry s of the object taking element s-1 of each; the serial
    // number gets an empty default value.
    const char *identity[] = {"Vendor-ID", "Product code", "Revision number", "Serial number"};
    const char *identityValues[] = {"0x00001234", "42", "0x00010002", ""};
    for (int s = 1; s <= 4; ++s) {
        Sub entry = sub(QLatin1String(identity[s - 1]), 7, QStringLiteral("ro"),
                        QLatin1String(identityValues[s - 1]));
        if (s == 1)
            entry.description = QStringLiteral("Assigned by CiA");
        ok = db->addSubIndex(line, 0x1018, quint8(s), entry) && ok;
    }

    // One receive and one transmit PDO with their mapping objects.
    ok = db->addIndex(line, 0x1400, object(QStringLiteral("RPDO communication parameter"), 9)) && ok;
    ok = db->addSubIndex(line, 0x1400, 0, sub(QStringLiteral("Highest sub-index supported"), 5,
                                              QStringLiteral("const"), QStringLiteral("2"))) && ok;
    ok = db->addSubIndex(line, 0x1400, 1, sub(QStringLiteral("COB-ID used by RPDO"), 7, QStringLiteral("rw"),
                                              QStringLiteral("$NODEID+0x200"))) && ok;
    // sub takes no limit arguments, so the transmission type gets its limits and the limitineds
    // flag afterwards.
    Sub transmission = sub(QStringLiteral("Transmission type"), 5, QStringLiteral("rw"), QStringLiteral("255"));
    transmission.limitineds = true;
    transmission.lowlimit = QStringLiteral("0");
    transmission.uplimit = QStringLiteral("0xFF");
    ok = db->addSubIndex(line, 0x1400, 2, transmission) && ok;
    ok = db->addIndex(line, 0x1600, object(QStringLiteral("RPDO mapping parameter"), 9)) && ok;
    ok = db->addSubIndex(line, 0x1600, 0, sub(QStringLiteral("Number of mapped objects"), 5,
                                              QStringLiteral("rw"), QStringLiteral("1"))) && ok;
    ok = db->addSubIndex(line, 0x1600, 1, sub(QStringLiteral("Mapping entry 1"), 7, QStringLiteral("rw"),
                                              QStringLiteral("0x20000108"))) && ok;
    ok = db->addIndex(line, 0x1800, object(QStringLiteral("TPDO communication parameter"), 9)) && ok;
    ok = db->addSubIndex(line, 0x1800, 0, sub(QStringLiteral("Highest sub-index supported"), 5,
                                              QStringLiteral("const"), QStringLiteral("5"))) && ok;
    ok = db->addSubIndex(line, 0x1800, 1, sub(QStringLiteral("COB-ID used by TPDO"), 7, QStringLiteral("rw"),
                                              QStringLiteral("$NODEID+0x180"))) && ok;
    ok = db->addIndex(line, 0x1a00, object(QStringLiteral("TPDO mapping parameter"), 9)) && ok;
    ok = db->addSubIndex(line, 0x1a00, 0, sub(QStringLiteral("Number of mapped objects"), 5,
                                              QStringLiteral("rw"), QStringLiteral("10"))) && ok;
    // Ten mapping entries, all with default 0, match the count 10 written to sub-index 0.
    for (int s = 1; s <= 10; ++s)
        ok = db->addSubIndex(line, 0x1a00, quint8(s), sub(QStringLiteral("Mapping entry $s"), 7,
                                                          QStringLiteral("rw"), QStringLiteral("0"))) && ok;

    // Manufacturer objects.
    ok = db->addIndex(line, 0x2000, object(QStringLiteral("Outputs"), 8,
                                           QStringLiteral("Digital outputs\nof the first bank"))) && ok;
    ok = db->addSubIndex(line, 0x2000, 0, sub(QStringLiteral("Number of outputs"), 5, QStringLiteral("ro"),
                                              QStringLiteral("7"))) && ok;
    // Three outputs with limits 0 to 200 and receive mapping; output 2 also gets a 600-character
    // description, far longer than any other text in the fixture.
    for (int s = 1; s <= 3; ++s) {
        Sub out = sub(QStringLiteral("Output %1").arg(s), 5, QStringLiteral("rww"), QStringLiteral("0"),
                      PDOMapping::RPDO);
        out.limitineds = true;
        out.lowlimit = QStringLiteral("0");
        out.uplimit = QStringLiteral("200");
        if (s == 2)
            out.description = QString(600, QLatin1Char('x'));
        ok = db->addSubIndex(line, 0x2000, quint8(s), out) && ok;
    }
    ok = db->addIndex(line, 0x2001, object(QStringLiteral("Firmware"), 7)) && ok;
    ok = db->addSubIndex(line, 0x2001, 0, sub(QStringLiteral("Firmware"), 15, QStringLiteral("rw"), QString())) && ok;
    ok = db->addIndex(line, 0x2100, object(QStringLiteral("Text; with semicolon"), 7,
                                           QStringLiteral("Kept once"))) && ok;
    // The text default holds ';', ',' and '=', and the entry sets refuseread, refusewrite and
    // writedefaulttoeds 2, flags that nothing else in the fixture uses.
    Sub text = sub(QStringLiteral("Text"), 9, QStringLiteral("rw"), QStringLiteral("a;b, c=d"));
    text.refuseread = true;
    text.refusewrite = true;
    text.writedefaulttoeds = 2;
    ok = db->addSubIndex(line, 0x2100, 0, text) && ok;
    ok = db->addIndex(line, 0x6000, object(QStringLiteral("Analogue input"), 7)) && ok;
    // The only negative values: default -5 with limits -100 to 100, plus transmit mapping and a
    // description.
    Sub analogue = sub(QStringLiteral("Analogue input"), 3, QStringLiteral("ro"), QStringLiteral("-5"),
                       PDOMapping::TPDO);
    analogue.limitineds = true;
    analogue.lowlimit = QStringLiteral("-100");
    analogue.uplimit = QStringLiteral("100");
    analogue.description = QStringLiteral("Sub text");
    ok = db->addSubIndex(line, 0x6000, 0, analogue) && ok;
    return ok;
}

} // namespace EdsTest
