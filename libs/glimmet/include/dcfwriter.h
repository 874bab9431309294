#pragma once

#include "glimmet_global.h"

#include "odlane/canopentypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>

// Edits a CANopen device configuration file (DCF) in place through one INI settings object:
// opening it forgets every parameter value and denotation; objects, sub-objects, values,
// denotations, the commissioning data and the optional-object list are then written back.
// Section names are formed from the index and sub-index numbers only ("1a00", "1a00sub1").
// Without a file set, the operations report false and change nothing.
class GLIMMET_EXPORT DCFWriter : public QObject
{
    Q_OBJECT

public:
    explicit DCFWriter(QObject *parent = nullptr);
    ~DCFWriter() override;

    // False when the file does not exist; the earlier file stays then.
    bool setDCFFile(const QString &fileName);

    // Whether a top-level section spells the object's or sub-object's section, case ignored.
    bool existIndex(ushort index);
    bool existSub(ushort index, uchar subIndex);

    // The data types of addIndex and addNVArray are not written.
    bool addIndex(ushort index, CAN::CANopenDataType dataType, CANopen::ObjectCode objectCode, QString name,
                  uchar subNumber);
    bool addNVArray(ushort index, CAN::CANopenDataType dataType, QString name, uchar subNumber);
    // PDOMapping "0x0" for sub-index 0, "0x1" for the others.
    bool addNVSub(ushort index, uchar subIndex, CAN::CANopenDataType dataType, QString name, QString accessType,
                  QString value);
    // Sub-index 0 with a value also gets it as DefaultValue.
    bool addSub(ushort index, uchar subIndex, CAN::CANopenDataType dataType, QString name, QString accessType,
                bool pdoMapping, QString value);
    // The sections of the sub-objects stay.
    bool delIndex(ushort index);
    bool delSub(ushort index, uchar subIndex);
    // Write into the existing section of the sub-object (sub-index 0 also: of a plain
    // variable), whatever its letter case; empty texts are not written.
    bool setParameterValue(ushort index, uchar subIndex, QString value, QString denotation);
    bool setDenotation(ushort index, uchar subIndex, QString denotation);

    void updateDeviceCommisioning(ushort baudrate, uchar netNumber, const QString &networkName, uchar nodeId,
                                  const QString &nodeName);
    // Replaces the list with the given indices, sorted and without repeats.
    void updateOptionalObjects(QList<ushort> indices);
    void updateOtherSettings(QString group, QString key, QString value);

    // Writes the file now. False when it could not be written; true without a file.
    bool writeFile();

private:
    // The existing section that setParameterValue and setDenotation write into, or an empty name.
    QString resolveSection(ushort index, uchar subIndex) const;
    bool existSection(const QString &section) const;
    void writeSubKeys(const QString &section, CAN::CANopenDataType dataType, const QString &name,
                      const QString &accessType, bool pdoMapping);

    QPointer<QSettings> settings;
};
