#pragma once

#include "generation/abstractgenerator.h"

#include <QList>
#include <QString>

#include <memory>

class AtomicFile;
class QTextStream;

// gen_indication.h: the prototypes of the static indication functions that the project names
// in its fct_ and usdo_ settings, with the parameter lists of the stack flavour. The two
// flavours differ only in their tables, the head line and the multi-line and USDO rules.
class IndicationGeneratorBase : public AbstractGenerator
{
    Q_OBJECT

public:
    // One prototype: setting item, return text, parameters after the optional line parameter.
    struct PrototypeRow
    {
        const char *item;
        const char *returnText;
        const char *parameters;
    };

    ~IndicationGeneratorBase() override;

    // True unless gen_indication.h exists and is not writable.
    bool isOutputWritable() override;
    GeneratorStatus startGeneration() override;

    // Whether the body gets at least one prototype.
    bool hasStaticIndications();

public Q_SLOTS:
    void doJob() override;

protected:
    IndicationGeneratorBase();

    // Opens the file and writes the head; false (and the run's error) when it cannot be opened.
    bool prepareOutputFile();

    virtual QString headLine() const = 0;
    virtual QString lineParameter() const = 0;
    virtual bool isMultiLineRun() = 0;
    virtual bool usdoServerEnabled() = 0;
    virtual bool usdoClientEnabled() = 0;
    virtual const PrototypeRow *rows(int &count, int &serverCount, int &clientCount) const = 0;

    // Lines 0..31 with more than one object from 0x1000 on.
    bool holdsSeveralObjects(quint8 lineNumber);

private:
    // Prototypes of the rows that apply, one a line; empty when none does.
    QString prototypes(bool multiLine);

    std::unique_ptr<AtomicFile> outputFile;
};

// The classic stack's prototypes.
class indicationgenerator : public IndicationGeneratorBase
{
    Q_OBJECT

public:
    indicationgenerator() = default;

protected:
    QString headLine() const override;
    QString lineParameter() const override;
    bool isMultiLineRun() override;
    bool usdoServerEnabled() override;
    bool usdoClientEnabled() override;
    const PrototypeRow *rows(int &count, int &serverCount, int &clientCount) const override;
};

// The V4 stack's prototypes.
class indicationgeneratorv4 : public IndicationGeneratorBase
{
    Q_OBJECT

public:
    indicationgeneratorv4() = default;

protected:
    QString headLine() const override;
    QString lineParameter() const override;
    bool isMultiLineRun() override;
    bool usdoServerEnabled() override;
    bool usdoClientEnabled() override;
    const PrototypeRow *rows(int &count, int &serverCount, int &clientCount) const override;

private:
    // Lines that count for the multi-line test and the USDO settings.
    QList<quint8> countingLines();
    bool usdoEnabled(const QString &item);
};
