#include "modelchecker.h"

#include "database/valueranges.h"

quint32 ModelChecker::checkSettingRanges(ObjectDataBase *db)
{
    // A setting outside its range would be generated as another node-ID, address or size
    // than the one the stack can run with; a total the generators write from them would be
    // wrapped by the type the stack keeps it in. A modifier file is checked by the same list.
    const QStringList refusals = ValueRanges::settingRefusals(db);
    for (const QString &refusal : refusals)
        Q_EMIT newError(tr("<strong>Error: </strong>%1").arg(refusal.toHtmlEscaped()));
    return quint32(refusals.size());
}
