/*
 * Declares a QSyntaxHighlighter with its own list of highlighting rules; highlightBlock formats
 * each text block Qt passes in.
 */
#pragma once

#include "glimmet_global.h"
#include "highlightingrule.h"

#include <QSyntaxHighlighter>

class GLIMMET_EXPORT EdsHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit EdsHighlighter(QTextDocument *parent = nullptr);
    ~EdsHighlighter() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    QList<HighlightingRule> highlightingRules;
};
