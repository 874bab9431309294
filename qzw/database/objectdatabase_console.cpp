/*
 * Runs one free-form SQL statement typed into a console and turns its result rows into text lines.
 * refusal first scans a copy with literals, quoted names and comments blanked out, rejecting input
 * with more than one statement and the words ATTACH, DETACH, LOAD_EXTENSION and VACUUM followed by
 * INTO; only then does runConsoleStatement execute the statement and format each row.
 */
#include "objectdatabase.h"

#include <QRegularExpression>

namespace {

// The statement with string literals, quoted names and comments blanked out, lower-cased, so
// that words inside them are not taken for keywords.
QString codeOnly(const QString &statement)
{
    QString code;
    code.reserve(statement.size());
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype end = statement.indexOf(close, i + 1);
            if (end < 0)
                end = statement.size() - 1;
            // Blanks replace the whole quoted span, quotes included, so the copy keeps the
            // statement's length; an unclosed quote or bracket blanks everything to the end.
            code += QString(end - i + 1, QLatin1Char(' '));
            i = end;
        } else if (statement.mid(i, 2) == QLatin1String("--")) {
            qsizetype end = statement.indexOf(u'\n', i);
            if (end < 0)
                end = statement.size() - 1;
            code += QString(end - i + 1, QLatin1Char(' '));
            i = end;
        } else if (statement.mid(i, 2) == QLatin1String("/*")) {
            qsizetype end = statement.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? statement.size() - 1 : end + 1;
            code += QString(end - i + 1, QLatin1Char(' '));
            i = end;
        } else {
            code += c.toLower();
        }
    }
    return code;
}

QString refusal(const QString &statement)
{
    const QString code = codeOnly(statement);
    const qsizetype semicolon = code.indexOf(u';');
    // Text after the first semicolon counts only if something besides whitespace and semicolons
    // remains: "select 1;;" runs, "select 1; select 2" is refused.
    if (semicolon >= 0 && !code.mid(semicolon + 1).trimmed().remove(u';').isEmpty())
        return QStringLiteral("Only one statement at a time is run.");
    static const QRegularExpression words(QStringLiteral("[a-z_][a-z0-9_$]*"));
    QStringList tokens;
    for (auto it = words.globalMatch(code); it.hasNext();)
        tokens.append(it.next().captured());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString &word = tokens.at(i);
        if (word == QLatin1String("attach") || word == QLatin1String("detach")
            || word == QLatin1String("load_extension"))
            return QStringLiteral("Statements with %1 are not run: the console works on this project only.")
                .arg(word.toUpper());
        // VACUUM is refused whenever INTO appears anywhere after it, not only as the next word.
        if (word == QLatin1String("vacuum") && tokens.mid(i + 1).contains(QLatin1String("into")))
            return QStringLiteral("VACUUM INTO is not run: the console works on this project only.");
    }
    return QString();
}

} // namespace

bool ObjectDataBase::runConsoleStatement(const QString &statement, QStringList &lines)
{
    lines.clear();
    const QString refused = refusal(statement);
    if (!refused.isEmpty()) {
        lines.append(refused);
        return false;
    }
    SqlRows rows;
    // On failure the error text becomes the only line.
    if (!execQuery(rows, statement)) {
        qCWarning(lcDatabase) << "console statement failed:" << rows.lastError().text();
        lines.append(rows.lastError().text());
        return false;
    }
    for (const QVariantList &row : rows.rows()) {
        QString line;
        // At most ten columns are shown, and a row stops at its first invalid value; each value is
        // followed by a space, so every non-empty line ends in one.
        for (qsizetype column = 0; column < row.size() && column < 10; ++column) {
            if (!row.at(column).isValid())
                break;
            line += row.at(column).toString() + QLatin1Char(' ');
        }
        lines.append(line);
    }
    return true;
}
