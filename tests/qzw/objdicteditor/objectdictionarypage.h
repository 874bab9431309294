#pragma once

#include "objectdictionaryform.h"
#include "projectfixture.h"
#include "vorlintreewidget.h"

// The object dictionary page on a fresh project, with look-ups of its tree items by text.
struct Page
{
    ProjectFixture project;
    ObjectDictionaryForm page;

    bool open(std::initializer_list<quint8> lines = {0})
    {
        return project.open(lines) && page.setDatabase(&project.db);
    }

    QStringList topLevelTexts() const
    {
        QStringList texts;
        for (int i = 0; i < page.tree()->topLevelItemCount(); ++i)
            texts << page.tree()->topLevelItem(i)->text(0);
        return texts;
    }

    QTreeWidgetItem *item(const QString &prefix) const
    {
        return page.tree()->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive).value(0);
    }

    QStringList childTexts(const QString &prefix) const
    {
        QStringList texts;
        if (QTreeWidgetItem *parent = item(prefix))
            for (int i = 0; i < parent->childCount(); ++i)
                texts << parent->child(i)->text(0);
        return texts;
    }

    // The item of the sub-index below the object item whose text starts with objectPrefix.
    QTreeWidgetItem *subItem(const QString &objectPrefix, int subIndex) const
    {
        QTreeWidgetItem *parent = item(objectPrefix);
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0).startsWith(QStringLiteral("%1 - ").arg(subIndex)))
                return parent->child(i);
        return nullptr;
    }

    // Selects the items in this order; the first becomes the current item.
    void select(const QList<QTreeWidgetItem *> &items)
    {
        page.tree()->clearSelection();
        if (!items.isEmpty())
            page.tree()->setCurrentItem(items.first());
        for (QTreeWidgetItem *selected : items)
            selected->setSelected(true);
    }
};
