/*
 * Tests Helper's start-up handling of settings. initSettings builds a versioned store name from
 * the application name and version. It fills an empty store from another version's store of the
 * same name, or else from the store of an older organisation name, and copies that organisation's
 * local data folder. Each case first calls useFreshNames so that stores and folders left by
 * earlier cases cannot match. writeStore and readStore work on the QSettings files directly to set
 * up the case and inspect the result. The last cases check the log after a failed copy and the
 * version-as-double conversion.
 */
#include "helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestHelperSettings : public QObject
{
    Q_OBJECT

private:
    // Every case works under an organisation of its own, so stores never leak between cases.
    QString useFreshNames(const QString &appName, const QString &version)
    {
        // caseCounter is incremented before use, so each call sets a new organisation, TestOrg1,
        // TestOrg2 and so on.
        const QString organisation = QStringLiteral("TestOrg%1").arg(++caseCounter);
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(appName);
        QCoreApplication::setApplicationVersion(version);
        return organisation;
    }

    static void writeStore(const QString &organisation, const QString &application,
                           const QVariantMap &values)
    {
        QSettings store(organisation, application);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            store.setValue(it.key(), it.value());
        // sync writes to disk at once, so the status check catches a failed write and initSettings
        // later reads the file as written.
        store.sync();
        QCOMPARE(store.status(), QSettings::NoError);
    }

    static QVariantMap readStore(const QString &organisation, const QString &application)
    {
        QSettings store(organisation, application);
        QVariantMap values;
        const QStringList keys = store.allKeys();
        for (const QString &key : keys)
            values.insert(key, store.value(key).toString());
        return values;
    }

    static QString localDataFolder(const QString &organisation)
    {
        // AppLocalDataLocation depends on the organisation name, so the name is switched and then
        // restored here, before the code under test runs.
        const QString current = QCoreApplication::organizationName();
        QCoreApplication::setOrganizationName(organisation);
        const QString path = QStandardPaths::standardLocations(QStandardPaths::AppLocalDataLocation).first();
        QCoreApplication::setOrganizationName(current);
        return path;
    }

    static void writeFile(const QString &path)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file's content is its own path, so it is never empty unless resized afterwards.
        file.write(path.toUtf8());
    }

    // Shared by all slots and only ever incremented, so the names derived from it do not repeat
    // within one run.
    int caseCounter = 0;

