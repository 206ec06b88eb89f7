#include "GameRig.h"
#include "app/GameSetup.h"
#include "app/RideApp.h"
#include "library/Sheet.h"
#include "screens/ScreenSlots.h"
#include "support/EnumValues.h"
#include "support/QuickWarnings.h"
#include "ui/Icons.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using pm::Sheet;
using pm::screens::ScreenSlots;
using pm::test::enumKey;

// The sheet table against the enumeration and the slots the app registers: a row without a title
// or with a symbol the icon map lacks, two buttons in one place, a registration deleted, a slot's
// file misspelt or a slot's item not given what it requires fails here and names the sheet.
class TestSheetTable : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<pm::app::RideApp> app;
    std::unique_ptr<QQmlEngine> engine;
    pm::test::QuickWarnings warnings;

    static QList<Sheet> enumerated() { return pm::test::enumValues<Sheet>(); }
    static const char *key(Sheet sheet) { return enumKey(sheet); }

private slots:
    // The session as the application makes it (its window not opened), on the fake Bluetooth
    // central with its library in a folder of its own, and an engine whose warnings are kept.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        pm::app::GameServices services;
        services.makeCentral = pm::app::test::fakeCentral();
        services.scenery = pm::app::test::noScenery();
        services.libraryFolder = folder.path();
        app = std::make_unique<pm::app::RideApp>(std::move(services));
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        warnings.watch(engine.get());
    }
    // A warning as a row's slot goes fails the row; one as the engine goes fails the program.
    void cleanup() { warnings.verify(__FILE__, __LINE__); }

    // Every value has its own row, a title of its own, a symbol the icon map knows and at most one
    // section button; the buttons take the places 0, 1, 2, ... without a gap. The value that
    // stands for nothing has no row.
    void everySheetHasItsRow()
    {
        QCOMPARE(pm::allSheets(), enumerated());
        QSet<QString> titles;
        for (Sheet sheet : enumerated()) {
            const pm::SheetRow *row = pm::sheetRow(sheet);
            QVERIFY2(row && row->sheet == sheet, key(sheet));
            const QString title = pm::sheetTitle(sheet);
            QVERIFY2(!title.isEmpty() && !titles.contains(title), key(sheet));
            titles.insert(title);
            QVERIFY2(pm::ui::Icons::known(pm::sheetSymbol(sheet)), key(sheet));
        }
        const QList<Sheet> sections = pm::sectionSheets();
        for (int i = 0; i < sections.size(); ++i)
            QVERIFY2(pm::sheetRow(sections.at(i))->order == i,
                     qPrintable(QStringLiteral("%1 at place %2, listed %3")
                                    .arg(key(sections.at(i)))
                                    .arg(pm::sheetRow(sections.at(i))->order)
                                    .arg(i)));
        for (Sheet sheet : enumerated())
            QVERIFY2(sections.contains(sheet) == (pm::sheetRow(sheet)->order >= 0), key(sheet));
        if (const auto none = pm::test::noValue<Sheet>())
            QVERIFY2(!pm::sheetRow(*none) && pm::sheetTitle(*none).isEmpty(), key(*none));
        QCOMPARE(pm::sheetRow(pm::test::pastTheLast<Sheet>()), nullptr);
        QCOMPARE(pm::sheetRow(Sheet(-1)), nullptr);
    }

    // What the sheets show, in the words and the order they were given: the titles and symbols
    // of every sheet and the seven section buttons of the setup card. A sheet added changes the
    // titles here.
    void shownTexts()
    {
        QStringList titles, symbols;
        for (Sheet sheet : pm::allSheets()) {
            titles << pm::sheetTitle(sheet);
            symbols << pm::sheetSymbol(sheet);
        }
        QCOMPARE(titles, (QStringList{"Ride setup", "Devices", "Builder", "Riders", "Friends", "History", "AI Trainer",
                                      "Speed model", "Career", "Worlds", "Online", "Real Life"}));
        QCOMPARE(symbols, (QStringList{"bicycle", "antenna.radiowaves.left.and.right", "slider.horizontal.3",
                                       "person.2.fill", "person.2.wave.2.fill", "clock.arrow.circlepath", "waveform",
                                       "speedometer", "trophy.fill", "globe.americas.fill", "person.2.fill",
                                       "map.fill"}));
        QStringList sections;
        for (Sheet sheet : pm::sectionSheets())
            sections << pm::sheetTitle(sheet);
        QCOMPARE(sections, (QStringList{"Ride setup", "Devices", "Builder", "Riders", "Friends", "History", "AI Trainer"}));
    }

    // The sheets the table shows through a slot are exactly the ones the app registers, and each
    // registered file is one the app carries.
    void slotsAreRegistered()
    {
        pm::app::GameSetup::registerScreens();
        for (Sheet sheet : enumerated()) {
            QVERIFY2(ScreenSlots::filled(sheet) == pm::sheetRow(sheet)->slot, key(sheet));
            if (!ScreenSlots::filled(sheet))
                continue;
            const QUrl url = ScreenSlots::sheetUrl(sheet);
            QVERIFY2(url.scheme() == u"qrc" && QFile::exists(u':' + url.path()), qPrintable(url.toString()));
        }
    }

    // Every registered slot, a sheet's or a control's, shown by the panel's ScreenSlot for a real
    // session: its item is made, every property the registration gives exists on the item and
    // holds the session's object, and the QML reports nothing (a required property left unset, a
    // property the item lacks). The failure names the slot and the property.
    void slotsLoadOnASession_data()
    {
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("control");
        pm::app::GameSetup::registerScreens();
        for (Sheet sheet : enumerated()) {
            if (ScreenSlots::filled(sheet))
                QTest::newRow(key(sheet)) << int(sheet) << QString();
        }
        for (const QString &control : ScreenSlots::controls())
            QTest::newRow(qPrintable(control)) << -1 << control;
    }
    void slotsLoadOnASession()
    {
        QFETCH(int, sheet);
        QFETCH(QString, control);
        const QString name = sheet >= 0 ? QString::fromLatin1(key(Sheet(sheet))) : control;
        QObject *session = &app->game();
        const QVariantMap given = sheet >= 0 ? ScreenSlots::sheetProperties(Sheet(sheet), session)
                                             : ScreenSlots::initialProperties(control, session);
        QVERIFY2(!given.isEmpty(), qPrintable(name + QStringLiteral(": no properties")));

        QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc:/Pedalmoor/Screens/ScreenSlot.qml")));
        const std::unique_ptr<QObject> slot(component.createWithInitialProperties(
            {{QStringLiteral("sheet"), sheet}, {QStringLiteral("key"), control},
             {QStringLiteral("session"), QVariant::fromValue(session)}}));
        QVERIFY2(slot, qPrintable(component.errorString()));
        auto *item = slot->property("item").value<QQuickItem *>();
        QVERIFY2(item, qPrintable(name + QStringLiteral(": no item made with ") + given.keys().join(QStringLiteral(", "))
                                  + QStringLiteral("; ") + warnings.text()));
        for (auto it = given.cbegin(); it != given.cend(); ++it) {
            const QString property = name + u'.' + it.key();
            QVERIFY2(it.value().value<QObject *>(), qPrintable(property + QStringLiteral(": given nothing")));
            QVERIFY2(QQmlProperty(item, it.key()).isValid(),
                     qPrintable(property + QStringLiteral(": the item has no such property")));
            QVERIFY2(QQmlProperty::read(item, it.key()).value<QObject *>() == it.value().value<QObject *>(),
                     qPrintable(property + QStringLiteral(": holds another object")));
        }
        QVERIFY2(warnings.isEmpty(), qPrintable(name + QStringLiteral(": ") + warnings.text()));
    }
    void cleanupTestCase()
    {
        warnings.teardown([this] {
            engine.reset();
            app.reset();
        }, __FILE__, __LINE__);
    }
};

QTEST_MAIN(TestSheetTable)
#include "tst_sheet_table.moc"
