// Builds the new-project templates at build time with the project database itself, so each
// template is a project file of the current format:
//   qzw_templatebuilder <output file> canopen|j1939
//   qzw_templatebuilder <output file> p454|reference <text-form source>
// canopen: a CANopen line 0 with the CiA 301 objects every device has; j1939: a J1939 line 0
// without objects; p454: the EnergyBus template from its text source; reference: the project
// kept in text form beside this builder (the J1939 and NMEA 2000 reference data), written as a
// project file.
#include "database/objectdatabase.h"
#include "odlane/canopentypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTextStream>

namespace {

// One sub-index row for addObject. The strings are read as Latin-1, and the row's position in the
// list becomes its sub-index number.
struct Sub
{
    const char *name;
    quint16 datatype;
    const char *access;
    const char *value;
};

// Writes the object on node 0 with the Mandatory category, then each row as sub-index 0, 1, 2 and
// so on in list order. It returns false at the first write that fails. For example, the identity
// object 0x1018 gets sub-indices 0 to 4. Node 0 must already exist; main adds it first.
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
        // A fixed "highest sub-index" is the stack's constant (Managed Const), as the model
        // check wants it: a new project holds nothing the check would correct.
        if (sub == 0 && data.accesstype == QLatin1String("const"))
            data.implementation = 1;
        if (!db.addSubIndex(0, index, quint8(sub), data))
            return false;
    }
    return true;
}

