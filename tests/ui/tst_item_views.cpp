// Reads every QML file of the app and fails for a ListView or a GridView that does not say
// `cacheBuffer: 0` among its own properties: such a view makes the rows past its edge
// asynchronously, and a screen test then looks at rows that are still being made (see
// ARCHITECTURE.md, "Item views").
#include "support/QmlCode.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

struct View
{
    QString where; // file:line
    QString type;
    bool noCache = false;
};

// Every ListView and GridView object in `code` (a file's code only), with whether its own
// properties, not those of an object inside it, set `cacheBuffer: 0`.
QList<View> viewsIn(const QString &file, const QByteArray &code)
{
    static const QRegularExpression opening(QStringLiteral(R"(\b(?:\w+\.)?(ListView|GridView)\s*\{)"));
    static const QRegularExpression noCache(QStringLiteral(R"(^\s*cacheBuffer\s*:\s*0\s*;?\s*$)"),
                                            QRegularExpression::MultilineOption);
    const QString text = QString::fromUtf8(code);
    QList<View> views;
    for (auto it = opening.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        View view;
        view.type = m.captured(1);
        view.where = QStringLiteral("%1:%2").arg(file).arg(text.left(m.capturedStart()).count(QLatin1Char('\n')) + 1);
        // The view's own lines: those at the depth of its braces, nested objects blanked.
        QString own;
        int depth = 0;
        for (qsizetype i = m.capturedEnd() - 1; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('{'))
                ++depth;
            else if (c == QLatin1Char('}') && --depth == 0)
                break;
            else if (depth == 1)
                own += c;
            else if (c == QLatin1Char('\n'))
                own += c;
        }
        view.noCache = noCache.match(own).hasMatch();
        views << view;
    }
    return views;
}

QList<View> appViews()
{
    const QString src = pm::test::sourcePath(QStringLiteral("src"));
    QList<View> views;
    QDirIterator files(src, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        views << viewsIn(QDir(src).relativeFilePath(path), pm::test::codeOnly(f.readAll()));
    }
    return views;
}

} // namespace

class TestItemViews : public QObject
{
    Q_OBJECT

private slots:
    // How a view is read: its own `cacheBuffer: 0`, not one of a view or a delegate inside it nor
    // one in a comment or a text.
    void readsTheViewsOwnProperty_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QList<bool>>("noCache");
        QTest::newRow("said") << QByteArray("ListView {\n    model: 3\n    cacheBuffer: 0\n}\n") << QStringList{"ListView"}
                              << QList<bool>{true};
        QTest::newRow("not said") << QByteArray("GridView {\n    model: 3\n}\n") << QStringList{"GridView"} << QList<bool>{false};
        QTest::newRow("another buffer") << QByteArray("ListView {\n    cacheBuffer: 40\n}\n") << QStringList{"ListView"}
                                        << QList<bool>{false};
        QTest::newRow("only in its delegate")
            << QByteArray("ListView {\n    delegate: Item {\n        cacheBuffer: 0\n    }\n}\n") << QStringList{"ListView"}
            << QList<bool>{false};
        QTest::newRow("a view in a view")
            << QByteArray("ListView {\n    cacheBuffer: 0\n    delegate: Ui.GridView {\n        model: 2\n    }\n}\n")
            << QStringList{"ListView", "GridView"} << QList<bool>{true, false};
        QTest::newRow("in a comment and a text")
            << QByteArray("ListView {\n    // cacheBuffer: 0\n    property string s: \"cacheBuffer: 0 }\"\n}\n")
            << QStringList{"ListView"} << QList<bool>{false};
        QTest::newRow("its attached properties") << QByteArray("Item {\n    width: ListView.view.width\n}\n") << QStringList{}
                                                 << QList<bool>{};
    }
    void readsTheViewsOwnProperty()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QStringList, types);
        QFETCH(QList<bool>, noCache);
        const QList<View> views = viewsIn(QStringLiteral("Test.qml"), pm::test::codeOnly(qml));
        QStringList seen;
        QList<bool> said;
        for (const View &v : views) {
            seen << v.type;
            said << v.noCache;
        }
        QCOMPARE(seen, types);
        QCOMPARE(said, noCache);
    }

    // Every view of the app makes its rows only as they come into view.
    void everyViewMakesNoRowAhead()
    {
        const QList<View> views = appViews();
        QVERIFY2(!views.isEmpty(), "no item view found under src/");
        QStringList ahead;
        for (const View &v : views)
            if (!v.noCache)
                ahead << v.type + QStringLiteral(" at ") + v.where;
        QVERIFY2(ahead.isEmpty(), qPrintable(QStringLiteral("without cacheBuffer: 0:\n") + ahead.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestItemViews)
#include "tst_item_views.moc"
