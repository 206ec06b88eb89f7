// The QML linter's gate (tools/qmllint/check.py, which scripts/test runs) on a copy of one
// module's QML with a fault planted in it: the copy as it stands passes, and each fault fails the
// gate. Qt 6.4's linter reports one unqualified name per binding, so a name nobody declares must
// fail beside an id in the same binding; a kind of warning that stays is counted per file, so one
// more, one fewer or one in a file of its own fails too. The linter also leaves a binding at its
// first warning, so the table lists none inside a binding: a name planted after each construct
// that used to warn (Qt.callLater, an array method of a string list, a function held in a
// property, a 64-bit integer) fails.

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestQmlLint : public QObject
{
    Q_OBJECT

private slots:
    void plantedFaultFailsTheGate_data()
    {
        QTest::addColumn<QString>("file");   // under src/; its folder's QML files are copied
        QTest::addColumn<QByteArray>("from"); // the text the fault replaces
        QTest::addColumn<QByteArray>("to");
        // A kind the gate's table lists for the case beside its own; empty: the table as it is.
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("reported"); // what the gate says; empty: it passes

        const QByteArray preset = "onTriggered: screen.builder.loadPreset(index)";
        const QByteArray planted = "onTriggered: screen.builder.loadPreset(index + zzNoSuchName)";
        QTest::newRow("the copy as it stands") << "screens/BuilderScreen.qml" << preset << preset << QByteArray()
                                               << QString();
        QTest::newRow("an undeclared name beside an id in a delegate's binding")
            << "screens/BuilderScreen.qml" << preset << planted << QByteArray()
            << "src/screens/BuilderScreen.qml:74:76: Unqualified access";

        // A listed kind's count per file, with a kind of the case's own: an undeclared name, once
        // in the builder.
        const QByteArray undeclared = "\n[[kind]]\n"
                                      "name = \"an undeclared name\"\n"
                                      "message = \"^Unqualified access$\"\n"
                                      "files = { \"screens/BuilderScreen.qml\" = 1 }\n"
                                      "reason = \"The gate's test counts it.\"\n";
        QTest::newRow("a listed kind as listed") << "screens/BuilderScreen.qml" << preset << planted << undeclared
                                                 << QString();
        QTest::newRow("one more of a listed kind in a listed file")
            << "screens/BuilderScreen.qml" << preset
            << planted + "\n                            Component.onCompleted: console.log(zzNoSuchName)" << undeclared
            << "screens/BuilderScreen.qml: 2 of \"an undeclared name\" where known-warnings.toml lists 1";
        QTest::newRow("one fewer of a listed kind in a listed file")
            << "screens/BuilderScreen.qml" << preset << preset << undeclared
            << "screens/BuilderScreen.qml: 0 of \"an undeclared name\" where known-warnings.toml lists 1";
        QTest::newRow("a listed kind in a file the kind does not list")
            << "screens/Chip.qml" << QByteArray("Accessible.name: help")
            << QByteArray("Accessible.name: help + zzNoSuchName") << undeclared
            << "src/screens/Chip.qml:20:29: Unqualified access";

        // The linter leaves a binding at its first warning: none stays in a binding, and a name
        // after what used to warn there is looked at.
        QTest::newRow("after the main window's wait for the focus to settle")
            << "app/Main.qml" << QByteArray("onActiveFocusItemChanged: focusSettled.start()")
            << QByteArray("onActiveFocusItemChanged: { focusSettled.start(); zzNoSuchName.go(); }") << QByteArray()
            << "src/app/Main.qml:44:55: Unqualified access";
        QTest::newRow("after the desktop launcher's wait for its controls to go")
            << "desktop/DesktopLauncher.qml" << QByteArray("desktopLater.start();")
            << QByteArray("desktopLater.start(); zzNoSuchName.go();") << QByteArray()
            << "src/desktop/DesktopLauncher.qml:68:43: Unqualified access";
        QTest::newRow("after the body editor's place of the sex")
            << "garage/BodyEditor.qml" << QByteArray("currentIndex: editor.draft.sexIndex")
            << QByteArray("currentIndex: editor.draft.sexIndex + zzNoSuchName") << QByteArray()
            << "src/garage/BodyEditor.qml:146:55: Unqualified access";
        QTest::newRow("after the import button's chooser")
            << "socialui/ImportRouteButton.qml" << QByteArray("            chooser.choose(importer)\n")
            << QByteArray("            { chooser.choose(importer); zzNoSuchName.go(); }\n") << QByteArray()
            << "src/socialui/ImportRouteButton.qml:23:41: Unqualified access";
        QTest::newRow("after the real life screen's chooser")
            << "earth/RealLifeScreen.qml" << QByteArray("onClicked: screen.chooser ? screen.chooser.choose() : fileDialog.choose()")
            << QByteArray("onClicked: { screen.chooser ? screen.chooser.choose() : fileDialog.choose(); zzNoSuchName.go(); }")
            << QByteArray() << "src/earth/RealLifeScreen.qml:81:94: Unqualified access";
        QTest::newRow("after the career panel's level")
            << "career/CareerPanel.qml" << QByteArray("level: panel.h.level")
            << QByteArray("level: panel.h.level + zzNoSuchName") << QByteArray()
            << "src/career/CareerPanel.qml:48:44: Unqualified access";
        QTest::newRow("after the reward panel's level")
            << "career/RewardPanel.qml" << QByteArray("level: root.p.level || 1")
            << QByteArray("level: (root.p.level || 1) + zzNoSuchName") << QByteArray()
            << "src/career/RewardPanel.qml:62:46: Unqualified access";
        QTest::newRow("after the rider card's level")
            << "career/RiderHUD.qml" << QByteArray("level: root.c.level || 1")
            << QByteArray("level: (root.c.level || 1) + zzNoSuchName") << QByteArray()
            << "src/career/RiderHUD.qml:27:51: Unqualified access";
    }
    void plantedFaultFailsTheGate()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QByteArray, kind);
        QFETCH(QString, reported);
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!python.isEmpty(), "python3 (scripts/deps/test.apt) runs the gate");

        // The module's folder, laid out as src/ is.
        QTemporaryDir copy;
        const QString folder = file.section(u'/', 0, 0);
        QDir sources(pm::test::sourcePath("src/" + folder));
        QVERIFY(QDir().mkpath(copy.filePath("src/" + folder)));
        for (const QString &name : sources.entryList({QStringLiteral("*.qml")}, QDir::Files))
            QVERIFY(QFile::copy(sources.filePath(name), copy.filePath("src/" + folder + u'/' + name)));
        QFile planted(copy.filePath("src/" + file));
        QVERIFY(planted.open(QIODevice::ReadOnly));
        QByteArray text = planted.readAll();
        planted.close();
        QVERIFY2(text.count(from) == 1, qPrintable(file + " no longer reads " + from));
        text.replace(from, to);
        QVERIFY(planted.open(QIODevice::WriteOnly | QIODevice::Truncate));
        planted.write(text);
        planted.close();

        QProcess gate;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PM_JOBS"), QStringLiteral("2"));
        gate.setProcessEnvironment(environment);
        QStringList arguments{pm::test::sourcePath("tools/qmllint/check.py"), QStringLiteral(PM_BUILD_DIR),
                              QStringLiteral("--sources"), copy.filePath("src")};
        if (!kind.isEmpty()) {
            QFile table(pm::test::sourcePath("tools/qmllint/known-warnings.toml"));
            QVERIFY(table.open(QIODevice::ReadOnly));
            QFile extended(copy.filePath("known-warnings.toml"));
            QVERIFY(extended.open(QIODevice::WriteOnly));
            QVERIFY(extended.write(table.readAll() + kind) > 0);
            extended.close();
            arguments << QStringLiteral("--known") << extended.fileName();
        }
        gate.start(python, arguments);
        QVERIFY(gate.waitForFinished(pm::test::waitLimitMs));
        const QString output = QString::fromUtf8(gate.readAllStandardOutput() + gate.readAllStandardError());
        QVERIFY2(gate.exitStatus() == QProcess::NormalExit, qPrintable(output));
        if (reported.isEmpty()) {
            QVERIFY2(gate.exitCode() == 0, qPrintable(output));
            QVERIFY2(output.contains(QLatin1String("warnings, all of the listed kinds")), qPrintable(output));
        } else {
            QVERIFY2(gate.exitCode() == 1, qPrintable(output));
            QVERIFY2(output.contains(reported), qPrintable(output));
        }
    }
};

QTEST_GUILESS_MAIN(TestQmlLint)
#include "tst_qmllint.moc"
