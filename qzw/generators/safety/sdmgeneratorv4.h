#pragma once

#include "sdmgenerator.h"

// gen_sdg.c for the V4 stack: the stack installation's template gen_sdg.tpl (by line mode and
// CAN FD) with its "__GEN_..." placeholders filled from the project. The variables, the safe
// groups and the pack and unpack statements are those of the classic generator, in their V4
// form (pack into "pData", one receive record per source address).
//
// No stack folder, a missing template or an unwritable file end the run with an error.
class SDMGeneratorV4 : public SDMGenerator
{
    Q_OBJECT

public:
    SDMGeneratorV4();
    ~SDMGeneratorV4() override;

    // True unless gen_sdg.c exists and is not writable; the template decides the pack style.
    bool isOutputWritable() override;
    // The template looked for by the last run; empty without a stack folder.
    QString getTemplateFile() override { return templateFile; }

    // SDG type macro of a PGN's safetytype.
    static QString sdgTypeName(quint8 safetyType);

public Q_SLOTS:
    void doJob() override;

private:
    // The template of the stack folder into templateText; false with errorText when there is
    // none to read.
    bool readTemplate();
    // Source addresses kept per safe receive group: sdm_rec_addr_cnt, at least 1.
    quint8 recordAddressCount() const;
    // Data bytes of a safe receive group, from the end of its last SPN; 0 without SPNs.
    quint16 receiveLength(quint8 lineNumber, quint32 pgn);

    QString informationText() const;
    QString dataDefinitionText();
    QString variablesText();
    QString transmitMappingText();
    QString receiveMappingText();

    QString templateText;
    QString templateFile;
    bool canFdSupported = false;
};
