#pragma once

#include "database/objectdatabase.h"
#include "exchange/objectimporter.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include <memory>

class BaseDataImporter;
class ObjectDataBase;
class QProgressDialog;
namespace Ui {
class LineImportDialog;
}

// Brings entries of a file into one J1939 or raw-CAN line: a read runs the file's importer in
// its worker thread into the staging line 255 and lists what arrived (red where the project
// line has it); an import copies the chosen entries into the line under the chosen direction
// and implementation. The dialog never waits for a read: it ends when progress 100 arrives.
// Modeless; deletes itself when closed. The J1939 and raw-CAN dialogs differ only in what
// they list and copy.
class LineImportDialog : public QDialog
{
    Q_OBJECT

public:
    ~LineImportDialog() override;

    bool setDatabase(ObjectDataBase *database);
    bool setImportDatabase(ObjectDataBase *database);
    bool setLine(quint8 line);
    quint8 line() const { return targetLine; }

    // Why a J1939 SPN (j1939) or raw-CAN data element cannot be generated with the
    // implementation it has; empty when it can. The same rules as the model check.
    static QString generationProblem(const ObjectDataBase::SPN &signal, bool j1939);

public Q_SLOTS:
    void on_btnSelectFile_clicked();
    void on_btnRead_clicked();
    void on_btnImport_clicked();
    void on_btnCancel_clicked();
    void progressHandler(uchar progress);
    void on_cbTypes_activated(int index);
    void on_leFilter_textChanged(QString arg1);
    void importErrorHandler(QString errorString);

protected:
    // What a line of the kind holds: texts, files, and the entries listed and copied.
    struct Kind
    {
        QString entries;          // "PGNs" or "CAN-IDs"
        QString readText;         // "%1 PGNs read."
        QString readRedText;      // the same with %2 entries the line has
        QString importedText;     // "%1 PGNs imported."
        QString directionText;    // asked for when no import direction is chosen
        QString settingKey;       // application setting of the last file chosen
        QString fileFilter;
        ImportTarget target;
        bool usesRange;           // range and source line reach the importer
    };

    LineImportDialog(const Kind &kind, QWidget *parent);

    virtual QList<quint32> entryList(ObjectDataBase *database, quint8 line, quint8 direction) const = 0;
    virtual QString entryName(ObjectDataBase *database, quint8 line, quint32 number, quint8 direction) const = 0;
    // written receives the entry's signals as the copy wrote them.
    virtual bool copyEntry(quint32 number, quint8 sourceDirection, quint8 direction, quint8 implementation,
                           QList<ObjectDataBase::SPN> &written) = 0;
    // "<entry> <signal>: <reason>" for each signal of an entry, as written, that cannot be
    // generated as its implementation stands.
    virtual QStringList ungeneratableSignals(quint32 number, const QList<ObjectDataBase::SPN> &written) const = 0;

    // Around the copy of the chosen entries: a dialog may read the staging line whole once
    // instead of row by row per entry.
    virtual void beginCopy() {}
    virtual void endCopy() {}

    Ui::LineImportDialog *ui;
    QPointer<ObjectDataBase> projectDatabase;
    QPointer<ObjectDataBase> importDatabase;

private:
    void showBox(QMessageBox::Icon icon, const QString &text, const QString &informativeText = QString(),
                 const QStringList &details = QStringList());
    // Lists what the finished read staged, red where the project line has it.
    void listRead();
    // Forgets what the last read listed: no list, no count, nothing Import could take.
    void dropRead();
    // Why Import cannot take anything now; empty when it can.
    QString importBlocked() const;
    // Import is on only for a finished read that listed entries, while the path names its file.
    void updateImportButton();

    const Kind kind;
    quint8 targetLine = 0;
    quint8 listDirection = 0;
    std::unique_ptr<BaseDataImporter> importer;
    // The file of the running read, or of the finished one Import takes from; empty while no
    // read offers anything.
    QString readPath;
    // What the running read reported; shown in one box when it ends.
    QStringList readRemarks;
    QPointer<QProgressDialog> busyDialog;
};

// Imports PGNs with their SPNs into a J1939 line.
class J1939ProjectImportDialog : public LineImportDialog
{
    Q_OBJECT

public:
    explicit J1939ProjectImportDialog(QWidget *parent = nullptr);

protected:
    QList<quint32> entryList(ObjectDataBase *database, quint8 line, quint8 direction) const override;
    QString entryName(ObjectDataBase *database, quint8 line, quint32 number, quint8 direction) const override;
    bool copyEntry(quint32 number, quint8 sourceDirection, quint8 direction, quint8 implementation,
                   QList<ObjectDataBase::SPN> &written) override;
    void beginCopy() override;
    void endCopy() override;
    QStringList ungeneratableSignals(quint32 number, const QList<ObjectDataBase::SPN> &written) const override;
};

// Imports CAN-IDs with their data elements into a raw-CAN line, from DBC files.
class RawCANProjectImportDialog : public LineImportDialog
{
    Q_OBJECT

public:
    explicit RawCANProjectImportDialog(QWidget *parent = nullptr);

protected:
    QList<quint32> entryList(ObjectDataBase *database, quint8 line, quint8 direction) const override;
    QString entryName(ObjectDataBase *database, quint8 line, quint32 number, quint8 direction) const override;
    bool copyEntry(quint32 number, quint8 sourceDirection, quint8 direction, quint8 implementation,
                   QList<ObjectDataBase::SPN> &written) override;
    QStringList ungeneratableSignals(quint32 number, const QList<ObjectDataBase::SPN> &written) const override;
};
