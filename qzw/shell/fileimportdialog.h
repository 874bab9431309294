#pragma once

#include "exchange/objectimporter.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class BaseDataImporter;
class ObjectDataBase;
class QProgressDialog;
namespace Ui {
class FileImportDialog;
}

// Brings CANopen objects from a file into one project line: the file is read into the staging
// line 255 of the import database by its importer in a worker thread; the user picks objects
// from the list and imports them with an index offset, a highest sub-index and the chosen
// implementation. Modeless; deletes itself when closed.
class FileImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FileImportDialog(QWidget *parent = nullptr);
    ~FileImportDialog() override;

    bool setDatabase(ObjectDataBase *database);
    bool setImportDatabase(ObjectDataBase *database);
    bool setLine(quint8 line);
    quint8 line() const { return targetLine; }

    // Each answers false when the object or a sub-object could not be read or written.
    // Sub-objects of one project object become application variables (varname from names).
    bool convertToApplicationVariables(quint8 line, quint16 index);
    // Sub-objects of one project object become managed variables, strings and domains
    // application variables, read-only strings managed constants.
    bool convertToManagedVariables(quint8 line, quint16 index);
    // Sub-index 0 of an imported ARRAY or RECORD counts its sub-objects.
    bool updateSubIndexCount(quint8 line, quint16 index);
    // Objects of the dialog's line forget what the EnergyBus wizard marked; one that keeps its
    // marks would be deleted by the next EnergyBus Apply.
    bool clearWizardMarks(quint16 index);

    // The variable-name rule: simplified, blanks become "_", "-" dropped, lower case.
    static QString variableName(const QString &text);

public Q_SLOTS:
    void setExpertMode(bool expertModeActive);
    void on_btnSelectFile_clicked();
    void on_btnRead_clicked();
    void on_btnImport_clicked();
    void on_btnCancel_clicked();
    void progressHandler(uchar progress);
    void on_edtFilePath_textChanged(QString arg1);
    void checkProgressNeeded();
    void importErrorString(QString errorString);
    void on_cbZVQP_currentIndexChanged(int index);

private:
    void applySuffixOptions(const QString &path);
    void setOptionText(const QString &text);
    void showFileError(const QString &informativeText);
    // Marks the listed objects that the import would replace, at their index plus the offset.
    void markPresentObjects();
    // Ends the read before: its worker thread has ended before it is freed.
    void releaseImporter();
    // Forgets what the last read listed: no list, no count, nothing Import could take.
    void dropRead();
    // Import is on only for a finished read that offers something, while the path names its file.
    void updateImportButton();
    // Why Import cannot take anything now; empty when it can.
    QString importBlocked() const;

    Ui::FileImportDialog *ui;
    QPointer<ObjectDataBase> projectDatabase;
    QPointer<ObjectDataBase> importDatabase;
    quint8 targetLine = 0;
    // The index range of the last read: the list offers only its objects.
    quint16 readFirst = 0;
    quint16 readLast = 0xFFFF;
    // The importer's remark on what lay outside the range of the last read.
    QString rangeRemark;
    // The file of the finished read that Import takes from; empty while no read offers one.
    QString readPath;
    std::unique_ptr<BaseDataImporter> importer;
    QPointer<QProgressDialog> busyDialog;
};
