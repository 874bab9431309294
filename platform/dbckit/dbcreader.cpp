/*
 * Reads DBC text into a DbcDatabase. The bytes are decoded, line endings become LF, and Lexer
 * turns the text into tokens that carry their line and whether they start it. parse() takes a
 * statement keyword at a line start, after a ';' or as an inline SG_, gathers its tokens to the
 * end of the line or to ';', and passes them to a read* function, which fills the database or
 * warns and skips the statement. After the whole file, long names replace short ones, signals
 * still sharing a name are dropped, and warnings are ordered by line.
 */
#include "dbcreader.h"

#include "eightbittext.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// One lexical unit with its line. End marks the end of the text, and also an unclosed quoted text
// that has no escape to fall back on.
struct Token
{
    enum Kind { End, Word, String, Punct };
    Kind kind = End;
    QString text;
    int line = 0;
    bool lineStart = false; // first token of its line
};

// Splits DBC text into words, texts in double quotes (which may span lines) and the
// punctuation of the format. Lines starting with '#' or "//" are comments.
class Lexer
{
public:
    // Reading goes through a reference to text, which must outlive the lexer; parse() keeps its
    // normalized copy alive for the whole loop.
    explicit Lexer(const QString &text) : s(text) {}

    Token next()
    {
        Token t;
        // The start of the text counts as a line start, so a first statement or comment there is
        // recognized.
        bool newLine = pos == 0;
        for (;;) {
            while (pos < s.size() && s.at(pos).isSpace()) {
                if (s.at(pos) == QLatin1Char('\n')) {
                    ++line;
                    newLine = true;
                }
                ++pos;
            }
            // Comment lines are recognized only where '#' or "//" is the first non-blank of a
            // line; elsewhere those characters belong to a word.
            if (newLine && pos < s.size()
                && (s.at(pos) == QLatin1Char('#')
                    || (s.at(pos) == QLatin1Char('/') && pos + 1 < s.size()
                        && s.at(pos + 1) == QLatin1Char('/')))) {
                // The newline itself is left for the whitespace loop, which counts the line.
                while (pos < s.size() && s.at(pos) != QLatin1Char('\n'))
                    ++pos;
                continue;
            }
            break;
        }
        // Line and line start are taken after skipping, so they describe the token's own first
        // character.
        t.line = line;
        t.lineStart = newLine;
        if (pos >= s.size())
            return t;
        const QChar c = s.at(pos);
        // Each punctuation character is a token of its own: "0|16@1+" splits into 0, |, 16, @ and
        // the word 1+.
        if (isPunct(c)) {
            t.kind = Token::Punct;
            t.text = c;
            ++pos;
            return t;
        }
        if (c == QLatin1Char('"')) {
            t.kind = Token::String;
            ++pos;
            const qsizetype textStart = pos;
            QString text;
            // The first backslash-quote taken as an escape, to fall back on when the text
            // never closes: the backslash was then the text's last character.
            qsizetype firstEscape = -1;
            qsizetype textAtEscape = 0;
            int lineAtEscape = 0;
            while (pos < s.size()) {
                const QChar d = s.at(pos);
                if (d == QLatin1Char('"')) {
                    ++pos;
                    t.text = text;
                    return t;
                }
                // Two backslashes give one backslash, and a backslash before a quote gives a quote
                // unless the statement ends right after that quote. Example: "say \"hi\" now"
                // reads as say "hi" now, because text follows each escaped quote.
                if (d == QLatin1Char('\\') && pos + 1 < s.size()
                    && (s.at(pos + 1) == QLatin1Char('\\')
                        || (s.at(pos + 1) == QLatin1Char('"') && !endsStatement(pos + 2)))) {
                    // Only the first escaped quote is remembered; falling back there drops every
                    // later character of the text.
                    if (s.at(pos + 1) == QLatin1Char('"') && firstEscape < 0) {
                        firstEscape = pos;
                        textAtEscape = text.size();
                        lineAtEscape = line;
                        // A text that starts behind one that found no end finds none
                        // either: fall back at once instead of reading on to the end again.
                        if (noEndFrom >= 0 && textStart >= noEndFrom)
                            break;
                    }
                    text += s.at(pos + 1);
                    pos += 2;
                    continue;
                }
                if (d == QLatin1Char('\n'))
                    ++line;
                text += d;
                ++pos;
            }
            // Reached at the end of the text or by the break above; noEndFrom keeps the earliest
            // start of a text that ran to the end unclosed.
            if (pos >= s.size() && (noEndFrom < 0 || textStart < noEndFrom))
                noEndFrom = textStart;
            // Fallback: the quote after the first escape becomes the closing one, the text keeps
            // what came before it plus a backslash, and reading resumes after that quote. Example:
            // for CM_ "A\" B; with no later quote in the file, the text is A followed by a
            // backslash, and B and ; follow as tokens.
            if (firstEscape >= 0) {
                text.truncate(textAtEscape);
                t.text = text + QLatin1Char('\\');
                pos = firstEscape + 2;
                line = lineAtEscape;
                return t;
            }
            // With no escape to fall back on, the text runs to the end of the file. Its start line
            // is recorded, and End stops the parse, which then reports a format error.
            unterminatedLine = t.line;
            t.kind = Token::End;
            return t;
        }
        // A word runs up to a blank, punctuation or a quote, so numbers, the signs + and -, and
        // ranges such as 1-3 are all words.
        const qsizetype start = pos;
        while (pos < s.size()) {
            const QChar d = s.at(pos);
            if (d.isSpace() || isPunct(d) || d == QLatin1Char('"'))
                break;
            ++pos;
        }
        t.kind = Token::Word;
        t.text = s.mid(start, pos - start);
        return t;
    }

