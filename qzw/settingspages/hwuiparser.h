#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Reads a hardware UI-definition file: an INI file with one section per hardware setting (its
// editor kind, label, the GeneralSettings item holding its value, texts) and, for a setting
// with fixed values, an array "<section>_values" of choices. The section "generalinfo" is not
// a setting.
class HWUIParser
{
public:
    enum ItemType { Checkbox = 0, List = 1, Entry = 2 };

    struct ChoiceData
    {
        QString dbValue;
        QString define;
        QString description;
    };

    struct ItemData
    {
        ItemType type = Entry;
        QString visualName;
        QString dbKey;
        QString define;
        QString description;
        QString extendedDescription;
        QString required;
        QVariant value;
        QVariant defaultValue;
        bool multi = false;
        QList<ChoiceData> choices;
    };

    // Replaces the items by those of fileName. Always true: a missing or unreadable file has
    // no sections and gives no items, and a section without a known type is no setting.
    bool setUIFileAndParse(const QString &fileName);
    QList<ItemData> items() const { return parsed; }

private:
    QList<ItemData> parsed;
};
