#pragma once

#include "database/objectdatabase.h"
#include "hwuiparser.h"

#include <QPointer>
#include <QWidget>

class DynamicHWTableModel;
class WidgetDelegate;

namespace Ui {
class DynamicHWSettingsForm;
}

// The hardware settings that a UI-definition file describes, one row each, with an editor per
// value. Check-box values are read from the project's GeneralSettings when a file is loaded;
// nothing is written back. The common settings page keeps it hidden and tells it the database
// and line; a file is named only through the debug line ("setpath <file>", "getpath").
class DynamicHWSettingsForm : public QWidget
{
    Q_OBJECT

public:
    explicit DynamicHWSettingsForm(QWidget *parent = nullptr);
    ~DynamicHWSettingsForm() override;

    void setDatabase(ObjectDataBase *db, quint8 line);
    void setUIDefinitionFile(const QString &fileName);
    QList<HWUIParser::ItemData> items() const { return loaded; }

public Q_SLOTS:
    void on_pushButton_clicked();

private:
    Ui::DynamicHWSettingsForm *ui;
    QPointer<ObjectDataBase> database;
    QString path;
    QList<HWUIParser::ItemData> loaded;
    quint8 line = 0;
    QPointer<DynamicHWTableModel> model;
    QPointer<WidgetDelegate> delegate;
};