    // Line where an unclosed text began; 0 while every text has closed.
    int unterminatedLine = 0;

private:
    // Only blanks, then ";", then only blanks up to the end of the line from at: a quote
    // before at closes a statement's text, so the backslash before that quote is the
    // text's own last character (a folder "C:\temp\"), not an escape.
    bool endsStatement(qsizetype at) const
    {
        // Example: in CM_ "C:\temp\" ; only a blank and ';' follow the last quote before the line
        // ends, so the result is true and the backslash stays in the text.
        while (at < s.size() && (s.at(at) == QLatin1Char(' ') || s.at(at) == QLatin1Char('\t')))
            ++at;
        if (at >= s.size() || s.at(at) != QLatin1Char(';'))
            return false;
        for (++at; at < s.size() && s.at(at) != QLatin1Char('\n'); ++at) {
            if (!s.at(at).isSpace())
                return false;
        }
        return true;
    }

    // '-', '+' and '.' are not punctuation, so signs, decimals and ranges stay inside words.
    static bool isPunct(QChar c)
    {
        switch (c.unicode()) {
        case ':': case ';': case '|': case '@': case '(': case ')': case '[': case ']': case ',':
            return true;
        default:
            return false;
        }
    }

    const QString &s;
    qsizetype pos = 0;
    qsizetype noEndFrom = -1; // a text starting here ran to the end of the file unclosed
    int line = 1;
};

// Statements ended by ';' (they may span lines).
const QSet<QString> &semicolonStatements()
{
    // Built once, on first call. A keyword listed here that has no reader in parse() is read to
    // its ';' and dropped without a warning.
    static const QSet<QString> set = {
        QStringLiteral("CM_"), QStringLiteral("BA_DEF_"), QStringLiteral("BA_DEF_DEF_"),
        QStringLiteral("BA_"), QStringLiteral("VAL_"), QStringLiteral("VAL_TABLE_"),
        QStringLiteral("SIG_VALTYPE_"), QStringLiteral("BO_TX_BU_"), QStringLiteral("SG_MUL_VAL_"),
        QStringLiteral("BA_DEF_REL_"), QStringLiteral("BA_REL_"), QStringLiteral("BA_DEF_DEF_REL_"),
        QStringLiteral("SIG_GROUP_"), QStringLiteral("EV_"), QStringLiteral("ENVVAR_DATA_"),
        QStringLiteral("SGTYPE_"), QStringLiteral("SGTYPE_VAL_"), QStringLiteral("BA_DEF_SGTYPE_"),
        QStringLiteral("BA_SGTYPE_"), QStringLiteral("SIG_TYPE_REF_"), QStringLiteral("SIGTYPE_VALTYPE_"),
        QStringLiteral("CAT_DEF_"), QStringLiteral("CAT_"), QStringLiteral("FILTER"),
        QStringLiteral("BU_SG_REL_"), QStringLiteral("BU_EV_REL_"), QStringLiteral("BU_BO_REL_"),
        QStringLiteral("ENVVAR_DTYPE_"), QStringLiteral("EV_DATA_"),
    };
    return set;
}

// Statements that end with their line.
const QSet<QString> &lineStatements()
{
    // parse() reads VERSION, BU_, BO_ and SG_; NS_ opens the namespace list; BS_ is consumed and
    // ignored.
    static const QSet<QString> set = {
        QStringLiteral("VERSION"), QStringLiteral("NS_"), QStringLiteral("BS_"),
        QStringLiteral("BU_"), QStringLiteral("BO_"), QStringLiteral("SG_"),
    };
    return set;
}

bool isStatementKeyword(const Token &t)
{
    // Marks where a statement that was cut short ends: such a keyword at a line start begins a new
    // statement.
    return t.kind == Token::Word
           && (semicolonStatements().contains(t.text) || lineStatements().contains(t.text));
}

bool parseId(const QString &text, quint32 &id)
{
    bool ok = false;
    // Decimal, as every DBC number ("0100" is 100); "0x" hexadecimal as some tools write it.
    const bool hex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // Example: "0x1F" gives 31 and "0100" gives 100; a value above 32 bits is refused, so an
    // identifier never wraps.
    const qulonglong value = hex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull)
        return false;
    id = quint32(value);
    return true;
}

bool parseBits(const QString &text, quint32 &value)
{
    bool ok = false;
    // Start bits and lengths are decimal and at most 65535.
    const uint v = text.toUInt(&ok, 10);
    if (!ok || v > 0xFFFF)
        return false;
    value = v;
    return true;
}

bool parseDouble(const QString &text, double &value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// A limit beyond the range of a double ("1e400") stands for "no limit": it becomes the
// largest double of its sign (0 when it is too small), so that the signal is kept.
bool parseLimit(const QString &text, double &value)
{
    // When the plain parse refuses the text, an exponent form such as 1e400 is read by strtod, and
    // an infinite result becomes the largest double of its sign. Text that is no number at all
    // still fails.
    if (parseDouble(text, value))
        return true;
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)[eE][+-]?[0-9]+$"));
    if (!number.match(text).hasMatch())
        return false;
    const QByteArray latin = text.toLatin1();
    value = std::strtod(latin.constData(), nullptr);
    if (std::isinf(value))
        value = std::copysign(std::numeric_limits<double>::max(), value);
    return std::isfinite(value);
}

} // namespace

// Parser state for one reading: the database being filled, the warnings with their lines, one
// token of lookahead, and per-message indexes used to match statements to signals until the end of
// the file.
class DbcReaderPrivate
{
public:
    void parse(const QString &text);

