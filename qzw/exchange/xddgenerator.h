#pragma once

#include "generation/abstractgenerator.h"

#include "database/objectdatabase.h"

class QXmlStreamWriter;

// Writes the CiA 1311 device description (XDD) of one CAN FD CANopen line: a device profile
// with the identity from the line's description settings and a communication network profile
// listing every object the outputs carry (0x1000 to 0xFFFF; an index is two octets there) with its sub-objects. Descriptions are parameters
// of the device profile, named by the objects' and sub-objects' uniqueIDRef. The complete file replaces
// the old one only at the end; a file that cannot be written is an error of the run.
class XDDGenerator : public AbstractGenerator
{
    Q_OBJECT

public:
    XDDGenerator();

    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // "%1/%2_%3.xdd" (output folder, vendor-ID as 8 hex digits, project name), with the line
    // number as fourth part in a multi-line run.
    QString outputFilePath();

public Q_SLOTS:
    void doJob() override;

private:
    void writeProfileHeader(QXmlStreamWriter &xml, bool device);
    void writeBodyStart(QXmlStreamWriter &xml, bool device);
    void writeDeviceProfile(QXmlStreamWriter &xml);
    void writeCommunicationProfile(QXmlStreamWriter &xml);
    QString vendorIdText();

    QString fileName;
};
