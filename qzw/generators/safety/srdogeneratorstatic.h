#pragma once

#include "srdogeneratorbase.h"

// gen_srdo.c from the stack installation's template gen_srdo.tpl: the template's
// "__GEN_SRDO_..." placeholders are replaced by code built from the project, everything else
// is copied. A template that cannot be found or read ends the run with "Template file not
// found.".
//
// The copy code of the mapping functions packs the mapped variables into the normal and the
// inverted frame, unpacks received frames and checks that the two agree.
class SrdoGeneratorStatic : public SrdoGeneratorBase
{
    Q_OBJECT

public:
    SrdoGeneratorStatic();
    ~SrdoGeneratorStatic() override;

    // Static OD entry tables instead of plain variables; set by the driver before the start.
    bool staticSrdoData = false;

    // Copy code of one SRDO of a line; prefix is "\t" in multi-line output.
    void writeSrdoPackCode(QTextStream &stream, quint8 lineNumber, quint16 srdoIndex, const QString &prefix);
    // normal: the odd entries of the normal frame; otherwise the even entries of the
    // inverted frame, each followed by its check.
    void writeSrdoUnpackCode(QTextStream &stream, quint8 lineNumber, quint16 srdoIndex, bool normal,
                             const QString &prefix);
    void writeSrdoInvertedCheck(QTextStream &stream, quint8 lineNumber, quint16 mappingIndex,
                                quint8 subIndex, const QString &prefix);
    bool hasReal32Mapping(quint8 lineNumber, quint16 srdoIndex);

public Q_SLOTS:
    void doJob() override;

private:
    // The template of the stack folder into templateText; false with errorText when there is
    // none to read.
    bool readTemplate();
    QString stackFolder();
    bool replacePlaceholder(const QString &name, const QString &text);
    void removeDefineBlock(const QString &name);

    QString informationText() const;
    QString includesText();
    QString odEntriesText();
    QString setDefaultValueText() const;
    QString transmitMappingText();
    QString receiveMappingText(bool normal);
    QString dataPointerText() const;
    QString defaultBranchEnd(const QString &prefix) const;

    bool hasInteger8 = false;
    bool hasInteger16 = false;
    bool hasInteger32 = false;
    bool hasReal32 = false;
    bool coreHeadersV4 = false;
    QString templateText;
    QString templatePath;
    QString lineVariable;
};
