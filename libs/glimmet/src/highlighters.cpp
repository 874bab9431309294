// The five line highlighters of the viewer and the defines editors, and the rule matching
// they share.
#include "ansichighlighter.h"
#include "dbchighlighter.h"
#include "edshighlighter.h"
#include "plchighlighter.h"
#include "xmlhighlighter.h"

namespace {

// Colour and font settings for one rule; a weight of 0 and italic false leave those properties
// unset in the format.
struct Style
{
    Qt::GlobalColor colour;
    int weight = 0; // 0: not set
    bool italic = false;
};

QTextCharFormat makeFormat(const Style &style)
{
    QTextCharFormat format;
    format.setForeground(QBrush(style.colour));
    if (style.weight)
        format.setFontWeight(style.weight);
    if (style.italic)
        format.setFontItalic(true);
    return format;
}

void addRule(QList<HighlightingRule> &rules, const QString &pattern, const QTextCharFormat &format)
{
    rules.append({QRegularExpression(pattern), format});
}

// Each keyword becomes its own rule with word boundaries, so "INT" does not match inside "DINT".
// Keywords go into the pattern as they are, unescaped.
void addKeywords(QList<HighlightingRule> &rules, std::initializer_list<const char *> keywords,
                 const QTextCharFormat &format)
{
    for (const char *keyword : keywords)
        addRule(rules, QStringLiteral("\\b%1\\b").arg(QLatin1String(keyword)), format);
}

// Greedy: on a line with several quoted strings, it covers everything from the first quote to the
// last.
const QString quotedText = QStringLiteral("\".*\"");

} // namespace

// Collects every non-empty match of every rule as a run, in rule order and then by position.
// Overlapping runs are all kept; highlightBlock applies them in order, so a later rule's format
// overrides an earlier one's where they overlap. An empty line gives no runs.
QList<HighlightingRun> highlightingRuns(const QList<HighlightingRule> &rules, const QString &line)
{
    QList<HighlightingRun> runs;
    if (line.isEmpty())
        return runs;
    for (const HighlightingRule &rule : rules) {
        QRegularExpressionMatchIterator it = rule.pattern.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // Empty matches are dropped, because a zero-length format would change nothing.
            if (match.capturedLength() > 0)
                runs.append({int(match.capturedStart()), int(match.capturedLength()), rule.format});
        }
    }
    return runs;
}

// Defines the destructor and highlightBlock for each highlighter class; each one formats a block
// only from its own highlightingRules.
#define GLIMMET_HIGHLIGHT_BLOCK(Class)                                                      \
    Class::~Class() = default;                                                              \
    void Class::highlightBlock(const QString &text)                                         \
    {                                                                                       \
        for (const HighlightingRun &run : highlightingRuns(highlightingRules, text))        \
            setFormat(run.start, run.length, run.format);                                   \
    }

GLIMMET_HIGHLIGHT_BLOCK(AnsiCHighlighter)
GLIMMET_HIGHLIGHT_BLOCK(EdsHighlighter)
GLIMMET_HIGHLIGHT_BLOCK(DBCHighlighter)
GLIMMET_HIGHLIGHT_BLOCK(XMLHighlighter)
GLIMMET_HIGHLIGHT_BLOCK(PlcHighlighter)

AnsiCHighlighter::AnsiCHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent)
{
    // Keywords come first, so later rules override them; in "int(", the function-call rule makes
    // "int" italic blue.
    addKeywords(highlightingRules,
                {"char", "class", "const", "double", "enum", "explicit", "friend", "inline", "int", "long",
                 "namespace", "operator", "private", "protected", "public", "short", "signals", "signed",
                 "slots", "static", "struct", "template", "typedef", "typename", "union", "unsigned",
                 "virtual", "void", "volatile"},
                makeFormat({Qt::darkBlue, QFont::Bold}));
    addRule(highlightingRules, QStringLiteral("\\bQ[A-Za-z]+\\b"), makeFormat({Qt::darkMagenta, QFont::Bold}));
    // A comment runs to the end of the line, but the next rule turns quoted text inside it green.
    addRule(highlightingRules, QStringLiteral("//[^\n]*"), makeFormat({Qt::darkYellow}));
    addRule(highlightingRules, quotedText, makeFormat({Qt::darkGreen}));
    addRule(highlightingRules, QStringLiteral("\\b[A-Za-z0-9_]+(?=\\()"), makeFormat({Qt::blue, 0, true}));
    addRule(highlightingRules, QStringLiteral("#[a-z]*"), makeFormat({Qt::darkRed}));
}

PlcHighlighter::PlcHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent)
{
    // Keywords are matched case-sensitively, so a lower-case "int" is not marked.
    addKeywords(highlightingRules, {"VAR_EXTERNAL", "END_VAR"}, makeFormat({Qt::black, QFont::Bold}));
    addKeywords(highlightingRules,
                {"BYTE", "WORD", "DWORD", "SINT", "INT", "DINT", "USINT", "UINT", "UDINT", "REAL", "LREAL",
                 "STRING"},
                makeFormat({Qt::darkRed, QFont::Bold}));
}

EdsHighlighter::EdsHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent)
{
    addKeywords(highlightingRules,
                {"SupportedObjects", "ParameterName", "ObjectType", "DataType", "AccessType", "DefaultValue",
                 "PDOMapping", "SubNumber", "LowLimit", "HighLimit", "ObjFlags"},
                makeFormat({Qt::darkBlue, QFont::Normal}));
    addKeywords(highlightingRules, {"Denotation", "ParameterValue"}, makeFormat({Qt::darkRed, QFont::Bold}));
    addRule(highlightingRules, QStringLiteral(";[^\n]*"), makeFormat({Qt::darkYellow}));
    addRule(highlightingRules, quotedText, makeFormat({Qt::darkGreen}));
    // Bracketed section headers, matched greedily from the first "[" to the last "]". This rule
    // comes last, so it overrides keywords inside the brackets.
    addRule(highlightingRules, QStringLiteral("\\[.*\\]"), makeFormat({Qt::red}));
}

DBCHighlighter::DBCHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent)
{
    // Quoted text first, so keywords inside quotes keep their own format.
    addRule(highlightingRules, quotedText, makeFormat({Qt::darkGreen}));
    addKeywords(highlightingRules, {"NS_", "BS_", "BU_", "BO_", "SG_", "CM_", "Brot", "BA_", "BA_DEF_", "BA_DEF_DEF_"},
                makeFormat({Qt::darkBlue, QFont::Normal}));
    addKeywords(highlightingRules, {"SPN", "J1939PG", "PGN"}, makeFormat({Qt::darkRed, QFont::Bold}));
    // Only a "#" at the start of the line marks a comment; as the last rule, it overrides quotes
    // and keywords on that line.
    addRule(highlightingRules, QStringLiteral("^#.*"), makeFormat({Qt::darkYellow}));
}

XMLHighlighter::XMLHighlighter(QTextDocument *parent)
    : QSyntaxHighlighter(parent)
{
    // Only quoted text, such as attribute values, is marked.
    addRule(highlightingRules, quotedText, makeFormat({Qt::darkGreen}));
}
