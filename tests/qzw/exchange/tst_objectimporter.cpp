// The one choice of importer by file name, for every place that imports.

#include "exchange/edsimporter.h"
#include "exchange/objectimporter.h"

#include <QTest>

Q_DECLARE_METATYPE(ImportFileKind)
Q_DECLARE_METATYPE(ImportTarget)
Q_DECLARE_METATYPE(LineContent)

class TestObjectImporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindByName_data();
    void kindByName();
    void dcfModeOnlyForTheDialog();
    void contentByKind_data();
    void contentByKind();
};

// Each row gives a path, the place that imports it and the kind expected. The rows show that the
// extension matches in any case, while the "_doc" part of a text name must be lower case, and that
// one file name can mean different kinds at different places.
void TestObjectImporter::kindByName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ImportTarget>("target");
    QTest::addColumn<ImportFileKind>("kind");
    using K = ImportFileKind;
    using T = ImportTarget;
    // At the "-i" start option a DCF counts as a device description, the same kind as an EDS; the
    // dialog row below gives it its own configuration kind.
    QTest::newRow("-i csv") << "/a/b.CSV" << T::StartOption << K::ObjectList;
    QTest::newRow("-i dcf like eds") << "b.dcf" << T::StartOption << K::DeviceDescription;
    QTest::newRow("-i doc text") << "pgn_doc.txt" << T::StartOption << K::Unsupported;
    // The console takes a "_doc.txt" file that "-i" refuses, and the next row shows "_DOC" in
    // capitals is refused even at the console.
    QTest::newRow("console doc text") << "pgn_doc.txt" << T::Console << K::DocText;
    QTest::newRow("console DOC text") << "pgn_DOC.txt" << T::Console << K::Unsupported;
    QTest::newRow("console project") << "p.zvqp" << T::Console << K::Unsupported;
    QTest::newRow("dialog profile") << ":/codb/v301.codb" << T::ObjectDialog << K::ProfileDatabase;
    // A profile name with a dot before ".codb" is refused, while the resource path above, whose
    // only dot in the file name is the extension's, is accepted.
    QTest::newRow("dialog profile with a further dot") << "a.b.codb" << T::ObjectDialog << K::Unsupported;
    QTest::newRow("dialog project") << "p.zvqp" << T::ObjectDialog << K::Project;
    QTest::newRow("dialog text project") << "p.zvqt" << T::ObjectDialog << K::Project;
    // A ".bak" after ".zvqp" still counts as a project here and on the J1939 line; after any other
    // extension, as in "p.dbc.bak", it does not.
    QTest::newRow("dialog any backup") << "p.zvqp.bak" << T::ObjectDialog << K::Project;
    QTest::newRow("dialog dcf") << "d.DCF" << T::ObjectDialog << K::DeviceConfiguration;
    QTest::newRow("dialog xdd") << "d.xdd" << T::ObjectDialog << K::Xdd;
    QTest::newRow("dialog icsv") << "d.icsv" << T::ObjectDialog << K::IcsvObjectList;
    QTest::newRow("dialog dbc") << "d.dbc" << T::ObjectDialog << K::Unsupported;
    QTest::newRow("J1939 project in capitals") << "p.ZVQP" << T::J1939Line << K::Project;
    QTest::newRow("J1939 project backup") << "p.zvqp.bak" << T::J1939Line << K::Project;
    QTest::newRow("J1939 other backup") << "p.dbc.bak" << T::J1939Line << K::Unsupported;
    QTest::newRow("J1939 csv") << "s.csv" << T::J1939Line << K::SignalList;
    QTest::newRow("J1939 NMEA 2000") << "s.bxml" << T::J1939Line << K::Nmea2000Xml;
    QTest::newRow("J1939 DBC") << "s.DBC" << T::J1939Line << K::J1939Dbc;
    QTest::newRow("J1939 doc text") << "j1939_doc.TXT" << T::J1939Line << K::DocText;
    QTest::newRow("J1939 workbook") << "annex.XLSX" << T::J1939Line << K::Workbook;
    // The raw CAN line takes a DBC as a kind distinct from the J1939 DBC, and refuses a project
    // file that the dialog and the J1939 line accept.
    QTest::newRow("raw DBC") << "n.dbc" << T::RawCanLine << K::RawCanDbc;
    QTest::newRow("raw project") << "p.zvqp" << T::RawCanLine << K::Unsupported;
    // Every place that takes object lists tells one by the last suffix alone: "-import",
    // "-i" and File Import apply the copy and delete lines of the same files.
    const std::pair<const char *, T> places[] = {{"console", T::Console}, {"-i", T::StartOption},
                                                 {"dialog", T::ObjectDialog}};
    // The loop crosses the three places with these seven names, giving 21 rows such as "dialog
    // x.csv.icsv". Since only the suffix after the last dot counts, "x.eds.csv" is an object list
    // and "x.csv.eds" a device description.
    const std::pair<const char *, K> names[] = {{"x.csv", K::ObjectList},         {"x.v2.csv", K::ObjectList},
                                                {"X.CSV", K::ObjectList},         {"x.eds.csv", K::ObjectList},
                                                {"x.icsv", K::IcsvObjectList},    {"x.csv.icsv", K::IcsvObjectList},
                                                {"x.csv.eds", K::DeviceDescription}};
    for (const auto &[place, target] : places) {
        for (const auto &[name, expected] : names)
            QTest::addRow("%s %s", place, name) << QString::fromLatin1(name) << target << expected;
    }
}

