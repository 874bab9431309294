/*
 * Declares a QSyntaxHighlighter that keeps a list of highlighting rules; Qt calls highlightBlock
 * for each block of the attached document.
 */
#pragma once

#include "glimmet_global.h"
#include "highlightingrule.h"

#include <QSyntaxHighlighter>

class GLIMMET_EXPORT AnsiCHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit AnsiCHighlighter(QTextDocument *parent = nullptr);
    ~AnsiCHighlighter() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    QList<HighlightingRule> highlightingRules;
};
