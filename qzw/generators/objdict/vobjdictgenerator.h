#pragma once

#include "generation/abstractgenerator.h"

#include "database/objectdatabase.h"

#include <QMap>

#include <memory>

class AtomicFile;
class QTextStream;

// gen_vobjdict.c: the object dictionary tables (vod_description, vod_assign) of the virtual
// sub-objects, those kept in external memory, which gen_objdict.c leaves out. The two stack
// flavours differ in their macro names and the V4 data specification column.
class VobjDictGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    ~VobjDictGeneratorBase() override;

    // Whether a line with at least two objects has a virtual sub-object; the run writes the
    // file only then.
    bool hasVirtualObjects();

    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // Value references by object index instead of table position; set by the driver.
    bool specialVirtualObjects = false;

public Q_SLOTS:
    void doJob() override;

protected:
    VobjDictGeneratorBase(bool compactArrayDescription, bool coreNames);

private:
    bool prepareOutputFile();
    void numberVirtualObjects();
    void writeObjectDescriptions(QTextStream &stream);
    bool writeObjectDescription(QTextStream &stream, quint8 lineNumber, quint16 index, quint8 subIndex,
                                quint8 &stopSubIndex);
    bool writeOdAssignTable(QTextStream &stream);
    QString getDataTypeString(ObjectDataBase::SUBINDEX_DATA_T &sub) const;
    static QString getSpecificationString(quint16 index, quint8 subIndex);
    QString getAttributeString(const ObjectDataBase::SUBINDEX_DATA_T &sub, bool compact) const;
    quint16 getVirtualPosition(quint8 lineNumber, quint16 index, quint8 subIndex);
    // Lines 0..31 with at least two objects from 0x1000 on.
    QList<quint8> participatingLines();
    QString specifiers(const QString &text) const;

    const bool compactArrayDescription;
    const bool coreNames;
    bool multiLineComments = false;
    std::unique_ptr<AtomicFile> outputFile;
    QMap<quint32, quint16> virtualPositions;
    QMap<quint32, quint16> descriptionStart;
    QMap<quint32, quint16> descriptionCount;
};

// The classic stack's gen_vobjdict.c.
class VobjDictGenerator : public VobjDictGeneratorBase
{
    Q_OBJECT

public:
    explicit VobjDictGenerator(bool compactArrayDescription = false)
        : VobjDictGeneratorBase(compactArrayDescription, false)
    {
    }
};

// The V4 stack's gen_vobjdict.c.
class VobjDictGeneratorV4 : public VobjDictGeneratorBase
{
    Q_OBJECT

public:
    explicit VobjDictGeneratorV4(bool compactArrayDescription = false)
        : VobjDictGeneratorBase(compactArrayDescription, true)
    {
    }
};
