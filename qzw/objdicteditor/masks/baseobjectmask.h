#pragma once

#include "basetreeform.h"

// Base of every object mask, service creator and device-profile page. Its creator sets line,
// database (and, for a profile page, the index) before loadData; a mask reads and writes only
// through the database and never reacts to change notifications itself.
class BaseObjectMask : public BaseTreeForm
{
    Q_OBJECT

public:
    // Line 240 stands for "no line yet"; masks start outside expert mode.
    static constexpr quint8 noLine = 240;

    explicit BaseObjectMask(QWidget *parent = nullptr);

    // A null database is refused and the previous one stays.
    bool setDatabase(ObjectDataBase *db);
    bool setLine(quint8 maskLine);
    bool setIndex(quint16 objectIndex);
    void setServiceMode(bool on) { serviceMode = on; }

    quint16 getIndex() const { return index; }
    bool isServiceMode() const { return serviceMode; }
    ObjectDataBase *getDatabase() const { return database; }

    // Asks before a service creator replaces an existing object; true at once when the line
    // lacks the object, false when the user cancels.
    bool confirmOverwrite(quint8 targetLine, quint16 targetIndex);
    // Selects the first item whose data is value; row gets its position, or the item count.
    static bool selectComboItemByValue(QComboBox *box, int value, int *row);

public Q_SLOTS:
    void setExpertFlag(bool flag) { expertFlag = flag; }

protected:
    quint16 index = 0;
    bool serviceMode = false;
};
