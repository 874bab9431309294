/*
 * Drives the project transformation window only through its named child widgets. A test fills the
 * config, master and output fields and clicks the start button. It then checks the info label, the
 * text browser and whether the output file appeared. Each test starts from cleared application
 * settings, a fresh temporary folder and a new DialogAnswerer. The restart test expects a closing
 * window to store the field texts in those settings and the next window to read them back.
 */
#include "dialoganswerer.h"
#include "database/objectdatabase.h"
#include "projecttranformatorgui.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>

#include <memory>

namespace {

// Returns the full path of the written file, or an empty string if it cannot be opened for
// writing; the text is stored as UTF-8 and replaces any earlier content.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(text.toUtf8());
    return file.fileName();
}

} // namespace

class TestProjectTranformatorGui : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void runShowsResult_data();
    void runShowsResult();
    void pathsSurviveRestart();
    void cancelledDialogKeepsField();

private:
    // Replaced in each init, so every test writes into an empty folder, and the previous folder
    // goes with the old object.
    std::unique_ptr<QTemporaryDir> dir;
    // Reset in cleanup so no answerer outlives the test that made it; cancelledDialogKeepsField
    // reads its count.
    std::unique_ptr<DialogAnswerer> answerer;
};

void TestProjectTranformatorGui::init()
{
    // These two names select the settings store that both the window and the clearing below use.
    QCoreApplication::setOrganizationName("vorlin");
    QCoreApplication::setApplicationName("J1939 Zymoplan");
    // Clearing keeps field texts stored by an earlier test, such as pathsSurviveRestart, from
    // filling the fields of the next window.
    QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName()).clear();
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    answerer.reset(new DialogAnswerer);
}

void TestProjectTranformatorGui::cleanup()
{
    answerer.reset();
}

void TestProjectTranformatorGui::runShowsResult_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("masterField");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("info");
    QTest::addColumn<int>("errorLines");
    // Every row includes objects.ini, so the rows differ only in where the master comes from and
    // whether an output is given.
    const QString includes = QStringLiteral("[Includes]\na=objects.ini\n");
    // With no master in the field or the configuration, the run stops before writing anything.
    QTest::newRow("master named nowhere") << includes << false << "out.zvqp" << "Master file not set." << 0;
    QTest::newRow("master from the field") << includes << true << "out.zvqp" << "Transformation completed." << 0;
    QTest::newRow("master from the configuration")
        << "[Project]\nmasterproject=master.zvqp\n" + includes << false << "out.zvqp" << "Transformation completed."
        << 0;
    // With errorLines set, the run still completes but reports one object in the text browser.
    QTest::newRow("faulty object") << includes << true << "out.zvqp" << "Transformation completed." << 1;
    // An empty output leaves the output field blank, and the label asks for both paths.
    QTest::newRow("no output") << includes << true << "" << "Specify config and output file above." << 0;
}

void TestProjectTranformatorGui::runShowsResult()
{
    QFETCH(QString, config);
    QFETCH(bool, masterField);
    QFETCH(QString, output);
    QFETCH(QString, info);
    QFETCH(int, errorLines);
    // An empty saved database serves as master; rows name it either through the field or through
    // the configuration's masterproject entry.
    ObjectDataBase master;
    QVERIFY(master.createNewDataBase());
    QVERIFY(master.saveDatabase(dir->filePath("master.zvqp")));
    // With errorLines the INI lists 0x2000 under Motors, which the empty master lacks, so it is
    // reported as faulty; otherwise the group is empty and nothing is reported.
    writeFile(*dir, "objects.ini", errorLines ? "[Motors]\n0x2000=x\n" : "[Motors]\n");

    ProjectTranformatorGui window;
    window.findChild<QLineEdit *>("edtConfig")->setText(writeFile(*dir, "config.ini", config));
    window.findChild<QLineEdit *>("edtMasterproject")->setText(masterField ? dir->filePath("master.zvqp") : QString());
    window.findChild<QLineEdit *>("edtOutput")->setText(output.isEmpty() ? QString() : dir->filePath(output));
    window.findChild<QPushButton *>("btnStart")->click();
    QCOMPARE(window.findChild<QLabel *>("lblInfo")->text(), info);
    // The output file must exist exactly when the label reports completion, so no failed run
    // leaves a file behind.
    QCOMPARE(QFile::exists(dir->filePath("out.zvqp")), info == "Transformation completed.");
    auto *browser = window.findChild<QTextBrowser *>("textBrowser");
    QCOMPARE(browser->toPlainText().isEmpty(), errorLines == 0);
    if (errorLines)
        QCOMPARE(browser->toPlainText(), QStringLiteral("Faulty object description 0x2000"));
}

void TestProjectTranformatorGui::pathsSurviveRestart()
{
    {
        // The inner scope destroys this window before the settings are read, and the texts are
        // expected to be stored then.
        auto window = std::make_unique<ProjectTranformatorGui>();
        // The object name matches the settings group the paths are stored under.
        QCOMPARE(window->objectName(), QStringLiteral("ProjectTransformator"));
        window->findChild<QLineEdit *>("edtConfig")->setText("/a/config.ini");
        window->findChild<QLineEdit *>("edtMasterproject")->setText("/a/master.zvqp");
        window->findChild<QLineEdit *>("edtOutput")->setText("/a/out.zvqp");
    }
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    QCOMPARE(settings.value("ProjectTransformator/MasterFilePath").toString(), QStringLiteral("/a/master.zvqp"));
    ProjectTranformatorGui window;
    QCOMPARE(window.findChild<QLineEdit *>("edtConfig")->text(), QStringLiteral("/a/config.ini"));
    QCOMPARE(window.findChild<QLineEdit *>("edtMasterproject")->text(), QStringLiteral("/a/master.zvqp"));
    QCOMPARE(window.findChild<QLineEdit *>("edtOutput")->text(), QStringLiteral("/a/out.zvqp"));
}

// Clicking the config browse button is expected to meet exactly one dialog; with that dialog
// cancelled, the field keeps its earlier text.
void TestProjectTranformatorGui::cancelledDialogKeepsField()
{
    ProjectTranformatorGui window;
    window.findChild<QLineEdit *>("edtConfig")->setText("kept.ini");
    window.findChild<QPushButton *>("btnConfig")->click();
    QCOMPARE(answerer->count(), 1);
    QCOMPARE(window.findChild<QLineEdit *>("edtConfig")->text(), QStringLiteral("kept.ini"));
}

// QTEST_MAIN creates a QApplication, which the window's widgets need.
QTEST_MAIN(TestProjectTranformatorGui)
#include "tst_projecttranformatorgui.moc"
