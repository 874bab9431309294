/*
 * Tests a hardware settings form that builds a table of items from an INI definition file and
 * fills their values from a project database. Each test gets a fresh project and form from init().
 * Most tests call setDatabase() before setUIDefinitionFile(), so values come from the database and
 * not the file's defaults. The results are read from the form's table view (found by object name),
 * from its model and index widgets, and from the form's items(). A debug line edit and button let
 * text commands set or report the loaded file path.
 */
#include "dynamichwsettingsform.h"
#include "dynamichwtablemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Four item sections become table rows. The generalinfo and rate_values sections add no rows, so
// the table has four rows. rate_values uses the QSettings array form (size plus numbered keys) to
// give the list two entries: each entry pairs a stored dbvalue with the description that is shown.
// Only filter has a default, and only wakeup is marked multi=1, which the per-line tests rely on.
const QByteArray definition = "[generalinfo]\nversion=1\n"
                              "[filter]\ntype=checkbox\nvisualname=Filter\ndbkey=hw_filter\ndefault=true\n"
                              "description=CAN filter\n"
                              "[wakeup]\ntype=checkbox\nvisualname=Wake-up\ndbkey=hw_wakeup\nmulti=1\n"
                              "description=Wake-up per line\nextended_description=Wakes the device\n"
                              "[clock]\ntype=entry\nvisualname=Clock\ndbkey=hw_clock\n"
                              "[rate]\ntype=list\nvisualname=Bit rate\ndbkey=hw_rate\n"
                              "[rate_values]\nsize=2\n1\\dbvalue=125\n1\\description=125 kbit/s\n"
                              "2\\dbvalue=250\n2\\description=250 kbit/s\n";

// Rows come in the order the INI reader lists the sections: by name.
enum Row { ClockRow, FilterRow, RateRow, WakeupRow };

} // namespace

class TestDynamicHWSettingsForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void lineColumn();
    void checkBoxValues_data();
    void checkBoxValues();
    void perLineCheckBox_data();
    void perLineCheckBox();
    void keyIsAValueNotSql();
    void editorsShowAndKeepValues();
    void descriptionTooltip();
    void debugLine();

private:
    // The file is opened with Truncate and always has the same name, so each call replaces the
    // previous definition. A short or failed write aborts the whole run rather than letting a test
    // read a partial file.
    QString definitionFile(const QByteArray &text = definition);
    QTableView *view() { return form->findChild<QTableView *>("tblViewDynamic"); }
    QAbstractItemModel *model() { return view()->model(); }
    QVariant cell(int row, int column, int role = Qt::DisplayRole)
    {
        // The default role is DisplayRole, so this returns the shown text unless a role is passed.
        return model()->data(model()->index(row, column), role);
    }
    // The command only runs on the button click; setting the text alone does nothing.
    void runDebug(const QString &text)
    {
        form->findChild<QLineEdit *>("leDebug")->setText(text);
        form->findChild<QPushButton *>("pushButton")->click();
    }

    // The directory is a member, so it lives for the whole run and every test writes into it.
    QTemporaryDir dir;
    std::unique_ptr<ObjectDataBase> project;
    std::unique_ptr<DynamicHWSettingsForm> form;
};

void TestDynamicHWSettingsForm::init()
{
    QVERIFY(dir.isValid());
    project.reset(new ObjectDataBase);
    QVERIFY(project->createNewDataBase());
    form.reset(new DynamicHWSettingsForm);
}

void TestDynamicHWSettingsForm::cleanup()
{
    // The form is released first because setDatabase() gave it a raw pointer to the project.
    form.reset();
    project.reset();
}

