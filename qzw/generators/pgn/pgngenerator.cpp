/*
 * Writes gen_pgn.c. startGeneration first adds the Address Claiming PGN and its NAME signals to
 * the project under a thread lock; the worker's doJob then opens the file atomically, writes the
 * sections in a fixed order through appendToDevice, and finally commits or cancels the file.
 * writeManagedVariables gives each managed signal a slot in one of seven per-type arrays and
 * records it in managedVariableSlots. getManagedVariableAddress and writeManagedVariableInit only
 * read those slots, so they give valid results only after that writer has run.
 */
#include "pgngenerator.h"

#include "generators/objdict/objdictgeneratorbase.h"

#include "atomicfile.h"
#include "database/valueranges.h"
#include "helper.h"
#include "odlane/canopentypes.h"
#include "odlane/cohelper.h"
#include "generators/generatorslog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <iterator>

namespace {


// The NAME fields of the Address Claiming PGN, in the order of the NAME.
struct NameField
{
    // The signal name the added SPN gets.
    const char *name;
    // SPN number; 0 only for the reserved bit.
    quint32 spn;
    quint16 dataType;
    quint16 bitPosition;  // in the NAME
    // True only for the reserved bit, which the V4 flavour leaves out.
    bool classicOnly;
    const char *setting;  // per-line J1939 setting; nullptr: fixed or "addresscapable"
};

// The bit positions add up to the 64-bit NAME: identity 21 bits from 0, manufacturer 11 from 21,
// ECU instance 3 from 32, and so on up to bit 63. Note that ECU Instance (2840) comes before
// Function Instance (2839).
const NameField nameFields[] = {
    {"Identity Number", 2837, CAN::DT_UNSIGNED21, 0, false, "identitynumber"},
    {"Manufacturer Code", 2838, CAN::DT_UNSIGNED11, 21, false, "manufacturercode"},
    {"ECU Instance", 2840, CAN::DT_UNSIGNED3, 32, false, "ecuinstance"},
    {"Function Instance", 2839, CAN::DT_UNSIGNED5, 35, false, "functioninstance"},
    {"Function", 2841, CAN::DT_UNSIGNED8, 40, false, "function"},
    {"reserved", 0, CAN::DT_BOOLEAN, 48, true, nullptr},
    {"Vehicle System", 2842, CAN::DT_UNSIGNED7, 49, false, "vehiclesystem"},
    {"Vehicle System Instance", 2843, CAN::DT_UNSIGNED4, 56, false, "vehicleinstance"},
    {"Industry Group", 2846, CAN::DT_UNSIGNED3, 60, false, "industrygroup"},
    {"Addr Claiming Supported", 2844, CAN::DT_BOOLEAN, 63, false, nullptr},
};

// The start-up assignments of the NAME fields, in their order.
struct NameInit
{
    quint32 spn;
    const char *setting; // nullptr: "addresscapable"
};

// Listed in SPN order, unlike nameFields, and without the reserved bit, which has no setting.
const NameInit nameInits[] = {
    {2837, "identitynumber"}, {2838, "manufacturercode"}, {2839, "functioninstance"},
    {2840, "ecuinstance"},    {2841, "function"},         {2842, "vehiclesystem"},
    {2843, "vehicleinstance"}, {2844, nullptr},           {2846, "industrygroup"},
};

// Returns 0 for an SPN that is not a NAME field.
quint16 nameFieldType(quint32 spn)
{
    for (const NameField &field : nameFields) {
        if (field.spn == spn)
            return field.dataType;
    }
    return 0;
}

// Managed-variable arrays in the order they are written, by element type, with the suffix
// of their initial values.
enum Array { U8, I8, U16, I16, U32, I32, U64, ArrayCount, NoArray = -1 };

struct ArrayInfo
{
    quint16 type;
    const char *valueSuffix;
};

// Indexed by the Array enum, so the row order must match it. U64 has no suffix because its values
// go through formatValueMacro.
const ArrayInfo arrays[ArrayCount] = {
    {CAN::DT_UNSIGNED8, "u"},   {CAN::DT_INTEGER8, "u"},   {CAN::DT_UNSIGNED16, "u"}, {CAN::DT_INTEGER16, "u"},
    {CAN::DT_UNSIGNED32, "UL"}, {CAN::DT_INTEGER32, "UL"}, {CAN::DT_UNSIGNED64, ""},
};

int arrayOfType(quint16 type)
{
    for (int array = 0; array < ArrayCount; ++array) {
        if (arrays[array].type == type)
            return array;
    }
    // NoArray marks a type that has no managed array; such signals get no slot.
    return NoArray;
}

// Array of a managed signal; the signed arrays hold data elements only.
int arrayOf(const ObjectDataBase::SPN &signal, bool dataElement)
{
    // Data elements and SPNs map their types through different COHelper functions; only data
    // elements can land in the signed arrays.
    return arrayOfType(dataElement ? COHelper::managedArrayType(signal.datatype, signal.bitsize)
                                   : COHelper::managedSpnArrayType(signal.datatype, signal.bitsize));
}

QString arrayCType(int array)
{
    return COHelper::index2DataTypeString(arrays[array].type);
}

// "u8", "i16", ...: the array is named mv_ and this.
QString arraySuffix(int array)
{
    return COHelper::index2DataTypeShortString(arrays[array].type).toLower();
}

int arrayBits(int array)
{
    return COHelper::getDataLengthBits(arrays[array].type);
}

// Every bit of the signal's width set; the 64-bit array takes all of its bits.
quint64 allOnes(const ObjectDataBase::SPN &signal, int array)
{
    // For a 12-bit signal in the U16 array this is 0x0FFF, that is 4095; in the U64 array every
    // bit is set.
    const int bits = array == U64 ? 64 : COHelper::signalBits(signal.datatype, signal.bitsize);
    // Shifting a 64-bit value by 64 is undefined in C++, so full width is handled separately.
    return bits >= 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
}

quint64 cut(quint64 value, int bits)
{
    // For example, cut(0x1FF, 8) gives 0xFF. A width of 64 passes the value unchanged, avoiding
    // the undefined shift.
    return bits >= 64 ? value : value & ((quint64(1) << bits) - 1);
}

} // namespace

