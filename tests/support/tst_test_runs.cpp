// How the build runs its tests: every test starts in an emptied home of its own, ctest's
// time-out is its one budget (Qt Test's watchdog never comes first), and an item a screen test
// needs and lacks fails the test naming it instead of crashing the program. Reads the registered tests
// from ctest itself, so a test added without the project's functions is found too.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Registered
{
    QString name;
    QStringList command;
    QStringList environment;
    double timeout = 0; // 0: none of its own
};

QList<Registered> registeredTests(QString *problem)
{
    QProcess ctest;
    ctest.setWorkingDirectory(QStringLiteral(PM_BUILD_DIR));
    ctest.start(QStringLiteral(PM_CTEST), {QStringLiteral("--show-only=json-v1")});
    if (!ctest.waitForFinished(-1) || ctest.exitCode() != 0) {
        *problem = QString::fromLocal8Bit(ctest.readAllStandardError());
        return {};
    }
    QList<Registered> tests;
    const QJsonArray all = QJsonDocument::fromJson(ctest.readAllStandardOutput()).object().value(QLatin1String("tests")).toArray();
    for (const QJsonValue &value : all) {
        const QJsonObject test = value.toObject();
        Registered r;
        r.name = test.value(QLatin1String("name")).toString();
        for (const QJsonValue &part : test.value(QLatin1String("command")).toArray())
            r.command << part.toString();
        for (const QJsonValue &property : test.value(QLatin1String("properties")).toArray()) {
            const QJsonObject p = property.toObject();
            if (p.value(QLatin1String("name")) == QLatin1String("ENVIRONMENT"))
                for (const QJsonValue &variable : p.value(QLatin1String("value")).toArray())
                    r.environment << variable.toString();
            else if (p.value(QLatin1String("name")) == QLatin1String("TIMEOUT"))
                r.timeout = p.value(QLatin1String("value")).toDouble();
        }
        tests << r;
    }
    if (tests.isEmpty())
        *problem = QStringLiteral("ctest listed no tests");
    return tests;
}

// The fuzzers are no Qt Test programs: they keep no home and have no watchdog.
bool isFuzzer(const Registered &test) { return test.name.contains(QLatin1String("fuzz")); }

QString variable(const Registered &test, const QString &name)
{
    for (const QString &v : test.environment)
        if (v.startsWith(name + QLatin1Char('=')))
            return v.mid(name.size() + 1);
    return {};
}

QString freshHome() { return pm::test::sourcePath(QStringLiteral("tests/support/fresh-home")); }

// Runs `script` through fresh-home with HOME set to `home`; its exit code.
int inFreshHome(const QString &home, const QString &script)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    p.setProcessEnvironment(env);
    p.start(freshHome(), {QStringLiteral("sh"), QStringLiteral("-c"), script});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

} // namespace

class TestRuns : public QObject
{
    Q_OBJECT

private slots:
    // Every Qt Test program runs through fresh-home with a home of its own under testhome/.
    void everyTestHasAnEmptiedHomeOfItsOwn()
    {
        QString problem;
        const QList<Registered> tests = registeredTests(&problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QSet<QString> homes;
        for (const Registered &test : tests) {
            if (isFuzzer(test))
                continue;
            QVERIFY2(!test.command.isEmpty() && test.command.first() == freshHome(),
                     qPrintable(test.name + QStringLiteral(" does not start through fresh-home: ") + test.command.join(u' ')));
            const QString home = variable(test, QStringLiteral("HOME"));
            QVERIFY2(home.contains(QLatin1String("/testhome/")), qPrintable(test.name + QStringLiteral(": HOME=") + home));
            QVERIFY2(!homes.contains(home), qPrintable(test.name + QStringLiteral(" shares its home ") + home));
            homes.insert(home);
        }
    }

    // A second run finds nothing the first left; a home outside testhome/ is refused.
    void freshHomeEmptiesTheHome_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<int>("exitCode"); // of each run
        QTest::newRow("a test home") << QStringLiteral("testhome/tst_x") << 0;
        QTest::newRow("not a test home") << QStringLiteral("elsewhere/tst_x") << 2;
    }
    void freshHomeEmptiesTheHome()
    {
        QFETCH(QString, home);
        QFETCH(int, exitCode);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString path = root.filePath(home);
        QVERIFY(QDir().mkpath(path));
        // Left behind by a first run: a file in the home and one in a folder of it.
        const QString script = QStringLiteral("test ! -e \"$HOME/kept\" && test ! -e \"$HOME/data/library.json\" "
                                              "&& test -d \"$XDG_RUNTIME_DIR\" && mkdir -p \"$HOME/data\" "
                                              "&& touch \"$HOME/kept\" \"$HOME/data/library.json\"");
        QCOMPARE(inFreshHome(path, script), exitCode);
        QCOMPARE(inFreshHome(path, script), exitCode);
        QVERIFY(QFile::exists(path));
        if (exitCode == 0) {
            QFileInfo runtime(path + QStringLiteral("/run"));
            QCOMPARE(runtime.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                              | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                     QFileDevice::Permissions());
        }
    }

