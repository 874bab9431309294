#include "dynamichwsettingsform.h"

#include "dynamichwtablemodel.h"
#include "helper.h"
#include "ui_dynamichwsettingsform.h"
#include "widgetdelegate.h"

#include <QDebug>
#include <QHeaderView>

DynamicHWSettingsForm::DynamicHWSettingsForm(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DynamicHWSettingsForm)
{
    ui->setupUi(this);
    model = new DynamicHWTableModel(this);
    delegate = new WidgetDelegate(this);
    ui->tblViewDynamic->setAlternatingRowColors(true);
    ui->tblViewDynamic->setModel(model);
    ui->tblViewDynamic->setColumnWidth(DynamicHWTableModel::LineColumn, 310);
    ui->tblViewDynamic->setColumnWidth(DynamicHWTableModel::ItemColumn, 120);
    ui->tblViewDynamic->horizontalHeader()->setStretchLastSection(true);
    ui->tblViewDynamic->setItemDelegateForColumn(DynamicHWTableModel::ValueColumn, delegate);
    // The debug line starts with the load command already typed, so only a file name has to be
    // added before the button is pressed.
    ui->leDebug->setText(QStringLiteral("setpath "));
}

DynamicHWSettingsForm::~DynamicHWSettingsForm()
{
    delete ui;
}

void DynamicHWSettingsForm::setDatabase(ObjectDataBase *db, quint8 newLine)
{
    database = db;
    // A null database is stored and returns before the line changes, so the model keeps its
    // earlier line.
    if (!database)
        return;
    line = newLine;
    if (model)
        model->setLine(line);
    // Counts the node-list entries below 240, and fewer than two hide the line column: {1, 250}
    // counts 1 and hides it, while {1, 2, 250} counts 2.
    int lines = 0;
    for (quint8 node : database->getNodeList())
        if (node < 240)
            ++lines;
    if (lines < 2)
        ui->tblViewDynamic->hideColumn(DynamicHWTableModel::LineColumn);
    ui->tblViewDynamic->setColumnWidth(DynamicHWTableModel::LineColumn, 40);
}

void DynamicHWSettingsForm::setUIDefinitionFile(const QString &fileName)
{
    qDebug() << Q_FUNC_INFO;
    path = fileName;
    if (!model)
        return;
    HWUIParser parser;
    // A file that fails to parse keeps the items of the previous file, whose check-box values are
    // read again below.
    if (parser.setUIFileAndParse(fileName))
        loaded = parser.items();
    for (HWUIParser::ItemData &item : loaded) {
        if (item.type != HWUIParser::Checkbox)
            continue;
        // Without a project the file's defaults stand.
        if (database && item.multi)
            item.value = Helper::toDecimal(database->getGeneralSettingForLine(item.dbKey, line)) == 1;
        else if (database && database->hasGeneralSetting(item.dbKey))
            item.value = Helper::toDecimal(database->getGeneralSetting(item.dbKey)) == 1;
        else
            item.value = item.defaultValue;
        qDebug() << item.visualName << item.dbKey << item.multi << item.value;
    }
    model->setUIModel(loaded);
    for (int row = 0; row < model->rowCount(); ++row)
        ui->tblViewDynamic->openPersistentEditor(model->index(row, DynamicHWTableModel::ValueColumn));
}

void DynamicHWSettingsForm::on_pushButton_clicked()
{
    const QString text = ui->leDebug->text();
    // Only the first and last space-separated words count: "setpath a.ui" loads a.ui, and a path
    // containing spaces passes only its last word.
    const QStringList parts = text.split(QLatin1Char(' '));
    const QString &command = parts.first();
    const QString &argument = parts.last();
    if (command == QLatin1String("getpath"))
        ui->leDebug->setText(tr("Result: %1").arg(path));
    if (command == QLatin1String("setpath")) {
        setUIDefinitionFile(argument);
        repaint();
    }
    // This tests the text from before the click: after getpath the field shows the result, and the
    // next click clears it.
    if (text.startsWith(QLatin1String("Result:")))
        ui->leDebug->clear();
}