PGNGeneratorBase::PGNGeneratorBase(bool v4) : v4(v4) {}

PGNGeneratorBase::~PGNGeneratorBase() = default;

bool PGNGeneratorBase::isOutputWritable()
{
    return isFileWritable(QStringLiteral("%1/gen_pgn.c").arg(outputDir));
}

GeneratorStatus PGNGeneratorBase::startGeneration()
{
    // A running generator is left alone; the project is not touched.
    if (busy)
        return GeneratorBusy;
    setObjectName(QStringLiteral("gen_pgn.c"));
    // The driver's thread adds the NAME before the worker blocks the project.
    if (dataBase) {
        dataBase->setThreadLock(true);
        declareIdentify(true);
        dataBase->setThreadLock(false);
    }
    return startWorker();
}

bool PGNGeneratorBase::declareIdentify(bool)
{
    for (quint8 lineNumber : dataBase->getLineList()) {
        const LineType lineType = dataBase->getLineType(lineNumber);
        const int transmitCount = dataBase->getPGNList(lineNumber, ObjectDataBase::DirectionTransmit, false).size();
        // A line qualifies if it carries J1939 or has more than one transmit PGN.
        if (!ProjectLines::carriesJ1939(lineType) && transmitCount <= 1)
            continue;
        // v4 also decides withBitPositions: the V4 flavour gets NAME bit positions, the classic
        // flavour gets 0 and the reserved bit.
        const bool added = addAddressClaimingPgn(dataBase, lineNumber, v4, v4);
        // The result is only logged, and the loop goes on with the next line.
        qCDebug(lcGenerators) << "add Address Claiming PGN returns: " << added;
    }
    return true;
}

