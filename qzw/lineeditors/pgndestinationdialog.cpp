#include "pgndestinationdialog.h"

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
    QMetaObject::connectSlotsByName(this);
}

void PgnDestinationDialog::setTransmit(bool on)
{
    (on ? rbTX : rbRX)->setChecked(true);
}

void PgnDestinationDialog::on_buttonBox_accepted()
{
    name = edtName->text();
    bool ok = false;
    destinationPGN = edtObject->text().toInt(&ok, 0);
    if (!ok)
        destinationPGN = 0;
    transmit = rbTX->isChecked();
    done(QDialog::Accepted);
}

void PgnDestinationDialog::on_buttonBox_rejected()
{
    destinationPGN = 0;
    done(QDialog::Rejected);
}