    void warn(int line, const QString &reason)
    {
        // Warnings read "file:line: reason"; the line is also kept on its own so that sortWarnings
        // can order them.
        warnings << QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(reason);
        warningLines << line;
    }
    Token next()
    {
        // One token of lookahead: peek() fills it and next() hands it out before asking the lexer.
        if (hasPeek) {
            hasPeek = false;
            return peeked;
        }
        return lexer->next();
    }
    const Token &peek()
    {
        if (!hasPeek) {
            peeked = lexer->next();
            hasPeek = true;
        }
        return peeked;
    }
    // The remaining tokens of the line of first. A signal may follow its message (or the
    // signal before it) on the same line; the line's statement ends there.
    std::vector<Token> restOfLine(const Token &first)
    {
        std::vector<Token> tokens{first};
        // Stops before a token at a line start or before an inline SG_, leaving it for the main
        // loop; inlineSignal lets parse() accept that SG_ even though it does not start a line.
        while (peek().kind != Token::End && !peek().lineStart) {
            if (peek().kind == Token::Word && peek().text == QLatin1String("SG_")) {
                inlineSignal = true;
                break;
            }
            tokens.push_back(next());
        }
        return tokens;
    }
    // Tokens up to the closing ';' (not included). False when the statement is cut short by
    // the end of the file or by a new statement at the start of a line.
    bool untilSemicolon(const Token &first, std::vector<Token> &tokens)
    {
        tokens = {first};
        for (;;) {
            // A statement keyword at a line start ends the statement unclosed and stays peeked, so
            // the main loop reads it next. Example: CM_ "text" followed on the next line by BO_
            // gives false, and BO_ is then read as a message.
            const Token &t = peek();
            if (t.kind == Token::End || (t.lineStart && isStatementKeyword(t)))
                return false;
            Token token = next();
            if (token.kind == Token::Punct && token.text == QLatin1String(";"))
                return true;
            tokens.push_back(std::move(token));
        }
    }

    void readMessage(const std::vector<Token> &t);
    void readSignal(const std::vector<Token> &t);
    void readComment(const std::vector<Token> &t);
    void readAttributeDefinition(const std::vector<Token> &t);
    void readAttributeDefault(const std::vector<Token> &t);
    void readAttribute(const std::vector<Token> &t);
    void readValueType(const std::vector<Token> &t);
    void readValueDescriptions(const std::vector<Token> &t);
    void readExtendedMultiplexing(const std::vector<Token> &t);
    void readTransmitters(const std::vector<Token> &t);
    void applyLongNames();
    void dropRepeatedSignals();
    void sortWarnings();
    DbcMessage *messageOf(const Token &idToken, const char *statement);
    // The signal a statement names. Signals may share a short name until their long names
    // are known: the n-th statement of one kind naming it goes to the n-th of them.
    DbcSignal *signalOf(DbcMessage &message, const QString &name, const QString &statement);

    QString fileName;
    DbcDatabase db;
    DbcReader::Error error = DbcReader::NoError;
    QString errorString;
    QStringList warnings;
    QList<int> warningLines;
    EightBitText::Encoding encoding = EightBitText::Encoding::Utf8;

    Lexer *lexer = nullptr;
    Token peeked;
    bool hasPeek = false;
    // Message identifier to its index in db.messages, used to refuse duplicates and to resolve
    // statements that name a message.
    QHash<quint32, int> messageIndex;
    // Per message (same order as db.messages): signal name to its places in signalList.
    std::vector<QHash<QString, QList<int>>> signalIndex;
    // Per message: how many statements of a kind ("name\nstatement") named a shared name.
    std::vector<QHash<QString, int>> sharedNameUses;
    bool inlineSignal = false; // restOfLine stopped at an "SG_" on the same line
    int currentMessage = -1;     // message that following "SG_" lines belong to
    bool skippingMessage = false; // the current "BO_" was refused; its signals go with it
};

