#pragma once

#include "database/valueranges.h"

#include <QCheckBox>
#include <QString>

// A check box shows 0 and 1. A stored value its range refuses (2, "true") is kept as stored
// until the user changes the box: the page writes nothing for it, and the model check names it.
namespace StoredFlag {

inline constexpr const char *keptProperty = "keepsStoredValue";

// Any change of the box, the user's click above all, ends the keeping.
inline void watch(QCheckBox *box)
{
    QObject::connect(box, &QCheckBox::toggled, box, [box] { box->setProperty(keptProperty, false); });
}

inline bool refused(ObjectDataBase *db, const QString &key, const QString &stored)
{
    return !ValueRanges::storedRefusal(db, QStringLiteral("GeneralSettings"), key, stored).isEmpty();
}

inline void keep(QCheckBox *box, bool kept)
{
    box->setProperty(keptProperty, kept);
}

inline void show(QCheckBox *box, bool checked, ObjectDataBase *db, const QString &key, const QString &stored)
{
    box->setChecked(checked);
    keep(box, refused(db, key, stored));
}

inline bool kept(const QCheckBox *box)
{
    return box->property(keptProperty).toBool();
}

} // namespace StoredFlag
