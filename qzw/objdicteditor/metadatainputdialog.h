#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the key and value of a new metadata entry. The form that owns it says whether the
// typed key is taken already; "Ok" is offered only for a key that is neither empty nor taken.
// A cancelled dialog keeps what was typed for the next time.
class MetaDataInputDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MetaDataInputDialog(QWidget *parent = nullptr);

    // The typed texts; the fields are emptied afterwards.
    void getKeyValue(QString &key, QString &value);
    void setKeyExists(bool exists);
    QString key() const;

Q_SIGNALS:
    void keyChanged(const QString &key);

public Q_SLOTS:
    void on_edtKey_textChanged(const QString &arg1);
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *label = nullptr;
    QLineEdit *edtKey = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *edtValue = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    bool keyExists = false;
};
