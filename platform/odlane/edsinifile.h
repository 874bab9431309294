#pragma once

#include "eightbittext.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Reader of the INI form of EDS and DCF files (CiA 306). Section and key names match without
// regard to case (real files write NrOfRxPDO as well as NrOfRXPDO, [1018Sub0] as well as
// [1018sub0]). A line that starts with ";" is a comment; so is the rest of a value that is a
// number or keyword (holdsNumber) from its ";" on, while every other value keeps every ";",
// comma and quote it holds. The bytes are read as every outside file of 8-bit text is
// (EightBitText): UTF-8, else Windows-1252; a file of UTF-16 or UTF-32 text is refused,
// naming its encoding. CR LF, LF and lone CR all end a line. A repeated section is joined to
// the first; a repeated key takes its last value, as other readers of these files do. Both,
// and lines that are neither a section, a key nor a comment, are named in remarks().
class EdsIniFile
{
public:
    // False when the file cannot be read, is UTF-16 or UTF-32 text, or holds no section at all.
    bool load(const QString &path);
    bool parse(const QByteArray &data);
    QString errorString() const { return error; }

    // Section names as written, in file order (a repeated section is merged into the first).
    QStringList sectionNames() const;
    bool hasSection(const QString &section) const;
    bool contains(const QString &section, const QString &key) const;
    // The value, trimmed; fallback when the key is missing.
    QString value(const QString &section, const QString &key,
                  const QString &fallback = QString()) const;
    // Key names as written, in file order.
    QStringList keys(const QString &section) const;
    // Line (from 1) of the section's first header or of the key's value; 0 when missing.
    int sectionLine(const QString &section) const;
    int keyLine(const QString &section, const QString &key) const;
    // "line N: ..." for every line that was skipped or repeats an earlier one.
    QStringList remarks() const { return notes; }

    // The same look-ups for a section found once with section(), which is the section's
    // position in sectionNames() (-1 when it is missing), for readers that ask one section for
    // many keys.
    int section(const QString &name) const;
    bool contains(int section, const QString &key) const;
    QString value(int section, const QString &key, const QString &fallback = QString()) const;
    // The value as a view into the file's text, which holds until the next load or parse; a
    // null view when the key is missing (an empty value is an empty view that is not null).
    QStringView valueView(int section, QStringView key) const;
    qsizetype sectionCount() const { return sections.size(); }
    // The file's text, as decode gave it.
    QStringView text() const { return content; }

    // What the file's bytes were read as (EightBitText::decode).
    EightBitText::Encoding encoding() const { return readAs; }

    // Whether the key's value is a number or keyword, which an inline comment may follow.
    static bool holdsNumber(QStringView section, QStringView key);
    // The text with every CR LF and every lone CR turned into LF.
    static QString unifyLineEnds(QString text);
    // Calls use with each line of the text in turn, without its end (CR LF, LF or a lone CR),
    // as unifyLineEnds and a split at LF would give them.
    template<typename Use>
    static void forEachLine(QStringView text, Use &&use)
    {
        const QChar *data = text.data();
        const qsizetype size = text.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = data[i].unicode();
            if (c != u'\n' && c != u'\r')
                continue;
            use(text.sliced(start, i - start));
            if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        use(text.sliced(start));
    }

private:
    // Keys and values are positions in the text: a large file has a hundred thousand of them,
    // which as strings of their own would cost an allocation each.
    struct Entry
    {
        qsizetype keyAt = 0;
        qsizetype keySize = 0;
        qsizetype valueAt = 0;
        qsizetype valueSize = 0;
        qsizetype next = -1; // the section's next entry in file order; -1 after its last
        int line = 0;
        bool asciiKey = true;
    };
    struct Section
    {
        QString name;
        qsizetype first = -1; // its entries, linked by next: a repeated section adds to them
        qsizetype last = -1;
        qsizetype size = 0;
        QHash<QString, qsizetype> index; // by lower-case key; only for sections with many keys
        int line = 0;
    };

    const Section *findSection(const QString &section) const;
    const Entry *findEntry(const Section &section, QStringView key) const;
    qsizetype entryAt(const Section &section, QStringView key) const;
    QStringView keyOf(const Entry &entry) const { return QStringView(content).sliced(entry.keyAt, entry.keySize); }
    QStringView valueOf(const Entry &entry) const
    {
        return QStringView(content).sliced(entry.valueAt, entry.valueSize);
    }
    QString lowerKeyOf(const Entry &entry) const;
    void clear();

    QString content;
    QList<Entry> entries; // of all sections, in file order
    QList<Section> sections;
    QHash<QString, int> sectionIndex; // by lower-case name
    QString error;
    QStringList notes;
    EightBitText::Encoding readAs = EightBitText::Encoding::Utf8;
};