void DbcReaderPrivate::parse(const QString &original)
{
    // CR alone ends lines too (files of old Mac tools).
    QString text = original;
    // CR LF is replaced first, so that it becomes one LF rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Lexer lex(text);
    // The lexer lives in this stack frame; lexer is set back to null before returning.
    lexer = &lex;
    bool inNamespaceList = false;
    bool inNodeList = false;
    bool afterSemicolon = false;
    for (;;) {
        Token t = next();
        if (t.kind == Token::End)
            break;
        // A statement may follow a ';' or stand as an inline SG_ on the same line; any other token
        // that does not start a line is skipped without a warning.
        const bool sameLineStatement = (afterSemicolon || inlineSignal) && isStatementKeyword(t);
        afterSemicolon = false;
        inlineSignal = false;
        if (!t.lineStart && !sameLineStatement) {
            // Left over from a statement that was refused part-way.
            continue;
        }
        // Whether t is the only token of its line, as the one-per-line lists of NS_ and BU_
        // require.
        const bool aloneOnLine = peek().kind == Token::End || peek().lineStart;
        if (inNamespaceList) {
            // "NS_ :" is followed by one symbol per line.
            if (t.kind == Token::Word && aloneOnLine)
                continue;
            inNamespaceList = false;
        }
        if (inNodeList) {
            // Some tools write the nodes of "BU_:" one per line.
            if (t.kind == Token::Word && aloneOnLine && !isStatementKeyword(t)) {
                db.nodes << t.text;
                continue;
            }
            inNodeList = false;
        }
        const QString keyword = t.kind == Token::Word ? t.text : QString();
        // Only SG_ lines continue a message: any other statement ends it, so a later SG_ is warned
        // about as standing outside a message.
        if (keyword != QLatin1String("SG_")) {
            currentMessage = -1;
            skippingMessage = false;
        }
        if (lineStatements().contains(keyword)) {
            const std::vector<Token> tokens = restOfLine(t);
            if (keyword == QLatin1String("VERSION")) {
                // The version is taken only from a quoted text right after VERSION.
                if (tokens.size() > 1 && tokens[1].kind == Token::String)
                    db.version = tokens[1].text;
            } else if (keyword == QLatin1String("NS_")) {
                inNamespaceList = true;
            } else if (keyword == QLatin1String("BU_")) {
                inNodeList = true;
                // The words on the BU_ line itself are nodes; the ':' after BU_ is punctuation and
                // is skipped.
                for (size_t k = 1; k < tokens.size(); ++k) {
                    if (tokens[k].kind == Token::Word)
                        db.nodes << tokens[k].text;
                }
            } else if (keyword == QLatin1String("BO_")) {
                readMessage(tokens);
            } else if (keyword == QLatin1String("SG_")) {
                readSignal(tokens);
            }
            continue;
        }
        if (semicolonStatements().contains(keyword)) {
            std::vector<Token> tokens;
            // A statement cut short by an unclosed text ends the parse. One cut short by the next
            // statement is dropped with a warning, and the loop goes on with that statement.
            if (!untilSemicolon(t, tokens)) {
                if (lexer->unterminatedLine)
                    break;
                warn(t.line, QStringLiteral("the %1 statement ends without \";\"").arg(keyword));
                continue;
            }
            // Lets a further statement follow this ';' on the same line.
            afterSemicolon = true;
            if (keyword == QLatin1String("CM_"))
                readComment(tokens);
            else if (keyword == QLatin1String("BA_DEF_"))
                readAttributeDefinition(tokens);
            else if (keyword == QLatin1String("BA_DEF_DEF_"))
                readAttributeDefault(tokens);
            else if (keyword == QLatin1String("BA_"))
                readAttribute(tokens);
            else if (keyword == QLatin1String("SIG_VALTYPE_"))
                readValueType(tokens);
            else if (keyword == QLatin1String("VAL_"))
                readValueDescriptions(tokens);
            else if (keyword == QLatin1String("SG_MUL_VAL_"))
                readExtendedMultiplexing(tokens);
            else if (keyword == QLatin1String("BO_TX_BU_"))
                readTransmitters(tokens);
            continue;
        }
        // An unknown word at a line start drops its line, up to any inline SG_, with one warning.
        warn(t.line, QStringLiteral("\"%1\" is no DBC statement").arg(t.text));
        restOfLine(t);
    }
    // Long names come before dropping repeats, so signals sharing a short name but with different
    // long names both survive. Warnings are sorted last so the ones found here are placed by line
    // too.
    applyLongNames();
    dropRepeatedSignals();
    sortWarnings();
    // An unclosed text makes the reading fail, though the database keeps everything read before
    // it.
    if (lexer->unterminatedLine) {
        error = DbcReader::FormatError;
        errorString = QStringLiteral("%1:%2: the text in double quotes that begins here is not closed")
                          .arg(fileName).arg(lexer->unterminatedLine);
    }
    lexer = nullptr;
}

void DbcReaderPrivate::readMessage(const std::vector<Token> &t)
{
    // Set first so that a refused message also drops its SG_ lines without warnings; cleared only
    // on success.
    skippingMessage = true;
    const int line = t[0].line;
    // BO_ <id> <name> : <dlc> [<transmitter>]
    if (t.size() < 5 || t[1].kind != Token::Word || t[2].kind != Token::Word
        || t[3].text != QLatin1String(":") || t[4].kind != Token::Word) {
        warn(line, QStringLiteral("the message has too few fields and was skipped with its signals"));
        return;
    }
    // Example: BO_ 100 Engine: 8 ECU1 gives the tokens BO_, 100, Engine, :, 8 and ECU1, since ':'
    // is punctuation even without blanks.
    DbcMessage m;
    bool dlcOk = false;
    // Decimal as every DBC number: "010" is 10 bytes, "0x8" is no length.
    m.dlc = t[4].text.toUInt(&dlcOk, 10);
    if (!parseId(t[1].text, m.id) || !dlcOk) {
        warn(line, QStringLiteral("the message's identifier or length is no number; it was skipped with its signals"));
        return;
    }
    // A repeated identifier is refused; the first message with it is kept, and the warning names
    // its line.
    if (messageIndex.contains(m.id)) {
        warn(line, QStringLiteral("the message repeats identifier %1 of line %2 and was skipped with its signals")
                       .arg(m.id).arg(db.messages.at(messageIndex.value(m.id)).sourceLine));
        return;
    }
    m.name = t[2].text;
    // The transmitter is optional and stays empty without one.
    if (t.size() > 5 && t[5].kind == Token::Word)
        m.transmitter = t[5].text;
    m.sourceLine = line;
    // signalIndex and sharedNameUses grow with db.messages, so each message keeps the same index
    // in all three.
    messageIndex.insert(m.id, int(db.messages.size()));
    db.messages.append(m);
    signalIndex.emplace_back();
    sharedNameUses.emplace_back();
    currentMessage = int(db.messages.size()) - 1;
    skippingMessage = false;
}

