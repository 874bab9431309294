#pragma once

#include "baseobjectmask.h"

#include <QByteArray>

class QTableWidget;

// Mask of 0x13FF: the configuration signature of every SRDO of the line, a CRC-16 over its
// communication (0x1300 + n) and mapping (0x1380 + n) parameters. The project changes only
// through "Apply CRC checksums", which takes the table's texts over into 0x13FF.
class SafetyConfigurationSignatureForm : public BaseObjectMask
{
    Q_OBJECT

public:
    static constexpr quint16 signatureIndex = 0x13FF;

    explicit SafetyConfigurationSignatureForm(QWidget *parent = nullptr);

    // Shows the stored signatures.
    bool loadData() override;
    // Writes nothing.
    bool saveData() override { return true; }

    // The bytes the signature of SRDO srdo is computed over; *valid becomes false (and is left
    // alone otherwise) when a COB-ID is 0, a node-relative formula or 0x80000000 and above.
    QByteArray signatureBytes(quint8 srdo, bool *valid) const;
    quint16 calculateSignature(quint8 srdo, bool *valid) const;

public Q_SLOTS:
    void on_btnRecalc_clicked();
    void on_btnTakeOver_clicked();

private:
    enum Column { SrdoColumn = 0, CrcColumn = 1 };

    void buildWidgets();
    void appendRow(quint8 srdo, const QString &crc, const QString &toolTip = QString());
    QString text(quint16 objectIndex, quint8 subIndex) const;

    QTableWidget *tblCrc = nullptr;
};
