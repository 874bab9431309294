/*
 * Builds the paste-destination form in code and lets connectSlotsByName bind the OK and Cancel
 * handlers through the object name buttonBox. OK parses the typed number and keeps the dialog open
 * when it is refused. Only on success does it store the name, the number and the direction for the
 * getters. Cancel stores 0, so callers can tell it apart from the initial -1.
 */
#include "pgndestinationdialog.h"

#include "addpgndialog.h"
#include "guihelper.h"
#include "helper.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

PgnDestinationDialog::PgnDestinationDialog(const QString &name, int pgn, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PgnDestinationDialog"));
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr("Select Paste destination ..."));
    resize(329, 157);
    setMinimumSize(200, 90);
    setMaximumSize(800, 300);
    auto *layout = new QVBoxLayout(this);
    // Each row right-aligns its label and makes the field its buddy, so the label's mnemonic
    // focuses the field. The field is named for accessibility from the trimmed label, e.g. "
    // Destination PGN:" becomes "Destination PGN:".
    const auto row = [this, layout](const QString &text, QWidget *field) {
        auto *line = new QHBoxLayout;
        auto *label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(field);
        field->setAccessibleName(text.trimmed());
        line->addWidget(label);
        line->addWidget(field);
        layout->addLayout(line);
    };
    edtName = new QLineEdit(name, this);
    edtName->setObjectName(QStringLiteral("edtName"));
    row(tr("PGN name"), edtName);
    edtObject = new QLineEdit(QString::number(pgn), this);
    edtObject->setObjectName(QStringLiteral("edtObject"));
    row(tr(" Destination PGN:"), edtObject);
    auto *directions = new QHBoxLayout;
    rbTX = new QRadioButton(tr("Transmit"), this);
    rbTX->setObjectName(QStringLiteral("rbTX"));
    rbRX = new QRadioButton(tr("Receive"), this);
    rbRX->setObjectName(QStringLiteral("rbRX"));
    directions->addWidget(rbTX);
    directions->addWidget(rbRX);
    layout->addLayout(directions);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    // Needs the object names set above; without them on_buttonBox_accepted and
    // on_buttonBox_rejected are never connected.
    QMetaObject::connectSlotsByName(this);
}

// Both radios share this dialog as parent, so checking one clears the other by auto-exclusivity.
void PgnDestinationDialog::setTransmit(bool on)
{
    (on ? rbTX : rbRX)->setChecked(true);
}

void PgnDestinationDialog::on_buttonBox_accepted()
{
    // A PGN has 18 bits; anything else (-1 is the page's "no PGN") is refused where it is
    // typed, and the dialog stays open for a correction.
    bool ok = false;
    const quint64 typed = Helper::toUnsignedAtMost(edtObject->text(), AddPGNDialog::pgnMaximum, &ok);
    if (!ok) {
        GuiHelper::showMessageBox(this, windowTitle(),
                                  tr("The destination PGN %1 is refused.").arg(edtObject->text().trimmed()),
                                  tr("A PGN is a number from 0 to 0x3FFFF (0 to 262143)."), QMessageBox::Ok,
                                  QMessageBox::Warning);
        edtObject->setFocus();
        return;
    }
    name = edtName->text();
    destinationPGN = int(typed);
    // With neither radio checked this stores false, so OK then means receive.
    transmit = rbTX->isChecked();
    done(QDialog::Accepted);
}

void PgnDestinationDialog::on_buttonBox_rejected()
{
    destinationPGN = 0;
    done(QDialog::Rejected);
}