bool PGNGeneratorBase::addAddressClaimingPgn(ObjectDataBase *db, quint8 lineNumber, bool v4,
                                             bool withBitPositions)
{
    ObjectDataBase::PGN pgn;
    pgn.name = QStringLiteral("Address Claiming");
    pgn.desc = QStringLiteral("This PGN is used to send the Address Claiming.");
    pgn.number = PGNGeneratorBase::addressClaimingPgn;
    pgn.direction = ObjectDataBase::DirectionTransmit;
    pgn.priority = 6;
    pgn.inhibittime_ms = 250;
    // If the PGN is refused, no SPN is added.
    if (!db->addPGN(lineNumber, PGNGeneratorBase::addressClaimingPgn, pgn))
        return false;

    // addresscapable is read from the project-wide J1939 settings, not per line.
    const bool addressCapable = ValueRanges::switchOn(db, QStringLiteral("J1939Settings"), QStringLiteral("addresscapable"));
    // Only written fields advance the counter. In V4 the positions run 0..8 with no gap for the
    // reserved bit, so Vehicle System is at 5 there and at 6 in the classic flavour.
    quint8 position = 0;
    for (const NameField &field : nameFields) {
        if (v4 && field.classicOnly)
            continue;
        ObjectDataBase::SPN spn;
        spn.name = QLatin1String(field.name);
        spn.datatype = field.dataType;
        spn.implementation = 0;
        // Positions in NAME order, so that every reader lists the fields the same way.
        spn.pos = position++;
        spn.bitposition = withBitPositions ? field.bitPosition : 0;
        // A field with a setting takes the line's value; SPN 2844 takes 1 or 0 from
        // addresscapable; the reserved bit takes 0.
        if (field.setting)
            spn.defaultvalue = db->getJ1939SettingForLine(QLatin1String(field.setting), lineNumber);
        else if (field.spn == 2844)
            spn.defaultvalue = addressCapable ? QStringLiteral("1") : QStringLiteral("0");
        else
            spn.defaultvalue = QStringLiteral("0");
        // A refused SPN stops the loop, and the signals added before it remain.
        if (!db->addSPN(lineNumber, PGNGeneratorBase::addressClaimingPgn, ObjectDataBase::DirectionTransmit, field.spn, spn))
            return false;
    }
    return true;
}

void PGNGeneratorBase::setOutputDevice(QIODevice *device)
{
    // A QPointer drops to null if the device is destroyed, and appendToDevice then writes nothing.
    outputDevice = device;
}

void PGNGeneratorBase::appendToDevice(const QString &text)
{
    if (!outputDevice)
        return;
    // A fresh stream each call, flushed at the end, so every section reaches the device before the
    // next one starts.
    QTextStream s(outputDevice.data());
    s << text;
    s.flush();
}

void PGNGeneratorBase::readSafetySupport()
{
    // This only sets the flag; a switch that is off leaves it as it was.
    if (ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("safetysupport")))
        safetySupport = true;
}

void PGNGeneratorBase::doJob()
{
    // Nodes from 32 on (clipboard, staging) are no lines.
    const bool multiLineOutput = dataBase->getLineList().size() >= 2;
    // Only the classic flavour switches to the comments with a line prefix.
    if (multiLineOutput && !v4)
        multiLine = true;
    readSafetySupport();
    // The base ends the run (block, busy flag, thread) also after a failed open.
    if (!prepareOutputFile(multiLineOutput))
        return;
    Q_EMIT progress(25);
    // Managed variables come first, because every later section reads their slots.
    writeManagedVariables(multiLineOutput);
    writePgnMappingTables(multiLineOutput);
    Q_EMIT progress(50);
    writeTxPgnConfig(multiLineOutput);
    Q_EMIT progress(70);
    writeRxPgnConfig(multiLineOutput);
    Q_EMIT progress(90);
    writeNameInformation(multiLineOutput);
    writePgnConfiguration(multiLineOutput);
    writeJ1939StackInit(multiLineOutput);
    // After a failure the file the project had stays as it was.
    if (error)
        outputFile->cancel();
    else
        commitOutputFile(*outputFile);
    // The device is cleared together with the file, so no later append can reach a closed file.
    outputDevice = nullptr;
    outputFile.reset();
}

bool PGNGeneratorBase::prepareOutputFile(bool)
{
    // A no_stdlib_include.txt in the output directory suppresses the stdlib.h include.
    const bool noStdlib = QFile::exists(QStringLiteral("%1/no_stdlib_include.txt").arg(outputDir));
    outputFile = openOutputFile(QStringLiteral("%1/gen_pgn.c").arg(outputDir));
    if (!outputFile)
        return false;
    outputDevice = outputFile->device();
    QTextStream s(outputDevice.data());
    const QString core = v4 ? QStringLiteral("CORE") : QStringLiteral("CO");
    s << "/*\n";
    s << ObjDictGeneratorBase::commentText(QStringLiteral(" * J1939 PGN definitions for %1 - generated by %2 %3")
                                               .arg(projectName, QCoreApplication::applicationName(), appVersion)
                                           + (v4 ? QStringLiteral(" (V4)") : QString()))
      << "\n";
    s << " * " << QDateTime::currentDateTime().toString(Qt::TextDate) << "\n";
    s << " */\n\n";
    if (!noStdlib)
        s << "#include <stdlib.h>\n\n";
    s << "#include <gen_define.h>\n";
    s << "#include <j1939_j1939.h>\n";
    // UDS headers are included when either UDS server or UDS client is on; the ISO-TP header name
    // depends on the flavour.
    if (ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsserver_supported"))
        || ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("udsclient_supported"))) {
        s << (v4 ? "#include <core_isotp.h>\n" : "#include <iso_tp.h>\n");
        s << "#include <uds_uds.h>\n";
    }
    s << "#include <gen_extern_decl.h>\n";
    s << "\n";
    s << "/* definition of memory specifier */\n";
    // The guards let a build predefine the memory specifier and the watchdog macro.
    s << "#ifndef " << core << "_CONST\n";
    s << "#define " << core << "_CONST const\n";
    s << "#endif\n\n";
    s << "/* definition of watchdog handle during initialization */\n";
    s << "#ifndef " << core << "_HANDLE_WATCHDOG\n";
    s << "#define " << core << "_HANDLE_WATCHDOG\n";
    s << "#endif /* " << core << "_HANDLE_WATCHDOG */\n\n";
    s << "\n";
    return true;
}

