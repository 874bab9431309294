/*
 * Builds the SRDO creator's widgets and, on saving, writes one or more SRDOs into the line from
 * the service template. saveData checks number and count, opens the template and copies 0x1300
 * when GFC is newly chosen. It adds 0x13FE and 0x13FF where the line lacks them. For each SRDO it
 * prepares communication and mapping objects inside the template's working copy, copies them over
 * and extends the signature object. It calls loadData at the end so the GFC box follows the line's
 * 0x1300.
 */
#include "srdoservicemaskform.h"

#include "helper.h"
#include "servicetemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr quint16 gfcIndex = 0x1300;
constexpr quint16 templateCommunication = 0x1301;
constexpr quint16 templateMapping = 0x1381;
constexpr quint16 configurationValidIndex = 0x13FE;
constexpr quint16 signatureIndex = 0x13FF;
// SRDO n's mapping object is its communication object plus 0x80: SRDO 3 uses 0x1303 and 0x1383.
constexpr quint16 mappingOffset = 0x80;

enum Type { ReceiveSRDO = 0, TransmitSRDO = 1 };

} // namespace

SRDOServiceMaskForm::SRDOServiceMaskForm(QWidget *parent)
    : BaseObjectMask(parent)
{
    buildWidgets();
}

void SRDOServiceMaskForm::buildWidgets()
{
    setObjectName(QStringLiteral("SRDOServiceMaskForm"));
    resize(463, 643);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Five equally stretched columns hold the label and field pairs, which start at column 0 or 2.
    for (int column = 0; column < 5; ++column)
        grid->setColumnStretch(column, 1);
    // Puts the label at column and the field at column + 1; the accessible name is the trimmed
    // caption with every colon removed ("SRDO Type:" gives "SRDO Type").
    auto labelled = [this, grid](int row, int column, const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        field->setAccessibleName(caption.trimmed().remove(QLatin1Char(':')));
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
        return label;
    };

    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    cbType->addItems({tr("Receive SRDO"), tr("Transmit SRDO")});
    labelled(0, 0, tr("SRDO Type:"), cbType);

    edtNumber = new QLineEdit(QStringLiteral("1"), this);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    edtNumber->setInputMethodHints(Qt::ImhDigitsOnly);
    edtNumber->setToolTip(tr("SRDO Number"));
    labelled(1, 0, tr("SRDO number:"), edtNumber);
    spCount = new QSpinBox(this);
    spCount->setObjectName(QStringLiteral("spCount"));
    // The count alone stays within 1..64; saveData checks number plus count.
    spCount->setRange(1, maxSrdoNumber);
    spCount->setToolTip(tr("Number of SRDOs to be created at once."));
    labelled(1, 2, tr("SRDO count:"), spCount);

    cbMapping = new QComboBox(this);
    cbMapping->setObjectName(QStringLiteral("cbMapping"));
    cbMapping->addItems({tr("static"), tr("dynamic")});
    // Disabled and not read by saveData.
    cbMapping->setEnabled(false);
    labelled(2, 0, tr("Mapping: "), cbMapping)->setObjectName(QStringLiteral("labelMapping"));

    cbTranstype = new QComboBox(this);
    cbTranstype->setObjectName(QStringLiteral("cbTranstype"));
    cbTranstype->addItem(QStringLiteral("254"));
    // Disabled; saveData writes 254 as sub-index 4 regardless.
    cbTranstype->setEnabled(false);
    labelled(3, 0, tr("Transmission Type:"), cbTranstype);

    spSct = new QSpinBox(this);
    spSct->setObjectName(QStringLiteral("spSct"));
    spSct->setRange(0, 65535);
    spSct->setSuffix(tr(" ms"));
    labelled(4, 0, tr("SCT:"), spSct);
    spSrvt = new QSpinBox(this);
    spSrvt->setObjectName(QStringLiteral("spSrvt"));
    spSrvt->setRange(0, 255);
    spSrvt->setSuffix(tr(" ms"));
    labelled(5, 0, tr("SRVT"), spSrvt);

    chGFC = new QCheckBox(tr("GFC"), this);
    chGFC->setObjectName(QStringLiteral("chGFC"));
    chGFC->setAccessibleName(chGFC->text());
    grid->addWidget(chGFC, 6, 0);

    layout->addLayout(grid);
    layout->addStretch();
}

bool SRDOServiceMaskForm::loadData()
{
    // Without a database the line counts as having no 0x1300: the box is unchecked and enabled.
    const bool hasGfc = database && database->hasIndex(line, gfcIndex);
    chGFC->setChecked(hasGfc);
    // While 0x1300 exists the box stays checked but locked, which keeps copyGfc false in saveData.
    chGFC->setEnabled(!hasGfc);
    return true;
}

void SRDOServiceMaskForm::warn(const QString &text)
{
    QMessageBox::warning(this, QCoreApplication::applicationName(), text);
}