void TestObjectImporter::kindByName()
{
    QFETCH(QString, path);
    QFETCH(ImportTarget, target);
    QFETCH(ImportFileKind, kind);
    QCOMPARE(importFileKind(path, target), kind);
    // Comparing two booleans checks both ways: every kind but Unsupported must yield an importer,
    // and Unsupported must yield none.
    QCOMPARE(createImporter(kind) == nullptr, kind == ImportFileKind::Unsupported);
}

// The same ".dcf" name must build an EDSImporter both times, with dcfMode off for the one-argument
// call and on only when the object dialog is the target.
void TestObjectImporter::dcfModeOnlyForTheDialog()
{
    // Straight into a project a DCF is read like an EDS; the dialog reads its configured values.
    const auto start = objectImporterFor("d.dcf");
    // The cast is checked first so that the dereference on the next line reaches a real
    // EDSImporter.
    QVERIFY(qobject_cast<EDSImporter *>(start.get()));
    QVERIFY(!qobject_cast<EDSImporter *>(start.get())->dcfMode);
    const auto dialog = objectImporterFor("d.dcf", ImportTarget::ObjectDialog);
    QVERIFY(qobject_cast<EDSImporter *>(dialog.get())->dcfMode);
}

// What each import writes into its line, which the line's protocol must carry: a project file
// brings PGNs to the J1939 line dialog and objects elsewhere; a line dialog brings its own
// entries whatever the file.
void TestObjectImporter::contentByKind_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ImportTarget>("target");
    QTest::addColumn<LineContent>("content");
    using T = ImportTarget;
    using C = LineContent;
    QTest::newRow("console EDS") << "d.eds" << T::Console << C::Objects;
    QTest::newRow("console object list") << "d.csv" << T::Console << C::Objects;
    QTest::newRow("console doc text") << "x_doc.txt" << T::Console << C::Pgns;
    QTest::newRow("-i ICSV") << "d.icsv" << T::StartOption << C::Objects;
    QTest::newRow("dialog project") << "p.zvqp" << T::ObjectDialog << C::Objects;
    QTest::newRow("dialog profile") << "v.codb" << T::ObjectDialog << C::Objects;
    QTest::newRow("J1939 project") << "p.zvqp" << T::J1939Line << C::Pgns;
    QTest::newRow("J1939 DBC") << "s.dbc" << T::J1939Line << C::Pgns;
    QTest::newRow("J1939 workbook") << "a.xlsx" << T::J1939Line << C::Pgns;
    // A file no importer knows still maps to the line's own content, so on a line dialog the
    // answer depends on the target alone.
    QTest::newRow("J1939 unknown file") << "a.xyz" << T::J1939Line << C::Pgns;
    QTest::newRow("raw DBC") << "n.dbc" << T::RawCanLine << C::CanIds;
    // ".zvqp" is Unsupported on the raw CAN line, as in kindByName_data, yet the content stays CAN
    // IDs.
    QTest::newRow("raw unknown file") << "p.zvqp" << T::RawCanLine << C::CanIds;
}

void TestObjectImporter::contentByKind()
{
    QFETCH(QString, path);
    QFETCH(ImportTarget, target);
    QFETCH(LineContent, content);
    // The kind comes from importFileKind for the same path and target, so each row checks both
    // steps chained as an import uses them.
    QCOMPARE(importedContent(importFileKind(path, target), target), content);
}

QTEST_MAIN(TestObjectImporter)
#include "tst_objectimporter.moc"