// The EnergyBus template from its text source (see the comment at the top of the source).
// Every malformed line is refused with the file and line named.
bool buildEnergyBusTemplate(ObjectDataBase &db, const QString &sourcePath, QTextStream &err)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << sourcePath << ": " << source.errorString() << '\n';
        return false;
    }
    // Short type codes used in the source file. An object, sub-object or array line with a code
    // not listed here is refused as malformed before any number is parsed.
    static const QMap<QString, quint16> types{
        {QStringLiteral("B"), CAN::DT_BOOLEAN},        {QStringLiteral("I8"), CAN::DT_INTEGER8},
        {QStringLiteral("I16"), CAN::DT_INTEGER16},    {QStringLiteral("I32"), CAN::DT_INTEGER32},
        {QStringLiteral("U8"), CAN::DT_UNSIGNED8},     {QStringLiteral("U16"), CAN::DT_UNSIGNED16},
        {QStringLiteral("U32"), CAN::DT_UNSIGNED32},   {QStringLiteral("OS"), CAN::DT_OCTET_STRING}};
    static const QMap<QString, qint32> objectTypes{{QStringLiteral("VAR"), CANopen::OC_VAR},
                                                   {QStringLiteral("ARRAY"), CANopen::OC_ARRAY},
                                                   {QStringLiteral("RECORD"), CANopen::OC_RECORD}};
    // A lone "-" in a field stands for an empty value.
    const auto text = [](const QString &field) { return field == QLatin1String("-") ? QString() : field; };
    // Base 0 follows C conventions: "0x1A00" is read as hex, "010" as octal 8, and "26" as
    // decimal.
    const auto number = [](const QString &field, bool &ok) { return field.toUInt(&ok, 0); };
    // The current object is the one the following S lines attach to. O and A lines set it. A P
    // line clears haveObject, so an S line directly after a PDO line is refused.
    quint16 object = 0;
    bool haveObject = false;
    // Every physical line is counted, blank and comment lines included, so the reported number
    // matches the file.
    int lineNumber = 0;
    // Always returns false, so "return fail(...)" ends the whole build with a message naming the
    // file and line.
    const auto fail = [&](const QString &why) {
        err << sourcePath << ':' << lineNumber << ": " << why << '\n';
        return false;
    };
    // Every entry written through here is marked with wizard source 454 and gets its PDO mapping
    // type from the numeric mapping field.
    const auto addSub = [&](quint16 index, quint8 sub, quint16 type, const QString &access, const QString &value,
                            uint mapping, quint8 implementation, const QString &name, const QString &variable) {
        ObjectDataBase::SUBINDEX_DATA_T data;
        data.name = name;
        data.datatype = type;
        data.accesstype = access;
        data.defaultvalue = value;
        data.pdomapping = PDOMapping(PDOMapping::PDOMappingType(mapping));
        data.implementation = implementation;
        data.varname = variable;
        data.wizardsource = 454;
        return db.addSubIndex(0, index, sub, data);
    };
    const auto addIndex = [&](quint16 index, const QString &deviceClass, bool fw, qint32 objectType, quint16 type,
                              const QString &name) {
        ObjectDataBase::INDEX_DATA_T data;
        data.name = name;
        data.device_class = deviceClass;
        data.fwsupported = fw;
        data.objecttype = objectType;
        data.datatype = type;
        return db.addIndex(0, index, data);
    };
    while (!source.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(source.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QChar kind = line.at(0);
        // Fields are separated by " | " with a space on each side; a bare "|" stays inside its
        // field.
        const QStringList f = line.mid(1).trimmed().split(QStringLiteral(" | "));
        bool ok = true;
        bool ok2 = true;
        // Object line, 6 fields: index, device class, firmware flag ("1" means supported), object
        // type, data type, name.
        if (kind == QLatin1Char('O')) {
            if (f.size() != 6 || !types.contains(f[4]) || !objectTypes.contains(f[3]))
                return fail(QStringLiteral("malformed object line"));
            object = quint16(number(f[0], ok));
            if (!ok || !addIndex(object, text(f[1]), f[2] == QLatin1String("1"), objectTypes[f[3]], types[f[4]], f[5]))
                return fail(QStringLiteral("object not written"));
            haveObject = true;
        } else if (kind == QLatin1Char('S')) {
            if (!haveObject || (f.size() != 8 && f.size() != 10) || !types.contains(f[1]))
                return fail(QStringLiteral("malformed sub-object line"));
            const quint8 sub = quint8(number(f[0], ok));
            const uint mapping = number(f[4], ok2);
            if (!ok || !ok2 || !addSub(object, sub, types[f[1]], f[2], text(f[3]), mapping, quint8(f[5].toUInt()), f[6],
                                       text(f[7])))
                return fail(QStringLiteral("sub-object not written"));
            // With limits present, the sub-index just written is read back, given the limits, and
            // written again under the same number.
            if (f.size() == 10) {
                ObjectDataBase::SUBINDEX_DATA_T data;
                db.getSubIndex(0, object, sub, data);
                data.lowlimit = f[8];
                data.uplimit = f[9];
                data.limitineds = true;
                if (!db.addSubIndex(0, object, sub, data))
                    return fail(QStringLiteral("sub-object not written"));
            }
        } else if (kind == QLatin1Char('A')) {
            // Array line, 9 fields: index, device class, element type, access, default, mapping,
            // object name, element name, variable. It becomes an array with a constant sub-index 0
            // of "1" and one element at sub-index 1, always marked firmware-supported.
            if (f.size() != 9 || !types.contains(f[2]))
                return fail(QStringLiteral("malformed array line"));
            object = quint16(number(f[0], ok));
            const uint mapping = number(f[5], ok2);
            const quint16 type = types[f[2]];
            // An entry with a variable belongs to the application; without one the stack keeps it.
            const quint8 implementation = text(f[8]).isEmpty() ? 0 : 2;
            if (!ok || !ok2 || !addIndex(object, text(f[1]), true, CANopen::OC_ARRAY, type, f[6])
                || !addSub(object, 0, CAN::DT_UNSIGNED8, QStringLiteral("const"), QStringLiteral("1"), 0, 1,
                           QStringLiteral("Highest sub-index supported"), QString())
                || !addSub(object, 1, type, f[3], text(f[4]), mapping, implementation, f[7], text(f[8])))
                return fail(QStringLiteral("array not written"));
            haveObject = true;
        } else if (kind == QLatin1Char('P')) {
            // PDO line, 10 fields: communication index, device class, communication name, mapping
            // name, COB ID, transmission type, inhibit time, event timer, constant flag,
            // comma-separated mapping entries.
            if (f.size() != 10)
                return fail(QStringLiteral("malformed PDO line"));
            const quint16 comm = quint16(number(f[0], ok));
            // The mapping record sits 0x200 above the communication record, for example 0x1800
            // gives 0x1A00 and 0x1400 gives 0x1600.
            const quint16 map = quint16(comm + 0x200);
            // With "0x60000108,0x60010110" the mapping record gets sub-index 0 = "2" and entries
            // at sub-indices 1 and 2. An empty field still splits into one empty entry, giving a
            // count of 1.
            const QStringList entries = f[9].split(QLatin1Char(','));
            const bool constant = f[8] == QLatin1String("1");
            // The communication record declares 5 as its highest sub-index but writes only 1, 2, 3
            // and 5. The chain stops at the first failed write.
            ok = ok && addIndex(comm, f[1], false, CANopen::OC_RECORD, 0x20, f[2])
                 && addSub(comm, 0, CAN::DT_UNSIGNED8, QStringLiteral("const"), QStringLiteral("5"), 0, 1,
                           QStringLiteral("Highest sub-index supported"), QString())
                 && addSub(comm, 1, CAN::DT_UNSIGNED32, QStringLiteral("rw"), f[4], 0, 0, QStringLiteral("COB ID"), QString())
                 && addSub(comm, 2, CAN::DT_UNSIGNED8, QStringLiteral("rw"), f[5], 0, 0,
                           QStringLiteral("Transmission Type"), QString())
                 && addSub(comm, 3, CAN::DT_UNSIGNED16, QStringLiteral("rw"), f[6], 0, 0, QStringLiteral("Inhibit Time"),
                           QString())
                 && addSub(comm, 5, CAN::DT_UNSIGNED16, QStringLiteral("rw"), text(f[7]), 0, 0,
                           QStringLiteral("Event Timer"), QString())
                 && addIndex(map, f[1], false, CANopen::OC_RECORD, 0x21, f[3])
                 && addSub(map, 0, CAN::DT_UNSIGNED8, constant ? QStringLiteral("const") : QStringLiteral("ro"),
                           QString::number(entries.size()), 0, 1, QStringLiteral("Number of entries"), QString());
            // With the constant flag, every entry is const and kept by the stack (implementation
            // 1); otherwise entries are read-only with implementation 0.
            for (int i = 0; ok && i < entries.size(); ++i)
                ok = addSub(map, quint8(i + 1), CAN::DT_UNSIGNED32, constant ? QStringLiteral("const") : QStringLiteral("ro"),
                            entries.at(i), 0, constant ? 1 : 0, QStringLiteral("PDO Mapping Entry %1").arg(i + 1), QString());
            if (!ok)
                return fail(QStringLiteral("PDO not written"));
            // PDO records take no sub-object lines, so a following S line needs a new O or A line
            // first.
            haveObject = false;
        } else {
            return fail(QStringLiteral("unknown line kind"));
        }
    }
    return true;
}

} // namespace