bool SRDOServiceMaskForm::saveData()
{
    if (!database)
        return false;
    const QString numberText = edtNumber->text().trimmed();
    const quint32 number = Helper::toUInt32(numberText);
    const int count = spCount->value();
    const bool transmit = cbType->currentIndex() == TransmitSRDO;
    const bool gfc = chGFC->isChecked();
    // True only when an enabled box is checked, that is, when the line had no 0x1300 at the last
    // loadData.
    const bool copyGfc = gfc && chGFC->isEnabled();

    // Every SRDO stays inside 0x1301..0x1340 and 0x1381..0x13C0, also when only "GFC" was meant.
    if (number < 1 || number > quint32(maxSrdoNumber)) {
        // An out-of-range number always returns false, but warns only while GFC is checked.
        if (gfc)
            warn(tr("SRDO number: %1 is not a number from 1 to %2.").arg(numberText).arg(maxSrdoNumber));
        return false;
    }
    // Example: number 60 with count 10 gives last 69, beyond 64; the warning then offers 64 - 60 +
    // 1 = 5.
    const quint32 last = number + quint32(count) - 1;
    if (last > quint32(maxSrdoNumber)) {
        warn(tr("SRDO count: SRDOs %1 to %2 reach beyond SRDO %3; at most %4 can be created from SRDO %1.")
                 .arg(number)
                 .arg(last)
                 .arg(maxSrdoNumber)
                 .arg(quint32(maxSrdoNumber) - number + 1));
        return false;
    }

    ServiceTemplate objects;
    if (!objects.open(this)) {
        // open(this) has already shown its warning box; this only adds a debug line.
        qDebug() << "SRDO Database failed";
        return false;
    }
    ObjectDataBase *templateDb = objects.database();
    constexpr quint8 tl = ServiceTemplate::templateLine;
    // Reports with the project database's reason and returns false for saveData to pass on.
    auto notWritten = [this](const QString &what) {
        ServiceTemplate::reportIncomplete(this, database, what);
        return false;
    };

    if (copyGfc) {
        if (!confirmOverwrite(line, gfcIndex))
            return false;
        if (!objects.copyLineObject(database, line, gfcIndex))
            return notWritten(QStringLiteral("0x1300"));
    }
    // 0x13FE and 0x13FF are copied only when absent, so no overwrite question is needed and
    // existing signature entries stay.
    for (const quint16 shared : {configurationValidIndex, signatureIndex})
        if (!database->hasIndex(line, shared) && !objects.copyLineObject(database, line, shared))
            return notWritten(QStringLiteral("0x%1").arg(shared, 4, 16, QLatin1Char('0')));

    for (quint32 m = number; m <= last; ++m) {
        const auto communication = quint16(gfcIndex + m);
        const auto mapping = quint16(communication + mappingOffset);
        // Both objects are confirmed before either is written, so a refusal leaves this SRDO
        // untouched while earlier SRDOs of the loop stay.
        if (!confirmOverwrite(line, communication) || !confirmOverwrite(line, mapping))
            return false;
        // Prepared inside the template's working copy, then copied over whole: without the
        // preparation the project would get the template's own objects.
        if (!templateDb->copyIndex(tl, templateCommunication, tl, communication)
            || !templateDb->copyIndex(tl, templateMapping, tl, mapping)) {
            // The failure happened in the template, so the reason comes from templateDb.
            ServiceTemplate::reportIncomplete(this, templateDb, tr("SRDO %1").arg(m));
            return false;
        }
        // Sub-indices 1..6 in order: 1 for transmit or 2 for receive, SCT and SRVT in decimal,
        // 254, then two COB-IDs; only SRDO 1 gets the node-relative formulas, every other SRDO
        // gets 0x80000000 in both.
        const QStringList values{
            transmit ? QStringLiteral("1") : QStringLiteral("2"),
            ServiceTemplate::decimalText(quint64(spSct->value())),
            ServiceTemplate::decimalText(quint64(spSrvt->value())),
            QStringLiteral("254"),
            m == 1 ? QStringLiteral("0xff + 2 * $NODEID") : QStringLiteral("0x80000000"),
            m == 1 ? QStringLiteral("0x100 + 2 * $NODEID") : QStringLiteral("0x80000000"),
        };
        for (int sub = 1; sub <= values.size(); ++sub)
            (void)templateDb->setSubIndexDefaultValue(tl, communication, quint8(sub), values.at(sub - 1));
        bool written = objects.copyLineObject(database, line, communication);
        // The mapping copy runs even when the communication copy failed.
        written = objects.copyLineObject(database, line, mapping) && written;

        // SRDO m gets a signature entry made after the first one there is.
        const QList<quint8> signatures = database->getSubIndexList(line, signatureIndex, 1);
        // The first listed entry serves as the pattern; nothing is added when the list is empty or
        // its first entry already is m.
        if (written && !signatures.isEmpty() && signatures.first() != m) {
            // The entry goes to sub-index m: SRDO 5 gets sub-index 5 of 0x13FF.
            written = database->copySubIndex(line, signatureIndex, signatures.first(), quint8(m));
            // The entry count names the highest sub-index.
            if (written && database->hasSubIndex(line, signatureIndex, 0)
                && Helper::toUInt32(database->getSubIndexDefaultValue(line, signatureIndex, 0)) < m)
                written = database->setSubIndexDefaultValue(line, signatureIndex, 0,
                                                            ServiceTemplate::decimalText(m));
        }
        if (!written)
            return notWritten(tr("SRDO %1").arg(m));
    }
    // Reloading locks the GFC box once 0x1300 has been written.
    loadData();
    return true;
}
