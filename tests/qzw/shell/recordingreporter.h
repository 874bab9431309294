#pragma once

#include "reporter.h"

#include <QList>
#include <QStringList>

// A reporter for parts driven without a window: records what they say, answers yes/no
// questions from a queue (yes when it is empty).
class RecordingReporter : public Reporter
{
public:
    struct Said
    {
        QString kind;  // "report", "ask", "warn", "alert" or "stderr"
        QString text;
        QString informativeText;
    };

    int report(const QString &text, const QString &informativeText, QMessageBox::Icon) override
    {
        said.append({QStringLiteral("report"), text, informativeText});
        return QMessageBox::Ok;
    }
    bool askYes(const QString &question) override
    {
        said.append({QStringLiteral("ask"), question, QString()});
        return answers.isEmpty() || answers.takeFirst();
    }
    void warn(const QString &text, const QString &informativeText) override
    {
        said.append({QStringLiteral("warn"), text, informativeText});
    }
    void alert(const QString &text, const QString &informativeText) override
    {
        said.append({QStringLiteral("alert"), text, informativeText});
    }

    void printError(const QString &text) override { said.append({QStringLiteral("stderr"), text, QString()}); }

    QStringList texts() const
    {
        QStringList all;
        for (const Said &one : said)
            all.append(one.text);
        return all;
    }

    QList<Said> said;
    QList<bool> answers;
};
