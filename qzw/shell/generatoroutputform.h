#pragma once

#include <QMap>
#include <QUrl>
#include <QWidget>

namespace Ui {
class GeneratorOutputForm;
}

// The "Generator Output" page: a read-only log of the model check and the generation run.
// Messages get a time stamp; object and sub-object references become links carrying the line
// under check, known setting names become search links, and the messages of one line's check
// are indented. A click on a link asks the main window to show the object or to search.
class GeneratorOutputForm : public QWidget
{
    Q_OBJECT

public:
    explicit GeneratorOutputForm(QWidget *parent = nullptr);
    ~GeneratorOutputForm() override;

    // Appends the text as it is: no time stamp, no links.
    void appendPlainLogging(const QString &text);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void gotoObject(uchar line, ushort index);
    void goToSubobj(uchar line, ushort index, uchar subindex);
    void searchRequest(QString searchString);

public Q_SLOTS:
    void clearLogging();
    void appendLogging(QString loggingString);
    QString getLogging();
    void handleGotoRequest();
    void on_tbLogging_customContextMenuRequested(QPoint pos);
    void on_tbLogging_anchorClicked(QUrl arg1);

private:
    // Follows "Checking line" headings and the check's start and end; gives the indent.
    int trackLine(const QString &message);
    QString insertLinks(QString message) const;
    void appendParagraph(const QString &text, int indent);

    Ui::GeneratorOutputForm *ui;
    QMap<QString, QString> linkKeywords;
    int currentLine = 0; // -1: a heading without a line number
    bool checkRunning = false;
};
