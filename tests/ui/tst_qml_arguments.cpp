// The refusal of an enumeration's None by a call QML makes: in QML it throws at the line of the
// call, which the engine reports as a warning, and the call does nothing; from C++ it warns in
// the log and leaves nothing behind for the next QML code that runs.

#include "support/QuickWarnings.h"
#include "ui/QmlArguments.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace probe {
Q_NAMESPACE
enum class Pick { None, One, Two };
Q_ENUM_NS(Pick)
} // namespace probe

using probe::Pick;

class Taker : public QObject
{
    Q_OBJECT
public:
    QList<Pick> taken;
    Q_INVOKABLE void take(probe::Pick pick)
    {
        if (!pm::ui::refused(pick, Q_FUNC_INFO, this))
            taken << pick;
    }
};

class TestQmlArguments : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> engine;
    pm::test::QuickWarnings warnings;
    Taker taker;

    // An object whose run() hands `argument`, written in QML, to the taker; then sets `done`.
    std::unique_ptr<QObject> caller(const QByteArray &argument)
    {
        QQmlComponent component(engine.get());
        component.setData("import QtQml\nimport Probe\nQtObject {\n    required property QtObject taker\n"
                          "    property bool done: false\n    function run() {\n        taker.take("
                              + argument + ")\n        done = true\n    }\n}\n",
                          QUrl(QStringLiteral("qrc:/test/Caller.qml")));
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"taker", QVariant::fromValue(&taker)}}));
        if (!object)
            qWarning() << component.errors();
        return object;
    }

private slots:
    void initTestCase()
    {
        qmlRegisterUncreatableMetaObject(probe::staticMetaObject, "Probe", 1, 0, "Probe", QStringLiteral("values only"));
        engine = std::make_unique<QQmlEngine>();
        warnings.watch(engine.get());
    }
    void init() { taker.taken.clear(); }
    // A warning no test looked for fails its test; one while the engine goes fails the program.
    void cleanup() { warnings.verify(__FILE__, __LINE__); }
    void cleanupTestCase()
    {
        warnings.teardown([this] { engine.reset(); }, __FILE__, __LINE__);
    }

    void fromQml_data()
    {
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("warning");
        QTest::newRow("a value") << QByteArray("Probe.Two") << true << QString();
        QTest::newRow("a misspelt name") << QByteArray("Probe.Tow") << false << "no Pick given";
        QTest::newRow("none") << QByteArray("Probe.None") << false << "no Pick given";
        QTest::newRow("past the values") << QByteArray("7") << false << "7 is no Pick";
    }
    // A value is taken; anything else throws at the line of the call (line 7 of the caller),
    // naming the call, and what follows the call in QML does not run.
    void fromQml()
    {
        QFETCH(QByteArray, argument);
        QFETCH(bool, taken);
        QFETCH(QString, warning);
        const std::unique_ptr<QObject> object = caller(argument);
        QVERIFY(object);
        QVERIFY(QMetaObject::invokeMethod(object.get(), "run"));
        QCOMPARE(taker.taken, taken ? QList<Pick>{Pick::Two} : QList<Pick>{});
        QCOMPARE(object->property("done").toBool(), taken);
        if (taken) {
            QVERIFY(warnings.isEmpty());
            return;
        }
        QCOMPARE(warnings.size(), 1);
        const QQmlError error = warnings.first();
        QCOMPARE(error.url(), QUrl(QStringLiteral("qrc:/test/Caller.qml")));
        QCOMPARE(error.line(), 7);
        QVERIFY2(error.description().contains(QStringLiteral("Taker::take(probe::Pick): ") + warning), qPrintable(error.toString()));
        warnings.clear();
    }

    // From C++, on an object QML holds as well, the refusal goes to the log: QML called next runs
    // whole, with no error of the C++ call thrown into it.
    void fromCpp()
    {
        const std::unique_ptr<QObject> object = caller("Probe.One");
        QVERIFY(object);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Taker::take\\(probe::Pick\\): no Pick given")));
        taker.take(Pick::None);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Taker::take\\(probe::Pick\\): 3 is no Pick")));
        taker.take(Pick(3));
        QVERIFY(QMetaObject::invokeMethod(object.get(), "run"));
        QVERIFY(object->property("done").toBool());
        QCOMPARE(taker.taken, QList<Pick>{Pick::One});
        QVERIFY(warnings.isEmpty());

        Taker alone;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Taker::take\\(probe::Pick\\): no Pick given")));
        alone.take(Pick::None);
        QVERIFY(alone.taken.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestQmlArguments)
#include "tst_qml_arguments.moc"
