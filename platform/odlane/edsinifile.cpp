#include "edsinifile.h"

#include <QFile>
#include <QStringDecoder>

bool EdsIniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        sections.clear();
        sectionIndex.clear();
        error = file.errorString();
        return false;
    }
    return parse(file.readAll());
}

QString EdsIniFile::decode(const QByteArray &data)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = QString::fromLatin1(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString EdsIniFile::unifyLineEnds(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool EdsIniFile::parse(const QByteArray &data)
{
    sections.clear();
    sectionIndex.clear();
    error.clear();
    notes.clear();

    Section *current = nullptr;
    const QStringList lines = unifyLineEnds(decode(data)).split(QLatin1Char('\n'));
    int lineNumber = 0;
    for (const QString &rawLine : lines) {
        ++lineNumber;
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close < 0)
                close = line.size();
            const QString name = line.mid(1, close - 1).trimmed();
            const QString lower = name.toLower();
            auto it = sectionIndex.constFind(lower);
            if (it == sectionIndex.constEnd()) {
                sectionIndex.insert(lower, int(sections.size()));
                sections.append(Section{name, {}, {}, {}, lineNumber});
                current = &sections.last();
            } else {
                current = &sections[*it];
                notes << QStringLiteral("line %1: section [%2] repeats line %3; its keys were joined to it.")
                             .arg(lineNumber)
                             .arg(name)
                             .arg(current->line);
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!current || equals <= 0) {
            notes << (current ? QStringLiteral("line %1: neither a section, a key nor a comment; skipped.")
                              : QStringLiteral("line %1: stands before the first section; skipped."))
                         .arg(lineNumber);
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString lower = key.toLower();
        const QString value = line.mid(equals + 1).trimmed();
        const auto seen = current->values.constFind(lower);
        if (seen != current->values.constEnd()) {
            const int first = current->lines.value(lower);
            if (*seen == value) {
                notes << QStringLiteral("line %1: repeats line %2 and was read once.").arg(lineNumber).arg(first);
                continue;
            }
            notes << QStringLiteral("line %1: %2 was given before, on line %3, with another value; the value "
                                    "of line %1 was taken.")
                         .arg(lineNumber)
                         .arg(key)
                         .arg(first);
        } else {
            current->keys.append(key);
        }
        current->values.insert(lower, value);
        current->lines.insert(lower, lineNumber);
    }

    if (sections.isEmpty()) {
        error = QStringLiteral("The file holds no section.");
        return false;
    }
    return true;
}

int EdsIniFile::sectionLine(const QString &section) const
{
    const Section *s = findSection(section);
    return s ? s->line : 0;
}

int EdsIniFile::keyLine(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s ? s->lines.value(key.toLower()) : 0;
}

const EdsIniFile::Section *EdsIniFile::findSection(const QString &section) const
{
    const auto it = sectionIndex.constFind(section.toLower());
    return it == sectionIndex.constEnd() ? nullptr : &sections.at(*it);
}

QStringList EdsIniFile::sectionNames() const
{
    QStringList names;
    names.reserve(sections.size());
    for (const Section &s : sections)
        names.append(s.name);
    return names;
}

bool EdsIniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool EdsIniFile::contains(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && s->values.contains(key.toLower());
}

QString EdsIniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const Section *s = findSection(section);
    if (!s)
        return fallback;
    const auto it = s->values.constFind(key.toLower());
    return it == s->values.constEnd() ? fallback : *it;
}

QStringList EdsIniFile::keys(const QString &section) const
{
    const Section *s = findSection(section);
    return s ? s->keys : QStringList();
}