void DbcReaderPrivate::readSignal(const std::vector<Token> &t)
{
    const int line = t[0].line;
    // Without an open message the signal is dropped, without a warning when it belongs to a
    // refused BO_.
    if (currentMessage < 0) {
        if (!skippingMessage)
            warn(line, QStringLiteral("the signal stands outside a message and was skipped"));
        return;
    }
    // SG_ <name> [<indicator>] : <start>|<length>@<order><sign> (<factor>,<offset>)
    //     [<min>|<max>] "<unit>" <receivers>
    DbcSignal s;
    size_t k = 1;
    // word, punct and orderAndSign each consume one expected token at k and return false on a
    // mismatch, so the chain below stops at the first missing field.
    auto word = [&](QString &out) {
        if (k >= t.size() || t[k].kind != Token::Word)
            return false;
        out = t[k++].text;
        return true;
    };
    auto punct = [&](const char *p) {
        if (k >= t.size() || t[k].kind != Token::Punct || t[k].text != QLatin1String(p))
            return false;
        ++k;
        return true;
    };
    // Byte order and sign may stand apart ("@1 +").
    auto orderAndSign = [&](QString &out) {
        if (!word(out))
            return false;
        // Example: @1 + arrives as the words 1 and +, which are joined into 1+; @1+ is already one
        // word.
        if (out.size() == 1 && k < t.size() && t[k].kind == Token::Word
            && (t[k].text == QLatin1String("+") || t[k].text == QLatin1String("-")))
            out += t[k++].text;
        return true;
    };
    QString start, length, orderSign, factor, offset, minimum, maximum;
    bool ok = word(s.name);
    // A token other than ':' after the name is the multiplex indicator, which must itself be
    // followed by ':'.
    if (ok && !punct(":"))
        ok = word(s.multiplexIndicator) && punct(":");
    ok = ok && word(start) && punct("|") && word(length) && punct("@") && orderAndSign(orderSign)
         && punct("(") && word(factor) && punct(",") && word(offset) && punct(")") && punct("[")
         && word(minimum) && punct("|") && word(maximum) && punct("]");
    if (!ok) {
        warn(line, QStringLiteral("the signal has too few fields and was skipped"));
        return;
    }
    // Example: SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] "km/h" ECU gives startBit 0 and length 16,
    // little-endian and unsigned, factor 0.1, offset 0 and limits 0 and 6553.5.
    if (!parseBits(start, s.startBit) || !parseBits(length, s.length) || orderSign.size() != 2
        || (orderSign[0] != QLatin1Char('0') && orderSign[0] != QLatin1Char('1'))
        || (orderSign[1] != QLatin1Char('+') && orderSign[1] != QLatin1Char('-'))
        || !parseDouble(factor, s.factor) || !parseDouble(offset, s.offset)
        || !parseLimit(minimum, s.minimum) || !parseLimit(maximum, s.maximum)) {
        warn(line, QStringLiteral("the signal %1 has a field that is no number and was skipped").arg(s.name));
        return;
    }
    s.bigEndian = orderSign[0] == QLatin1Char('0');
    s.isSigned = orderSign[1] == QLatin1Char('-');
    // The unit is optional; every later word is a receiver, and the commas between them are
    // skipped.
    if (k < t.size() && t[k].kind == Token::String)
        s.unit = t[k++].text;
    for (; k < t.size(); ++k) {
        if (t[k].kind == Token::Word)
            s.receivers << t[k].text;
    }
    s.sourceLine = line;
    DbcMessage &m = db.messages[currentMessage];
    // A repeated name is judged once the long names are known (dropRepeatedSignals).
    signalIndex[size_t(currentMessage)][s.name] << int(m.signalList.size());
    m.signalList.append(s);
}

DbcMessage *DbcReaderPrivate::messageOf(const Token &idToken, const char *statement)
{
    quint32 id = 0;
    // Warns and gives null for an identifier that is no number or names no message read so far;
    // statement is named in the warning.
    if (idToken.kind != Token::Word || !parseId(idToken.text, id)) {
        warn(idToken.line, QStringLiteral("the %1 statement names no message identifier and was skipped")
                               .arg(QLatin1String(statement)));
        return nullptr;
    }
    const auto it = messageIndex.constFind(id);
    if (it == messageIndex.constEnd()) {
        warn(idToken.line, QStringLiteral("the %1 statement names message %2, which is not defined; it was skipped")
                               .arg(QLatin1String(statement)).arg(id));
        return nullptr;
    }
    return &db.messages[*it];
}

DbcSignal *DbcReaderPrivate::signalOf(DbcMessage &message, const QString &name, const QString &statement)
{
    // The message's index comes from its address, so message must be an element of db.messages.
    const size_t m = size_t(&message - db.messages.data());
    const auto it = signalIndex[m].constFind(name);
    if (it == signalIndex[m].constEnd() || it->isEmpty())
        return nullptr;
    if (it->size() == 1)
        return &message.signalList[it->first()];
    // Counted per name and statement kind, so CM_, VAL_ and each BA_ attribute name count
    // separately. Example: two signals named Sig at places 2 and 5 receive the first CM_ for Sig
    // at 2, the second at 5, and any further one again at 5.
    int &uses = sharedNameUses[m][name + QLatin1Char('\n') + statement];
    const int place = it->at(qMin(uses, int(it->size()) - 1));
    ++uses;
    return &message.signalList[place];
}

void DbcReaderPrivate::applyLongNames()
{
    // Tools that keep names to 32 characters write the full name as an attribute. The
    // statements of the file name the short form, so the long one replaces it at the end.
    const QString messageKey = QStringLiteral("SystemMessageLongSymbol");
    const QString signalKey = QStringLiteral("SystemSignalLongSymbol");
    // Takes the last value of key and removes every entry of key, so the long-name attribute does
    // not stay among the attributes.
    auto takeLongName = [](DbcAttributeList &attributes, const QString &key) {
        QString name;
        for (qsizetype i = attributes.size() - 1; i >= 0; --i) {
            if (attributes.at(i).name == key) {
                if (name.isEmpty())
                    name = attributes.at(i).value;
                attributes.removeAt(i);
            }
        }
        return name;
    };
    for (size_t m = 0; m < size_t(db.messages.size()); ++m) {
        DbcMessage &message = db.messages[qsizetype(m)];
        const QString messageName = takeLongName(message.attributes, messageKey);
        if (!messageName.isEmpty())
            message.name = messageName;
        QHash<QString, QList<int>> &names = signalIndex[m];
        for (int place = 0; place < message.signalList.size(); ++place) {
            DbcSignal &signal = message.signalList[place];
            const QString name = takeLongName(signal.attributes, signalKey);
            // Nothing to do without a long name or when it equals the short one.
            if (name.isEmpty() || name == signal.name)
                continue;
            // A long name already in the index belongs to another signal, by its short or its long
            // name; renaming would make the two share it.
            if (!names.value(name).isEmpty()) {
                warn(signal.sourceLine, QStringLiteral("the long name %1 of signal %2 is taken by another signal of message %3; the short name was kept")
                                            .arg(name, signal.name, message.name));
                continue;
            }
            // The signal's place moves from its short name's list to the long name's; a short name
            // left with no places is removed.
            QList<int> &shortPlaces = names[signal.name];
            shortPlaces.removeOne(place);
            if (shortPlaces.isEmpty())
                names.remove(signal.name);
            // Example: two signals short-named S at places 0 and 1, with long names S_left and
            // S_right, end up as S_left at 0 and S_right at 1, so neither is dropped afterwards.
            names[name] << place;
            signal.name = name;
        }
    }
}

