/*
 * Asks for one metadata key and value. OK is enabled only through setKeyExists, when the key is
 * not empty and the owner reports that it is new. Each key edit emits keyChanged so the owner can
 * answer. getKeyValue hands over both texts and clears the fields. On a language change all texts
 * are set again, and the kept keyExists flag restores the info line.
 */
#include "metadatainputdialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MetaDataInputDialog::MetaDataInputDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MetaDataInputDialog"));
    auto *layout = new QVBoxLayout(this);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    edtKey = new QLineEdit(this);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    label->setBuddy(edtKey);
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    label_2->setBuddy(edtValue);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    for (QWidget *widget : {static_cast<QWidget *>(label), static_cast<QWidget *>(edtKey),
                            static_cast<QWidget *>(label_2), static_cast<QWidget *>(edtValue),
                            static_cast<QWidget *>(lblInfo)})
        layout->addWidget(widget);
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    retranslate();
    // The key starts empty, so OK starts disabled.
    btnOk->setEnabled(false);
    // Binds the on_edtKey_textChanged, on_btnOk_clicked and on_btnCancel_clicked slots through the
    // object names set above.
    QMetaObject::connectSlotsByName(this);
}

void MetaDataInputDialog::retranslate()
{
    setWindowTitle(tr("Dialog"));
    label->setText(tr("Key"));
    edtKey->setAccessibleName(tr("Key"));
    label_2->setText(tr("Value"));
    edtValue->setAccessibleName(tr("Value"));
    // The info text is rebuilt from the kept flag, so a language change keeps the warning in step
    // with the last answer.
    lblInfo->setText(keyExists ? tr("Key exists already") : QString());
    btnOk->setText(tr("Ok"));
    btnCancel->setText(tr("Cancel"));
}

void MetaDataInputDialog::getKeyValue(QString &key, QString &value)
{
    key = edtKey->text();
    value = edtValue->text();
    // Clearing the key emits textChanged with empty text, which disables OK and emits keyChanged
    // again.
    edtKey->clear();
    edtValue->clear();
}

QString MetaDataInputDialog::key() const
{
    return edtKey->text();
}

void MetaDataInputDialog::setKeyExists(bool exists)
{
    keyExists = exists;
    lblInfo->setText(exists ? tr("Key exists already") : QString());
    // For example, a new non-empty key enables OK, while an existing key or an empty field
    // disables it.
    btnOk->setEnabled(!exists && !edtKey->text().isEmpty());
}

void MetaDataInputDialog::on_edtKey_textChanged(const QString &arg1)
{
    // Only disables OK here. Enabling depends on the receiver of keyChanged calling setKeyExists,
    // so without one OK stays disabled.
    if (arg1.isEmpty())
        btnOk->setEnabled(false);
    Q_EMIT keyChanged(arg1);
}

void MetaDataInputDialog::on_btnOk_clicked()
{
    accept();
}

void MetaDataInputDialog::on_btnCancel_clicked()
{
    reject();
}

void MetaDataInputDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Moves focus to the key field on every show, after the base class has shown the dialog.
    edtKey->setFocus();
}

void MetaDataInputDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}