// Exit codes: 0 when the file is written, 1 when building or saving fails, 2 for wrong arguments.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Zymoplan"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    // Reference mode creates no new database: it opens the text-form project and saves it under
    // the output name.
    if (arguments.size() == 4 && arguments.at(2) == QLatin1String("reference")) {
        ObjectDataBase db;
        if (!db.openDataBase(arguments.at(3)) || !db.saveDatabase(arguments.at(1))) {
            err << "reference not written: " << arguments.at(1) << ' ' << db.getLastError() << '\n';
            return 1;
        }
        return 0;
    }
    // p454 needs the source path as a fourth argument; canopen and j1939 take exactly three
    // arguments.
    const bool energyBus = arguments.size() == 4 && arguments.at(2) == QLatin1String("p454");
    if (!energyBus
        && (arguments.size() != 3 || (arguments.at(2) != QLatin1String("canopen") && arguments.at(2) != QLatin1String("j1939")))) {
        err << "usage: qzw_templatebuilder <output file> canopen|j1939|p454|reference [source]\n";
        return 2;
    }
    ObjectDataBase db;
    bool ok = db.createNewDataBase() && db.addNode(0, ObjectDataBase::NODE_DATA_T());
    const bool canopen = arguments.at(2) == QLatin1String("canopen");
    // Only canopen, j1939 and p454 get this far, so p454 is a CANopen line and only j1939 is a
    // J1939 line.
    ok = ok && db.setGeneralSetting(ProjectLines::lineTypeItem(0),
                                       QString::number(int(canopen || energyBus ? LineType::CANopen : LineType::J1939)));
    if (energyBus)
        ok = ok && buildEnergyBusTemplate(db, arguments.at(3), err);
    // The j1939 template stays at node 0 and the line type, with no objects.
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
