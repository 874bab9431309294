#pragma once

#include <QObject>

class BaseObjectMask;
class QWidget;

// Picks the mask of an object index (0x6000 also by the line's device profile). Indices whose
// mask is not part of this build get none.
class ObjectClassFactory : public QObject
{
    Q_OBJECT

public:
    explicit ObjectClassFactory(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // A new mask with its index set, or null. The line does not decide anything.
    static BaseObjectMask *createMask(quint8 line, quint16 index, quint16 deviceProfile, QWidget *parent);
};
