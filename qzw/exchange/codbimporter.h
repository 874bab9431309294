#pragma once

#include "basedataimporter.h"

#include "database/objectdatabase.h"

#include <QHash>
#include <QStringList>

// Reads a CANopen profile database (the colon-separated text form of CiA 306-2, suffix
// "codb") into one line: objects with their sub-objects, limits, defaults, access types and
// PDO mapping (a VAR's on its object line as a sub-object's on its own), and with
// includeObjectCopies the "$target=source" object copies it declares.
// The whole file is written in one transaction. A line that cannot be taken (too few fields,
// an index or sub-index that is no hexadecimal number, an object code, category, data type or
// access type that names nothing, a sub-object line without its object, a repeated object or
// sub-object, a copy line that cannot be carried out) is left out
// and named with its line in one remark at the end; lines outside the index range in another
// (the import still succeeds). A file whose every line was left out is refused.
class CODBImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    CODBImporter();

    void setIncludeObjectCopies(bool include) { includeObjectCopies = include; }

    // Reading of the limit fields, public for the tests: the first hexadecimal literal (else
    // the first decimal run) of a low limit, the largest of the last literal and the last run
    // of a high limit. A minus sign right before the number keeps its sign; a high limit that
    // names NODEID is at most 127. A real number ("3.40282E+38") is kept as written.
    // A number of more digits than 64 bits hold sets tooLarge (it reads as 0).
    static QString readLowLimit(const QString &field, bool *tooLarge = nullptr);
    static QString readHighLimit(const QString &field, bool *tooLarge = nullptr);
    // Numbers of the lines the last run left out with a remark.
    QList<int> malformedLines() const { return malformed; }

public Q_SLOTS:
    void doImport() override;

protected:
    // The reader names a wide encoding in the words of profile databases.
    bool readsEightBitText() const override { return false; }

private:
    // Each returns false only when a write to the database failed.
    bool readObjectLine(const QStringList &fields, int lineNumber);
    bool readVarObjectLine(const QStringList &fields, quint16 index);
    bool readSubObjectLine(const QStringList &fields, int lineNumber);
    void readObjectCopy(const QString &text, int lineNumber);
    // False, the line left out with a remark, when field 7 or 9 holds a data type or access
    // type that names nothing (an empty access type is "ro").
    bool knownTypeAndAccess(const QStringList &fields, int lineNumber);
    // False, the line left out with a remark, when field 3 names no category (an empty one
    // is optional).
    bool knownCategory(const QStringList &fields, int lineNumber);
    // The PDO mapping field is "y", "n" or empty: any other text would be read as "n".
    bool knownMapping(const QStringList &fields, int lineNumber);
    // Limits whose numbers 64 bits hold (a longer one would read as 0).
    bool limitsFit(const QStringList &fields, int lineNumber);
    // Limits of fields 15 and 17, or the data type's when field 15 is empty, "d" or "n"; a
    // field 17 without a number gives the data type's high limit.
    static void readLimits(const QStringList &fields, ObjectDataBase::SUBINDEX_DATA_T &sub);
    // Field 9 in the model's form ("RW" gives "rw"); empty gives "ro".
    static QString accessType(const QStringList &fields);
    // False, the line left out with a remark, when its object or sub-object came before.
    bool firstOf(quint16 index, int subIndex, int lineNumber);
    void skipShortLine(int lineNumber);
    // Leaves the line out with a remark naming file, line and reason.
    void skipLine(int lineNumber, const QString &reason);
    // The hexadecimal field (0 when it is no number); false, the line skipped, when the number
    // is larger than maximum.
    bool readHexField(const QStringList &fields, int position, quint32 maximum, int lineNumber, quint32 &value);

    bool includeObjectCopies = false;
    QList<int> malformed;
    // "line N: ..." of every line left out, and of every line outside the index range.
    QStringList remarks;
    QStringList outside;
    // The line of each object (sub-index -1) and sub-object read so far.
    QHash<quint32, int> firstLines;
    bool yielded = false;
};
