#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "perlinelist.h"

class ObjectDataBase;
struct ValueRange;

// A refusal of the check and the settings items its rule read to reach it, as "Table:item"
// ("GeneralSettings:co_node_id", "GeneralSettings:line1type"): a change of any of them may
// change the verdict, so a modifier file that sets one answers for the refusal.
struct SettingRefusal
{
    QString text;
    QStringList items;

    bool concerns(const QString &table, const QString &key) const;
};

// The settings a rule reads, each read recorded: the rules of the check read through it, so
// that each refusal carries the items it was made of.
class RuleReads
{
public:
    explicit RuleReads(ObjectDataBase *db);

    QString stored(const QString &table, const QString &key);
    QString general(const QString &key);
    // A switch as ValueRanges::switchOn reads it (its default when absent).
    bool switchOn(const QString &table, const QString &key);
    // A per-line list of table as the generators read it.
    PerLineList list(const QString &table, const QString &key);
    LineType lineType(quint8 line);
    QList<quint8> lines() const;
    // The refusal of the element line reads of the per-line list stored for range (of table):
    // its own element, or the last one for a line beyond the list, as the generators write it.
    // Empty when it is blank, taken, or belongs to a line of another protocol.
    QString lineRefusal(const ValueRange &range, const QString &table, const QString &stored, quint8 line);

    const QStringList &items() const { return itemsRead; }

private:
    ObjectDataBase *db;
    QStringList itemsRead;
};

// The range of a number the user types into a settings or signal page. A value outside it
// would give the stack another identifier, size or address than the one typed, so the pages
// refuse it where it is typed and the model check refuses it where it is stored.
struct ValueRange
{
    // CStyle: "0x" hexadecimal, a leading "0" octal, else decimal, as the generators read the
    // value (or as the C compiler reads the define they copy it into). Decimal: the generators
    // read plain decimal numbers only.
    enum class Reading : quint8 { CStyle, Decimal };
    // Which lines a per-line element belongs to; Whole is one value for the project.
    enum class Lines : quint8 { Whole, Any, CANopen, J1939 };

    const char *table;  // "GeneralSettings", "J1939Settings"; nullptr for a signal field
    const char *key;    // the settings item; nullptr for a signal field
    const char *page;   // the page that edits it, for the model check's message
    const char *label;  // the field as the page names it
    quint64 minimum;
    quint64 maximum;
    qint64 alsoAllowed;  // one value outside [minimum, maximum] that is allowed too; -1 none
    // A value that stands for "not set", taken like an empty one and not named in the range
    // (the node-ID 0 that the generators write for an empty element); -1 none.
    qint64 unset;
    Reading reading;
    Lines lines;
    bool showHex;  // the range is named in hexadecimal too
    // A C macro name is taken too: the generator writes the name into the define.
    bool macroName = false;
    // The per-line item whose element, when set, makes unset taken on that line (the node-ID
    // function that gives the node-ID at run time); nullptr: unset is taken everywhere.
    const char *unsetWith = nullptr;

    QString name() const;
    // "1 to 127 or 255", "0 to 0x7FFFF (0 to 524287)".
    QString rangeText() const;
    // The number text reads as (ok false when it is none).
    quint64 read(const QString &text, bool *ok) const;
    bool accepts(const QString &text) const;
    // accepts, and the value unset taken too (a whole setting, or a line that may leave it so).
    bool accepts(const QString &text, bool unsetTaken) const;
    // Names the field, the value and the range: the one message of a refused value.
    QString refusal(const QString &text) const;
    // The characters of the longest text of a value in range as the range reads it (decimal, or
    // C-style "0x" hexadecimal and "0" octal too); 0 when the range takes texts of any length (a
    // macro name, a comma list of per-line elements).
    int textWidth() const;
    // Whether the range is a switch of the project: one value, 0 or 1 (a check box).
    bool isSwitch() const;
};

