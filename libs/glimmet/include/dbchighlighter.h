/*
 * Declares a QSyntaxHighlighter holding a list of highlighting rules; Qt hands each text block of
 * its document to highlightBlock.
 */
#pragma once

#include "glimmet_global.h"
#include "highlightingrule.h"

#include <QSyntaxHighlighter>

class GLIMMET_EXPORT DBCHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit DBCHighlighter(QTextDocument *parent = nullptr);
    ~DBCHighlighter() override;

protected:
    void highlightBlock(const QString &text) override;

private:
    QList<HighlightingRule> highlightingRules;
};
