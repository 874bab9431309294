#pragma once

#include "linescontroller.h"

#include <QObject>

class CommandContext;
class LinePages;
class QComboBox;
class QToolBar;

// The tool bar's line selection: the project's lines and the lines controller's commands.
// Choosing a line shows its pages; choosing a command runs it.
class LineSelection : public QObject, private LinesView
{
    Q_OBJECT

public:
    LineSelection(QToolBar *bar, LinePages *pages, Reporter *reporter, QObject *parent);

    LinesController *controller() const { return lines; }
    // The line commands (add, duplicate, delete, change type) ask it before they run.
    void setCommandContext(CommandContext *context) { this->context = context; }
    QComboBox *comboBox() const { return combo; }
    int selectedIndex() const;

    // Lists the project's lines, the current one selected.
    void refill();
    // Line 0 is the current line and the selection shows it.
    void selectFirst();
    // Selects the line's item as the user would; false when the selection has none.
    bool selectLine(uchar line);
    // The protocol the user picks (a LineType value), 0 when cancelled.
    static int askProtocol(const QString &title);

public Q_SLOTS:
    // The item at the index was chosen; the page shown saves first.
    void itemChosen(int index);

private:
    void retitlePages(uchar line) override;
    void showLinePages(uchar line) override;
    void resetSelection(int index) override;
    void refillSoon() override;
    int chooseProtocol(const QString &title) override;

    LinePages *pages;
    CommandContext *context = nullptr;
    LinesController *lines;
    QComboBox *combo;
};
