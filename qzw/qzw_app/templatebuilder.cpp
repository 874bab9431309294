// Builds the new-project templates at build time with the project database itself, so each
// template is a project file of the current format:
//   qzw_templatebuilder <output file> canopen|j1939
//   qzw_templatebuilder <output file> reference <text-form source>
// canopen: a CANopen line 0 with the CiA 301 objects every device has; j1939: a J1939 line 0
// without objects; reference: the project kept in text form beside this builder (the J1939
// and NMEA 2000 reference data), written as a project file.
#include "database/objectdatabase.h"
#include "odlane/canopentypes.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

struct Sub
{
    const char *name;
    quint16 datatype;
    const char *access;
    const char *value;
};

bool addObject(ObjectDataBase &db, quint16 index, const char *name, qint32 objectType, quint16 datatype,
               const QList<Sub> &subs)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QString::fromLatin1(name);
    object.objecttype = objectType;
    object.datatype = datatype;
    object.category = CANopen::Mandatory;
    if (!db.addIndex(0, index, object))
        return false;
    for (qsizetype sub = 0; sub < subs.size(); ++sub) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        data.name = QString::fromLatin1(subs.at(sub).name);
        data.datatype = subs.at(sub).datatype;
        data.accesstype = QString::fromLatin1(subs.at(sub).access);
        data.defaultvalue = QString::fromLatin1(subs.at(sub).value);
        if (!db.addSubIndex(0, index, quint8(sub), data))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments.at(2) == QLatin1String("reference")) {
        ObjectDataBase db;
        if (!db.openDataBase(arguments.at(3)) || !db.saveDatabase(arguments.at(1))) {
            err << "reference not written: " << arguments.at(1) << ' ' << db.getLastError() << '\n';
            return 1;
        }
        return 0;
    }
    if (arguments.size() != 3 || (arguments.at(2) != QLatin1String("canopen") && arguments.at(2) != QLatin1String("j1939"))) {
        err << "usage: qzw_templatebuilder <output file> canopen|j1939\n";
        return 2;
    }
    ObjectDataBase db;
    bool ok = db.createNewDataBase() && db.addNode(0, ObjectDataBase::NODE_DATA_T());
    const bool canopen = arguments.at(2) == QLatin1String("canopen");
    ok = ok && db.setGeneralSetting(ProjectLines::lineTypeItem(0),
                                       QString::number(int(canopen ? LineType::CANopen : LineType::J1939)));
    if (canopen) {
        constexpr quint16 u8 = CAN::DT_UNSIGNED8, u16 = CAN::DT_UNSIGNED16, u32 = CAN::DT_UNSIGNED32;
        constexpr qint32 var = CANopen::OC_VAR, record = CANopen::OC_RECORD;
        ok = ok && addObject(db, 0x1000, "Device type", var, u32, {{"Device type", u32, "ro", "0"}})
             && addObject(db, 0x1001, "Error register", var, u8, {{"Error register", u8, "ro", "0"}})
             && addObject(db, 0x1017, "Producer heartbeat time", var, u16, {{"Producer heartbeat time", u16, "rw", "0"}})
             && addObject(db, 0x1018, "Identity object", record, 0x23,
                          {{"Highest sub-index supported", u8, "const", "4"},
                           {"Vendor-ID", u32, "ro", "0"},
                           {"Product code", u32, "ro", "0"},
                           {"Revision number", u32, "ro", "0"},
                           {"Serial number", u32, "ro", "0"}})
             && addObject(db, 0x1200, "SDO server parameter", record, 0x22,
                          {{"Highest sub-index supported", u8, "const", "2"},
                           {"COB-ID client -> server (rx)", u32, "ro", "$NODEID+0x600"},
                           {"COB-ID server -> client (tx)", u32, "ro", "$NODEID+0x580"}});
    }
    if (!ok || !db.saveDatabase(arguments.at(1))) {
        err << "template not written: " << arguments.at(1) << ' ' << db.getLastError() << '\n';
        return 1;
    }
    return 0;
}
