#pragma once

#include <QString>
#include <QStringList>

// A template of the stack installation (gen_srdo.tpl, gen_sdg.tpl): read whole, then its
// "__GEN_..." placeholders replaced by generated text. Both steps are bounded, so that a file
// that is no template, or one with a placeholder copied many times, cannot exhaust memory.
namespace StackTemplate {

// Reads path into text, by the 8-bit rule every reader of an outside file follows: UTF-8, else
// Windows-1252 with a remark naming the file appended to remarks. False when it cannot be
// opened (errorText stays empty: the caller names the missing template), is too large or is
// wide text (errorText says so).
bool read(const QString &path, QString &text, QString &errorText, QStringList &remarks);

// "Template file not found.": the message of a template that cannot be found or opened.
QString notFound();

// read, with notFound() in errorText as well when path cannot be opened.
bool load(const QString &path, QString &text, QString &errorText, QStringList &remarks);

// Replaces every occurrence of name in text. False with errorText when the result would grow
// beyond what a compiler is ever given; path names the template in that message.
bool replace(QString &text, const QString &name, const QString &replacement, const QString &path,
             QString &errorText);

} // namespace StackTemplate
