#pragma once

#include "canopenrecords.h"
#include "edsinifile.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

// Parser of EDS and DCF files (CiA 306). LoadEds reads the whole file and, in the calling
// thread and before it returns, delivers every object section in ascending index order:
// newIndex for the object, then newSubIndex for each of its sub-objects in ascending order.
// A VAR (or DOMAIN) object's own entries come as its sub-index 0; an ARRAY or RECORD in
// compact storage (CompactSubObj) comes without sub-objects, its entry names through
// getCompactSubObjNames. A sub-index given twice keeps its first statement: the compact
// storage before a sub-object section of its own, which is left out (as is one beyond the
// count), and the first of two sections that name one sub-index ("1018sub1", "1018sub01").
// Objects are taken from their sections, listed in an object list or not (real files often
// get the lists wrong). "$NODEID" expressions are delivered as "$NODEID+offset".
// A section that cannot stand for an object (an unknown ObjectType or AccessType, an entry without a data
// type, a CompactSubObj that is no number, a sub-object section without its object) is not
// delivered, nor are the sub-object sections of an object left out; they, an object listed
// without a section, name and value sections of no compact object, a CompactSubObj of a VAR,
// and what the INI reader skipped or read once, are named in remarks().
class EdsParser : public QObject
{
    Q_OBJECT

public:
    explicit EdsParser(QObject *parent);

    // False when the file cannot be read or is no INI file; nothing is delivered then.
    bool LoadEds(const QString &path);
    QString errorString() const { return error; }
    // "line N: ..." for each section or line of the last LoadEds that was left out or repeated.
    QStringList remarks() const { return notes; }

    // Whether the last LoadEds delivered the section of that name (any case): a section left
    // out gives nothing, its description comments neither.
    bool delivered(const QString &section) const;

    // Sub-index in decimal -> entry name, from the section [xxxxName] of a compact ARRAY.
    QMap<QString, QString> getCompactSubObjNames(quint16 index) const;

    // The file of the last LoadEds.
    const EdsIniFile &iniFile() const { return ini; }

    // "$NODEID" in any case becomes "$NODEID", and "offset+$NODEID" becomes "$NODEID+offset";
    // blanks inside such an expression are dropped. Other texts come back unchanged.
    static QString normalizeNodeIdExpression(const QString &text);

    // Index and sub-index of an object's section name ("1018", "1018sub2", in any case);
    // subIndex is -1 for the object's own section. False for every other name.
    static bool parseObjectSectionName(const QString &name, quint16 &index, int &subIndex);

Q_SIGNALS:
    void newIndex(const CANopen::CANopenIndex &index);
    void newSubIndex(const CANopenSubindex &subIndex);

private:
    // section: its position in the INI file's sections.
    CANopenSubindex readSubObject(int section, quint16 index, quint8 subIndex) const;
    quint16 readDataType(int section) const;
    // Why the section cannot stand for an entry; empty when it can. dataTypeNeeded: a VAR's
    // or a sub-object's section, whose entry is nothing without its data type.
    QString faultOf(int section, bool dataTypeNeeded) const;
    void note(const QString &section, const QString &what);
    // Names the entries of the section [xxxxName] that lie beyond a compact ARRAY's entries.
    void noteNamesBeyond(quint16 index, quint8 entries);

    EdsIniFile ini;
    QString error;
    QStringList notes;
    QList<bool> deliveredAt; // by the section's position in the INI file
};
