#pragma once

// Shared by the annex, workbook and NMEA 2000 import tests: run an importer into a fresh
// project's line 255 and describe what it wrote.

#include "database/objectdatabase.h"
#include "exchange/basedataimporter.h"

#include <QStringList>

namespace AnnexTest {

constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 Staging = ObjectDataBase::StagingLine;

struct Run
{
    bool succeeded = false;
    QStringList errors;
    int lastProgress = -1;
};

inline Run run(BaseDataImporter &importer, ObjectDataBase *db, const QString &path)
{
    Run result;
    importer.setLine(Staging);
    importer.setDataBase(db);
    importer.setFile(path);
    QObject::connect(&importer, qOverload<const QString &>(&BaseDataImporter::importError),
                     [&result](const QString &text) { result.errors << text; });
    QObject::connect(&importer, &BaseDataImporter::progress,
                     [&result](uchar value) { result.lastProgress = value; });
    if (!importer.start())
        return result;
    importer.wait();
    result.succeeded = importer.lastImportSucceeded();
    return result;
}

// One row per SPN in position order: "number pos name type bitsize impl varname".
inline QString describeSPNs(ObjectDataBase *db, quint32 pgn)
{
    QStringList out;
    for (const quint32 n : db->getSPNList(Staging, pgn, TX)) {
        ObjectDataBase::SPN s;
        db->getSPN(Staging, pgn, TX, n, s);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(n).arg(s.pos).arg(s.name).arg(s.datatype).arg(s.bitsize)
                   .arg(s.implementation).arg(s.varname);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace AnnexTest
