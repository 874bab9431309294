#include "modelchecker.h"

#include "database/valueranges.h"

quint32 ModelChecker::checkSettingRanges(ObjectDataBase *db)
{
    // A setting outside its range would be generated as another node-ID, address or size
    // than the one the stack can run with.
    QStringList refusals = ValueRanges::storedRefusals(db);
    // A total the generators write from them would be wrapped by the type the stack keeps it in.
    refusals += ValueRanges::totalRefusals(db);
    refusals += ValueRanges::udsServiceRefusals(db);
    for (const QString &refusal : refusals)
        Q_EMIT newError(tr("<strong>Error: </strong>%1").arg(refusal.toHtmlEscaped()));
    return quint32(refusals.size());
}