private Q_SLOTS:
    void settingsName_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("settingsVersion");
        QTest::addColumn<QString>("settingsName");
        // The name is the application name plus an underscore and the first depth dot-separated
        // parts of the version.
        QTest::newRow("depth 3") << "J1939 Zymoplan" << "4.2.0" << 3 << "4.2.0" << "J1939Zymoplan_4.2.0";
        QTest::newRow("depth 2") << "J1939 Zymoplan" << "4.2.0" << 2 << "4.2" << "J1939Zymoplan_4.2";
        QTest::newRow("fewer parts than depth") << "J1939 Zymoplan" << "4.2" << 3 << "4.2" << "J1939Zymoplan_4.2";
        // Depth 0 keeps no version part, so the name ends with the underscore.
        QTest::newRow("depth 0") << "J1939 Zymoplan" << "4.2.0" << 0 << "" << "J1939Zymoplan_";
        // Blanks are removed from the whole combined name, while AppSettingsVersion keeps them: 1
        // .2 stays as it is there but becomes 1.2 in the name.
        QTest::newRow("blanks in version") << "A B" << "1 .2" << 3 << "1 .2" << "AB_1.2";
    }

    void settingsName()
    {
        QFETCH(QString, appName);
        QFETCH(QString, version);
        QFETCH(int, depth);
        useFreshNames(appName, version);
        Helper::initSettings(quint8(depth));
        QTEST(qApp->property("AppSettingsVersion").toString(), "settingsVersion");
        QTEST(qApp->property("AppNameWithVersion").toString(), "settingsName");
    }

    void constructorRunsStartUp()
    {
        useFreshNames(QStringLiteral("J1939 Zymoplan"), QStringLiteral("5.1.7"));
        // Constructing Helper with a depth runs the same start-up as initSettings, here cutting
        // 5.1.7 to 5.1.
        Helper helper(2);
        Q_UNUSED(helper);
        QCOMPARE(qApp->property("AppNameWithVersion").toString(), QStringLiteral("J1939Zymoplan_5.1"));
    }

    void migrationFromOtherVersion_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("expectedSource");
        // Of the matching stores, the last in text order is copied, earlier or later than the
        // current version, and a store of another tool is ignored.
        QTest::newRow("last earlier version")
                << QStringList{ "J1939Zymoplan_4.0.0", "J1939Zymoplan_4.1.0", "OtherTool_9.0.0" }
                << "J1939Zymoplan_4.1.0";
        QTest::newRow("later version sorts last")
                << QStringList{ "J1939Zymoplan_4.1.0", "J1939Zymoplan_4.3.0" } << "J1939Zymoplan_4.3.0";
        // Text order puts 4.9.0 after 4.10.0, so 4.9.0 is copied.
        QTest::newRow("text order, not version order")
                << QStringList{ "J1939Zymoplan_4.9.0", "J1939Zymoplan_4.10.0" } << "J1939Zymoplan_4.9.0";
        // The spelling with a blank sorts before the blank-free one, so the blank-free 2.0 store
        // is last and is copied.
        QTest::newRow("name with blanks matches")
                << QStringList{ "J1939 Zymoplan_3.0", "J1939Zymoplan_2.0" } << "J1939Zymoplan_2.0";
        // The lowercase spelling would sort last but is not taken, so the match is case-sensitive.
        QTest::newRow("case-sensitive match")
                << QStringList{ "J1939Zymoplan_4.1.0", "j1939zymoplan_4.1.1" } << "J1939Zymoplan_4.1.0";
    }

    void migrationFromOtherVersion()
    {
        QFETCH(QStringList, groups);
        QFETCH(QString, expectedSource);
        const QString organisation = useFreshNames(QStringLiteral("J1939 Zymoplan"), QStringLiteral("4.2.0"));
        for (const QString &group : groups)
            writeStore(organisation, group, { { "from", group }, { "sub/key", group + "/sub" } });
        // A store under the old organisation is also present; the exact comparison below shows its
        // key is not added once a version store was found.
        writeStore(QStringLiteral("quessa"), QStringLiteral("J1939 Zymoplan"), { { "old", "1" } });

        Helper::initSettings(3);

        const QVariantMap expected{ { "from", expectedSource }, { "sub/key", expectedSource + "/sub" } };
        // Both keys, the one inside the sub group included, arrive with the source's values.
        QCOMPARE(readStore(organisation, QStringLiteral("J1939Zymoplan_4.2.0")), expected);
        // The source keeps its keys.
        QCOMPARE(readStore(organisation, expectedSource), expected);
    }

    void currentStoreAlreadyPresent()
    {
        const QString organisation = useFreshNames(QStringLiteral("J1939 Zymoplan"), QStringLiteral("4.2.0"));
        writeStore(organisation, QStringLiteral("J1939Zymoplan_4.1.0"), { { "from", "4.1.0" } });
        writeStore(organisation, QStringLiteral("J1939Zymoplan_4.2.0"), { { "own", "yes" } });
        writeStore(QStringLiteral("quessa"), QStringLiteral("J1939 Zymoplan"), { { "old", "1" } });

        Helper::initSettings(3);
        // Called after initSettings with a filled current store, it reports false.
        QVERIFY(!Helper::handleOldVersionSettingsToNewOne());
        // Neither the other version nor the old organisation is copied into a filled store.
        QCOMPARE(readStore(organisation, QStringLiteral("J1939Zymoplan_4.2.0")),
                 (QVariantMap{ { "own", "yes" } }));
    }

    void oldOrganisationStore()
    {
        // The application name includes the counter, so no other version's store can match and
        // only the old organisation's store can supply keys.
        const QString organisation = useFreshNames(QStringLiteral("Zymo Tool %1").arg(caseCounter),
                                                   QStringLiteral("1.0.0"));
        const QString appName = QCoreApplication::applicationName();
        writeStore(QStringLiteral("quessa"), appName, { { "old", "1" }, { "group/k", "v" } });
        // A store with an unrelated name under the new organisation is not used as a source.
        writeStore(organisation, QStringLiteral("UnrelatedTool_1.0"), { { "x", "y" } });

        Helper::initSettings(3);

        const QString current = qApp->property("AppNameWithVersion").toString();
        // The store kept under the old organisation with the plain application name is copied
        // whole, groups included.
        QCOMPARE(readStore(organisation, current), (QVariantMap{ { "old", "1" }, { "group/k", "v" } }));
    }

    void emptySourceStore()
    {
        const QString organisation = useFreshNames(QStringLiteral("J1939 Zymoplan"), QStringLiteral("4.2.0"));
        // An empty store file of an earlier version.
        const QString path = QSettings(organisation, QStringLiteral("J1939Zymoplan_4.1.0")).fileName();
        writeFile(path);
        QFile::resize(path, 0);
        writeStore(QStringLiteral("quessa"), QStringLiteral("J1939 Zymoplan"), { { "old", "1" } });

        Helper::initSettings(3);

        // An empty earlier-version file still counts as a found source, so the result is true and
        // the new store stays empty.
        QVERIFY(Helper::handleOldVersionSettingsToNewOne());
        // Found a source, so the old organisation's store is not consulted.
        QVERIFY(readStore(organisation, QStringLiteral("J1939Zymoplan_4.2.0")).isEmpty());
    }

    void localDataFolder_data()
    {
        QTest::addColumn<QString>("oldOrganisation");
        QTest::addColumn<bool>("newExists");
        QTest::addColumn<QStringList>("expectedFiles");
        // Both old organisation spellings are searched, and their files, up to two folders deep,
        // are copied.
        QTest::newRow("from quessa") << "quessa" << false << QStringList{ "a.txt", "sub/b.txt", "sub/deep/c.txt" };
        QTest::newRow("from quessa GmbH") << "quessa GmbH" << false << QStringList{ "a.txt", "sub/b.txt", "sub/deep/c.txt" };
        // A new folder that already exists is left alone, and no old files are merged into it.
        QTest::newRow("new folder exists") << "quessa" << true << QStringList{ "mine.txt" };
        // Without any old folder, an empty new folder is still created, as the check after
        // initSettings requires.
        QTest::newRow("no old folder") << "" << false << QStringList{};
    }

    void localDataFolder()
    {
        QFETCH(QString, oldOrganisation);
        QFETCH(bool, newExists);
        QFETCH(QStringList, expectedFiles);
        const QString organisation = useFreshNames(QStringLiteral("DataApp%1").arg(caseCounter), QStringLiteral("1.0"));
        const QString newFolder = localDataFolder(organisation);
        if (!oldOrganisation.isEmpty()) {
            const QString oldFolder = localDataFolder(oldOrganisation);
            writeFile(oldFolder + "/a.txt");
            writeFile(oldFolder + "/sub/b.txt");
            writeFile(oldFolder + "/sub/deep/c.txt");
        }
        if (newExists)
            writeFile(newFolder + "/mine.txt");

        // The old folders are found without switching the application's identity for a moment.
        QSignalSpy organisationChanges(qApp, &QCoreApplication::organizationNameChanged);
        Helper::initSettings(3);

        QCOMPARE(organisationChanges.count(), 0);
        QCOMPARE(QCoreApplication::organizationName(), organisation);
        QVERIFY(QDir(newFolder).exists());
        QStringList files;
        QDir root(newFolder);
        // std::function lets the lambda call itself for each subfolder; the collected paths are
        // relative to the new folder and sorted before the comparison.
        const std::function<void(const QString &)> collect = [&](const QString &path) {
            const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo &entry : entries) {
                if (entry.isDir())
                    collect(entry.absoluteFilePath());
                else
                    files << root.relativeFilePath(entry.absoluteFilePath());
            }
        };
        collect(newFolder);
        files.sort();
        QCOMPARE(files, expectedFiles);
    }

    void currentStoreEmpty()
    {
        // The current store exists but holds nothing: the old organisation's keys fill it,
        // the other version's do not.
        const QString organisation = useFreshNames(QStringLiteral("J1939 Zymoplan"), QStringLiteral("4.2.0"));
        writeStore(organisation, QStringLiteral("J1939Zymoplan_4.1.0"), { { "from", "4.1.0" } });
        const QString path = QSettings(organisation, QStringLiteral("J1939Zymoplan_4.2.0")).fileName();
        writeFile(path);
        QFile::resize(path, 0);
        writeStore(QStringLiteral("quessa"), QStringLiteral("J1939 Zymoplan"), { { "old", "1" } });

        Helper::initSettings(3);

        QCOMPARE(readStore(organisation, QStringLiteral("J1939Zymoplan_4.2.0")),
                 (QVariantMap{ { "old", "1" } }));
    }

    void localDataCopyFailure_data()
    {
        QTest::addColumn<bool>("blockTarget");
        QTest::newRow("no old folder") << false;
        QTest::newRow("target cannot be created") << true;
    }

    void localDataCopyFailure()
    {
        QFETCH(bool, blockTarget);
        const QString organisation = useFreshNames(QStringLiteral("CopyApp%1").arg(caseCounter), QStringLiteral("2.0.1"));
        const QString newFolder = localDataFolder(organisation);
        // A plain file at the parent's path makes creating the new folder fail.
        if (blockTarget)
            writeFile(QFileInfo(newFolder).absolutePath()); // a file where the folder must go

        // A QtMessageHandler is a plain function pointer, so the lambda cannot capture anything
        // and must write to a static list, which is cleared for each row.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
                [](QtMsgType, const QMessageLogContext &, const QString &message) { messages << message; });
        Helper::initSettings(3);
        // The previous handler is restored right after the call, so later messages print as usual.
        qInstallMessageHandler(previous);

        // Only a failed copy logs this phrase; a missing old folder logs nothing of the kind.
        const bool reported = !messages.filter(QStringLiteral("copying not succeeded")).isEmpty();
        QCOMPARE(reported, blockTarget);
        QCOMPARE(QDir(newFolder).exists(), !blockTarget);
        // The start-up goes on after a failed copy.
        QCOMPARE(QCoreApplication::organizationName(), organisation);
        QCOMPARE(qApp->property("AppNameWithVersion").toString(),
                 QCoreApplication::applicationName() + QStringLiteral("_2.0.1"));
        // Helper still works after the failure: {1+1} evaluates to 2.
        QCOMPARE(Helper::substituteVariables("{1+1}", 0, 0, 0), QStringLiteral("2"));
    }

    void versionAsDouble_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<double>("expected");
        QTest::newRow("4.2.0") << "4.2.0" << 4.2;
        QTest::newRow("4.2.1") << "4.2.1" << 4.21;
        QTest::newRow("1.2.3.4") << "1.2.3.4" << 1.234;
        QTest::newRow("4") << "4" << 4.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("no number") << "beta" << -1.0;
    }

    void versionAsDouble()
    {
        QFETCH(QString, version);
        QCoreApplication::setApplicationVersion(version);
        QTEST(Helper::getCurrenAppVersionAsDouble(), "expected");
    }
};

QTEST_GUILESS_MAIN(TestHelperSettings)
#include "tst_helpersettings.moc"
