#pragma once

#include "servicecreatormask.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// Mask of object 0x1012 (COB-ID TIME) and, in service mode, service creator "Time Stamp".
// As a mask it writes only the parts the user changed, into the value it loaded: a COB-ID it
// cannot show in full (a 29-bit identifier, bit 29) stays exactly as stored unless edited.
class TimeCobIdMaskForm : public ServiceCreatorMask
{
    Q_OBJECT

public:
    static constexpr quint16 timeIndex = 0x1012;

    explicit TimeCobIdMaskForm(QWidget *parent = nullptr);

    bool loadData() override;
    // False for an identifier that is no number, a refused overwrite, an unreadable template
    // or a refused write.
    bool saveData() override;

private:
    static constexpr quint32 consumerBit = 1u << 31;
    static constexpr quint32 producerBit = 1u << 30;
    static constexpr quint32 extendedBit = 1u << 29;
    static constexpr quint32 identifierBits = extendedBit - 1;
    static constexpr quint32 baseIdentifierBits = 0x7FF;

    static quint32 shownIdentifier(quint32 cobId);
    static QString identifierText(quint32 identifier);
    bool readIdentifier(quint32 *identifier);

    QLabel *titleLabel = nullptr;
    QCheckBox *cbConsumer = nullptr;
    QCheckBox *cbProducer = nullptr;
    QCheckBox *cbProducer_2 = nullptr;
    QLineEdit *edtCID = nullptr;

    // What the last load read and showed; a save compares each field with it.
    quint32 loadedValue = 0;
    QString loadedIdentifierText;
    bool loadedConsumer = false;
    bool loadedProducer = false;
};
