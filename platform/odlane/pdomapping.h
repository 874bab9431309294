#pragma once

#include <QString>
#include <QtGlobal>

// PDO-mapping capability of one sub-object. The number (toUInt) is what the project database
// stores in the pdomapping column; building a value from that number gives an equal value
// back, also for numbers outside the known types.
class PDOMapping
{
public:
    enum PDOMappingType : quint8 {
        NoMapping = 0, // may not be mapped into any PDO
        Optional = 1,  // may be mapped into any PDO
        Default = 2,   // mapped by default, may be mapped into any PDO
        RPDO = 3,      // receive PDOs only
        TPDO = 4,      // transmit PDOs only
    };

    PDOMapping() = default;
    PDOMapping(PDOMappingType type) : value(type) {}
    explicit PDOMapping(bool mappable) : value(mappable ? Optional : NoMapping) {}
    // A plain number would silently pick the bool constructor: callers convert explicitly.
    PDOMapping(int) = delete;
    PDOMapping(unsigned) = delete;

    void setValue(PDOMappingType type) { value = type; }
    quint8 toUInt() const { return value; }
    // The EDS form: 1 when the sub-object can be mapped at all, else 0.
    quint8 toBinary() const { return value == NoMapping ? 0 : 1; }
    bool isMappable() const { return value != NoMapping; }
    bool isEqualToType(PDOMappingType type) const { return value == type; }

    // Text of the CSV object lists, read back by fromCSVString.
    QString getCSVStringValue() const;
    static PDOMapping fromCSVString(const QString &text);
    // accessPDO attribute of CANopen FD device descriptions: "no", "tr", "r" or "t".
    QString getXDDStringValue() const;
    static PDOMapping fromXDDString(const QString &text);

    bool operator==(const PDOMapping &other) const { return value == other.value; }
    bool operator!=(const PDOMapping &other) const { return value != other.value; }

private:
    quint8 value = NoMapping;
};
