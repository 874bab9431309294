#pragma once

// EDS texts of any size for load tests: a device with `objects` objects from 0x2000 on (each
// a record of sub-index 0 and three entries, every fourth a plain variable), and optionally
// NrOfRXPDO/NrOfTXPDO counts that the import completes with PDO objects or a very long name.

#include <QByteArray>
#include <QString>

namespace SyntheticEds {

inline QByteArray text(int objects, int rxPdos = 0, int txPdos = 0)
{
    QByteArray out;
    out += "[FileInfo]\nFileName=synthetic.eds\nFileVersion=1\nFileRevision=1\nEDSVersion=4.0\n"
           "CreatedBy=load test\n\n";
    out += "[DeviceInfo]\nVendorName=Load Test\nProductName=Synthetic\nBaudRate_250=1\n"
           "Granularity=8\nNrOfRXPDO=" + QByteArray::number(rxPdos) + "\nNrOfTXPDO="
           + QByteArray::number(txPdos) + "\nLSS_Supported=0\n\n";
    out += "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n\n";
    out += "[1000]\nParameterName=Device type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n"
           "DefaultValue=0x191\nPDOMapping=0\n\n";
    out += "[OptionalObjects]\nSupportedObjects=0\n\n";
    out += "[ManufacturerObjects]\nSupportedObjects=" + QByteArray::number(objects) + "\n";
    for (int i = 0; i < objects; ++i)
        out += QByteArray::number(i + 1) + "=0x" + QByteArray::number(0x2000 + i, 16) + "\n";
    out += "\n";
    for (int i = 0; i < objects; ++i) {
        const QByteArray index = QByteArray::number(0x2000 + i, 16).toUpper();
        if (i % 4 == 3) {
            out += "[" + index + "]\nParameterName=Variable " + QByteArray::number(i)
                   + "\nObjectType=0x7\nDataType=0x0007\nAccessType=rw\nDefaultValue="
                   + QByteArray::number(i) + "\nPDOMapping=1\n\n";
            continue;
        }
        out += "[" + index + "]\nParameterName=Record " + QByteArray::number(i)
               + "\nObjectType=0x9\nSubNumber=4\n\n";
        out += "[" + index + "sub0]\nParameterName=Highest sub-index supported\nObjectType=0x7\n"
               "DataType=0x0005\nAccessType=const\nDefaultValue=3\nPDOMapping=0\n\n";
        for (int sub = 1; sub <= 3; ++sub) {
            out += "[" + index + "sub" + QByteArray::number(sub) + "]\nParameterName=Entry "
                   + QByteArray::number(sub) + "\nObjectType=0x7\nDataType=0x0006\n"
                   "AccessType=rw\nDefaultValue=" + QByteArray::number(sub * 10)
                   + "\nLowLimit=0\nHighLimit=1000\nPDOMapping=0\n\n";
        }
    }
    return out;
}

// text(objects) with the name of its first object (a record) nameBytes long: words of the
// usual kind, repeated.
inline QByteArray withLongName(int objects, qsizetype nameBytes)
{
    QByteArray out = text(objects);
    const QByteArray shortName = "ParameterName=Record 0\n";
    const qsizetype at = out.indexOf(shortName);
    if (at < 0)
        return out;
    const QByteArray words = "Long parameter name ";
    QByteArray name;
    name.reserve(nameBytes);
    while (name.size() < nameBytes)
        name += words;
    name.truncate(nameBytes);
    return out.replace(at, shortName.size(), "ParameterName=" + name.trimmed() + "\n");
}

} // namespace SyntheticEds
