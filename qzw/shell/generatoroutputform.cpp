/*
 * Shows the generator and consistency-check log in a text browser, turns object references and
 * known labels into links, and turns clicked links into navigation signals. Both append paths pass
 * through trackLine, which keeps the current line number and whether a check is running, so
 * messages must arrive in log order. appendLogging also adds a timestamp and links.
 * on_tbLogging_anchorClicked parses anchors back into gotoObject, goToSubobj or searchRequest. The
 * context menu offers a jump to a selected hex index. clearLogging resets the line and installs
 * the key filter that makes Control chords copy.
 */
#include "generatoroutputform.h"

#include "ui_generatoroutputform.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <QTextBlock>

namespace {

// First-line indent of a message that belongs to a checked line.
constexpr int checkIndent = 20;
const QString objectMarker = QStringLiteral("Object 0x");

// Hexadecimal with or without "0x", blanks around ignored.
bool toHex(const QString &text, uint &value)
{
    bool ok = false;
    // Base 16 accepts an optional "0x", so "0x1018" and "1018" both give 0x1018; an empty text
    // fails.
    value = text.trimmed().toUInt(&ok, 16);
    return ok;
}

} // namespace

GeneratorOutputForm::GeneratorOutputForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::GeneratorOutputForm)
{
    ui->setupUi(this);
    ui->tbLogging->setContextMenuPolicy(Qt::CustomContextMenu);
    // Search texts are the labels the search dialog looks for ("Industy Group" included).
    linkKeywords.insert(QStringLiteral("Limit Check"), QStringLiteral("Limit Check"));
    linkKeywords.insert(QStringLiteral("Node-Id"), QStringLiteral("Node-Id"));
    linkKeywords.insert(QStringLiteral("The manufacturer ID"), QStringLiteral("Manufacturer Code"));
    linkKeywords.insert(QStringLiteral("Manufacturer code"), QStringLiteral("Manufacturer Code"));
    linkKeywords.insert(QStringLiteral("bitwise mapping"), QStringLiteral("bitwise mapping"));
    linkKeywords.insert(QStringLiteral("Identity number"), QStringLiteral("Identity number"));
    linkKeywords.insert(QStringLiteral("Vehicle instance"), QStringLiteral("Vehicle instance"));
    linkKeywords.insert(QStringLiteral("ECU instance"), QStringLiteral("ECU instance"));
    linkKeywords.insert(QStringLiteral("Function instance"), QStringLiteral("Function instance"));
    linkKeywords.insert(QStringLiteral("Industry Group"), QStringLiteral("Industy Group"));
}

GeneratorOutputForm::~GeneratorOutputForm()
{
    delete ui;
}

void GeneratorOutputForm::clearLogging()
{
    ui->tbLogging->clear();
    // Control chords copy only once clearLogging has installed this filter.
    ui->tbLogging->installEventFilter(this);
    currentLine = 0;
}

QString GeneratorOutputForm::getLogging()
{
    return ui->tbLogging->toPlainText();
}

int GeneratorOutputForm::trackLine(const QString &message)
{
    bool heading = false;
    if (message.contains(QLatin1String("Checking line"))) {
        static const QRegularExpression number(QStringLiteral("(-?\\d+(?:[\\.,]\\d+(?:e\\d+)?)?)"));
        const QRegularExpressionMatch match = number.match(message);
        bool ok = false;
        const uint line = match.hasMatch() ? match.captured(0).toUInt(&ok, 0) : 0;
        if (ok) {
            currentLine = int(quint8(line));
            heading = true;
        } else {
            currentLine = -1;
        }
    }
    // The indent is decided before the start and finish markers are read, so the "finished"
    // message is still indented and the "started" one is not; a "Checking line" heading is never
    // indented.
    const int indent = (currentLine >= 0 && checkRunning && !heading) ? checkIndent : 0;
    if (message.contains(QLatin1String("Check of model consistency finished")))
        checkRunning = false;
    else if (message.contains(QLatin1String("Check of model consistency started")))
        checkRunning = true;
    return indent;
}

QString GeneratorOutputForm::insertLinks(QString message) const
{
    // An object link needs the line; after a heading without a number there is none to give.
    if (message.contains(objectMarker) && currentLine >= 0) {
        const int object = message.indexOf(objectMarker);
        if (currentLine > 0 && object > 0)
            message.insert(object - 1, QStringLiteral(" Line %1 - ").arg(currentLine));
        const int g = message.indexOf(QLatin1String("0x"));
        int e = message.size();
        // The index text ends at the first blank or "-" after "0x", or at the end of the message.
        for (const QLatin1String end : {QLatin1String(" "), QLatin1String("-")}) {
            const int at = message.indexOf(end, g);
            if (at >= 0 && at < e)
                e = at;
        }
        const QString indexText = message.mid(g, e - g);
        uint index = 0;
        if (toHex(indexText, index)) {
            const int o = message.indexOf(QLatin1String("-0x"), e);
            if (o < 0) {
                // The closing tag goes in first, at the later position, so g still points at "0x"
                // when the opening tag is inserted.
                message.insert(e, QLatin1String("</a>"));
                message.insert(g, QStringLiteral("<a href=\"%2 - %1\">").arg(indexText).arg(currentLine));
            } else {
                // For "0x1018-0x01" the sub-index text is the four characters "0x01", and the link
                // spans "0x1018-0x01" with href "2 - 0x1018-0x01".
                const QString subText = message.mid(o + 1, 4);
                message.insert(o + 5, QLatin1String("</a>"));
                message.insert(g, QStringLiteral("<a href=\"%3 - %1-%2\">").arg(indexText, subText).arg(currentLine));
            }
        }
    }
    for (auto it = linkKeywords.constBegin(); it != linkKeywords.constEnd(); ++it)
        if (message.contains(it.key()))
            message.replace(it.key(), QStringLiteral("<a href=\"%1\">%2</a>").arg(it.value(), it.key()));
    return message;
}

