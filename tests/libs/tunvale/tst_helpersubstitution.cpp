#include "helper.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <future>
#include <vector>

class TestHelperSubstitution : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test function is a run of its own.
    void init() { Helper::beginSubstitutionRun(); }

    void substitute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("subIndex");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal and hex") << "var_$i_$S" << 0x2000 << 3 << 1 << "var_8192_03";
        QTest::newRow("index hex, line") << "obj$I_$l" << 0x2000 << 3 << 1 << "obj2000_1";
        QTest::newRow("expression") << "sub{$s*2}" << 0x2000 << 3 << 1 << "sub6";
        QTest::newRow("hex expression") << "x{0x$I+1}" << 0x2000 << 3 << 1 << "x8193";
        QTest::newRow("$z") << "$z" << 0x2000 << 3 << 1 << "2";
        QTest::newRow("$z of sub-index 0") << "$z" << 0x2000 << 0 << 1 << "-1";
        QTest::newRow("plain") << "plain_name" << 0x2000 << 3 << 1 << "plain_name";
        QTest::newRow("lower-case hex") << "$I" << 0x1A00 << 10 << 0 << "1a00";
        QTest::newRow("sub hex") << "$S" << 0x1A00 << 10 << 0 << "0a";
        QTest::newRow("line hex") << "$L" << 0x1A00 << 10 << 0 << "00";
        QTest::newRow("line hex 2") << "$L" << 0x1A00 << 10 << 0x2b << "2b";
        // A PGN and an SPN number stand whole where an index and a sub-index would.
        QTest::newRow("PGN and SPN whole") << "v_$I_$i_$S_$s_$z" << 0x1FECA << 520000 << 0 << "v_1feca_130762_7ef40_520000_519999";
        QTest::newRow("case-sensitive") << "$x$Z$i$I" << 0x2000 << 3 << 1 << "$x$Z81922000";
        QTest::newRow("empty expression") << "{}" << 0 << 0 << 0 << "undefined";
        QTest::newRow("string and fraction") << "{'a'+'b'}_{1/2}" << 0 << 0 << 0 << "ab_0.5";
        QTest::newRow("unpaired open stays") << "a{b" << 0 << 0 << 0 << "a{b";
        QTest::newRow("close before open") << "a}b{c" << 0 << 0 << 0 << "a}b{c";
        QTest::newRow("close before pair") << "a}b{1+1}" << 0 << 0 << 0 << "a}b2";
        QTest::newRow("value with braces rescanned")
                << "{String.fromCharCode(123)+'2*3'+String.fromCharCode(125)}" << 0 << 0 << 0 << "6";
    }

    void substitute()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, subIndex);
        QFETCH(int, line);
        const QString original = text;
        QTEST(Helper::substituteVariables(text, quint32(index), quint32(subIndex), quint8(line)), "expected");
        QCOMPARE(text, original);
    }

    void errorsGiveEngineText()
    {
        // Braces do not nest: the expression is "{1", which does not parse.
        QVERIFY(Helper::substituteVariables("{{1}}", 0, 0, 0).startsWith("SyntaxError"));
        QCOMPARE(Helper::substituteVariables("n_{notDefinedAnywhere}", 0, 0, 0),
                 QStringLiteral("n_ReferenceError: notDefinedAnywhere is not defined"));
        // The caller that asks is told which expression failed and why: the first one.
        QString failure;
        Helper::substituteVariables("a{1+1}{notDefined}{{1}}", 0, 0, 0, &failure);
        QCOMPARE(failure, QStringLiteral("{notDefined}: ReferenceError: notDefined is not defined"));
        failure.clear();
        QCOMPARE(Helper::substituteVariables("$I_{x=2}_{x+1}", 0x2000, 0, 0, &failure), QStringLiteral("2000_2_3"));
        QCOMPARE(failure, QString());
    }

    // The names of one run share their variables; the next run starts clean.
    void runsShareVariablesNamesDoNot()
    {
        QCOMPARE(Helper::substituteVariables("{m=$s}_{m*10}", 0, 7, 0), QStringLiteral("7_70"));
        QCOMPARE(Helper::substituteVariables("{n=5}", 0, 0, 0), QStringLiteral("5"));
        QCOMPARE(Helper::substituteVariables("{n+1}", 0, 0, 0), QStringLiteral("6"));
        for (const char *counter : {"1", "2", "3"})
            QCOMPARE(Helper::substituteVariables("{this.c=(this.c||0)+1;}", 0, 0, 0), QLatin1String(counter));
        Helper::substituteVariables("{Math.max=function(){return 42}}", 0, 0, 0);

        Helper::beginSubstitutionRun();
        QCOMPARE(Helper::substituteVariables("{typeof n}", 0, 0, 0), QStringLiteral("undefined"));
        QCOMPARE(Helper::substituteVariables("{this.c=(this.c||0)+1;}", 0, 0, 0), QStringLiteral("1"));
        // Nor do changed built-ins carry over.
        QCOMPARE(Helper::substituteVariables("{Math.max(1,2)}", 0, 0, 0), QStringLiteral("2"));
    }

    // A long session of many runs (editor passes, generations) keeps expanding names.
    void longSessionKeepsExpanding()
    {
        for (int run = 0; run < 50; ++run) {
            Helper::beginSubstitutionRun();
            QVERIFY(!Helper::substitutionBudgetSpent());
            QCOMPARE(Helper::substituteVariables("{k=$s}{k+1}", 0, quint8(run), 0), QString::number(run) + QString::number(run + 1));
        }
    }

    void allocatingBuiltinsAreGone_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("ArrayBuffer") << "new ArrayBuffer(4000000000).byteLength";
        QTest::newRow("typed array") << "new Uint8Array(4000000000).length";
        QTest::newRow("repeat") << "'x'.repeat(1.5e9).length";
        QTest::newRow("padStart") << "'x'.padStart(1.5e9).length";
        QTest::newRow("fill") << "new Array(2e8).fill(1).length";
    }

    void allocatingBuiltinsAreGone()
    {
        QFETCH(QString, expression);
        const QString result = Helper::substituteVariables(QLatin1Char('{') + expression + QLatin1Char('}'), 0, 0, 0);
        QVERIFY2(result.contains(QLatin1String("Error")), qPrintable(result));
        // Ordinary string work still does.
        QCOMPARE(Helper::substituteVariables("{'ab'.toUpperCase()+[1,2].join('-')}", 0, 0, 0), QStringLiteral("AB1-2"));
    }

    // Names of a received project: the run ends within its budget and memory stays bounded.
    void hostileNamesStayWithinBounds()
    {
        QElapsedTimer clock;
        clock.start();
        Helper::substituteVariables("{new ArrayBuffer(4000000000).byteLength;}", 0, 0, 0);
        Helper::substituteVariables("{'x'.repeat(1.5e9)}", 0, 0, 0);
        Helper::substituteVariables("{this.c=(this.c||0)+1;}", 0, 0, 0);
        QStringList results;
        for (int name = 0; name < 20; ++name)
            results << Helper::substituteVariables("n{for(;;);}", 0, 0, 0);
        qInfo().noquote() << "hostile names:" << clock.elapsed() << "ms";
        QVERIFY(Helper::substitutionBudgetSpent());
        // The names after the budget stay as written.
        QCOMPARE(results.last(), QStringLiteral("n{for(;;);}"));
        QCOMPARE(Helper::substituteVariables("{1+1}_$s", 0, 4, 0), QStringLiteral("{1+1}_4"));
        // The next run starts with a full budget.
        Helper::beginSubstitutionRun();
        QCOMPARE(Helper::substituteVariables("{1+1}_$s", 0, 4, 0), QStringLiteral("2_4"));

#ifdef Q_OS_LINUX
        QFile status(QStringLiteral("/proc/self/status"));
        QVERIFY(status.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(status.readAll());
        const QRegularExpressionMatch peak = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(text);
        QVERIFY(peak.hasMatch());
        QVERIFY2(peak.captured(1).toLongLong() < 500 * 1024, qPrintable(peak.captured(0)));
#endif
    }

    void runawayExpressionIsInterrupted()
    {
        QElapsedTimer clock;
        clock.start();
        QString failure;
        const QString result = Helper::substituteVariables("x{while(true);}", 0, 0, 0, &failure);
        QVERIFY2(result.startsWith("xError") && result.contains("Interrupted"), qPrintable(result));
        // Bounded, as a spent budget is: no fault of the name.
        QCOMPARE(failure, QString());
        qInfo().noquote() << "runaway expression:" << clock.elapsed() << "ms";
        // Substitution keeps working.
        QCOMPARE(Helper::substituteVariables("{kept=3}_{kept+1}", 0, 0, 0), QStringLiteral("3_4"));
    }

    // A name with many slow expressions (say from an imported file) is bounded as a whole.
    void manySlowExpressionsAreBounded()
    {
        QElapsedTimer clock;
        clock.start();
        const QString result = Helper::substituteVariables(
            "{while(true);}{while(true);}{while(true);}{while(true);}{while(true);}", 0, 0, 0);
        qInfo().noquote() << "slow expressions:" << clock.elapsed() << "ms";
        QVERIFY2(result.contains("{while(true);}"), qPrintable(result)); // the rest stays as it is
        QCOMPARE(Helper::substituteVariables("{1+1}", 0, 0, 0), QStringLiteral("2"));
    }

    void selfExpandingValuesEnd()
    {
        // Each value holds a new expression; the expansion must still end.
        const QString braces = QStringLiteral("{open=String.fromCharCode(123);close=String.fromCharCode(125);''}");
        const QString same = Helper::substituteVariables(braces + "{s=open+'s'+close}", 0, 0, 0);
        QCOMPARE(same, QStringLiteral("{s}"));
        const QString growing = Helper::substituteVariables(braces + "{t=open+'t+t'+close}", 0, 0, 0);
        QVERIFY(growing.startsWith("{t+t}"));
    }

    // Workers of one run share its engine; each name's result depends only on its own
    // expressions, however the workers' evaluations interleave or wait on a busy machine.
    void callsFromWorkerThreads()
    {
        // Plain threads: the thread sanitizer of the CI run sees their hand-over, not that of
        // Qt's thread pool.
        std::vector<std::future<bool>> tasks;
        for (int worker = 0; worker < 6; ++worker) {
            tasks.push_back(std::async(std::launch::async, [worker] {
                for (int round = 0; round < 40; ++round) {
                    // Runs begun by other workers meanwhile must not pull the engine from
                    // under a name.
                    if (round % 10 == worker)
                        Helper::beginSubstitutionRun();
                    const quint16 index = quint16(0x3000 + worker);
                    const QString get =
                        Helper::substituteVariables("{v$i=$s;0}{v$i*2}_$I", index, quint8(round), 0);
                    if (get != QStringLiteral("0%1_%2").arg(round * 2).arg(index, 4, 16, QLatin1Char('0')))
                        return false;
                }
                return true;
            }));
        }
        for (std::future<bool> &task : tasks)
            QVERIFY(task.get());
    }

    void engineHasNoExtensions_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : { "console", "print", "gc", "Qt", "qsTr", "setTimeout", "XMLHttpRequest" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void engineHasNoExtensions()
    {
        // Names come from imported files: the engines offer plain ECMAScript only.
        QFETCH(QString, name);
        QCOMPARE(Helper::substituteVariables(QStringLiteral("{typeof %1}").arg(name), 0, 0, 0),
                 QStringLiteral("undefined"));
        QCOMPARE(Helper::evaluateCob(QStringLiteral("typeof %1 == 'undefined' ? 1 : 2").arg(name), 0), 1u);
    }

    void evaluateCobFromWorkerThreads()
    {
        // Plain threads: the thread sanitizer of the CI run sees their hand-over, not that of
        // Qt's thread pool.
        std::vector<std::future<bool>> tasks;
        for (int worker = 0; worker < 4; ++worker) {
            tasks.push_back(std::async(std::launch::async, [worker] {
                for (int node = 1; node < 30; ++node) {
                    if (Helper::evaluateCob("0x180+$nodeid+" + QString::number(worker), quint8(node))
                        != quint32(0x180 + node + worker))
                        return false;
                }
                return true;
            }));
        }
        for (std::future<bool> &task : tasks)
            QVERIFY(task.get());
    }

    void evaluateCob_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("nodeId");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("TPDO1") << "0x180+$nodeid" << 5 << 389u;
        QTest::newRow("mixed case") << "0x700+$NodeID" << 5 << 1797u;
        QTest::newRow("upper case") << "$NODEID" << 127 << 127u;
        QTest::newRow("negative") << "-1" << 1 << 4294967295u;
        QTest::newRow("fraction cut") << "7/2" << 1 << 3u;
        QTest::newRow("undefined variable") << "0x180+nodeid" << 5 << 0u;
        QTest::newRow("empty") << "" << 5 << 0u;
        QTest::newRow("runaway") << "while(true){}" << 5 << 0u;
    }

    void evaluateCob()
    {
        QFETCH(QString, expression);
        QFETCH(int, nodeId);
        QTEST(Helper::evaluateCob(expression, quint8(nodeId)), "expected");
    }

    void evaluateCobLeavesNoState()
    {
        QCOMPARE(Helper::evaluateCob("cobVar=0x200", 1), 0x200u);
        QCOMPARE(Helper::evaluateCob("cobVar", 1), 0u);
        // Nor does it see the variables of a name.
        QCOMPARE(Helper::substituteVariables("{shared=9}", 0, 0, 0), QStringLiteral("9"));
        QCOMPARE(Helper::evaluateCob("shared", 1), 0u);
    }
};

QTEST_GUILESS_MAIN(TestHelperSubstitution)
#include "tst_helpersubstitution.moc"
