// scripts/run on a copy of the scripts, with stand-ins for the package tools, cmake and the built
// program on PATH: it checks only the packages running needs, and only while the lists changed;
// it never installs npm packages; PM_JOBS sets the build's parallelism. CI's build (.ci/run)
// makes compiler warnings errors, scripts/test on its own does not; both configure the build alike.
// scripts/test lints the QML after the build, and a lint that fails stops it before the tests.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeExecutable(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\n" + body);
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The package names of a list: words outside comments.
QSet<QString> packages(const QString &list)
{
    QSet<QString> out;
    for (const QString &line : QString::fromUtf8(readFile(list)).split(u'\n')) {
        const QString words = line.section(u'#', 0, 0);
        for (const QString &word : words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            out.insert(word);
    }
    return out;
}

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

} // namespace

class TestRunScript : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString tree;
    QString log;

    // Runs scripts/run in the copy with `jobs` as PM_JOBS (none: unset); the program's exit code.
    int run(const QString &jobs = {}, const QString &script = QStringLiteral("scripts/run"),
            const QStringList &arguments = {QStringLiteral("--background")})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), dir.filePath(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
        env.remove(QStringLiteral("PM_BUILD_DIR"));
        env.remove(QStringLiteral("PM_WERROR"));
        if (jobs.isEmpty())
            env.remove(QStringLiteral("PM_JOBS"));
        else
            env.insert(QStringLiteral("PM_JOBS"), jobs);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(tree);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(tree + u'/' + script, arguments);
        if (!process.waitForFinished(pm::test::waitLimitMs))
            return -1;
        return process.exitCode();
    }
    QByteArray calls(const char *tool) const { return readFile(log + u'/' + QLatin1String(tool)); }
    void forget() const
    {
        for (const char *tool : {"dpkg-query", "apt-get", "npm", "cmake", "pedalmoor", "xvfb-run", "python3"})
            QFile::remove(log + u'/' + QLatin1String(tool));
    }