void GeneratorOutputForm::appendParagraph(const QString &text, int indent)
{
    ui->tbLogging->moveCursor(QTextCursor::Start);
    ui->tbLogging->append(text);
    // Moving to the end makes the cursor's block the paragraph just appended, which is the one the
    // format is applied to.
    ui->tbLogging->moveCursor(QTextCursor::End);
    QTextCursor cursor = ui->tbLogging->textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    format.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    format.setTextIndent(indent);
    cursor.setBlockFormat(format);
}

void GeneratorOutputForm::appendLogging(QString loggingString)
{
    const int indent = trackLine(loggingString);
    const QString stamp = QDateTime::currentDateTime().toString(Qt::TextDate) + QLatin1String(": ");
    // A leading newline becomes an empty paragraph before the stamped one and is removed from the
    // text.
    if (loggingString.startsWith(QLatin1Char('\n'))) {
        ui->tbLogging->append(QString());
        loggingString.remove(0, 1);
    }
    appendParagraph(stamp + insertLinks(loggingString), indent);
}

void GeneratorOutputForm::appendPlainLogging(const QString &text)
{
    // Plain text gets no timestamp and no links, but it still moves the line tracking along.
    appendParagraph(text, trackLine(text));
}

void GeneratorOutputForm::on_tbLogging_anchorClicked(QUrl arg1)
{
    const QString target = arg1.toString();
    // Examples: "2 - 0x1018" splits into "2 " and " 0x1018"; "2 - 0x1018-0x01" gives three parts;
    // the label "Node-Id" gives "Node" and "Id".
    const QStringList parts = target.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        // Label links without "-", such as "Manufacturer Code", become a search.
        Q_EMIT searchRequest(target);
        return;
    }
    const uchar line = uchar(parts.first().trimmed().toUInt());
    uint index = 0;
    if (parts.size() == 2) {
        if (toHex(parts.last(), index))
            Q_EMIT gotoObject(line, ushort(index));
        else
            Q_EMIT searchRequest(target);
        return;
    }
    uint subIndex = 0;
    const bool indexOk = toHex(parts.at(1), index);
    const bool subIndexOk = toHex(parts.at(2), subIndex);
    qDebug() << Q_FUNC_INFO << parts;
    if (indexOk && subIndexOk)
        Q_EMIT goToSubobj(line, ushort(index), uchar(subIndex));
    else if (indexOk)
        Q_EMIT gotoObject(line, ushort(index));
    else
        Q_EMIT searchRequest(target);
}

void GeneratorOutputForm::on_tbLogging_customContextMenuRequested(QPoint pos)
{
    QMenu *menu = ui->tbLogging->createStandardContextMenu(pos);
    const QString selected = ui->tbLogging->textCursor().selectedText();
    uint index = 0;
    bool found = false;
    // "0x1018" and "1018" are read whole; a selection longer than seven characters is read from
    // its first four, so "1018sub01" gives 0x1018; any other length offers no jump.
    if (selected.startsWith(QLatin1String("0x")))
        found = toHex(selected, index);
    else if (selected.size() == 4)
        found = toHex(selected, index);
    else if (selected.size() > 7)
        found = toHex(selected.left(4), index);
    if (found) {
        const ushort object = ushort(index);
        QAction *action = menu->addAction(tr("Go to object 0x%1").arg(object, 4, 16, QLatin1Char('0')));
        action->setData(object);
        connect(action, &QAction::triggered, this, &GeneratorOutputForm::handleGotoRequest);
    }
    menu->exec(ui->tbLogging->mapToGlobal(pos));
    // exec returns only after the menu has closed and any triggered handler has run, so deleting
    // the menu here is done after it is used.
    delete menu;
}

void GeneratorOutputForm::handleGotoRequest()
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        Q_EMIT gotoObject(0, ushort(action->data().toUInt()));
}

bool GeneratorOutputForm::eventFilter(QObject *watched, QEvent *event)
{
    // Any Control chord copies the selection: the log is for reading and copying only.
    if (watched == ui->tbLogging && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::ControlModifier) {
        ui->tbLogging->copy();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
