#pragma once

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
// comma and quote it holds. Files are read as UTF-8, or as Latin-1 when they are not valid
// UTF-8, either without a byte-order mark; CR LF, LF and lone CR all end a line. A repeated section is joined to the first; a
// repeated key takes its last value, as other readers of these files do. Both, and lines that are neither a section, a key nor a
// comment, are named in remarks().
class EdsIniFile
{
public:
    // False when the file cannot be read or holds no section at all.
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

    // Text of the file's bytes: UTF-8, else Latin-1, without a byte-order mark either way.
    static QString decode(const QByteArray &data);
    // Whether the key's value is a number or keyword, which an inline comment may follow.
    static bool holdsNumber(QStringView section, QStringView key);
    // The text with every CR LF and every lone CR turned into LF.
    static QString unifyLineEnds(QString text);
    // The lines of the text, each without its end (CR LF, LF or a lone CR), as unifyLineEnds
    // and a split at LF would give them.
    static QList<QStringView> lines(QStringView text);

private:
    struct Entry
    {
        QString key;   // as written
        QString lower; // key.toLower()
        QString value;
        int line = 0;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;          // in file order
        QHash<QString, qsizetype> index; // by lower-case key; only for sections with many keys
        int line = 0;
    };

    const Section *findSection(const QString &section) const;
    static const Entry *findEntry(const Section &section, QStringView key);
    static qsizetype entryAt(const Section &section, QStringView key);

    QList<Section> sections;
    QHash<QString, int> sectionIndex; // by lower-case name
    QString error;
    QStringList notes;
};
