#include "modelchecker.h"

#include "database/valueranges.h"

quint32 ModelChecker::checkSettingRanges(ObjectDataBase *db)
{
    // A setting outside its range would be generated as another node-ID, address or size
    // than the one the stack can run with.
    const QStringList refusals = ValueRanges::storedRefusals(db);
    for (const QString &refusal : refusals)
        Q_EMIT newError(tr("<strong>Error: </strong>%1").arg(refusal.toHtmlEscaped()));
    return quint32(refusals.size());
}