// ---- managed variables ----------------------------------------------------------------------

QList<quint8> PGNGeneratorBase::linesWithSignals(bool withCanIds)
{
    QList<quint8> result;
    for (quint8 lineNumber : dataBase->getLineList()) {
        if (!dataBase->getPGNList(lineNumber, 0, false).isEmpty()
            || (withCanIds && !dataBase->getCANIDList(lineNumber, 0).isEmpty()))
            result << lineNumber;
    }
    return result;
}

bool PGNGeneratorBase::writeManagedVariables(bool)
{
    struct Element
    {
        // The signal a slot belongs to; it is used only for the comment behind the value.
        SlotKey key;
        quint64 value = 0;
        // Only elements of the signed arrays print this value; SPNs always leave it at 0.
        qint64 signedValue = 0;
    };
    QList<Element> elements[ArrayCount];

    auto addSlots = [&](const SlotKey &key, int array, quint64 value, qint64 signedValue, int count) {
        // The key maps to the first of its count consecutive elements. A key added twice points to
        // its later slot.
        managedVariableSlots.insert(key, quint16(elements[array].size()));
        for (int i = 0; i < count; ++i)
            elements[array].append(Element{key, value, signedValue});
    };

    for (quint8 lineNumber : linesWithSignals(true)) {
        // The SPN cache covers the loops below and is cleared once all lines are done.
        dataBase->cacheAllSPNs(lineNumber);
        // Receive comes before transmit, so in each array a line's receive slots come first.
        for (quint8 direction : {ObjectDataBase::DirectionReceive, ObjectDataBase::DirectionTransmit}) {
            for (quint32 pgn : dataBase->getPGNList(lineNumber, direction, false)) {
                int copies = 1;
                if (v4) {
                    // A multi-source PGN holds one value per source address.
                    ObjectDataBase::PGN record;
                    dataBase->getPGN(lineNumber, pgn, direction, record);
                    // A multisourceaddress of 0 still gets one element.
                    copies = qMax(1, int(record.multisourceaddress));
                }
                for (quint32 number : dataBase->getSPNList(lineNumber, pgn, direction)) {
                    ObjectDataBase::SPN spn;
                    dataBase->getSPN(lineNumber, pgn, direction, number, spn);
                    const int array = arrayOf(spn, false);
                    // Signals with a nonzero implementation, or with a type that has no array, get
                    // no slot.
                    if (spn.implementation != 0 || array == NoArray)
                        continue;
                    // The NAME signals start with their default cut to the array width; every
                    // other SPN starts with all bits of its width set.
                    const quint64 value = pgn == PGNGeneratorBase::addressClaimingPgn
                                              ? cut(Helper::toUInt64(spn.defaultvalue), arrayBits(array))
                                              : allOnes(spn, array);
                    addSlots(SlotKey{lineNumber, direction, pgn, number}, array, value, 0, copies);
                }
            }
            for (quint32 canId : dataBase->getCANIDList(lineNumber, direction)) {
                for (quint32 number : dataBase->getDataElementList(lineNumber, canId, direction)) {
                    ObjectDataBase::SPN element;
                    dataBase->getDataElement(lineNumber, canId, direction, number, element);
                    const int array = arrayOf(element, true);
                    if (element.implementation != 0 || array == NoArray)
                        continue;
                    // A data element keeps its default both ways: cut unsigned for unsigned arrays
                    // and as a signed value for signed arrays.
                    const quint64 value = cut(Helper::toUInt64(element.defaultvalue), arrayBits(array));
                    addSlots(SlotKey{lineNumber, direction, canId, number}, array, value,
                             Helper::toInt64(element.defaultvalue), 1);
                }
            }
        }
    }
    dataBase->clearSPNCache();

    QString text;
    QTextStream s(&text);
    s << "\n/* definition of managed variables */" << "\n";
    // With init_static_variables off, the arrays are declared without values;
    // writeManagedVariableInit then supplies the NAME values at start-up.
    const bool initialised = ValueRanges::switchOn(dataBase, QStringLiteral("GeneralSettings"), QStringLiteral("init_static_variables"));
    for (int array = 0; array < ArrayCount; ++array) {
        const QList<Element> &list = elements[array];
        if (list.isEmpty())
            continue;
        const QString cType = arrayCType(array);
        s << "static " << cType << "\tmv_" << arraySuffix(array) << "[" << list.size() << "]";
        if (!initialised) {
            s << ";\n";
            continue;
        }
        s << "= {\n";
        for (int i = 0; i < list.size(); ++i) {
            const Element &e = list.at(i);
            if (array == U64)
                s << "\t" << formatValueMacro(CAN::DT_UNSIGNED64, e.value, 0);
            else if (COHelper::isSigned(arrays[array].type))
                s << "\t(" << cType << ")" << e.signedValue << arrays[array].valueSuffix;
            else
                s << "\t(" << cType << ")" << e.value << arrays[array].valueSuffix;
            s << getManagedVariableComment(e.key);
            // A comma separates values; the last value gets none.
            s << (i + 1 < list.size() ? ",\n" : "");
        }
        s << "};\n";
    }
    s.flush();
    appendToDevice(text);
    return true;
}

