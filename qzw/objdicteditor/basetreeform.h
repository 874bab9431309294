#pragma once

#include "database/objectdatabase.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

class MetaDataForm;
class QComboBox;
class QTabWidget;

// Base of every editor at the right of the object tree and of every object mask. The holder
// hands over line, databases and expert flag, calls loadData, and calls saveData when the user
// leaves the editor, then deletes it. loadData takes what it read as the reference; saveData
// writes only what differs from it. Editors never reload on change notifications themselves.
class BaseTreeForm : public QWidget
{
    Q_OBJECT

public:
    explicit BaseTreeForm(QWidget *parent = nullptr);
    ~BaseTreeForm() override;

    // True when nothing differed or every write succeeded; false when a write failed or no
    // project database is set.
    virtual bool saveData() = 0;
    // False, changing nothing, when no project database is set.
    virtual bool loadData() = 0;

    void setMetaDataVisible(bool visible) { showMetaData = visible; }

    // "-" (value 0) and every data type an editor may offer, value = the type's code.
    static QList<QPair<QString, QVariant>> dataTypeChoices();
    // Appends dataTypeChoices() to the box.
    static void fillDataTypeComboBox(QComboBox *box);
    // The first item whose data equals value becomes current; without one nothing changes.
    static void selectComboItemByData(QComboBox *box, const QVariant &value);
    // Whether the object has a mask of its own (the factory's indices, 0x6000 for any profile).
    static bool hasIndexMask(quint16 index);

    // Rewrites the length byte of every PDO mapping entry of the form's line that maps the
    // sub-object; false when a write failed.
    bool updateMappingLength(quint16 index, quint8 subIndex, quint8 bitLength);
    // Copies one sub-object of line into the other project lines up to 32, fixing the mapping
    // lengths there when its data type changed. All lines or none; a refusal is shown with
    // the database's reason and answers false.
    bool copySubIndexToOtherLines(quint8 line, quint16 index, quint8 subIndex);

    quint8 getLine() const { return line; }
    bool isExpert() const { return expertFlag; }

protected:
    // Adds the "Meta data" tab on the first load that the show-metadata flag asks for.
    void addMetaDataTab(QTabWidget *tabs);
    // The map a save writes: the editor's when there is one, else the one loaded.
    ObjectDataBase::MetadataMap editedMetaData(const ObjectDataBase::MetadataMap &loaded) const;

    QPointer<ObjectDataBase> database;
    QPointer<ObjectDataBase> profileDatabase;
    quint8 line = 0;
    bool expertFlag = true;
    // The data type the last loadData found: a save recognises a changed type against it.
    quint16 dataType = 0;
    QPointer<MetaDataForm> metaDataEditor;
    bool showMetaData = false;
};
