/*
 * Checks how the program reads its command line, both by calling the parsing functions directly
 * with tables of arguments and by running the real executable as a child process. The direct tests
 * compare returned values, while the child runs are judged by exit status, standard error and the
 * files left behind. Tests share no state: each builds its own environment, process or temporary
 * folder, so they can run in any order. A few short checks at the end pin the window size, the
 * camera order and some fixed texts.
 */
#include "app/CommandLine.h"
#include "app/PreviewDesigns.h"
#include "app/RideApp.h"
#include "app/Texts.h"

#include <QFileInfo>
#include <QImage>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTest>

using namespace pm::app;

// Qt Test pairs a slot with the one of the same name plus "_data", which fills its table; each
// QFETCH must name a column of that table with the same type.
class TestCommandLine : public QObject
{
    Q_OBJECT

    // Runs the executable to its end; a run that does not end is stopped by ctest's time-out.
    static int run(const QStringList &args, QByteArray *err,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        // The negative results lie outside the range of real exit statuses: -100 is a program that
        // did not start, -101 a failed wait, -102 a crash. On the first two *err is left
        // untouched, so callers must look at the code before the text.
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(PEDALMOOR_BIN, args);
        if (!p.waitForStarted(pm::test::waitLimitMs))
            return -100;
        // The child sees the end of its input at once, so a run that reads standard input can't
        // wait for more.
        p.closeWriteChannel();
        if (!p.waitForFinished(-1))
            return -101;
        *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -102;
    }

private slots:
    void classify_data()
    {
        QTest::addColumn<QStringList>("args");
        // The kind travels as an int, which spares the enum a meta-type declaration; classify()
        // casts the result the same way before comparing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("background");
        QTest::addColumn<QString>("preview");
        QTest::newRow("none") << QStringList{} << int(Launch::Regular) << false << QString();
        QTest::newRow("--background") << QStringList{"--background"} << int(Launch::Regular) << true << QString();
        QTest::newRow("--snapshots dir") << QStringList{"--snapshots", "out"} << int(Launch::Preview) << false << "--snapshots";
        QTest::newRow("--world-previews dir") << QStringList{"--world-previews", "out"} << int(Launch::Preview) << false << "--world-previews";
        QTest::newRow("--desktop-previews dir") << QStringList{"--desktop-previews", "x"} << int(Launch::Preview) << false << "--desktop-previews";
        QTest::newRow("--snapshots alone") << QStringList{"--snapshots"} << int(Launch::Usage) << false << QString();
        // A preview switch takes exactly one folder: none or two are usage errors.
        QTest::newRow("--snapshots two folders") << QStringList{"--snapshots", "a", "b"} << int(Launch::Usage) << false << QString();
        QTest::newRow("unknown") << QStringList{"--bogus"} << int(Launch::Usage) << false << QString();
        QTest::newRow("--MCP in capitals") << QStringList{"--MCP"} << int(Launch::Usage) << false << QString();
        QTest::newRow("--background extra") << QStringList{"--background", "x"} << int(Launch::Usage) << false << QString();
        // Qt's own options are not the program's arguments.
        QTest::newRow("-platform offscreen --snapshots dir")
            << QStringList{"-platform", "offscreen", "--snapshots", "out"} << int(Launch::Preview) << false << "--snapshots";
        // Covers the two-dash spelling and an option after the folder. If "xcb" were counted as an
        // argument, the switch would seem to have extra folders, as in the row with two folders.
        QTest::newRow("--world-previews dir --platform xcb")
            << QStringList{"--world-previews", "out", "--platform", "xcb"} << int(Launch::Preview) << false << "--world-previews";
        // Unlike -platform, -reverse takes no value, so the word after it must survive as the
        // program's own switch.
        QTest::newRow("-reverse --background") << QStringList{"-reverse", "--background"} << int(Launch::Regular) << true << QString();
        QTest::newRow("-display :1") << QStringList{"-display", ":1"} << int(Launch::Regular) << false << QString();
    }
    void classify()
    {
        QFETCH(QStringList, args);
        QFETCH(int, kind);
        QFETCH(bool, background);
        QFETCH(QString, preview);
        // The program's name goes first, as in argv. The call is qualified because the slot of the
        // same name hides the free function inside this class.
        const Launch launch = pm::app::classify(QStringList{"pedalmoor"} + args);
        QCOMPARE(int(launch.kind), kind);
        QCOMPARE(launch.background, background);
        QCOMPARE(launch.preview, preview);
        if (kind == Launch::Usage)
            QVERIFY(!launch.error.isEmpty());
    }