namespace ValueRanges {

// Every setting with a range.
const QList<ValueRange> &settings();
// nullptr when the item has no range. A key numbered per target ("targetsettings_2_timer")
// finds the range of its pattern.
const ValueRange *generalSetting(const QString &key);
const ValueRange *j1939Setting(const QString &key);
const ValueRange *setting(const QString &table, const QString &key);
// Whether item is the settings item pattern names; "%1" in pattern stands for a number
// ("targetsettings_%1_timer").
bool namesItem(const char *pattern, const QString &item);
// The number a stored text stands for, read as its range reads it: the one reading of the model
// check and of the generators (0 with ok false for a text that is no number or for an item
// without a range, read C-style then).
quint64 generalNumber(const QString &key, const QString &text, bool *ok = nullptr);
quint64 j1939Number(const QString &key, const QString &text, bool *ok = nullptr);

// Signal fields.
const ValueRange &spnNumber();
const ValueRange &pgnNumber();
const ValueRange &standardCanId();
const ValueRange &extendedCanId();
const ValueRange &cycleTime();
const ValueRange &inhibitTime();
const ValueRange &priority();
const ValueRange &sourceAddressCount();
const ValueRange &bitPosition();
const ValueRange &bitCount();
const ValueRange &slot();
// The position of a raw-CAN data element.
const ValueRange &elementPosition();
// A comma list of UDS manufacturer sessions.
const ValueRange &manufacturerSession();
// A comma list of the sessions, and of the security levels, a UDS service is allowed in: each
// one byte of the generated tables.
const ValueRange &udsSession();
const ValueRange &securityLevel();
// One message per session or security level of an active UDS service outside its range.
QStringList udsServiceRefusals(ObjectDataBase *db);

// The sum of the elements, one per project line, of a ranged GeneralSettings list (an empty one
// taking the item's default), each read as its range reads it: wide, so that the check sees a
// total its define cannot hold. An element that is no number counts 0 (the check names it).
quint64 lineTotal(ObjectDataBase *db, const QString &key);
// One message per total the generators write from settings that its define cannot hold.
QStringList totalRefusals(ObjectDataBase *db);

// The refusal of a value typed for line; empty when it is taken. A per-line setting may be
// typed as a comma list that begins at line; each line whose element the typed text changes
// (lines beyond it take its last element) is judged by the element it then reads; an element
// for a line of another protocol (the "0" of a J1939 line in a node-ID list) or a blank one (a
// line not set) is taken as it is.
QString typedRefusal(ObjectDataBase *db, const ValueRange &range, const QString &typed, quint8 line);
// One message per stored setting outside its range, naming page, field, item and line: each
// line of a per-line list is judged by the element the generators write for it.
QStringList storedRefusals(ObjectDataBase *db);
// The refusal of a value about to be stored in table (a modifier file, Import Settings) for
// the whole project: a per-line list is judged line by line as storedRefusals does.
QString storedRefusal(ObjectDataBase *db, const QString &table, const QString &key, const QString &value);

// ---- Names ---------------------------------------------------------------------------------
// Whether text, blanks around it ignored, is a C identifier: an ASCII letter or "_", then ASCII
// letters, digits and "_".
bool isCIdentifier(const QString &text);
// Why a C identifier cannot be a name the generated C takes from a setting: a keyword of C or
// C++ (the output may be compiled as C++), or a name the generated files or the stack headers
// they include define (a prefix of the generators' macros, or one of their further names).
enum class NameClash : quint8 { None, Keyword, Generated };
NameClash nameClash(const QString &name);
// Whether item is a setting that generated C takes as a name (a function, a guard macro): the
// node-ID functions of the lines, the indication functions, the target identifiers.
bool isNameSetting(const QString &item);
// One message per stored name setting that reaches the C and is no C identifier or clashes
// (nameClash; a function named as a target's guard), naming the page, the item and the line (the
// node-ID function of a CANopen line, a target identifier in the all-targets mode). Two targets
// of that mode with one identifier are refused too: both guards would hold.
QStringList nameRefusals(ObjectDataBase *db);

// ---- Defaults ------------------------------------------------------------------------------
// The one default of a setting of table: what its page shows for it while the project stores
// none (or a blank one), and what the check and every generator read for it then. Empty for a
// setting without one (a count or a switch read as 0, a name, a text).
QString defaultValue(const QString &table, const QString &key);
// The value of a setting as the check and every generator take it: the stored text, or the
// default when the project stores none or a blank one. Per-line lists keep theirs per element
// (PerLineList::defaultFor reads the same default).
QString settingValue(ObjectDataBase *db, const QString &table, const QString &key);
QString generalValue(ObjectDataBase *db, const QString &key);
QString j1939Value(ObjectDataBase *db, const QString &key);

// ---- Switches ------------------------------------------------------------------------------
// Whether a switch setting is on, as the check and every generator read it: its number, blanks
// around it ignored and read as its range reads it (C-style without a range), is 1.
bool switchOn(const QString &table, const QString &key, const QString &value);
// The same for the setting as db holds it (its default when absent). Every reader of a switch
// asks this, so 0 and 1 are the only values it knows; any other value the check refuses.
bool switchOn(ObjectDataBase *db, const QString &table, const QString &key);
// Whether key of table is a switch of the range table.
bool isSwitch(const QString &table, const QString &key);

// ---- Targets -------------------------------------------------------------------------------
// The further targets whose settings gen_define.h writes: 1 to targetsettings_cnt - 1 in the
// all-targets mode, else the active one when it is not target 0 (none when there is no
// further target).
QList<int> writtenFurtherTargets(ObjectDataBase *db);
// One message per written further target without a timer interval: as an empty
// co_timer_interval, it would give the stack no interval.
QStringList targetRefusals(ObjectDataBase *db);

// ---- Rules between settings ----------------------------------------------------------------
// One message per CANopen line whose node-ID is 255 while LSS is off: 255 leaves the node-ID to
// LSS, and without it the stack would run with no node-ID.
QStringList lssNodeIdRefusals(ObjectDataBase *db);
// Every refusal the model check makes of the stored settings (ranges, totals, UDS services,
// names, targets and the rules between settings), each with the items its rule read: the one
// list the check and the modifier file share.
QList<SettingRefusal> settingRules(ObjectDataBase *db);
// The texts of settingRules.
QStringList settingRefusals(ObjectDataBase *db);

} // namespace ValueRanges