    // Qt Test's watchdog stays beyond every test's ctest time-out (and beyond scripts/test's).
    void ctestTimesOutFirst()
    {
        QString problem;
        const QList<Registered> tests = registeredTests(&problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        for (const Registered &test : tests) {
            if (isFuzzer(test))
                continue;
            bool ok = false;
            const double watchdogSeconds = variable(test, QStringLiteral("QTEST_FUNCTION_TIMEOUT")).toLongLong(&ok) / 1000.0;
            QVERIFY2(ok, qPrintable(test.name + QStringLiteral(" runs under Qt Test's own watchdog")));
            QVERIFY2(watchdogSeconds > std::max(test.timeout, 3600.0),
                     qPrintable(QStringLiteral("%1: watchdog %2 s, time-out %3 s").arg(test.name).arg(watchdogSeconds).arg(test.timeout)));
        }
    }

    // Each way a screen test looks up an item it needs (with the form or the harness of
    // tests/support or its free helpers, all one search), run in missing_items on a window without it: the function fails with the message
    // and the program ends as a program whose test failed, not as one that crashed.
    void aMissingItemFailsTheTest_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("message");
        QTest::newRow("a form's click by name") << "formClick" << "no item named saveButton";
        QTest::newRow("a form's click on no item") << "formClickNoItem" << "no item to click";
        QTest::newRow("a form's typing") << "formType" << "no item named nameField";
        QTest::newRow("a form's item read") << "formFindRead" << "no item named statusText";
        QTest::newRow("a harness's item read") << "harnessItemRead" << "no item named historyList";
        QTest::newRow("a harness's popup item read") << "harnessPopupItemRead" << "no item named removeConfirm";
        QTest::newRow("a harness's click without a window") << "harnessClickNoWindow" << "no item named saveButton";
        QTest::newRow("a harness's typing without a window") << "harnessTypeNoWindow" << "no item named nameField";
        QTest::newRow("an item needed and read") << "needItemRead" << "no item named statusRow";
        QTest::newRow("an item needed under none") << "needItemUnderMissingRoot" << "no item named logoButton";
        QTest::newRow("a click on no item") << "clickItemOnNone" << "no item to click";
        QTest::newRow("a click on an item needed") << "clickItemOnStandIn" << "no item named tab:Layout";
    }
    void aMissingItemFailsTheTest()
    {
        QFETCH(QString, function);
        QFETCH(QString, message);
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(PM_MISSING_ITEMS), {function});
        QVERIFY2(probe.waitForFinished(-1), qPrintable(probe.errorString()));
        const QString out = QString::fromLocal8Bit(probe.readAllStandardOutput() + probe.readAllStandardError());
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("crashed:\n") + out));
        QVERIFY2(probe.exitCode() == 1, qPrintable(QStringLiteral("exit code %1:\n%2").arg(probe.exitCode()).arg(out)));
        const QString failed = QStringLiteral("FAIL!  : MissingItems::%1() %2").arg(function, message);
        QVERIFY2(out.contains(failed), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(failed, out)));
    }
};

QTEST_GUILESS_MAIN(TestRuns)
#include "tst_test_runs.moc"