QString PGNGeneratorBase::getManagedVariableComment(const SlotKey &key) const
{
    if (multiLine)
        return QStringLiteral(" /* %1-%2:%3 */").arg(key.line).arg(key.number).arg(key.signal);
    return QStringLiteral(" /* %1:%2 */").arg(key.number).arg(key.signal);
}

QString PGNGeneratorBase::getManagedVariableAddress(quint8 lineNumber, quint32 number, quint32 signal,
                                                    quint8 direction, quint16 dataType, quint16 bitSize)
{
    const quint16 type = dataType != 0 ? dataType
                                       : quint16(dataBase->getSPNDataType(lineNumber, number, signal, direction));
    // The array the slots were taken from; a type without one keeps its own short name.
    const int array = arrayOfType(COHelper::managedArrayType(type, bitSize));
    const QString suffix =
        array != NoArray ? arraySuffix(array) : COHelper::index2DataTypeShortString(type).toLower();
    // A signal without a recorded slot gets slot 0.
    const quint16 slot = managedVariableSlots.value(SlotKey{lineNumber, direction, number, signal}, 0);
    return QStringLiteral("&mv_%1[%2]").arg(suffix).arg(slot);
}

QString PGNGeneratorBase::writeManagedVariableInit(bool)
{
    const QString addressCapable =
        ValueRanges::switchOn(dataBase, QStringLiteral("J1939Settings"), QStringLiteral("addresscapable")) ? QStringLiteral("1")
                                                                                  : QStringLiteral("0");
    QString text;
    // Only lines with a PGN take part; lines with only CAN-IDs have no NAME.
    for (quint8 lineNumber : linesWithSignals(false)) {
        for (const NameInit &field : nameInits) {
            auto it = managedVariableSlots.constFind(
                SlotKey{lineNumber, ObjectDataBase::DirectionTransmit, PGNGeneratorBase::addressClaimingPgn, field.spn});
            // A NAME field that got no slot (no array for its type, or no such SPN) is skipped.
            if (it == managedVariableSlots.constEnd())
                continue;
            QString value = addressCapable;
            if (field.setting) {
                // As the initialised arrays: a value that is no number (or none) starts at 0.
                const QString item = QLatin1String(field.setting);
                const SettingCText stored = ValueRanges::cText(QStringLiteral("J1939Settings"), item,
                                                               dataBase->getJ1939SettingForLine(item, lineNumber));
                // A setting whose C text is not a number, or is missing, is written as 0, the same
                // as in the initialised arrays.
                value = stored.form == SettingCText::Form::Number ? stored.text : QStringLiteral("0");
            }
            const int array = arrayOfType(COHelper::managedArrayType(nameFieldType(field.spn)));
            // Writes, for example, "\tmv_u8[3] = 5;" into the start-up code.
            text += QStringLiteral("\tmv_%1[%2] = %3;\n").arg(arraySuffix(array)).arg(it.value()).arg(value);
        }
    }
    return text;
}
