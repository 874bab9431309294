#pragma once

#include "basedataimporter.h"

#include "database/objectdatabase.h"

#include <QStringList>

// Reads a CANopen profile database (the colon-separated text form of CiA 306-2, suffix
// "codb") into one line: objects with their sub-objects, limits, defaults, access types and
// PDO mapping, and with includeObjectCopies the "$target=source" object copies it declares.
// The whole file is written in one transaction. Lines that fit no rule are skipped; a line
// with too few fields for its kind is skipped with a remark through importError that names
// file and line (the import still succeeds).
class CODBImporter : public BaseDataImporter
{
    Q_OBJECT

public:
    CODBImporter();

    void setIncludeObjectCopies(bool include) { includeObjectCopies = include; }

    // Reading of the limit fields, public for the tests: the first hexadecimal literal (else
    // the first decimal run) of a low limit, the largest of the last literal and the last run
    // of a high limit. A minus sign right before the number keeps its sign; a high limit that
    // names NODEID is at most 127.
    static QString readLowLimit(const QString &field);
    static QString readHighLimit(const QString &field);
    // Numbers of the lines the last run skipped for having too few fields.
    QList<int> malformedLines() const { return malformed; }

public Q_SLOTS:
    void doImport() override;

private:
    // Each returns false only when a write to the database failed.
    bool readObjectLine(const QStringList &fields, int lineNumber);
    bool readVarObjectLine(const QStringList &fields, quint16 index);
    bool readSubObjectLine(const QStringList &fields, int lineNumber);
    void readObjectCopy(const QString &text);
    void skipShortLine(int lineNumber);
    // Leaves the line out with a remark naming file, line and reason.
    void skipLine(int lineNumber, const QString &reason);
    // The hexadecimal field (0 when it is no number); false, the line skipped, when the number
    // is larger than maximum.
    bool readHexField(const QStringList &fields, int position, quint32 maximum, int lineNumber, quint32 &value);

    bool includeObjectCopies = false;
    QList<int> malformed;
};
