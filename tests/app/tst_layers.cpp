// ARCHITECTURE.md's layer table is the layers the includes make: each folder of src/ stands in
// the table once, in the layer tools/arch/folder_graph.py computes from its #include lines.

#include "support/TestSupport.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// folder → layer, from the script's "layers, top first:" block ("  3: bike reallife").
QMap<QString, int> scriptLayers(const QString &output)
{
    QMap<QString, int> out;
    const qsizetype start = output.indexOf(QLatin1String("layers, top first:"));
    if (start < 0)
        return out;
    static const QRegularExpression row(QStringLiteral(R"(^  (\d+): ([a-z ]*)$)"));
    for (const QString &line : output.mid(start).split('\n').mid(1)) {
        const auto m = row.match(line);
        if (!m.hasMatch())
            break;
        for (const QString &folder : m.captured(2).split(' ', Qt::SkipEmptyParts))
            out.insert(folder, m.captured(1).toInt());
    }
    return out;
}

// folder → layer, from the table in the code block under "## Layers": a layer's number and its
// folders, two spaces apart, in the first column (" 5  earth  garage  hud"), more of its folders on
// the next lines in the same column ("    strava"), its description after three or more spaces.
// A folder named twice is reported in `twice`.
QMap<QString, int> tableLayers(const QString &markdown, QStringList *twice)
{
    QMap<QString, int> out;
    const qsizetype section = markdown.indexOf(QLatin1String("\n## Layers"));
    const qsizetype open = markdown.indexOf(QLatin1String("\n```"), section);
    const qsizetype close = markdown.indexOf(QLatin1String("\n```"), open + 4);
    if (section < 0 || open < 0 || close < 0)
        return out;
    static const QRegularExpression row(QStringLiteral(R"(^([ \d]{2})  ([a-z]+(?: {1,2}[a-z]+)*)(?: {3,}|$))"));
    int layer = -1;
    for (const QString &line : markdown.mid(open + 4, close - open - 4).split('\n').mid(1)) {
        const auto m = row.match(line);
        if (!m.hasMatch())
            continue;
        if (!m.captured(1).trimmed().isEmpty())
            layer = m.captured(1).trimmed().toInt();
        for (const QString &folder : m.captured(2).split(' ', Qt::SkipEmptyParts)) {
            if (out.contains(folder))
                *twice << folder;
            out.insert(folder, layer);
        }
    }
    return out;
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void tableIsTheIncludesLayers()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!python.isEmpty(), "python3 (scripts/deps/test.apt) runs the layer script");
        QProcess script;
        script.start(python, {pm::test::sourcePath("tools/arch/folder_graph.py"), pm::test::sourcePath("src")});
        QVERIFY(script.waitForFinished(pm::test::waitLimitMs));
        QCOMPARE(script.exitCode(), 0);
        const QString output = QString::fromUtf8(script.readAllStandardOutput());
        const QMap<QString, int> computed = scriptLayers(output);
        // Without layers the script names the folders that include each other in a circle.
        QVERIFY2(!computed.isEmpty(), qPrintable(output));
        QVERIFY(computed.contains("base") && computed.contains("app"));

        QFile file(pm::test::sourcePath("ARCHITECTURE.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList twice;
        const QMap<QString, int> table = tableLayers(QString::fromUtf8(file.readAll()), &twice);
        QVERIFY2(twice.isEmpty(), qPrintable("named twice in the table: " + twice.join(' ')));
        QVERIFY(!table.isEmpty());

        QStringList problems;
        for (auto it = computed.cbegin(); it != computed.cend(); ++it) {
            if (!table.contains(it.key()))
                problems << QStringLiteral("%1: in layer %2, not in the table").arg(it.key()).arg(it.value());
            else if (table.value(it.key()) != it.value())
                problems << QStringLiteral("%1: the table says layer %2, its includes make it %3")
                                .arg(it.key())
                                .arg(table.value(it.key()))
                                .arg(it.value());
        }
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            if (!computed.contains(it.key()))
                problems << QStringLiteral("%1: in the table, no folder of src/").arg(it.key());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
