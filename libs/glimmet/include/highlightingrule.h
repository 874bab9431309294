#pragma once

#include "glimmet_global.h"

#include <QList>
#include <QRegularExpression>
#include <QTextCharFormat>

// One rule of the line highlighters: every match of the pattern gets the format.
struct HighlightingRule
{
    QRegularExpression pattern;
    QTextCharFormat format;
};

// One coloured stretch of a line.
struct HighlightingRun
{
    int start;
    int length;
    QTextCharFormat format;
};

// The stretches the rules colour in one line, in the order they are to be applied: a later
// rule replaces an earlier one's format where both match. Nothing spans lines.
GLIMMET_EXPORT QList<HighlightingRun> highlightingRuns(const QList<HighlightingRule> &rules, const QString &line);
