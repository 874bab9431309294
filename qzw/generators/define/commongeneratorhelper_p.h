#pragma once

#include <QString>

class ObjectDataBase;

// The texts both stack variants share; v4 selects the CORE_ names and the V4 layout.
namespace CommonInitText {

QString commonInitVars(ObjectDataBase *database, bool v4);
quint8 protocolVersion(ObjectDataBase *database, int kind, bool v4);

} // namespace CommonInitText