void DbcReaderPrivate::dropRepeatedSignals()
{
    // Names that two signals of a message still share after the long names: the first one
    // defines the signal.
    for (size_t m = 0; m < size_t(db.messages.size()); ++m) {
        DbcMessage &message = db.messages[qsizetype(m)];
        QList<int> dropped;
        // Each list is in file order, so its first place is kept and every later one is dropped.
        // Hash order varies, but sortWarnings puts the warnings in line order afterwards.
        for (const QList<int> &places : std::as_const(signalIndex[m])) {
            for (qsizetype k = 1; k < places.size(); ++k) {
                const DbcSignal &signal = message.signalList.at(places.at(k));
                warn(signal.sourceLine, QStringLiteral("the signal %1 is already defined in message %2 and was skipped")
                                            .arg(signal.name, message.name));
                dropped << places.at(k);
            }
        }
        if (dropped.isEmpty())
            continue;
        std::sort(dropped.begin(), dropped.end());
        // Removing from the highest place down keeps the lower places valid.
        for (qsizetype k = dropped.size() - 1; k >= 0; --k)
            message.signalList.removeAt(dropped.at(k));
        QHash<QString, QList<int>> &names = signalIndex[m];
        // Rebuilt because the places above each removed signal have shifted.
        names.clear();
        for (int place = 0; place < message.signalList.size(); ++place)
            names[message.signalList.at(place).name] << place;
    }
}

void DbcReaderPrivate::sortWarnings()
{
    // Some are found only at the end of the file; they are listed in the order of the lines.
    QList<int> order(warnings.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps warnings of the same line in the order they were raised.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return warningLines.at(a) < warningLines.at(b); });
    QStringList sorted;
    sorted.reserve(warnings.size());
    for (const int k : std::as_const(order))
        sorted << warnings.at(k);
    warnings = sorted;
}

void DbcReaderPrivate::readComment(const std::vector<Token> &t)
{
    const int line = t[0].line;
    const Token &last = t.back();
    // Forms: CM_ "text" for the database, CM_ BO_ id "text" and CM_ SG_ id name "text"; the text
    // is always the last token.
    if (t.size() < 2 || last.kind != Token::String) {
        warn(line, QStringLiteral("the comment has no text in double quotes and was skipped"));
        return;
    }
    // A later comment for the same target replaces an earlier one.
    if (t.size() == 2) {
        db.comment = last.text;
        return;
    }
    const QString &target = t[1].text;
    if (target == QLatin1String("BO_") && t.size() == 4) {
        if (DbcMessage *m = messageOf(t[2], "CM_"))
            m->comment = last.text;
        return;
    }
    if (target == QLatin1String("SG_") && t.size() == 5) {
        if (DbcMessage *m = messageOf(t[2], "CM_")) {
            if (DbcSignal *s = signalOf(*m, t[3].text, QStringLiteral("CM_")))
                s->comment = last.text;
            else
                warn(line, QStringLiteral("the comment names signal %1, which message %2 does not have; it was skipped")
                               .arg(t[3].text, m->name));
        }
        return;
    }
    // Comments on nodes and environment variables of the expected size are accepted without a
    // warning but not stored.
    if ((target == QLatin1String("BU_") || target == QLatin1String("EV_")) && t.size() == 4)
        return; // nodes and environment variables are not kept
    warn(line, QStringLiteral("the comment has an unexpected form and was skipped"));
}

void DbcReaderPrivate::readAttributeDefinition(const std::vector<Token> &t)
{
    const int line = t[0].line;
    DbcAttributeDefinition d;
    size_t k = 1;
    // The object keyword is optional, and without one the definition is for the database; a word
    // other than BU_, BO_, SG_ or EV_ in that place is refused.
    if (k < t.size() && t[k].kind == Token::Word) {
        const QString &o = t[k].text;
        if (o == QLatin1String("BU_"))
            d.object = DbcAttributeDefinition::Object::Node;
        else if (o == QLatin1String("BO_"))
            d.object = DbcAttributeDefinition::Object::Message;
        else if (o == QLatin1String("SG_"))
            d.object = DbcAttributeDefinition::Object::Signal;
        else if (o == QLatin1String("EV_"))
            d.object = DbcAttributeDefinition::Object::EnvironmentVariable;
        else {
            warn(line, QStringLiteral("the attribute definition names an unknown object type %1 and was skipped").arg(o));
            return;
        }
        ++k;
    }
    if (k + 1 >= t.size() || t[k].kind != Token::String || t[k + 1].kind != Token::Word) {
        warn(line, QStringLiteral("the attribute definition has too few fields and was skipped"));
        return;
    }
    d.name = t[k++].text;
    const QString type = t[k++].text;
    // Minimum and maximum are the two tokens after the type, kept as text and not checked; fewer
    // than two leave both empty.
    auto range = [&]() {
        if (k + 1 < t.size()) {
            d.minimum = t[k].text;
            d.maximum = t[k + 1].text;
        }
    };
    if (type == QLatin1String("INT")) {
        d.type = DbcAttributeDefinition::Type::Int;
        range();
    } else if (type == QLatin1String("HEX")) {
        d.type = DbcAttributeDefinition::Type::Hex;
        range();
    } else if (type == QLatin1String("FLOAT")) {
        d.type = DbcAttributeDefinition::Type::Float;
        range();
    } else if (type == QLatin1String("STRING")) {
        d.type = DbcAttributeDefinition::Type::String;
    } else if (type == QLatin1String("ENUM")) {
        d.type = DbcAttributeDefinition::Type::Enum;
        // The enumeration values are the quoted texts; the commas between them are skipped.
        for (; k < t.size(); ++k) {
            if (t[k].kind == Token::String)
                d.enumValues << t[k].text;
        }
    } else {
        warn(line, QStringLiteral("the attribute definition %1 has the unknown type %2 and was skipped").arg(d.name, type));
        return;
    }
    // A repeated definition replaces the earlier one but keeps its default value, so a BA_DEF_DEF_
    // read in between still applies.
    for (DbcAttributeDefinition &existing : db.attributeDefinitions) {
        if (existing.name == d.name) {
            d.defaultValue = existing.defaultValue;
            existing = d;
            return;
        }
    }
    db.attributeDefinitions.append(d);
}