    void toolServerSwitchOnRawArgv()
    {
        // Writable arrays, because argv is made of char * and a string literal does not convert to
        // that. The pointer arrays below have no closing null, so each count must match its
        // entries.
        char prog[] = "pedalmoor", mcp[] = "--mcp", extra[] = "--anything", upper[] = "--MCP";
        char *a1[] = {prog, mcp, extra};
        QVERIFY(wantsToolServer(3, a1));
        char *a2[] = {prog, upper};
        QVERIFY(!wantsToolServer(2, a2));
        char *a3[] = {prog};
        QVERIFY(!wantsToolServer(1, a3));
        // The switch counts only as the first argument: the same two words in the other order gave
        // true above.
        char *a4[] = {prog, extra, mcp};
        QVERIFY(!wantsToolServer(3, a4));
    }

    // The executable: usage errors and preview switches end without a window; --mcp needs no display.
    void executable_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << QStringList{"--bogus"} << false << "Unknown argument: --bogus";
        QTest::newRow("extra") << QStringList{"--background", "more"} << false << "Unexpected argument: more";
        QTest::newRow("preview without folder") << QStringList{"--snapshots"} << false << "--snapshots needs an output folder.";
        // A folder can't be made beneath a regular file, so this fails whatever rights the user
        // running the test has.
        QTest::newRow("preview folder fails") << QStringList{"--world-previews", QStringLiteral(PEDALMOOR_BIN "/out")} << false
                                              << "could not be created";
        QTest::newRow("design previews folder fails")
            << QStringList{"--design-previews", QStringLiteral(PEDALMOOR_BIN "/out")} << false << "could not be created";
    }
    void executable()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QByteArray err;
        const int code = run(args, &err);
        // Rules out a run that never started or crashed; without this, -100 would pass as an
        // ordinary failure where ok is false.
        QVERIFY2(code >= 0, qPrintable(QString::number(code)));
        QCOMPARE(code == 0, ok);
        QVERIFY2(err.contains(message.toUtf8()), err.constData());
        if (message.startsWith("Unknown") || message.startsWith("Unexpected"))
            QVERIFY(err.contains("Usage: pedalmoor"));
    }

    // Every design preview at its size: three stills per preset, the garage pages and the road
    // scene for "Aurora"; none of them blank.
    void designPreviews()
    {
        QTemporaryDir dir;
        QByteArray err;
        const int code = run({"--design-previews", dir.path()}, &err);
        QVERIFY2(code == 0, err.constData());
        const QStringList files = designPreviewFiles();
        // 9 + 8 + 2 = 19 names. Comparing the folder's count with the list as well makes an
        // unlisted extra file fail, not just a missing one.
        QCOMPARE(files.size(), 3 * 3 + 8 + 2);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), files.size());
        for (const QString &file : files) {
            const QImage image(dir.filePath(file));
            QVERIFY2(!image.isNull(), qPrintable(file));
            // The square is left for names with a hyphen that don't begin with "Road-". Print.png
            // and Frames.png have no hyphen, so they must be picked out before the last test,
            // which would otherwise expect 1220 x 774 of them.
            QSize size(1050, 1050);
            if (file.startsWith("Road-"))
                size = QSize(1440, 850);
            else if (file == "Print.png" || file == "Frames.png")
                size = QSize(908, 604);
            else if (!file.contains('-'))
                size = QSize(1220, 774);
            QCOMPARE(image.size(), size);
            QVERIFY2(!isBlankImage(image), qPrintable(file));
        }
    }

    void missingDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<bool>("missing");
        QTest::newRow("nothing set") << QStringList{} << QStringList{} << true;
        QTest::newRow("X11") << QStringList{} << QStringList{"DISPLAY=:0"} << false;
        QTest::newRow("Wayland") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-0"} << false;
        // A variable that is set but empty counts as not set.
        QTest::newRow("empty DISPLAY") << QStringList{} << QStringList{"DISPLAY="} << true;
        // xcb can only use an X display, so the Wayland one doesn't help here.
        QTest::newRow("xcb without DISPLAY") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=w"} << true;
        QTest::newRow("xcb with DISPLAY") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:1"} << false;
        // The variable may list several platforms; one with its display present is enough.
        QTest::newRow("wayland;xcb with DISPLAY") << QStringList{} << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:1"} << false;
        QTest::newRow("offscreen") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
        // This row and the next show that the command line wins over the environment, once in each
        // direction.
        QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << QStringList{"QT_QPA_PLATFORM=xcb"} << false;
        QTest::newRow("-platform xcb") << QStringList{"-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
        QTest::newRow("xcb with options") << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb:nograb", "DISPLAY=:1"} << false;
    }
    void missingDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, env);
        QFETCH(bool, missing);
        // Starts empty, so the variables of the machine running the test can't change a row's
        // result. Each pair is split at its first "=": "DISPLAY=" becomes a variable with an empty
        // value.
        QProcessEnvironment e;
        for (const QString &pair : env)
            e.insert(pair.section('=', 0, 0), pair.section('=', 1));
        const QString text = pm::app::missingDisplay(QStringList{"pedalmoor"} + args, e);
        QCOMPARE(!text.isEmpty(), missing);
    }

    // Without a display the program still reads its command line: a usage error keeps its exit
    // status 64, anything that needs a window fails with status 1 and says why; Qt never aborts.
    void executableWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << QStringList{"--bogus"} << QString() << 64 << "Unknown argument: --bogus";
        QTest::newRow("extra") << QStringList{"--background", "more"} << QString() << 64 << "Unexpected argument: more";
        QTest::newRow("preview without folder") << QStringList{"--snapshots"} << QString() << 64
                                                << "--snapshots needs an output folder.";
        // @DIR@ stands for a path that is not known yet, since the temporary folder is made anew
        // for each row in the test itself.
        QTest::newRow("world previews") << QStringList{"--world-previews", "@DIR@"} << QString() << 1 << "no display";
        QTest::newRow("world previews on xcb") << QStringList{"--world-previews", "@DIR@"} << "xcb" << 1 << "no display";
        QTest::newRow("-platform xcb") << QStringList{"-platform", "xcb", "--snapshots", "@DIR@"} << QString() << 1
                                       << "no display";
        QTest::newRow("application") << QStringList{} << QString() << 1 << "no display";
        QTest::newRow("background") << QStringList{"--background"} << "xcb" << 1 << "no display";
    }
    void executableWithoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, platform);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Only the parent folder exists at this point, so finding this path at the end would mean
        // the program had created it.
        const QString out = dir.filePath("previews");
        args.replaceInStrings("@DIR@", out);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        // An inherited platform such as offscreen needs no display and would defeat the test.
        env.remove("QT_QPA_PLATFORM");
        if (!platform.isEmpty())
            env.insert("QT_QPA_PLATFORM", platform);
        QByteArray err;
        // The exact status is compared, so an abort, which run() reports as -102, fails here too.
        QCOMPARE(run(args, &err, env), code);
        QVERIFY2(err.startsWith("pedalmoor: "), err.constData());
        QVERIFY2(err.contains(message.toUtf8()), err.constData());
        // Holds in both directions: the usage text comes with status 64 and must be absent with
        // status 1.
        QCOMPARE(err.contains("Usage: pedalmoor"), code == 64);
        QVERIFY(!QFileInfo::exists(out));
    }

    void toolServerWithoutDisplay()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "xcb"); // a GUI application would abort without a display
        QProcess p;
        p.setProcessEnvironment(env);
        // This test drives the process itself instead of calling run(), because it has to write a
        // request and read the reply while the server is still running.
        p.start(PEDALMOOR_BIN, {"--mcp", "--ignored"});
        QVERIFY(p.waitForStarted(pm::test::waitLimitMs));
        p.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{},"clientInfo":{"name":"test","version":"1"}}})" "\n");
        // The wait also ends if the server dies early; the reply is then empty and the next check
        // fails without sitting out the time limit.
        QTRY_VERIFY(p.canReadLine() || p.state() == QProcess::NotRunning);
        const QByteArray reply = p.readLine();
        QVERIFY2(reply.contains("\"id\":1") && reply.contains("\"result\""), reply.constData());
        p.closeWriteChannel();             // end of input ends the server
        QVERIFY(p.waitForFinished(pm::test::waitLimitMs));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!p.readAllStandardError().contains("display"));
    }

    void windowSize_data()
    {
        QTest::addColumn<bool>("hasScreen");
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<QSizeF>("size");
        // The expected sizes fit 0.94 of the width and 0.9 of the height, held to at most 1512 x
        // 920: 1280 x 800 gives 1203.2 x 720, while 1920 x 1080 would give 1804.8 x 972 and is
        // cut. The row without a screen equals the result for 1440 x 900.
        QTest::newRow("1920x1080") << true << QSizeF(1920, 1080) << QSizeF(1512, 920);
        QTest::newRow("1280x800") << true << QSizeF(1280, 800) << QSizeF(1203.2, 720);
        QTest::newRow("no screen") << false << QSizeF() << QSizeF(1353.6, 810);
    }
    void windowSize()
    {
        QFETCH(bool, hasScreen);
        QFETCH(QSizeF, available);
        QFETCH(QSizeF, size);
        const QSizeF got = windowContentSize(hasScreen ? std::optional<QSizeF>(available) : std::nullopt);
        // Products such as 1280 * 0.94 are not exact in floating point, so the comparison allows a
        // tiny relative error.
        QVERIFY(qFuzzyCompare(got.width(), size.width()));
        QVERIFY(qFuzzyCompare(got.height(), size.height()));
    }

    void cameraOrder()
    {
        int mode = 0;
        QStringList labels;
        // Each label is taken after the step, so the list ends with the label of mode 0, where the
        // cycle began.
        for (int i = 0; i < 4; ++i) {
            mode = texts::nextCamera(mode);
            labels << texts::cameraLabel(mode);
        }
        QCOMPARE(mode, 0);
        QCOMPARE(labels, (QStringList{"Wide", "First person", "Drive side", "Chase"}));
        // The order is not the numeric one, which would lead from 3 back to 0.
        QCOMPARE(texts::nextCamera(3), 1);
    }

    void texts()
    {
        // The slot shares its name with the namespace, but a name before "::" is looked up only
        // among namespaces and types, so these calls still reach the functions.
        QCOMPARE(texts::clickEasier(), QString::fromUtf8("\u2212  Easier"));
        QCOMPARE(texts::saveFailed(), QString::fromUtf8("Couldn\u2019t save the ride."));
        // This text has a straight apostrophe where the one above has a curly one, and its closing
        // space is part of the comparison.
        QCOMPARE(texts::persistFailed(), QStringLiteral("Couldn't save changes. "));
        QCOMPARE(texts::controlUnavailable(), QString::fromUtf8("Control unavailable \u00b7 "));
    }
};

// Creates a QCoreApplication rather than a GUI one, so the test process itself needs no display;
// QProcess and QImage work without it.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
