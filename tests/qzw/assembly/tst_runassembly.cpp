// The run assembly: it fills the generation layer's slots by being linked, and its slots
// reach the generators they name.
#include "assembly/runassembly.h"
#include "generation/abstractgenerator.h"
#include "generation/generatorfactory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class tst_RunAssembly : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { GeneratorFactory::restoreBuiltins(); }

    void slotsFilledByLinking_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("className");
        QTest::newRow("indices") << int(GeneratorFactory::Indices) << "IndicesGenerator";
        QTest::newRow("object dictionary") << int(GeneratorFactory::ObjDict) << "ObjDictGenerator";
        QTest::newRow("define V4") << int(GeneratorFactory::GenDefine) << "GenDefineGenerator";
        QTest::newRow("EDS") << int(GeneratorFactory::Eds) << "EDSGenerator";
        QTest::newRow("DBC") << int(GeneratorFactory::Dbc) << "DBCGenerator";
    }

    // No test calls an install function: the library's loading must have filled the slots.
    void slotsFilledByLinking()
    {
        QFETCH(int, kind);
        QFETCH(QString, className);
        std::unique_ptr<AbstractGenerator> generator(
            GeneratorFactory::create(GeneratorFactory::Kind(kind), GeneratorSetup()));
        QVERIFY(generator);
        QCOMPARE(QString::fromLatin1(generator->metaObject()->className()), className);
    }

    void restoreBuiltinsAfterReplacement()
    {
        GeneratorFactory::setEntry(GeneratorFactory::Indices, GeneratorFactory::Entry());
        QVERIFY(!GeneratorFactory::create(GeneratorFactory::Indices, GeneratorSetup()));
        GeneratorFactory::restoreBuiltins();
        std::unique_ptr<AbstractGenerator> generator(GeneratorFactory::create(GeneratorFactory::Indices, GeneratorSetup()));
        QVERIFY(generator);
        // Installing again changes nothing.
        RunAssembly::installGenerators();
        generator.reset(GeneratorFactory::create(GeneratorFactory::Indices, GeneratorSetup()));
        QVERIFY(generator);
    }

    // The built-in C++ output step is the define generators' copy, not the factory calling
    // its own slot again (which never returned).
    void builtinCppOutputRunsTheCopy()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile source(dir.filePath(QStringLiteral("gen_objdict.c")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        QCOMPARE(source.write("int od;\n"), qint64(8));
        source.close();
        QString error;
        QVERIFY2(GeneratorFactory::generateCppOutput(dir.path(), {source.fileName()}, &error), qPrintable(error));
        QFile copy(dir.filePath(QStringLiteral("gen_objdict.cpp")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("int od;\n"));
    }
};

QTEST_GUILESS_MAIN(tst_RunAssembly)
#include "tst_runassembly.moc"