QString TestDynamicHWSettingsForm::definitionFile(const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("hardware.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestDynamicHWSettingsForm::lineColumn()
{
    QVERIFY(project->addNode(254, ObjectDataBase::NODE_DATA_T()));
    form->setDatabase(project.get(), 0);
    form->setUIDefinitionFile(definitionFile());
    QVERIFY(view()->isColumnHidden(DynamicHWTableModel::LineColumn));

    auto other = std::make_unique<DynamicHWSettingsForm>();
    QVERIFY(project->addNode(1, ObjectDataBase::NODE_DATA_T()));
    other->setDatabase(project.get(), 1);
    other->setUIDefinitionFile(definitionFile());
    auto *otherView = other->findChild<QTableView *>("tblViewDynamic");
    QVERIFY(!otherView->isColumnHidden(DynamicHWTableModel::LineColumn));
    QCOMPARE(otherView->columnWidth(DynamicHWTableModel::LineColumn), 40);
    const QAbstractItemModel *otherModel = otherView->model();
    QCOMPARE(otherModel->data(otherModel->index(WakeupRow, 0)).toString(), QStringLiteral("1"));
    QCOMPARE(otherModel->data(otherModel->index(FilterRow, 0)).toString(), QStringLiteral("-"));
    QCOMPARE(otherModel->flags(otherModel->index(FilterRow, 0)), Qt::NoItemFlags);
    QCOMPARE(otherModel->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Value"));
}

void TestDynamicHWSettingsForm::checkBoxValues_data()
{
    QTest::addColumn<QString>("stored"); // "-": the item is absent
    QTest::addColumn<bool>("checked");
    // The default applies only when the item is missing. A stored "0" overrides default=true.
    QTest::newRow("absent takes the file's default") << "-" << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    // Only a decimal 1 checks the box, so the text "true" reads as unchecked.
    QTest::newRow("true is no decimal 1") << "true" << false;
}

void TestDynamicHWSettingsForm::checkBoxValues()
{
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    // "-" leaves the item unwritten so that the file's default applies.
    if (stored != QLatin1String("-"))
        QVERIFY(project->setGeneralSetting("hw_filter", stored));
    form->setDatabase(project.get(), 0);
    form->setUIDefinitionFile(definitionFile());
    QCOMPARE(form->items().at(FilterRow).value.toBool(), checked);
    // The model reports the same state as items() through CheckStateRole on the value column.
    QCOMPARE(cell(FilterRow, 2, Qt::CheckStateRole).toInt(), int(checked ? Qt::Checked : Qt::Unchecked));
}

void TestDynamicHWSettingsForm::perLineCheckBox_data()
{
    QTest::addColumn<QString>("stored"); // "-": the item is absent
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("checked");
    QTest::newRow("line 0") << "0,1,0" << 0 << false;
    QTest::newRow("line 1") << "0,1,0" << 1 << true;
    QTest::newRow("line 2") << "0,1,0" << 2 << false;
    QTest::newRow("line 5 takes the last") << "0,1,0" << 5 << false;
    QTest::newRow("line 5 last is 1") << "0,0,1" << 5 << true;
    // A missing multi item reads as unchecked even though this row's file has no default; it is
    // not read as the filter's true.
    QTest::newRow("absent is unchecked, not the default") << "-" << 1 << false;
}

void TestDynamicHWSettingsForm::perLineCheckBox()
{
    QFETCH(QString, stored);
    QFETCH(int, line);
    QFETCH(bool, checked);
    // Elements belong to the project's lines in order; line 5 is the fourth.
    for (quint8 added : {1, 2, 5})
        QVERIFY(project->addNode(added, ObjectDataBase::NODE_DATA_T()));
    if (stored != QLatin1String("-"))
        QVERIFY(project->setGeneralSetting("hw_wakeup", stored));
    form->setDatabase(project.get(), quint8(line));
    form->setUIDefinitionFile(definitionFile());
    QCOMPARE(form->items().at(WakeupRow).value.toBool(), checked);
}

// The item names come from an outside file: they are compared as values, never run as SQL.
void TestDynamicHWSettingsForm::keyIsAValueNotSql()
{
    const QByteArray key = "x' or item like '%";
    QVERIFY(project->setGeneralSetting("hw_filter", "1"));
    form->setDatabase(project.get(), 0);
    form->setUIDefinitionFile(definitionFile("[a]\ntype=checkbox\ndefault=false\ndbkey=\"" + key + "\"\n"));
    // The key is quoted text that would match hw_filter if it were read as a pattern. Since
    // hw_filter is 1, false here shows the lookup matched only the literal key.
    QCOMPARE(form->items().at(0).value.toBool(), false);
    QVERIFY(project->setGeneralSetting(QString::fromLatin1(key), "1"));
    form->setUIDefinitionFile(definitionFile("[a]\ntype=checkbox\ndefault=false\ndbkey=\"" + key + "\"\n"));
    QCOMPARE(form->items().at(0).value.toBool(), true);
    // The lookups do not change the other stored item.
    QCOMPARE(project->getGeneralSetting("hw_filter"), QStringLiteral("1"));
}

void TestDynamicHWSettingsForm::editorsShowAndKeepValues()
{
    QVERIFY(project->setGeneralSetting("hw_filter", "1"));
    form->setDatabase(project.get(), 0);
    form->setUIDefinitionFile(definitionFile());
    // Every editor sits in the value column as an index widget. Its accessible name is the item's
    // visualname.
    auto *filter = qobject_cast<QCheckBox *>(view()->indexWidget(model()->index(FilterRow, 2)));
    QVERIFY(filter);
    QVERIFY(filter->isChecked());
    QCOMPARE(filter->accessibleName(), QStringLiteral("Filter"));
    auto *rate = qobject_cast<QComboBox *>(view()->indexWidget(model()->index(RateRow, 2)));
    QVERIFY(rate);
    // The combo box lists the descriptions from rate_values in their numbered order.
    QCOMPARE(rate->count(), 2);
    QCOMPARE(rate->itemText(1), QStringLiteral("250 kbit/s"));
    QVERIFY(qobject_cast<QLineEdit *>(view()->indexWidget(model()->index(ClockRow, 2))));

    const QModelIndex clock = model()->index(ClockRow, 2);
    // setData() returns true only when the value changes. The same text again returns false, and
    // so does the name column, which does not take edits.
    QVERIFY(model()->setData(clock, QStringLiteral("16 MHz")));
    QCOMPARE(cell(ClockRow, 2).toString(), QStringLiteral("16 MHz"));
    QVERIFY(!model()->setData(clock, QStringLiteral("16 MHz")));
    QVERIFY(!model()->setData(model()->index(ClockRow, 1), QStringLiteral("other")));

    // The choice made in the combo box is kept as its value; clicks on the box as its state.
    rate->setCurrentIndex(1);
    // activated() is emitted by hand because setCurrentIndex() alone never emits it, and the model
    // is fed from activated.
    emit rate->activated(1);
    filter->click();
    const auto items = qobject_cast<DynamicHWTableModel *>(model())->items();
    // The stored value is the entry's dbvalue, not its shown description.
    QCOMPARE(items.at(RateRow).value.toString(), QStringLiteral("250"));
    QCOMPARE(items.at(FilterRow).value.toBool(), false);
}

void TestDynamicHWSettingsForm::descriptionTooltip()
{
    form->setUIDefinitionFile(definitionFile());
    // Without an extended_description the description cell has no tooltip; the description itself
    // is the shown text.
    QVERIFY(!cell(FilterRow, 3, Qt::ToolTipRole).isValid());
    QCOMPARE(cell(WakeupRow, 3, Qt::ToolTipRole).toString(), QStringLiteral("Wakes the device"));
    QCOMPARE(cell(WakeupRow, 3).toString(), QStringLiteral("Wake-up per line"));
    // Without a project the file's defaults stand.
    QCOMPARE(form->items().at(FilterRow).value.toBool(), true);
}

void TestDynamicHWSettingsForm::debugLine()
{
    auto *line = form->findChild<QLineEdit *>("leDebug");
    // With no file loaded, the command reports an empty path after "Result: ".
    runDebug("getpath");
    QCOMPARE(line->text(), QStringLiteral("Result: "));
    // A second press with the result text still in the field clears it.
    form->findChild<QPushButton *>("pushButton")->click();
    QVERIFY(line->text().isEmpty());

    const QString path = definitionFile();
    // Only the last word is loaded; the earlier words, here a path containing a space, are not.
    runDebug("setpath " + dir.filePath("not loaded.ini") + " " + path);
    // Four rows, one per item section of the definition.
    QCOMPARE(model()->rowCount(), 4);
    runDebug("getpath");
    QCOMPARE(line->text(), "Result: " + path);
}

QTEST_MAIN(TestDynamicHWSettingsForm)
#include "tst_dynamichwsettingsform.moc"