private slots:
    void initTestCase()
    {
        const QString source = qEnvironmentVariable("PM_SOURCE_DIR");
        if (source.isEmpty())
            QSKIP("PM_SOURCE_DIR is not set");
        tree = dir.filePath(QStringLiteral("tree"));
        log = dir.filePath(QStringLiteral("log"));
        QVERIFY(QDir().mkpath(log));
        QVERIFY(copyTree(source + QStringLiteral("/scripts"), tree + QStringLiteral("/scripts")));
        QVERIFY(copyTree(source + QStringLiteral("/.ci"), tree + QStringLiteral("/.ci")));
        QVERIFY(QDir().mkpath(tree + QStringLiteral("/tools/npm/node_modules")));
        for (const char *file : {"/tools/npm/package.json", "/tools/npm/package-lock.json"})
            QVERIFY(QFile::copy(source + QLatin1String(file), tree + QLatin1String(file)));
        // A configured tree with its built program, which records how it was started.
        QVERIFY(QDir().mkpath(tree + QStringLiteral("/build/src/app")));
        QFile cache(tree + QStringLiteral("/build/CMakeCache.txt"));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.close();
        const QByteArray record = "echo \"$@\" >> '" + log.toUtf8() + "/";
        QVERIFY(writeExecutable(tree + QStringLiteral("/build/src/app/pedalmoor"), record + "pedalmoor'\n"));
        // Every package is installed; the tools note their calls.
        const QString bin = dir.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(writeExecutable(bin + QStringLiteral("/dpkg-query"),
                                record + "dpkg-query'\nshift 2\nfor p in \"$@\"; do echo \"$p ii \"; done\n"));
        for (const char *tool : {"apt-get", "npm", "cmake", "sudo", "xvfb-run"})
            QVERIFY(writeExecutable(bin + u'/' + QLatin1String(tool), record + tool + "'\n"));
        // The QML lint notes its parallelism too, and fails while the log folder holds "lint-fails".
        QVERIFY(writeExecutable(bin + QStringLiteral("/python3"),
                                "echo \"PM_JOBS=$PM_JOBS $*\" >> '" + log.toUtf8() + "/python3'\n"
                                "[ ! -e '" + log.toUtf8() + "/lint-fails' ]\n"));
    }

    void installsOnlyWhatRunningNeeds()
    {
        forget();
        QCOMPARE(run(), 0);
        // The packages of every list but the tests' were checked, none of the tests' own.
        QSet<QString> checked;
        for (const QString &word : QString::fromUtf8(calls("dpkg-query")).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            checked.insert(word);
        QSet<QString> running;
        for (const QFileInfo &list : QDir(tree + QStringLiteral("/scripts/deps")).entryInfoList({QStringLiteral("*.apt")}))
            if (list.fileName() != QStringLiteral("test.apt"))
                running.unite(packages(list.filePath()));
        QSet<QString> testsOnly = packages(tree + QStringLiteral("/scripts/deps/test.apt"));
        testsOnly.subtract(running);
        QVERIFY(!running.isEmpty() && !testsOnly.isEmpty());
        for (const QString &p : std::as_const(running))
            QVERIFY2(checked.contains(p), qPrintable(p));
        for (const QString &p : std::as_const(testsOnly))
            QVERIFY2(!checked.contains(p), qPrintable(p));
        QVERIFY(calls("apt-get").isEmpty());
        QVERIFY(calls("npm").isEmpty());
        // Built with all cores, then started with the arguments.
        QProcess nproc;
        nproc.start(QStringLiteral("nproc"));
        QVERIFY(nproc.waitForFinished());
        QCOMPARE(calls("cmake"), "--build build -j" + nproc.readAllStandardOutput().trimmed() + " --target pedalmoor\n");
        QCOMPARE(calls("pedalmoor"), QByteArray("--background\n"));
    }

    void checksOnlyWhileTheListsChange()
    {
        forget();
        QCOMPARE(run(QStringLiteral("2")), 0);
        QVERIFY(calls("dpkg-query").isEmpty());
        QCOMPARE(calls("cmake"), QByteArray("--build build -j2 --target pedalmoor\n"));
        QCOMPARE(calls("pedalmoor"), QByteArray("--background\n"));

        // A list that changed is checked again.
        QFile list(tree + QStringLiteral("/scripts/deps/base.apt"));
        QVERIFY(list.open(QIODevice::Append));
        list.write("\n# a comment\n");
        list.close();
        forget();
        QCOMPARE(run(), 0);
        QVERIFY(!calls("dpkg-query").isEmpty());
        forget();
        QCOMPARE(run(), 0);
        QVERIFY(calls("dpkg-query").isEmpty());
    }

    // A first scripts/run configures the tree as scripts/test does, so the tests build on it
    // instead of compiling everything again with other flags.
    void runConfiguresAsTheTestsDo()
    {
        const QString cache = tree + QStringLiteral("/build/CMakeCache.txt");
        QVERIFY(QFile::remove(cache));
        forget();
        QCOMPARE(run(QStringLiteral("3")), 0);
        const QByteArray byRun = calls("cmake").split('\n').first();
        QFile restored(cache);
        QVERIFY(restored.open(QIODevice::WriteOnly));
        restored.close();
        forget();
        QCOMPARE(run(QStringLiteral("3"), QStringLiteral("scripts/test"), {}), 0);
        const QByteArray byTests = calls("cmake").split('\n').first();
        QVERIFY2(byRun.startsWith("-S . -B build "), byRun.constData());
        QCOMPARE(byRun, byTests);
    }

    // CI fails on a new compiler warning; a developer's scripts/test only prints it.
    void warningsAreErrorsOnlyInCI_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("werror");
        QTest::newRow("CI") << ".ci/run" << QByteArray("ON");
        QTest::newRow("scripts/test") << "scripts/test" << QByteArray("OFF");
    }

    void warningsAreErrorsOnlyInCI()
    {
        QFETCH(QString, script);
        QFETCH(QByteArray, werror);
        forget();
        QCOMPARE(run(QStringLiteral("3"), script, {}), 0);
        const QList<QByteArray> cmake = calls("cmake").split('\n');
        QCOMPARE(cmake.size(), 3);
        QVERIFY2(cmake[0].startsWith("-S . -B build ") && cmake[0].endsWith(" -DCMAKE_COMPILE_WARNING_AS_ERROR=" + werror),
                 cmake[0].constData());
        QCOMPARE(cmake[1], QByteArray("--build build -j3"));
        // The QML lint over the built modules.
        QCOMPARE(calls("python3"), QByteArray("PM_JOBS=3 tools/qmllint/check.py build\n"));
        // The tests then run under Xvfb.
        QVERIFY2(calls("xvfb-run").endsWith(" ctest --output-on-failure --timeout 600 -j3\n"), calls("xvfb-run").constData());
        // The server stays up between clients: one that resets when its last client leaves
        // refuses the next for a moment.
        QVERIFY2(calls("xvfb-run").contains(" -noreset"), calls("xvfb-run").constData());
    }

    void aFailedLintFailsTheTests()
    {
        forget();
        QFile flag(log + QStringLiteral("/lint-fails"));
        QVERIFY(flag.open(QIODevice::WriteOnly));
        flag.close();
        QVERIFY(run(QStringLiteral("3"), QStringLiteral("scripts/test"), {}) != 0);
        QVERIFY(QFile::remove(flag.fileName()));
        QCOMPARE(calls("python3"), QByteArray("PM_JOBS=3 tools/qmllint/check.py build\n"));
        QVERIFY2(calls("xvfb-run").isEmpty(), calls("xvfb-run").constData());
    }
};

QTEST_GUILESS_MAIN(TestRunScript)
#include "tst_runscript.moc"
