// Object and sub-object checks of a CANopen line: sub-index 0 counts and their corrections,
// names, variable names, access and implementation types, strings and limits.

#include "modelcheckerfixture.h"

using namespace fixture;

// Each private slot is a test function that QtTest runs in declaration order. A slot ending in
// _data fills the rows for the slot of the same name, which then runs once per row.
class TestModelCheckerObjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test function; initApplication comes from the fixture namespace.
    void initTestCase() { initApplication(); }
    // QtTest calls init before every test function and before every data row. A test that turns
    // automatic correction off, as disabledCorrectionLeavesProject does, therefore cannot leave it
    // off for whatever runs next.
    void init() { setAutoCorrectionDisabled(false); }

    void checks_data();
    void checks();
    void correctionReachesCacheAndStore();
    void disabledCorrectionLeavesProject();
    void correctionsCommittedTogether_data();
    void correctionsCommittedTogether();
};

// Each row holds a project setup and four expected values, followed by the corrected flag. The
// rows named "without auto-correction" set the second value to true and expect no correction. The
// expected messages are listed in the order the checker emits them, and the count is the number
// the checker returns.
void TestModelCheckerObjects::checks_data()
{
    // The columns before "corrected" come from the fixture, so every newRow must stream its first
    // four values in that column order. The final bool always lands in "corrected".
    addLineCheckColumns();
    QTest::addColumn<bool>("corrected");

    // Shorthand for a sub-object of type 5 with "rw" access and the given default value. It is
    // captured by copy into each setup that uses it.
    const auto u8 = [](const QString &value) { return sub(5, QStringLiteral("rw"), value); };

    // Baseline row: an empty setup over the fixture's line must produce no message, a count of 0
    // and no correction. Any finding in other rows therefore comes from what that row adds.
    QTest::newRow("clean line") << ProjectSetup([](ObjectDataBase &) {}) << false << QStringList() << 0u << false;

    // Sub-index 0 claims 2 entries while the highest sub-index is 3. The correction writes "3", as
    // correctionReachesCacheAndStore reads back from the same layout. Two rows share this setup,
    // one with correction on and one with it off.
    const ProjectSetup shortArray = [u8](ObjectDataBase &db) {
        QVERIFY(addObject(db, 0, 0x2000, 8,
                          {{0, countEntry(QStringLiteral("2"))}, {1, u8("1")}, {2, u8("2")}, {3, u8("3")}}));
    };
    // The correction shows up only as an italic "Corrected" notice. The returned count stays 0, so
    // corrections are not counted as findings.
    QTest::newRow("array count corrected")
        << shortArray << false
        << QStringList{QStringLiteral("<i>Corrected: Object 0x2000</i>: The value of subindex 0 does not fit to the highest subindex.")}
        << 0u << true;
    // The same array with correction disabled yields no message at all: the count mismatch neither
    // is corrected nor raises a finding.
    QTest::newRow("array count kept without auto-correction") << shortArray << true << QStringList() << 0u << false;

    QTest::newRow("error field is never corrected")
        << ProjectSetup([](ObjectDataBase &db) {
               Sub count = sub(5, QStringLiteral("rw"), QStringLiteral("0"));
               // Clearing this flag on sub-index 0 is what draws the warning. The count "0"
               // against five entries is left as it is, so the only output is that warning, and
               // the count stays 0 because warnings are not counted.
               count.defaultineds = false;
               QMap<quint8, Sub> subs{{0, count}};
               // Builds sub-indices 1 to 5 inclusive, five entries behind a count of "0".
               for (quint8 i = 1; i <= 5; ++i)
                   subs.insert(i, sub(7, QStringLiteral("ro"), QStringLiteral("0")));
               QVERIFY(addObject(db, 0, 0x1003, 8, subs));
               // A second object with a $NODEID expression as its default; the expected list shows
               // it adds no finding of its own.
               QVERIFY(addVar(db, 0, 0x1014, sub(7, QStringLiteral("ro"), QStringLiteral("$NODEID+0x80"))));
           })
        << false
        << QStringList{QStringLiteral("Warning: Object 0x1003-0:The defaultvalue of this subindex should be written into the EDS/XDD file.")}
        << 0u << false;

    // Stored below 0x1000 (an old file, a tool that wrote the database) an object reaches
    // neither gen_objdict.c nor the EDS file: each is named (the clean line's 0x1000 is not).
    const auto uncarried = [](const char *index) {
        // Expected text for one uncarried object. The index is passed already formatted, in the
        // lower-case hex the checker prints, so "0fff" rather than "0FFF".
        return errorPrefix + QStringLiteral("Object 0x%1: No output carries an object below 0x1000: neither "
                                            "gen_objdict.c nor the EDS file would hold it. Move it to 0x1000 or "
                                            "above, or delete it.")
                                 .arg(QLatin1String(index));
    };
    // Covers both ends of the refused range, 0x0000 and 0x0FFF, plus 0x0001. Three errors arrive
    // in ascending index order and each one counts.
    QTest::newRow("objects below 0x1000")
        << ProjectSetup([u8](ObjectDataBase &db) {
               QVERIFY(addVar(db, 0, 0x0000, u8("1")));
               QVERIFY(addVar(db, 0, 0x0001, u8("1")));
               QVERIFY(addVar(db, 0, 0x0FFF, u8("1")));
           })
        << false << QStringList{uncarried("0000"), uncarried("0001"), uncarried("0fff")} << 3u << false;

    // A name expression that fails would put the engine's error text into the files.
    QTest::newRow("object name expression fails")
        << ProjectSetup([u8](ObjectDataBase &db) {
               // The sixth argument is the object name. "{undefinedVar}" makes the expression
               // fail, and the finding quotes the engine's ReferenceError text word for word.
               QVERIFY(addObject(db, 0, 0x2020, 7, {{0, u8("1")}}, QStringLiteral("X{undefinedVar}")));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2020: The expression of the name \"X{undefinedVar}\" fails: "
                                                    "{undefinedVar}: ReferenceError: undefinedVar is not defined")}
        << 1u << false;
    QTest::newRow("sub-object name and variable name expressions fail")
        << ProjectSetup([](ObjectDataBase &db) {
               // The fourth argument of sub ends up in the implementation field, as
               // disabledCorrectionLeavesProject reads back. Name and variable name both fail on
               // the same sub-object, giving two findings: the name first, then the variable name.
               Sub entry = sub(5, QStringLiteral("rw"), QStringLiteral("1"), 2);
               entry.name = QStringLiteral("E{undefinedSub}");
               entry.varname = QStringLiteral("v{undefinedVarName}");
               QVERIFY(addObject(db, 0, 0x2021, 9, {{0, countEntry(QStringLiteral("1"))}, {1, entry}}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2021-0x01: The expression of the name \"E{undefinedSub}\" fails: "
                                                    "{undefinedSub}: ReferenceError: undefinedSub is not defined"),
                       errorPrefix + QStringLiteral("Object 0x2021-0x01: The expression of the variable name "
                                                    "\"v{undefinedVarName}\" fails: {undefinedVarName}: "
                                                    "ReferenceError: undefinedVarName is not defined")}
        << 2u << false;
    // "Entry {1+1} $I" evaluates without error, so it draws no finding. Object 0x2023 carries the
    // same failing text as the earlier row, but the literal-name metadata keeps it from being
    // evaluated.
    QTest::newRow("name expressions that evaluate and literal names")
        << ProjectSetup([u8](ObjectDataBase &db) {
               QVERIFY(addObject(db, 0, 0x2022, 7, {{0, u8("1")}}, QStringLiteral("Entry {1+1} $I")));
               // Built with addIndex directly rather than addObject so that metadata can be set on
               // the object before it is stored.
               ObjectDataBase::INDEX_DATA_T literal;
               literal.name = QStringLiteral("X{undefinedVar}");
               literal.objecttype = 7;
               literal.metadata.insert(ObjectDataBase::literalNameKey(), QStringLiteral("1"));
               QVERIFY(db.addIndex(0, 0x2023, literal));
               // The object's only sub-index is added on its own once the index exists.
               QVERIFY(db.addSubIndex(0, 0x2023, 0, u8("1")));
           })
        << false << QStringList() << 0u << false;

    // Object type 9 with an empty sub-index map draws exactly one error and a count of 1.
    QTest::newRow("record without sub-indices")
        << ProjectSetup([](ObjectDataBase &db) { QVERIFY(addObject(db, 0, 0x2001, 9, {})); }) << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2001: This array does not contain any sub-indices")}
        << 1u << false;

    // The generators have no kind for any other object type and would not write the file.
    QTest::newRow("object type the stack cannot hold")
        << ProjectSetup([](ObjectDataBase &db) {
               // A count entry is present, so the unsupported type -1 is the only finding. The
               // message lists the four accepted types with their codes.
               QVERIFY(addObject(db, 0, 0x2002, -1, {{0, countEntry(QStringLiteral("0"))}}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2002: The object type -1 is none of DOMAIN (2), VAR (7), "
                                                    "ARRAY (8) and RECORD (9); the stack cannot hold the object.")}
        << 1u << false;

    // Nothing to correct without the count entry: the finding names sub-index 0, not a write.
    QTest::newRow("array without sub-index 0")
        << ProjectSetup([](ObjectDataBase &db) {
               // Sub-indices 1 and 2 exist but sub-index 0 does not. The finding is placed on
               // sub-index 0 ("-0") and no correction happens.
               QVERIFY(addObject(db, 0, 0x2002, 8, {{1, sub(7, QStringLiteral("rw"), QStringLiteral("0"))},
                                           {2, sub(7, QStringLiteral("rw"), QStringLiteral("0"))}}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2002-0: Sub-index 0 (the number of entries) of this array or record is missing.")}
        << 1u << false;

    // After the object-level error the checker still goes into each sub-object: sub-index 1 adds
    // its own access-type error. Upper-case "RW" is rejected, so the access check is
    // case-sensitive.
    QTest::newRow("variable with two sub-indices, both checked")
        << ProjectSetup([u8](ObjectDataBase &db) {
               QVERIFY(addObject(db, 0, 0x2002, 7, {{0, u8("1")}, {1, sub(5, QStringLiteral("RW"), QStringLiteral("1"))}}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2002: The object is a VARIABLE but has multiple subindices."),
                       errorPrefix + QStringLiteral("Object 0x2002-0x01: The access type 'RW' is invalid. Use ro, rw, const, wo, rww or rwr instead.")}
        << 2u << false;

    QTest::newRow("names")
        << ProjectSetup([u8](ObjectDataBase &db) {
               // The same nameless sub-object is used twice. Inside record 0x2003, which also gets
               // an empty object name, it draws an error; as the only sub-object of a VAR it draws
               // none.
               Sub unnamed = u8("1");
               unnamed.name.clear();
               QVERIFY(addObject(db, 0, 0x2003, 9, {{0, countEntry(QStringLiteral("1"))}, {1, unnamed}}, QString()));
               QVERIFY(addVar(db, 0, 0x2004, unnamed)); // a VAR's sub-object needs no name
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2003: The object does not have a name. (Required for EDS)"),
                       errorPrefix + QStringLiteral("Object 0x2003-0x01: The object does not have a name. (Required for EDS)")}
        << 2u << false;

    // Three sub-objects, all with implementation 2, each with a bad variable name. The space and
    // the semicolon both fail the character check, although the message mentions spaces and
    // commas. The empty name gets its own message.
    QTest::newRow("variable names")
        << ProjectSetup([](ObjectDataBase &db) {
               Sub blank = sub(5, QStringLiteral("rw"), QStringLiteral("0"), 2);
               blank.varname = QStringLiteral("my var");
               Sub missing = sub(5, QStringLiteral("rw"), QStringLiteral("0"), 2);
               missing.varname.clear();
               Sub semicolon = sub(5, QStringLiteral("rw"), QStringLiteral("0"), 2);
               semicolon.varname = QStringLiteral("a;b");
               QVERIFY(addObject(db, 0, 0x2005, 9,
                                 {{0, countEntry(QStringLiteral("3"))}, {1, blank}, {2, missing}, {3, semicolon}}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2005-0x01: The variable name contains invalid characters like spaces or commas."),
                       errorPrefix + QStringLiteral("Object 0x2005-0x02: The variable name is missing."),
                       errorPrefix + QStringLiteral("Object 0x2005-0x03: The variable name contains invalid characters like spaces or commas.")}
        << 3u << false;

    // "rww" with the default implementation passes, so sub-index 1 is silent. "RW" fails as an
    // access type. "rww" and "wo" with implementation 1 both allow writing and are reported as
    // Managed Const conflicts.
    QTest::newRow("access types")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(addObject(db, 0, 0x2006, 9,
                                 {{0, countEntry(QStringLiteral("4"))},
                          {1, sub(5, QStringLiteral("rww"), QStringLiteral("0"))},
                          {2, sub(5, QStringLiteral("RW"), QStringLiteral("0"))},
                          {3, sub(5, QStringLiteral("rww"), QStringLiteral("0"), 1)},
                          {4, sub(5, QStringLiteral("wo"), QStringLiteral("0"), 1)}}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2006-0x02: The access type 'RW' is invalid. Use ro, rw, const, wo, rww or rwr instead."),
                       errorPrefix + QStringLiteral("Object 0x2006-0x03: The implementation type is Managed Const, but the access type allows write access."),
                       errorPrefix + QStringLiteral("Object 0x2006-0x04: The implementation type is Managed Const, but the access type allows write access.")}
        << 3u << false;

    // Every limited entry has limits 0 to 10 and the default "20". Only sub-index 3 (type 124)
    // reports the range, so types 9, 10 and 15 are not range-checked here. Sub-index 4 draws no
    // finding, and type 0 is reported as unknown.
    QTest::newRow("strings, domains and unknown types")
        << ProjectSetup([](ObjectDataBase &db) {
               // Turns the global limit check on, so the per-entry limits are checked without the
               // warning seen in "limit check off globally".
               QVERIFY(db.setGeneralSetting(QStringLiteral("limit_check"), QStringLiteral("1")));
               const auto limited = [](quint16 type, const QString &value, quint8 impl) {
                   Sub record = sub(type, QStringLiteral("rw"), value, impl);
                   record.limitineds = true;
                   record.lowlimit = QStringLiteral("0");
                   record.uplimit = QStringLiteral("10");
                   return record;
               };
               QVERIFY(addObject(db, 0, 0x2007, 9,
                                 {{0, countEntry(QStringLiteral("5"))},
                          {1, limited(9, QStringLiteral("20"), 0)},
                          {2, limited(10, QStringLiteral("20"), 0)},
                          {3, limited(124, QStringLiteral("20"), 0)},
                          {4, limited(15, QStringLiteral("20"), 0)},
                          {5, sub(0, QStringLiteral("rw"), QString())}}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2007-0x01: The implementation type 'Managed Variable' is not possible for visible strings. Use 'Managed Const' or 'Variable' instead."),
                       errorPrefix + QStringLiteral("Object 0x2007-0x02: The implementation type 'Managed Variable' is not possible for octet strings."),
                       errorPrefix + QStringLiteral("Object 0x2007-0x03: The implementation type 'Managed Variable' is not possible for UTF8 strings. Use 'Managed Const' or 'Variable' instead."),
                       errorPrefix + QStringLiteral("Object 0x2007-0x03: The defaultvalue is not in the range of the limits."),
                       errorPrefix + QStringLiteral("Object 0x2007-0x05: Unknown or unsupported datatype.")}
        << 5u << false;

    QTest::newRow("limits")
        << ProjectSetup([](ObjectDataBase &db) {
               QVERIFY(db.setGeneralSetting(QStringLiteral("limit_check"), QStringLiteral("1")));
               // Builds a type-7 sub-object whose default is checked against the given low and
               // high limits.
               const auto limited = [](const QString &low, const QString &value, const QString &up) {
                   Sub record = sub(7, QStringLiteral("rw"), value);
                   record.limitineds = true;
                   record.lowlimit = low;
                   record.uplimit = up;
                   return record;
               };
               // Sub-index 1: 200 is above 100. Sub-index 4: "0x5" is read as 5, below the lower
               // limit 10. Both are reported. The $NODEID default and 50 inside 0 to 100 draw
               // nothing.
               QVERIFY(addObject(db, 0, 0x2008, 9,
                                 {{0, countEntry(QStringLiteral("5"))},
                          {1, limited(QStringLiteral("0"), QStringLiteral("200"), QStringLiteral("100"))},
                          {2, limited(QStringLiteral("0"), QStringLiteral("$NODEID+1"), QStringLiteral("100"))},
                          {3, limited(QStringLiteral("0"), QStringLiteral("9000000"), QStringLiteral("0x7FFFFF"))},
                          {4, limited(QStringLiteral("10"), QStringLiteral("0x5"), QStringLiteral("100"))},
                          {5, limited(QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("100"))}}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2008-0x01: The defaultvalue is not in the range of the limits."),
                       errorPrefix + QStringLiteral("Object 0x2008-0x04: The defaultvalue is not in the range of the limits.")}
        << 2u << false;

    // The entry has its limit flag set, but no global setting is made. The checker warns about
    // that and still reports 200 against the upper limit 100. Only the error counts, so the count
    // is 1.
    QTest::newRow("limit check off globally")
        << ProjectSetup([](ObjectDataBase &db) {
               Sub record = sub(5, QStringLiteral("rw"), QStringLiteral("200"));
               record.limitineds = true;
               record.uplimit = QStringLiteral("100");
               QVERIFY(addVar(db, 0, 0x2009, record));
           })
        << false
        << QStringList{QStringLiteral("Warning: Object 0x2009-0x00: Limit Check is activated, but it is deactivated in the global settings."),
                       errorPrefix + QStringLiteral("Object 0x2009-0x00: The defaultvalue is not in the range of the limits.")}
        << 1u << false;

    QTest::newRow("sub-index 0 flags")
        << ProjectSetup([u8](ObjectDataBase &db) {
               // On an array's sub-index 0 a cleared default flag is an error as well as a
               // warning; object 0x1003 in the earlier row drew only the warning. Only the error
               // counts.
               Sub count = countEntry(QStringLiteral("1"));
               count.defaultineds = false;
               QVERIFY(addObject(db, 0, 0x200A, 8, {{0, count}, {1, u8("0")}}));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x200a-0:The 'default value' flag must be set for this subindex."),
                       QStringLiteral("Warning: Object 0x200a-0:The defaultvalue of this subindex should be written into the EDS/XDD file.")}
        << 1u << false;

    // Sub-index 0 with "const" access and implementation 0; the expected correction notice names
    // 'Managed Const' for this. Two rows share this setup, one with correction on and one with it
    // off.
    const ProjectSetup constCount = [u8](ObjectDataBase &db) {
        QVERIFY(addObject(db, 0, 0x200B, 8, {{0, sub(5, QStringLiteral("const"), QStringLiteral("1"), 0)}, {1, u8("0")}}));
    };
    QTest::newRow("managed const corrected")
        << constCount << false
        << QStringList{QStringLiteral("<i>Corrected: Object 0x200b-0</i>:'Managed Const' is used as implementation type for this subindex.")}
        << 0u << true;
    // With correction off, the same sub-index produces neither a notice nor a finding.
    QTest::newRow("managed const kept without auto-correction") << constCount << true << QStringList() << 0u << false;

    // Types the generated tables cannot hold are refused whatever the implementation, with the
    // type's name; an unknown code is named by its number.
    QTest::newRow("types without storage")
        << ProjectSetup([](ObjectDataBase &db) {
               // Types 21, 11 and 13 are named in the message whatever their implementation. The
               // unknown code 0x40 is printed as four hex digits, "0x0040".
               QVERIFY(addObject(db, 0, 0x2010, 9,
                                 {{0, countEntry(QStringLiteral("4"))},
                                  {1, sub(21, QStringLiteral("rw"), QStringLiteral("0"))},
                                  {2, sub(11, QStringLiteral("const"), QString(), 1)},
                                  {3, sub(13, QStringLiteral("rw"), QString(), 2)},
                                  {4, sub(0x40, QStringLiteral("rw"), QString())}}));
               // Stored as another type's values: accepted.
               QVERIFY(addVar(db, 0, 0x2011, sub(12, QStringLiteral("rw"), QStringLiteral("0"))));
               // Types 12 and 102 pass with a default value and draw no finding.
               QVERIFY(addVar(db, 0, 0x2012, sub(102, QStringLiteral("rw"), QStringLiteral("0"))));
               // A domain lives in the application's memory, never in a constant.
               QVERIFY(addVar(db, 0, 0x2013, sub(15, QStringLiteral("ro"), QString(), 1)));
               // The same domain type passes with implementation 2, while 0x2013 with
               // implementation 1 is refused as Managed Const.
               QVERIFY(addVar(db, 0, 0x2014, sub(15, QStringLiteral("rw"), QString(), 2)));
           })
        << false
        << QStringList{errorPrefix + QStringLiteral("Object 0x2010-0x01: The data type INTEGER64 is not supported by the stack."),
                       errorPrefix + QStringLiteral("Object 0x2010-0x02: The data type UNICODE_STRING is not supported by the stack."),
                       errorPrefix + QStringLiteral("Object 0x2010-0x03: The data type TIME_DIFFERENCE is not supported by the stack."),
                       errorPrefix + QStringLiteral("Object 0x2010-0x04: The data type 0x0040 is not supported by the stack."),
                       errorPrefix + QStringLiteral("Object 0x2013-0x00: The implementation type 'Managed Const' is not possible for domains. Use 'Variable' instead.")}
        << 5u << false;
}

// Builds and checks one row's project through the fixture, then makes sure a corrected project
// needs no further correction.
void TestModelCheckerObjects::checks()
{
    // The other columns are fetched and checked inside runLineCheck.
    QFETCH(bool, corrected);

    std::unique_ptr<ObjectDataBase> db;
    bool wasCorrected = false;
    runLineCheck(db, wasCorrected);
    // A failing QVERIFY inside runLineCheck returns only from that helper. The test must stop here
    // before db, which may be unset, is used.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(wasCorrected, corrected);

    // A second check of the corrected project has nothing left to correct.
    if (corrected) {
        // A fresh checker on the same, already corrected database. A second pass must change
        // nothing and emit no "Corrected" notice, so each correction makes its own condition
        // disappear.
        ModelChecker again;
        Messages second(again);
        bool correctedAgain = false;
        again.checkCANopenLine(0, db.get(), &correctedAgain);
        QVERIFY(!correctedAgain);
        for (const QString &text : second.list)
            QVERIFY2(!text.startsWith(QLatin1String("<i>Corrected")), qPrintable(text));
    }
}

// The generation run reads sub-objects from the cache; a correction must show there and in
// the stored project alike, or the generators would write the uncorrected value.
void TestModelCheckerObjects::correctionReachesCacheAndStore()
{
    // Sub-index 0 carries "origin" metadata. The correction must rewrite the count from 2 to 3
    // without dropping that metadata, in the cache and in storage alike.
    auto db = newProject();
    QVERIFY(db);
    QVERIFY(addCleanCanopenLine(*db, 0));
    Sub count = countEntry(QStringLiteral("2"));
    count.metadata.insert(QStringLiteral("origin"), QStringLiteral("import"));
    QVERIFY(addObject(*db, 0, 0x2000, 8,
                      {{0, count}, {1, sub(5, QStringLiteral("rw"), QStringLiteral("0"))}, {2, sub(5, QStringLiteral("rw"), QStringLiteral("0"))}, {3, sub(5, QStringLiteral("rw"), QStringLiteral("0"))}}));
    // Subs are cached before the check, so the checker's correction has to update cached entries,
    // not only the stored rows.
    db->cacheAllSubs(0, 0);

    ModelChecker checker;
    bool corrected = false;
    checker.checkCANopenLine(0, db.get(), &corrected);
    QVERIFY(corrected);

    Sub cached;
    // Answered from the cache that was filled before the check.
    QVERIFY(db->getSubIndex(0, 0x2000, 0, cached));
    QCOMPARE(cached.defaultvalue, QStringLiteral("3"));
    QCOMPARE(cached.metadata.value(QStringLiteral("origin")), QStringLiteral("import"));
    // With the caches cleared, the next read comes from the stored project, showing the correction
    // was actually written.
    db->clearAllSubCaches();
    Sub stored;
    QVERIFY(db->getSubIndex(0, 0x2000, 0, stored));
    QCOMPARE(stored.defaultvalue, QStringLiteral("3"));
    QCOMPARE(stored.metadata.value(QStringLiteral("origin")), QStringLiteral("import"));
}

// With automatic correction off the checker reports but writes nothing: the count and the
// implementation type of sub-index 0 stay as the project has them.
void TestModelCheckerObjects::disabledCorrectionLeavesProject()
{
    // Both correctable conditions from checks_data are set up: the short count on 0x2000 and the
    // const sub-index 0 on 0x2001.
    auto db = newProject();
    QVERIFY(db);
    QVERIFY(addCleanCanopenLine(*db, 0));
    const Sub u8 = sub(5, QStringLiteral("rw"), QStringLiteral("0"));
    QVERIFY(addObject(*db, 0, 0x2000, 8, {{0, countEntry(QStringLiteral("2"))}, {1, u8}, {2, u8}, {3, u8}}));
    QVERIFY(addObject(*db, 0, 0x2001, 8, {{0, sub(5, QStringLiteral("const"), QStringLiteral("1"), 0)}, {1, u8}}));
    db->cacheAllSubs(0, 0);
    // Set after setup and before the check; init turns it back off for the next test.
    setAutoCorrectionDisabled(true);

    ModelChecker checker;
    Messages messages(checker);
    bool corrected = false;
    // The returned count is 0 even though both conditions stay: a condition that would be
    // corrected is never counted as a finding.
    QCOMPARE(checker.checkCANopenLine(0, db.get(), &corrected), 0u);
    QVERIFY(!corrected);
    for (const QString &text : messages.list)
        QVERIFY2(!text.startsWith(QLatin1String("<i>Corrected")), qPrintable(text));

    // Reading from storage, not the cache, shows nothing was written: the count stays "2" and the
    // implementation stays 0.
    db->clearAllSubCaches();
    Sub count;
    QVERIFY(db->getSubIndex(0, 0x2000, 0, count));
    QCOMPARE(count.defaultvalue, QStringLiteral("2"));
    Sub constEntry;
    QVERIFY(db->getSubIndex(0, 0x2001, 0, constEntry));
    QCOMPARE(constEntry.implementation, quint8(0));
}

// The corrections of the pass over the objects are committed together: one the project
// refuses is reported and leaves the others written; a commit the project refuses takes them
// all back, and each is reported as not written.
void TestModelCheckerObjects::correctionsCommittedTogether_data()
{
    // "refusal" holds SQL run on the project before the check. "written" holds, per object, the
    // implementation sub-index 0 should have afterwards: 1 if the correction was kept, 0 if it was
    // not.
    QTest::addColumn<QStringList>("refusal");
    QTest::addColumn<QList<int>>("written");
    QTest::newRow("all written") << QStringList() << QList<int>{1, 1, 1};
    // 8193 is 0x2001. The trigger aborts only the row for that object whose implementation is 1,
    // which is the corrected row, so only the middle object's correction is refused.
    QTest::newRow("one refused")
        << QStringList{QStringLiteral("create trigger refuse before insert on SubObjects0 "
                                      "when new.objectindex = 8193 and new.implementation = 1 "
                                      "begin select raise(abort, 'refused'); end")}
        << QList<int>{1, 0, 1};
    // With foreign keys on, Guard's deferred reference is checked only at commit. The trigger adds
    // a Guard row pointing at a Parent id that does not exist, so each single write succeeds and
    // the final commit fails, taking all three corrections back.
    QTest::newRow("commit refused")
        << QStringList{QStringLiteral("PRAGMA foreign_keys = ON"),
                       QStringLiteral("create table Parent (id integer primary key)"),
                       QStringLiteral("create table Guard (ref integer references Parent(id) "
                                      "deferrable initially deferred)"),
                       QStringLiteral("create trigger dangle after insert on SubObjects0 "
                                      "when new.objectindex = 8193 and new.implementation = 1 "
                                      "begin insert into Guard values(1); end")}
        << QList<int>{0, 0, 0};
}

void TestModelCheckerObjects::correctionsCommittedTogether()
{
    QFETCH(QStringList, refusal);
    QFETCH(QList<int>, written);

    auto db = newProject();
    QVERIFY(db);
    QVERIFY(addCleanCanopenLine(*db, 0));
    const Sub u8 = sub(5, QStringLiteral("rw"), QStringLiteral("0"));
    // Three arrays with the same const sub-index 0, so each draws the same correction.
    const QList<quint16> indices = {0x2000, 0x2001, 0x2002};
    for (const quint16 index : indices)
        QVERIFY(addObject(*db, 0, index, 8, {{0, sub(5, QStringLiteral("const"), QStringLiteral("1"), 0)}, {1, u8}}));
    // Each statement must succeed, or the row would test nothing; the database's error text is
    // shown on failure.
    for (const QString &sql : refusal) {
        SqlRows result;
        QVERIFY2(db->execQuery(result, sql), qPrintable(result.lastError().text()));
    }
    // Caches are loaded after the triggers exist and before the check, so the check corrects
    // cached entries.
    db->cacheAllSubs(0, 0);

    ModelChecker checker;
    Messages messages(checker);
    bool corrected = false;
    const quint32 count = checker.checkCANopenLine(0, db.get(), &corrected);
    QVERIFY(corrected);

    QStringList expected;
    QStringList notWritten;
    // Worked through: for {1,0,1}, object 0x2001 gets the failure message in place of its notice
    // and the count is 1. For {0,0,0} every object keeps its notice, three failure messages follow
    // at the end and the count is 3. For {1,1,1} there are three notices and a count of 0.
    for (int i = 0; i < indices.size(); ++i) {
        const QString idx = ModelChecker::hex4(indices.at(i));
        const QString failed = errorPrefix + QStringLiteral("Object 0x%1: The correction could not be written to the project.").arg(idx);
        // Refused on its own: reported in place of the correction.
        if (written.at(i) == 0 && written.contains(1))
            expected.append(failed);
        else
            expected.append(QStringLiteral("<i>Corrected: Object 0x%1-0</i>:'Managed Const' is used as implementation type for this subindex.").arg(idx));
        // Only when nothing was written, which means the commit failed, is every object reported
        // again after all the notices.
        if (!written.contains(1))
            notWritten.append(failed);
    }
    expected += notWritten;
    compareFindings(messages, count, expected, quint32(written.count(0)));
    if (QTest::currentTestFailed())
        return;

    // The caches answer as the stored project does.
    for (const bool cached : {true, false}) {
        if (!cached)
            db->clearAllSubCaches();
        for (int i = 0; i < indices.size(); ++i) {
            Sub entry;
            QVERIFY(db->getSubIndex(0, indices.at(i), 0, entry));
            QCOMPARE(int(entry.implementation), written.at(i));
        }
    }
}

// Generates main() running these tests with a QCoreApplication and no GUI. The moc include after
// it provides the meta-object code that the Q_OBJECT class declared in this .cpp needs.
QTEST_GUILESS_MAIN(TestModelCheckerObjects)
#include "tst_modelchecker_objects.moc"
