#pragma once

#include "basetreeform.h"

class BaseObjectMask;
class QCommandLinkButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The page a segment of the object tree opens: it adds objects to the line, as a new empty
// object, as a copy of a profile-database object, or as a whole CANopen service made by a
// service creator. Every addition is written at once; saveData writes nothing.
class ManufacturerSegmentForm : public BaseTreeForm
{
    Q_OBJECT

public:
    explicit ManufacturerSegmentForm(QWidget *parent = nullptr);
    ~ManufacturerSegmentForm() override;

    // Set by the page before init: whether the profile database finished loading.
    void setProfileLoaded(bool loaded) { profileLoaded = loaded; }
    bool init(quint8 line, ObjectDataBase *db, ObjectDataBase *profileDb, bool expert);
    void setSegmentStart(quint16 index) { segmentStart = index; }
    quint16 getSegmentStart() const { return segmentStart; }

    bool saveData() override { return true; }
    bool loadData() override;

    // The names of the service list, in its order; "-" chooses none.
    static QStringList serviceNames();
    // The creator of a service; every listed service but "-" has one, "-" gives null.
    static BaseObjectMask *createServiceCreator(const QString &service, QWidget *parent);
    // The creator shown, if any.
    BaseObjectMask *serviceCreator() const;

public Q_SLOTS:
    void on_commandLinkButton_clicked();
    void on_btnAdd_clicked();
    void on_btnAddService_clicked();
    void on_cbCoService_textActivated(const QString &text);

private:
    void buildWidgets();
    void fillObjectList();
    static void warn(const QString &text);
    // An imported array or record counts its sub-indices itself unless its index keeps the
    // profile's count (error history, SRDO and PDO mappings, the signature).
    static bool keepsImportedCount(quint16 index);

    quint16 segmentStart = 0x2000;
    bool profileLoaded = false;

    QLineEdit *lineEdit = nullptr;
    QComboBox *comboBox = nullptr;
    QCommandLinkButton *commandLinkButton = nullptr;
    QLabel *label_2 = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QLabel *lblLastFileName = nullptr;
    QComboBox *cbObjectList = nullptr;
    QPushButton *btnAdd = nullptr;
    QComboBox *cbCoService = nullptr;
    QPushButton *btnAddService = nullptr;
    QStackedWidget *stackedWidget = nullptr;
};
