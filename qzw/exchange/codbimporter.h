#pragma once

#include "basedataimporter.h"

#include "database/objectdatabase.h"

#include <QStringList>

// Reads a CANopen profile database (the colon-separated text form of CiA 306-2, suffix
// "codb") into one line: objects with their sub-objects, limits, defaults, access types and
// PDO mapping, and with includeObjectCopies the "$target=source" object copies it declares.
// The whole file is written in one transaction. Lines that fit no rule are skipped; a line
// with too few fields for its kind is skipped and logged with its number.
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
    bool inRange(quint16 index) const { return index >= firstIndex && index <= lastIndex; }

    bool includeObjectCopies = false;
    QList<int> malformed;
};
