/*
 * A syntax highlighter that holds its pattern-and-format rules in a list; highlightBlock formats
 * the one text block Qt hands it.
 */
#pragma once

#include "glimmet_global.h"
#include "highlightingrule.h"

#include <QSyntaxHighlighter>

class GLIMMET_EXPORT XMLHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit XMLHighlighter(QTextDocument *parent = nullptr);
    ~XMLHighlighter() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    QList<HighlightingRule> highlightingRules;
};
