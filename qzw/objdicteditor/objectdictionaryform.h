#pragma once

#include "basemainform.h"

#include <QPointer>

class BaseTreeForm;
class IndexForm;
class ManufacturerSegmentForm;
class SubIndexForm;
class QAction;
class QLineEdit;
class QMenu;
class QSplitter;
class QTreeWidgetItem;
class VorlinTreeWidget;

// The page "CANopen Object Dictionary": the objects of one CANopen line as a tree of segments,
// objects and sub-objects, a filter above it and one editor at the right. The tree follows the
// project's change sets item by item and is rebuilt only on a line change or a whole-project
// change. Tree items carry only their text; numbers are read back from it.
class ObjectDictionaryForm : public BaseMainForm
{
    Q_OBJECT

public:
    explicit ObjectDictionaryForm(QWidget *parent = nullptr);
    ~ObjectDictionaryForm() override;

    bool setProfileDatabase(ObjectDataBase *db);
    // Sets the expert flag without refreshing anything (the J1939 line with CiA 510 server).
    void setExpertFlag(bool flag) { expertMode = flag; }
    void setMultiLine(bool on) { multiLine = on; }
    bool isMultiLine() const { return multiLine; }

    void handleEditAction(int action) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The edit gate: in expert mode every index but 0, otherwise the manufacturer range.
    bool passesEditGate(quint16 index) const;

    quint8 getCurrentLine() const { return currentLine; }
    quint16 getCurrentIndex() const { return currentIndex; }
    quint8 getCurrentSubIndex() const { return currentSubIndex; }
    bool isExpertMode() const { return expertMode; }
    // The editor at the right.
    BaseTreeForm *treeForm() const;
    VorlinTreeWidget *tree() const { return treeWidget; }

    bool profileLoaded = false;

    // Reads the number at the start of an item text ("0x2000 - Name" or "3 - Name"); 0 for none.
    static quint16 indexFromItemText(const QString &text);
    static quint8 subIndexFromItemText(const QString &text) { return quint8(indexFromItemText(text)); }

    // Fills menu with the tree's context menu for the current item (empty when it has none);
    // on a sub-object it first opens that sub-object's form.
    void prepareContextMenu(QMenu *menu);
    // The context-menu action of that caption; null for none.
    QAction *treeAction(const QString &caption) const;

public Q_SLOTS:
    void lineHandle(quint8 line);
    void handleExpertMode(bool active) override;
    void saveData() override;
    void updateData(ObjectDataBase::ChangeSet modification) override;
    void gotoIndex(ushort index);
    void gotoSubIndex(ushort index, uchar subIndex);
    void updateAllTree();

    void on_treeWidget_itemActivated(QTreeWidgetItem *item, int column);
    void on_treeWidget_itemClicked(QTreeWidgetItem *item, int column);
    void on_leFilter_textChanged(const QString &text);

    // The tree's edit commands; they act on the current or the selected items.
    void displayContextMenu(const QPoint &position);
    void deleteIndex();
    void deleteSub();
    void duplicateIndex();
    void duplicateSub();
    void addSpecificSub();
    void copyIndex();
    void pasteIndex();
    void pasteIndexAt();
    void cutIndex();
    void handleHiddenExtraCommand();
    void clearSegment();
    void insertSubGapBefore();
    void insertSubGapAfter();
    void moveSubTo();

private:
    enum ItemKind { NoItem = 0, SegmentItem = 1, ObjectItem = 2, SubObjectItem = 3 };
    enum SegmentKind { CommunicationSegment = 0, ManufacturerSegment = 1, DeviceProfileSegment = 2 };

    int currentItemKind() const;
    quint16 currentItemIndex() const;

    void showIndexForm(quint16 index);
    void showSubIndexForm(quint16 index, quint8 subIndex);
    void showSegmentForm(int kind);
    void closeTreeForm();
    void discardTreeForm();
    // Saves and deletes the editor at the right; the caller puts the next one in its place.
    void releaseTreeForm(bool save);
    void placeTreeForm(BaseTreeForm *form);
    QString openTabText() const;
    static bool isManufacturerIndex(quint16 index);
    static bool metaDataSetting();

    void refreshIndexItem(quint16 index);
    void refreshSubIndexItem(quint16 index, quint8 subIndex);
    void removeSubIndexItem(quint16 index, quint8 subIndex);
    QTreeWidgetItem *findObjectItem(quint16 index) const;
    QTreeWidgetItem *segmentItemFor(quint16 index) const;
    QString objectText(quint16 index, const QString &name) const;
    QString subObjectText(quint16 index, quint8 subIndex) const;
    void addObjectItems(QTreeWidgetItem *segment, quint16 from, quint16 to, int segmentNumber);

    void createActions();
    // An item's object index and sub-index; false when it is no sub-object item.
    static bool subObjectOf(const QTreeWidgetItem *item, quint16 &index, quint8 &subIndex);
    // The object indices of the selected object items, in selection order.
    QList<quint16> selectedObjects() const;
    bool confirmDeletion(int count);
    bool isArrayOrRecord(quint16 index);
    // Sub-index 0 of an ARRAY or RECORD: its value becomes the highest sub-index. False when
    // that could not be written.
    bool updateEntryCount(quint8 line, quint16 index);
    // Sub-index 0's value plus delta, as a decimal number; false when it could not be written.
    bool shiftEntryCount(quint16 index, int delta);
    // Tells the user that a command could not change the project, with the database's reason.
    void reportFailure(const QString &text);
    bool duplicateSubObject(quint16 index, quint8 subIndex);
    // After an edit that removed sub-objects of indices: names the PDO and SRDO mapping
    // entries of the line left mapping nothing and offers to remove them.
    void offerDanglingMappingRemoval(quint8 line, const QList<quint16> &indices);
    bool copyCurrentIndex();
    // Deletes one object, in every line when it is kept in every line; false (the user told)
    // when it could not be deleted.
    bool removeObject(quint16 index);
    // The first index from start on that is free in every given line; 0 when there is none.
    quint16 freeIndexFrom(quint16 start, const QList<quint8> &lines);
    QList<quint8> projectLinesBut(quint8 line);
    // The index range of a segment item; false for the variable segments and other items.
    bool segmentRange(const QTreeWidgetItem *item, quint16 &first, quint16 &last) const;

    quint8 currentLine = 0;
    quint16 currentIndex = 0;
    quint8 currentSubIndex = 255;
    bool expertMode = true;
    QPointer<ObjectDataBase> profileDatabase;
    QPointer<IndexForm> indexForm;
    QPointer<SubIndexForm> subIndexForm;
    QPointer<ManufacturerSegmentForm> segmentForm;
    // Communication, manufacturer, device profile, network variable, gateway variable.
    QTreeWidgetItem *segments[5] = {};
    QList<QPointer<QAction>> actions;

    QSplitter *splitter = nullptr;
    QLineEdit *leFilter = nullptr;
    VorlinTreeWidget *treeWidget = nullptr;
};
