#include "stacktemplate.h"

#include "eightbittext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// A template is a few pages of C; anything far larger is no template, and a filled file
// must stay within what a compiler is ever given.
constexpr qint64 maxTemplateBytes = 4 * 1024 * 1024;
constexpr qsizetype maxOutputChars = 32 * 1024 * 1024;

QString tooLarge(const QString &path)
{
    return QCoreApplication::translate("StackTemplate", "The template file %1 is too large.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

bool StackTemplate::read(const QString &path, QString &text, QString &errorText, QStringList &remarks)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    if (file.size() > maxTemplateBytes) {
        errorText = tooLarge(path);
        return false;
    }
    const QByteArray content = file.read(maxTemplateBytes + 1);
    if (content.size() > maxTemplateBytes) { // a device or a file that grew meanwhile
        errorText = tooLarge(path);
        return false;
    }
    // A vendor's template may come in the code page of its editor, like any other file.
    const QString wide = EightBitText::wideRefusal(QDir::toNativeSeparators(path), content);
    if (!wide.isEmpty()) {
        errorText = wide;
        return false;
    }
    EightBitText::Encoding encoding = EightBitText::Encoding::Utf8;
    text += EightBitText::decode(content, &encoding);
    if (encoding == EightBitText::Encoding::Windows1252)
        remarks << EightBitText::windows1252Remark(QDir::toNativeSeparators(path));
    return true;
}

QString StackTemplate::notFound()
{
    return QCoreApplication::translate("StackTemplate", "Template file not found.");
}

bool StackTemplate::load(const QString &path, QString &text, QString &errorText, QStringList &remarks)
{
    QString message;
    if (read(path, text, message, remarks))
        return true;
    errorText = message.isEmpty() ? notFound() : message;
    return false;
}

bool StackTemplate::replace(QString &text, const QString &name, const QString &replacement, const QString &path,
                            QString &errorText)
{
    const qsizetype count = text.count(name);
    if (count == 0)
        return true;
    const qint64 grownSize = qint64(text.size()) + qint64(count) * (replacement.size() - name.size());
    if (grownSize > maxOutputChars) {
        errorText = QCoreApplication::translate("StackTemplate", "The template file %1 yields a file larger than %2 MiB.")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(maxOutputChars / (1024 * 1024));
        return false;
    }
    text.replace(name, replacement);
    return true;
}