// ---- A stored setting as generated C writes it ----------------------------------------------
// The store keeps a setting as typed, blanks and all, and the check reads it trimmed: a copy of
// the stored text could put "1000 u" into a define that the check took as 1000. Every value a
// generator writes from a setting goes through this one reading instead.
struct SettingCText
{
    // Blank: nothing set. Refused: neither a number nor, where the range takes one, a macro
    // name; the check names it, and the text stands for the 0 it reads as.
    enum class Form : quint8 { Blank, Number, Macro, Refused };
    Form form = Form::Blank;
    // A number in the form C reads as the range does (a C-style number as typed, so 0x3E8 stays
    // hexadecimal; a decimal reading in decimal, since C would take "010" as octal); a macro
    // name trimmed; "0" when refused; empty when blank.
    QString text;
    quint64 value = 0;  // the number; 0 for a macro name

    // text with the unsigned suffix on a number ("0u" when refused); a macro name as it is.
    QString literal() const;
};

namespace ValueRanges {

// The value of a setting of table ("GeneralSettings", "J1939Settings", "EnergyBusSettings") for
// generated C, read as its range reads it. A per-line list is given element by element. A
// setting without a range is read C-style and takes no macro name.
SettingCText cText(const QString &table, const QString &key, const QString &value);
// The same for a value of a field with a range of its own (a UDS security level).
SettingCText cText(const ValueRange &range, const QString &value);

} // namespace ValueRanges

// The values a column of the project's tables may hold, read from either project form: the
// field of the record that reads the column back (a byte, 16 or 32 bits, a switch), or the
// codes the program knows (object codes, implementations, access types). A value outside it
// would come back as another one, or as one no page, check or generator expects.
struct ColumnRange
{
    const char *table;    // the schema's name, for per-line tables without the line
    const char *column;
    quint64 minimum = 0;
    quint64 maximum = 0;
    QList<quint64> codes;  // when not empty, the only numbers taken (each within the range)
    QStringList texts;     // a text column: the only texts taken

    bool accepts(qint64 number) const;
    bool accepts(const QString &text) const;
    // "0 to 3", "0, 2, 5, 6, 7, 8 or 9", "ro, wo, rw, rwr, rww or const".
    QString rangeText() const;
    // Why a value is refused: "outside 0 to 3", "not one of 0, 2, 5, 6, 7, 8 or 9".
    QString refusal() const;
};

namespace ValueRanges {

// Every column with a range.
const QList<ColumnRange> &storedColumns();
// The range of column in table (a stored name such as "SubObjects3" or its schema name);
// nullptr for a column that holds any number or text. A column of string ids holds a 32-bit id.
const ColumnRange *storedColumn(const QString &table, const QString &column);

} // namespace ValueRanges
