#pragma once

#include "database/objectdatabase.h"

#include <QDialog>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

class QDialogButtonBox;
class QLineEdit;
class QListView;
class QRadioButton;

// Keeps the rows whose text contains the filter text, ignoring case.
class PgnFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PgnFilterModel(QObject *parent = nullptr);
    ~PgnFilterModel() override = default;

    void setFilterString(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString filterString;
};

// Lists the PGNs of the built-in J1939 reference project with the NMEA 2000 PGNs merged in,
// and copies the chosen one with all its SPNs into a line of the open project.
class PGNImportDialog : public QDialog
{
    Q_OBJECT

public:
    static const QString j1939Reference;
    static const QString nmea2000Reference;

    explicit PGNImportDialog(QWidget *parent = nullptr);

    // Opens the reference projects and builds the list, once per dialog.
    void setDatabase(ObjectDataBase *projectDatabase);
    void setTransmit(bool transmit);
    // Other reference files than the built-in ones (for tests); before setDatabase.
    void setReferenceFiles(const QString &j1939, const QString &nmea2000);

    // The project line that receives the copy.
    uchar line = 0;

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_edtFilter_textChanged(const QString &arg1);
    void on_edtFilter_textEdited(const QString &arg1);

private:
    void fillList();

    QLineEdit *edtFilter;
    QListView *listView;
    QRadioButton *rbTx;
    QRadioButton *rbRx;
    QDialogButtonBox *buttonBox;

    QPointer<ObjectDataBase> projectDatabase;
    QPointer<ObjectDataBase> referenceDatabase;
    QString filterText;
    QStandardItemModel listModel;
    QPointer<PgnFilterModel> filterModel;
    QString j1939Path;
    QString nmea2000Path;
};
