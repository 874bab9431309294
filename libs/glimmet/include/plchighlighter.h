/*
 * A syntax highlighter of a text document that keeps a list of pattern-and-format rules; Qt calls
 * highlightBlock for each text block.
 */
#pragma once

#include "glimmet_global.h"
#include "highlightingrule.h"

#include <QSyntaxHighlighter>

class GLIMMET_EXPORT PlcHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit PlcHighlighter(QTextDocument *parent = nullptr);
    ~PlcHighlighter() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    QList<HighlightingRule> highlightingRules;
};