void DbcReaderPrivate::readAttributeDefault(const std::vector<Token> &t)
{
    // Exactly BA_DEF_DEF_, the quoted name and one value, either quoted or a word; the definition
    // must have been read earlier.
    if (t.size() != 3 || t[1].kind != Token::String || t[2].kind == Token::Punct) {
        warn(t[0].line, QStringLiteral("the attribute default has an unexpected form and was skipped"));
        return;
    }
    for (DbcAttributeDefinition &d : db.attributeDefinitions) {
        if (d.name == t[1].text) {
            // A later default for the same name replaces the earlier one.
            d.defaultValue = t[2].text;
            d.defaultLine = t[0].line;
            return;
        }
    }
    warn(t[0].line, QStringLiteral("the default names attribute %1, which is not defined; it was skipped").arg(t[1].text));
}

void DbcReaderPrivate::readAttribute(const std::vector<Token> &t)
{
    const int line = t[0].line;
    const Token &value = t.back();
    // Forms: BA_ "name" value for the database, BA_ "name" BO_ id value and BA_ "name" SG_ id
    // signal value; the value is always the last token.
    if (t.size() < 3 || t[1].kind != Token::String || value.kind == Token::Punct) {
        warn(line, QStringLiteral("the attribute value has too few fields and was skipped"));
        return;
    }
    const QString &name = t[1].text;
    static const QSet<QString> objects = {QStringLiteral("BU_"), QStringLiteral("BO_"),
                                          QStringLiteral("SG_"), QStringLiteral("EV_")};
    // Three tokens ending in an object keyword, as in BA_ "x" BO_; are no database value and fall
    // through to the unexpected-form warning.
    if (t.size() == 3 && !(value.kind == Token::Word && objects.contains(value.text))) {
        // Database attributes replace an earlier value of the same name, while message and signal
        // attributes are appended, the later value winning in dbcAttribute.
        setDbcAttribute(db.attributes, name, value.text);
        return;
    }
    const DbcAttributeValue attribute{name, value.text, line};
    const QString &target = t[2].text;
    if (target == QLatin1String("BO_") && t.size() == 5) {
        if (DbcMessage *m = messageOf(t[3], "BA_"))
            m->attributes.append(attribute);
        return;
    }
    if (target == QLatin1String("SG_") && t.size() == 6) {
        if (DbcMessage *m = messageOf(t[3], "BA_")) {
            // The statement kind includes the attribute name, so the n-th value of each attribute
            // goes to the n-th signal sharing the short name.
            if (DbcSignal *s = signalOf(*m, t[4].text, QLatin1String("BA_ ") + name))
                s->attributes.append(attribute);
            else
                warn(line, QStringLiteral("the attribute value names signal %1, which message %2 does not have; it was skipped")
                               .arg(t[4].text, m->name));
        }
        return;
    }
    if ((target == QLatin1String("BU_") || target == QLatin1String("EV_")) && t.size() == 5)
        return; // nodes and environment variables are not kept
    warn(line, QStringLiteral("the attribute value has an unexpected form and was skipped"));
}

void DbcReaderPrivate::readValueType(const std::vector<Token> &t)
{
    // SIG_VALTYPE_ <id> <signal> [:] <0|1|2>
    const int line = t[0].line;
    // Example: SIG_VALTYPE_ 100 Temp : 1; has five tokens with the colon and gives value type 1;
    // without the colon it has four.
    const bool colon = t.size() == 5 && t[3].kind == Token::Punct && t[3].text == QLatin1String(":");
    bool ok = false;
    const int type = t.back().text.toInt(&ok);
    if ((t.size() != 4 && !colon) || t[2].kind != Token::Word || !ok || type < 0 || type > 2) {
        warn(line, QStringLiteral("the value type has an unexpected form and was skipped"));
        return;
    }
    if (DbcMessage *m = messageOf(t[1], "SIG_VALTYPE_")) {
        if (DbcSignal *s = signalOf(*m, t[2].text, QStringLiteral("SIG_VALTYPE_")))
            s->valueType = type;
        else
            warn(line, QStringLiteral("the value type names signal %1, which message %2 does not have; it was skipped")
                           .arg(t[2].text, m->name));
    }
}

