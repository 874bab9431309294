#include "commongeneratorhelperv4.h"
#include "commongeneratorhelper_p.h"

#include "database/objectdatabase.h"

CommonGeneratorHelperV4::CommonGeneratorHelperV4(ObjectDataBase *database, QObject *parent)
    : QObject(parent), database(database), sidNames(UDSSIDDefinitions::getSIDNames())
{
}

CommonGeneratorHelperV4::~CommonGeneratorHelperV4() = default;

QString CommonGeneratorHelperV4::getCommonInitVars()
{
    return CommonInitText::commonInitVars(database, true);
}

quint8 CommonGeneratorHelperV4::getProtocolVersion(int kind)
{
    return CommonInitText::protocolVersion(database, kind, true);
}
