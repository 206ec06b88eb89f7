// Every QML module the app needs at run time comes from a Debian package that the running lists
// (scripts/deps/*.apt but test.apt) install: the modules the app's QML files import, the modules
// those modules import in turn (their qmldir imports and their own QML files, such as the file
// dialog's implementation, which imports Qt.labs.folderlistmodel), and the Controls style the
// app sets. A module that is missing, or whose package only a test list installs, fails: Qt
// then loads the app without it and, for the file dialog, crashes when it opens.

#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

namespace {

// The modules a QML file imports by name ("import QtQuick.Controls as C"), not by path.
QStringList importsOf(const QString &file)
{
    static const QRegularExpression import(QStringLiteral(R"(^\s*import\s+([A-Za-z_][\w.]*))"),
                                           QRegularExpression::MultilineOption);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (auto it = import.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

QString moduleFolder(const QString &module)
{
    return QDir(QLibraryInfo::path(QLibraryInfo::QmlImportsPath)).filePath(QString(module).replace('.', '/'));
}

// The module a folder's qmldir declares; empty without one.
QString declaredModule(const QString &folder)
{
    QFile f(QDir(folder).filePath("qmldir"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("module "))
            return QString::fromUtf8(line.mid(7).trimmed());
    return {};
}

// What a module needs of other modules: its qmldir's imports and dependencies (not the optional
// ones), and the imports of its own QML files and of its implementation modules' (folders below
// it whose module ends in "impl"), in the style the app uses or in no style.
QStringList needsOf(const QString &module, const QString &style)
{
    const QString folder = moduleFolder(module);
    QStringList out;
    QFile qmldir(QDir(folder).filePath("qmldir"));
    if (qmldir.open(QIODevice::ReadOnly))
        for (QByteArray line : qmldir.readAll().split('\n')) {
            line = line.simplified();
            if (line.startsWith("default "))
                line = line.mid(8);
            if (line.startsWith("import ") || line.startsWith("depends "))
                out << QString::fromUtf8(line.split(' ').value(1));
        }
    for (QDirIterator it(folder, {"*.qml"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        const QString relative = QDir(folder).relativeFilePath(file);
        // Other styles' variants, and the files only Qt Design Studio reads.
        if ((relative.contains('+') && !relative.contains('+' + style + '/')) || relative.contains("designer/"))
            continue;
        // The nearest folder with a qmldir tells which module the file belongs to.
        QString owner;
        for (QDir up = QFileInfo(file).dir(); owner.isEmpty() && up.path().startsWith(folder); up.cdUp())
            owner = declaredModule(up.path());
        const QString below = owner.mid(module.size() + 1);
        if (owner == module || (owner.startsWith(module + '.') && !below.contains('.') && below.endsWith("impl")))
            out += importsOf(file);
    }
    return out;
}

// The packages of the lists a run installs (scripts/install-deps --run).
QSet<QString> runningPackages()
{
    QSet<QString> out;
    const QDir lists(pm::test::sourcePath("scripts/deps"));
    for (const QString &name : lists.entryList({"*.apt"}, QDir::Files)) {
        if (name == "test.apt")
            continue;
        QFile f(lists.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (QByteArray line : f.readAll().split('\n')) {
            line = line.left(line.indexOf('#') < 0 ? line.size() : line.indexOf('#')).simplified();
            for (const QByteArray &package : line.split(' '))
                if (!package.isEmpty())
                    out << QString::fromUtf8(package);
        }
    }
    return out;
}

} // namespace

class TestQmlModules : public QObject
{
    Q_OBJECT

private slots:
    void runningListsProvideEveryQmlModule()
    {
        if (QStandardPaths::findExecutable("dpkg").isEmpty())
            QSKIP("the package database is Debian's");
        // The app's own QML files, and the Controls style it sets in C++.
        QMap<QString, QString> neededBy; // module → who needs it
        for (QDirIterator it(pm::test::sourcePath("src"), {"*.qml"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            for (const QString &module : importsOf(file))
                if (!module.startsWith("Pedalmoor") && !neededBy.contains(module))
                    neededBy.insert(module, QDir(pm::test::sourcePath(".")).relativeFilePath(file));
        }
        QString style;
        static const QRegularExpression setStyle(QStringLiteral(R"re(QQuickStyle::setStyle\(QStringLiteral\("(\w+)"\)\))re"));
        QFile main(pm::test::sourcePath("src/app/main.cpp"));
        QVERIFY(main.open(QIODevice::ReadOnly));
        if (const auto m = setStyle.match(QString::fromUtf8(main.readAll())); m.hasMatch()) {
            style = m.captured(1);
            neededBy.insert("QtQuick.Controls." + style, "src/app/main.cpp (the style)");
        }
        QVERIFY(neededBy.contains("QtQuick"));

        // What those modules need in turn, until nothing new comes.
        QStringList todo = neededBy.keys();
        while (!todo.isEmpty()) {
            const QString module = todo.takeFirst();
            for (const QString &needed : needsOf(module, style))
                if (!neededBy.contains(needed)) {
                    neededBy.insert(needed, module);
                    todo << needed;
                }
        }

        // Each module's package, from the package that installed its qmldir.
        QStringList problems;
        QStringList qmldirs;
        // QtQml is built into the QML engine's own library, which has no qmldir.
        neededBy.remove("QtQml");
        for (auto it = neededBy.cbegin(); it != neededBy.cend(); ++it) {
            const QString qmldir = QDir(moduleFolder(it.key())).filePath("qmldir");
            if (QFile::exists(qmldir))
                qmldirs << qmldir;
            else
                problems << QStringLiteral("%1 (needed by %2) is not installed").arg(it.key(), it.value());
        }
        QProcess dpkg;
        dpkg.start("dpkg", QStringList{"-S"} + qmldirs);
        QVERIFY(dpkg.waitForFinished(pm::test::waitLimitMs));
        QMap<QString, QString> packageOf; // qmldir → package
        for (const QString &line : QString::fromUtf8(dpkg.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            packageOf.insert(line.section(": ", 1), line.section(": ", 0, 0).section(':', 0, 0));
        const QSet<QString> listed = runningPackages();
        QVERIFY(listed.contains("qml6-module-qtquick"));
        for (auto it = neededBy.cbegin(); it != neededBy.cend(); ++it) {
            const QString qmldir = QDir(moduleFolder(it.key())).filePath("qmldir");
            if (!QFile::exists(qmldir))
                continue;
            const QString package = packageOf.value(qmldir);
            if (package.isEmpty())
                problems << QStringLiteral("%1 (needed by %2) belongs to no package").arg(it.key(), it.value());
            else if (!listed.contains(package))
                problems << QStringLiteral("%1 (needed by %2) comes from %3, which no running list installs")
                                .arg(it.key(), it.value(), package);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // The file dialog's implementation was followed to the folder model it lists files with.
        QVERIFY(neededBy.contains("Qt.labs.folderlistmodel"));
    }
};

QTEST_GUILESS_MAIN(TestQmlModules)
#include "tst_qml_modules.moc"