void DbcReaderPrivate::readValueDescriptions(const std::vector<Token> &t)
{
    // VAL_ <id> <signal> { <value> "<text>" }; the form without an identifier belongs to an
    // environment variable, which is not kept.
    const int line = t[0].line;
    quint32 id = 0;
    // An identifier that is no number marks the environment-variable form, which is dropped
    // without a warning.
    if (t.size() < 2 || t[1].kind != Token::Word || !parseId(t[1].text, id))
        return;
    // Value and text pairs follow the signal name, so the count past the first three tokens must
    // be even. Example: VAL_ 100 Gear 0 "P" 1 "R"; has 7 tokens and gives the pairs 0 P and 1 R.
    if (t.size() < 3 || t[2].kind != Token::Word || (t.size() - 3) % 2 != 0) {
        warn(line, QStringLiteral("the value descriptions have an unexpected form and were skipped"));
        return;
    }
    QList<QPair<QString, QString>> descriptions;
    for (size_t k = 3; k + 1 < t.size(); k += 2) {
        double number = 0;
        // Each value must parse as a number but is kept as written.
        if (t[k].kind != Token::Word || !parseDouble(t[k].text, number) || t[k + 1].kind != Token::String) {
            warn(line, QStringLiteral("the value descriptions have an unexpected form and were skipped"));
            return;
        }
        descriptions.append({t[k].text, t[k + 1].text});
    }
    if (DbcMessage *m = messageOf(t[1], "VAL_")) {
        // The list replaces any earlier descriptions of the signal.
        if (DbcSignal *s = signalOf(*m, t[2].text, QStringLiteral("VAL_")))
            s->valueDescriptions = descriptions;
        else
            warn(line, QStringLiteral("the value descriptions name signal %1, which message %2 does not have; they were skipped")
                           .arg(t[2].text, m->name));
    }
}

void DbcReaderPrivate::readExtendedMultiplexing(const std::vector<Token> &t)
{
    // SG_MUL_VAL_ <id> <signal> <multiplexer> <from>-<to> {, <from>-<to>}
    const int line = t[0].line;
    QStringList ranges;
    bool ok = t.size() >= 5 && t[1].kind == Token::Word && t[2].kind == Token::Word && t[3].kind == Token::Word;
    // Ranges are words, since '-' is no punctuation, and only commas may stand between them.
    // Example: SG_MUL_VAL_ 100 Sig Mux 1-1, 3-5; gives the ranges 1-1 and 3-5, kept as text.
    for (size_t k = 4; ok && k < t.size(); ++k) {
        if (t[k].kind == Token::Word)
            ranges << t[k].text;
        else
            ok = t[k].kind == Token::Punct && t[k].text == QLatin1String(",");
    }
    if (!ok || ranges.isEmpty()) {
        warn(line, QStringLiteral("the extended multiplexing has an unexpected form and was skipped"));
        return;
    }
    if (DbcMessage *m = messageOf(t[1], "SG_MUL_VAL_")) {
        if (DbcSignal *s = signalOf(*m, t[2].text, QStringLiteral("SG_MUL_VAL_"))) {
            s->multiplexerName = t[3].text;
            s->multiplexerRanges = ranges;
            s->multiplexerLine = line;
        } else {
            warn(line, QStringLiteral("the extended multiplexing names signal %1, which message %2 does not have; it was skipped")
                           .arg(t[2].text, m->name));
        }
    }
}

void DbcReaderPrivate::readTransmitters(const std::vector<Token> &t)
{
    // BO_TX_BU_ <id> : <node> {, <node>}
    QStringList nodes;
    // Nodes are collected before the form is checked and the commas skipped; they are appended, so
    // several statements for one message add up.
    for (size_t k = 3; k < t.size(); ++k) {
        if (t[k].kind == Token::Word)
            nodes << t[k].text;
    }
    if (t.size() < 4 || t[2].kind != Token::Punct || t[2].text != QLatin1String(":") || nodes.isEmpty()) {
        warn(t[0].line, QStringLiteral("the transmitters have an unexpected form and were skipped"));
        return;
    }
    if (DbcMessage *m = messageOf(t[1], "BO_TX_BU_"))
        m->transmitters << nodes;
}

// A private part exists from construction, so the accessors give an empty database and NoError
// before any parse.
DbcReader::DbcReader() : d(new DbcReaderPrivate)
{
}

DbcReader::~DbcReader() = default;

bool DbcReader::parseFile(const QString &path)
{
    // Each parse starts from a fresh private part, so an earlier result is gone even when this one
    // fails.
    d.reset(new DbcReaderPrivate);
    d->fileName = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        d->error = FileError;
        d->errorString = QStringLiteral("%1: the file cannot be opened: %2").arg(path, file.errorString());
        return false;
    }
    // The size is checked before reading, and the read is capped at one byte over the limit, so
    // parseData refuses the data again if the file grew in between.
    if (file.size() > maxFileSize) {
        d->error = SizeError;
        d->errorString = QStringLiteral("%1: the file is larger than %2 bytes").arg(path).arg(maxFileSize);
        return false;
    }
    const QByteArray data = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        d->error = FileError;
        d->errorString = QStringLiteral("%1: the file cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    return parseData(data, path);
}

bool DbcReader::parseData(const QByteArray &data, const QString &fileName)
{
    d.reset(new DbcReaderPrivate);
    d->fileName = fileName.isEmpty() ? QStringLiteral("<data>") : fileName;
    if (data.size() > maxFileSize) {
        d->error = SizeError;
        d->errorString = QStringLiteral("%1: the file is larger than %2 bytes").arg(d->fileName).arg(maxFileSize);
        return false;
    }
    // The bytes are decoded before parsing, and the encoding chosen is kept for readAsWindows1252.
    d->parse(EightBitText::decode(data, &d->encoding));
    // Warnings do not make the reading fail; only an error does.
    return d->error == NoError;
}

const DbcDatabase &DbcReader::database() const
{
    return d->db;
}

DbcReader::Error DbcReader::error() const
{
    return d->error;
}

QString DbcReader::errorString() const
{
    return d->errorString;
}

QStringList DbcReader::warnings() const
{
    return d->warnings;
}

bool DbcReader::readAsWindows1252() const
{
    return d->encoding == EightBitText::Encoding::Windows1252;
}

