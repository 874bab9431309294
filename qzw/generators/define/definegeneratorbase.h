#pragma once

#include "database/objectdatabase.h"
#include "generation/abstractgenerator.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class AtomicFile;
class QTextStream;

// Writes gen_define.h, the compile-time configuration header of the embedded stack, for
// either stack variant: CoDefineGenerator (classic CO_ names) and GenDefineGenerator (V4
// CAN_/CORE_ names) differ only where the v4 flag says so.
//
// The whole file is rewritten on every run, carrying over two things from the file of the
// previous run: the hand-edited user-specific section and the generation counter. The section
// travels as the bytes it has in the old file, whatever encoding and line ends the user's
// editor gave it; the rest of the file is generated UTF-8. The new file replaces the old one
// only when it was written completely.
class DefineGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    ~DefineGeneratorBase() override;

    // CAN message objects the CANopen services of a line need (255: all lines with 0x1000).
    quint16 getCANopenCobCount(quint8 lineNumber);
    // CAN message objects the J1939 services of a line need.
    quint16 getJ1939CobCount(quint8 lineNumber);
    // The complete CO_STORE_NVS_CNT line: per line the sub-objects kept in non-volatile storage.
    QString getNVSDefine();
    // One line's element of a comma-separated GeneralSettings item (beyond the end: the last).
    QString getPerLineSetting(const QString &item, quint8 lineNumber);

    // The user-specific section kept from the previous file, its bytes as they stand there
    // (every line with its line end); the driver logs it.
    QByteArray userSection;

public Q_SLOTS:
    void doJob() override;

protected:
    explicit DefineGeneratorBase(bool v4);

    // The previous file's bytes into previous; empty when there is none. Wide text (UTF-16 or
    // UTF-32, told by its byte-order mark or by the spelling of its section markers) comes as
    // its UTF-8, named in a warning. False, with error set and the earlier file kept, when the
    // file cannot be read or its encoding cannot be told: its section would be lost.
    bool readPreviousFile(QByteArray &previous);
    // userSection and generationCount of the previous file, in one pass over it. The sections,
    // one after another, as bytes; a marker line may have blanks around it; a section without
    // an end marker runs up to the file's closing #endif (a warning says so). False, with error
    // set, when an end marker has the user's lines above it but no start marker: they cannot be
    // told apart from generated ones.
    bool readUserSection(const QByteArray &previous);
    // The counter of a "#define GEN_GENERATION_COUNT\t<n>ul" line; 0 without a number.
    static qint32 readOldGenerationCount(QByteArrayView line);

    bool writeFileHead();
    bool writeLineSettings();
    bool writeUserDefines();
    void writeUserSectionAndTail();

    // EnergyBus device classes (EnergyBus edition only).
    bool writeEnergyBusDefines();
    // ISO-TP connection counts and UDS server and client switches.
    bool writeUdsIsoTpDefines();
    // Whether writeUdsIsoTpDefines writes the ISO-TP section (ISO-TP, the UDS server or client
    // on): it then writes the ISO-TP event counts, which are written once.
    bool isoTpSectionWritten();
    // The number of dynamic ISO-TP server (or client) event functions: the ISO-TP page's
    // indications, the stack settings' events, and one of the UDS layer when uds.
    quint64 isoTpEventCount(bool server, bool uds);
    // Sizes of the virtual object dictionary (gen_vobjdict.c) and virtual variables per type.
    bool writeVirtualObjectDefines();
    // The hardware target(s): timer interval, byte order, driver filters, user defines.
    bool writeHardwareDefines();

    // Static indication functions, sleep mode and numbers of dynamic call-back functions.
    bool writeStaticIndicationDefines();
    // User message counts, sorted COB list, CAN queue sizes, CAN FD switch.
    bool writeBufferDefines();
    // J1939 services and their sizes per line.
    bool writeJ1939Defines();
    // Raw CAN lines: line count, message counts per line and direction, buffer lists.
    bool writeMultiLineDefines();
    // CAN message objects per line and in total of a multi-protocol project.
    bool writeCobDefines();

    // Virtual objects (a sub-object with implementation 3) with an index from 0x1000 to
    // 0xBFFF on the counted lines, and their virtual sub-objects per data type.
    struct VirtualCounts
    {
        quint16 objects = 0;
        QMap<quint16, quint16> subObjectsByType;
    };
    VirtualCounts countVirtualObjects();

    QString outputFileName() const override { return QStringLiteral("gen_define.h"); }
    void prepareRun() override;
    // The project's lines (nodes below 32), ascending.
    QList<quint8> projectLines();
    void warn(const QString &text);
    // A warning that names the user's text not kept as it stood.
    void warnUserText(const QString &text);
    // Ends the run before it writes: the previous file stays as it is.
    void keepPreviousFile(const QString &reason);

    // Settings read as text and converted on use.
    quint32 prefixedSetting(const QString &item);     // C-style base; not a number: 0
    int decimalJ1939Setting(const QString &item);
    quint32 prefixedJ1939Setting(const QString &item);

    // The elements of a per-line list of table as a C initialiser, "10u, 0x8u", each as
    // ValueRanges::cText gives it (a decimal reading in decimal: "010" is 10u, never the octal
    // 8); sum, when given, adds up the values.
    static QString settingListLiteral(const QString &table, const QString &item, const QStringList &elements,
                                      quint64 *sum = nullptr);
    // settingListLiteral of a GeneralSettings list.
    static QString rangedListLiteral(const QString &item, const QStringList &elements);
    // A ranged GeneralSettings item read as its range reads it (0 when it is no number).
    quint64 rangedSetting(const QString &item);
    quint64 rangedSettingForLine(const QString &item, quint8 lineNumber);
    // Whether the line's element of a per-line GeneralSettings switch is on
    // (ValueRanges::switchOn).
    bool lineSwitchOn(const QString &item, quint8 lineNumber);
    // "12u, 7u, 0u": one entry per value, each with its suffix.
    static QString countList(const QList<quint32> &values);

    const bool v4;
    QString dateTimeFormat;

    qint32 generationCount = 0;
    bool multiLineDefineWritten = false;
    bool bufferCountsWritten = false;
    bool inhibitSupportedWritten = false;
    bool sdoServerCountWritten = false;
    bool sdoClientCountWritten = false;
    bool deviceProfileFound = false; // V4
    bool dynamicCanEventWritten = false;
    bool canFdSupported = false;

private:
    LineType lineType(quint8 lineNumber);
    // Objects of a line in from..to, and sub-objects of an object from sub-index from on.
    quint16 indexCount(quint8 lineNumber, quint16 from, quint16 to);
    quint16 subIndexCount(quint8 lineNumber, quint16 index, quint8 from);
    // The configured maximum number of slaves (GeneralSettings max_slave_assignment); 0: none.
    quint16 configuredSlaveCount();
    // Calls visit for every readable sub-object of the objects 0x1000..0xFFFF of a line.
    void forEachSubIndex(quint8 lineNumber,
                         const std::function<void(quint16 index, const ObjectDataBase::SUBINDEX_DATA_T &data)> &visit);

    void scanDeviceProfiles();
    void writeServiceCounts(const QList<quint8> &lines);
    void writeUsdoDefines(const QList<quint8> &lines);
};
