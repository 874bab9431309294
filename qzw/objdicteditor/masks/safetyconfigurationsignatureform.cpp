/*
 * Shows and writes SRDO configuration signatures. loadData lists the CRCs already stored as
 * sub-indices of signatureIndex. Recalc rebuilds the table from each SRDO communication object in
 * 0x1301..0x1340 and its mapping object, serialised by signatureBytes and checked with
 * Helper::crc16Xmodem. Apply validates every editable CRC cell first and only then writes each as
 * a sub-index named after its SRDO number.
 */
#include "safetyconfigurationsignatureform.h"

#include "helper.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// SRDO n has its communication object at 0x1300 + n and its mapping object at 0x1380 + n, n from 1
// to 64.
constexpr quint16 communicationBase = 0x1300;
constexpr quint16 mappingBase = 0x1380;
constexpr quint16 firstCommunication = 0x1301;
constexpr quint16 lastCommunication = 0x1340;
constexpr quint32 signatureMaximum = 0xFFFF;

QString crcText(quint16 crc)
{
    // Four hex digits, zero-padded, e.g. 0x1a gives "0x001a".
    return QStringLiteral("0x%1").arg(crc, 4, 16, QLatin1Char('0'));
}

void appendLittleEndian(QByteArray &bytes, quint32 value, int count)
{
    // Appends the low count bytes, least significant first, e.g. 0x1234 with count 2 appends 0x34
    // then 0x12.
    for (int i = 0; i < count; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace

SafetyConfigurationSignatureForm::SafetyConfigurationSignatureForm(QWidget *parent)
    : BaseObjectMask(parent)
{
    buildWidgets();
    QMetaObject::connectSlotsByName(this);
}

void SafetyConfigurationSignatureForm::buildWidgets()
{
    setObjectName(QStringLiteral("SafetyConfigurationSignatureForm"));
    resize(427, 533);
    auto *layout = new QVBoxLayout(this);

    auto *title = new QLabel(tr("<html><head/><body><p><span style=\" font-size:14pt; text-decoration: "
                                "underline;\">Safety Configuration Signature</span></p></body></html>"),
                             this);
    title->setObjectName(QStringLiteral("label"));
    title->setTextFormat(Qt::RichText);
    layout->addWidget(title);
    auto line = [this, layout](const QString &name) {
        auto *frame = new QFrame(this);
        frame->setObjectName(name);
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Sunken);
        layout->addWidget(frame);
    };
    line(QStringLiteral("line"));

    tblCrc = new QTableWidget(0, 2, this);
    tblCrc->setObjectName(QStringLiteral("tblCrc"));
    tblCrc->setAccessibleName(tr("Safety Configuration Signature"));
    tblCrc->setHorizontalHeaderLabels({tr("SRDO"), tr("CRC")});
    tblCrc->setAlternatingRowColors(true);
    tblCrc->setSelectionMode(QAbstractItemView::NoSelection);
    tblCrc->horizontalHeader()->setDefaultSectionSize(180);
    tblCrc->horizontalHeader()->setStretchLastSection(true);
    tblCrc->verticalHeader()->setHighlightSections(false);
    layout->addWidget(tblCrc, 2);

    line(QStringLiteral("line_2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto button = [this, buttons](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAccessibleName(caption);
        buttons->addWidget(b);
    };
    button(QStringLiteral("btnTakeOver"), tr("Apply CRC checksums"));
    button(QStringLiteral("btnRecalc"), tr("Recalc CRC checksums"));
    layout->addLayout(buttons);
    layout->addStretch();
}

QString SafetyConfigurationSignatureForm::text(quint16 objectIndex, quint8 subIndex) const
{
    return database ? database->getSubIndexDefaultValue(line, objectIndex, subIndex) : QString();
}

void SafetyConfigurationSignatureForm::appendRow(quint8 srdo, const QString &crc, const QString &toolTip)
{
    const int row = tblCrc->rowCount();
    tblCrc->insertRow(row);
    auto *number = new QTableWidgetItem(QString::number(srdo));
    // The SRDO number cannot be selected or edited; the CRC cell keeps default flags, so the user
    // may edit it before applying.
    number->setFlags(Qt::NoItemFlags);
    tblCrc->setItem(row, SrdoColumn, number);
    auto *value = new QTableWidgetItem(crc);
    value->setToolTip(toolTip);
    tblCrc->setItem(row, CrcColumn, value);
}

bool SafetyConfigurationSignatureForm::loadData()
{
    tblCrc->setRowCount(0);
    if (!database)
        return true;
    for (const quint8 sub : database->getSubIndexList(line, signatureIndex, 1))
        appendRow(sub, crcText(quint16(Helper::toUInt64(text(signatureIndex, sub)) & 0xFFFF)));
    return true;
}

QByteArray SafetyConfigurationSignatureForm::signatureBytes(quint8 srdo, bool *valid) const
{
    const auto communication = quint16(communicationBase + srdo);
    const auto mapping = quint16(mappingBase + srdo);
    QByteArray bytes;
    // The layout is sub 1 (1 byte), sub 2 (2 bytes), sub 3 (1 byte), subs 5 and 6 (4 bytes each),
    // the entry count, then per entry its number and 4 bytes.
    appendLittleEndian(bytes, Helper::toUInt32(text(communication, 1)), 1);
    appendLittleEndian(bytes, Helper::toUInt32(text(communication, 2)), 2);
    appendLittleEndian(bytes, Helper::toUInt32(text(communication, 3)), 1);
    // A formula with the node-ID and 0x80000000 and above (not valid) read as 0.
    for (const quint8 sub : {quint8(5), quint8(6)}) {
        const qint32 cobId = Helper::toInt32(text(communication, sub));
        if (cobId == 0 && valid)
            *valid = false;
        appendLittleEndian(bytes, quint32(cobId), 4);
    }
    // Two mapping entries give 1+2+1+4+4+1+2·5 = 23 bytes.
    const auto entries = quint8(Helper::toUInt32(text(mapping, 0)) & 0xFF);
    bytes.append(char(entries));
    for (int i = 1; i <= entries; ++i) {
        bytes.append(char(i));
        appendLittleEndian(bytes, quint32(Helper::toUInt64(text(mapping, quint8(i)))), 4);
    }
    return bytes;
}

quint16 SafetyConfigurationSignatureForm::calculateSignature(quint8 srdo, bool *valid) const
{
    return Helper::crc16Xmodem(signatureBytes(srdo, valid));
}

void SafetyConfigurationSignatureForm::on_btnRecalc_clicked()
{
    tblCrc->setRowCount(0);
    if (!database)
        return;
    // Only existing communication objects get a row; e.g. 0x1305 is SRDO 5.
    for (const quint16 communication : database->getIndexList(line, firstCommunication, lastCommunication)) {
        const auto srdo = quint8(communication - communicationBase);
        bool valid = true;
        const quint16 crc = calculateSignature(srdo, &valid);
        if (valid)
            appendRow(srdo, crcText(crc));
        else
            appendRow(srdo, tr("Cannot be calculated."),
                      tr("Either a COB-ID is 0 or contains a formular with the node-Id."));
    }
}

void SafetyConfigurationSignatureForm::on_btnTakeOver_clicked()
{
    QMessageBox question(QMessageBox::Question, QCoreApplication::applicationName(),
                         tr("Do you really want to take over these values into the sub indices?"),
                         QMessageBox::Ok | QMessageBox::Cancel, this);
    question.setDefaultButton(QMessageBox::Ok);
    question.setEscapeButton(QMessageBox::Cancel);
    // Cancelling, closing the box or having no database writes nothing.
    if (question.exec() != QMessageBox::Ok || !database)
        return;

    // Rows without a number ("Cannot be calculated.") are skipped; a number beyond 16 bits is
    // refused before anything is written.
    QList<QPair<quint8, QString>> takeOver;
    for (int row = 0; row < tblCrc->rowCount(); ++row) {
        const QTableWidgetItem *crc = tblCrc->item(row, CrcColumn);
        const QTableWidgetItem *number = tblCrc->item(row, SrdoColumn);
        bool ok = false;
        const quint64 value = crc ? Helper::toUInt64(crc->text(), &ok) : 0;
        if (!ok || !number)
            continue;
        const quint32 srdo = Helper::toUInt32(number->text());
        if (value > signatureMaximum) {
            QMessageBox::warning(this, QCoreApplication::applicationName(),
                                 tr("CRC of SRDO %1: %2 is larger than 0xffff (65535). Nothing was taken over.")
                                     .arg(srdo)
                                     .arg(crc->text()));
            return;
        }
        takeOver.append({quint8(srdo), crc->text()});
    }

    QStringList failed;
    // Entries are written one by one; a failure is recorded and the rest are still written.
    for (const auto &[srdo, crc] : std::as_const(takeOver)) {
        bool written = false;
        if (database->hasSubIndex(line, signatureIndex, srdo)) {
            written = database->setSubIndexDefaultValue(line, signatureIndex, srdo, crc);
        } else {
            ObjectDataBase::SUBINDEX_DATA_T entry;
            // A missing sub-index is created as a read-write UNSIGNED16 entry named after its
            // SRDO.
            entry.name = QStringLiteral("SRDO%1 Signature").arg(srdo);
            entry.datatype = CAN::DT_UNSIGNED16;
            entry.accesstype = QStringLiteral("rw");
            entry.defaultvalue = crc;
            written = database->addSubIndex(line, signatureIndex, srdo, entry);
        }
        if (!written)
            failed.append(tr("SRDO %1: %2").arg(srdo).arg(database->getLastError()));
    }
    if (!failed.isEmpty())
        QMessageBox::warning(this, QCoreApplication::applicationName(),
                             tr("Not every signature could be written.") + QLatin1Char('\n')
                                 + failed.join(QLatin1Char('\n')));
}
