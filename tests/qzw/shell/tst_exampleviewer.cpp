// The file viewer on a source generated from the bundled example project.
#include "fileviewerdialog.h"
#include "generators/objdict/objdictgenerator.h"
#include "database/objectdatabase.h"

#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTest>

class TestExampleViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void generatedObjectDictionary();
};

void TestExampleViewer::generatedObjectDictionary()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = dir.filePath("iodevice.zvqt");
    // QZW_TEST_SOURCE_DIR must be defined at build time as the test's source directory; the
    // example project is copied into the temporary directory, where the generator also writes its
    // output.
    QVERIFY(QFile::copy(QStringLiteral(QZW_TEST_SOURCE_DIR "/../../../examples/iodevice.zvqt"), project));
    ObjectDataBase db;
    QVERIFY2(db.openDataBase(project), qPrintable(db.getLastError()));

    ObjDictGenerator generator;
    QCOMPARE(generator.setOutputDir(dir.path()), AbstractGenerator::StatusOk);
    QCOMPARE(generator.setDataBase(&db), AbstractGenerator::StatusOk);
    QCOMPARE(generator.setProjectName("iodevice"), AbstractGenerator::StatusOk);
    QCOMPARE(generator.setLine(0), AbstractGenerator::StatusOk);
    QCOMPARE(generator.startGeneration(), AbstractGenerator::StatusOk);
    // The output file is read only after waitForFinished, and hasError is checked at that point.
    generator.waitForFinished();
    QVERIFY2(!generator.hasError(), qPrintable(generator.getErrorText()));

    const QString path = dir.filePath("gen_objdict.c");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString content = QString::fromUtf8(file.readAll());

    FileViewerDialog viewer(path, nullptr);
    auto *text = viewer.findChild<QTextEdit *>("txtViewer");
    // The viewer shows the file's text unchanged, and its highlighter is found as a child of the
    // text document.
    QCOMPARE(text->toPlainText(), content);
    const auto *highlighter = text->document()->findChild<QSyntaxHighlighter *>();
    QVERIFY(highlighter);
    QCOMPARE(highlighter->metaObject()->className(), "AnsiCHighlighter");
    // Coloured when the dialog is built, down to the last lines.
    bool coloured = false;
    // Walks back from the last block and stops at the first one that carries highlight formats, so
    // the check passes as soon as any block has them.
    for (QTextBlock block = text->document()->lastBlock(); block.isValid() && !coloured; block = block.previous())
        coloured = !block.layout()->formats().isEmpty();
    QVERIFY(coloured);
}

QTEST_MAIN(TestExampleViewer)
#include "tst_exampleviewer.moc"
