#include "GameRig.h"
#include "app/GameSetup.h"
#include "app/RideApp.h"
#include "library/Sheet.h"
#include "screens/ScreenSlots.h"
#include "ui/Icons.h"

#include <QFile>
#include <QMetaEnum>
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

// The sheet table against the enumeration and the slots the app registers: a sheet added to the
// enumeration without its row, a registration deleted, a slot's file misspelt or a slot's item
// not given what it requires fails here.
class TestSheetTable : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<pm::app::RideApp> app;
    std::unique_ptr<QQmlEngine> engine;
    QStringList warnings;

    // Every value but None, which is no sheet and has no row.
    static QList<Sheet> enumerated()
    {
        const QMetaEnum e = QMetaEnum::fromType<Sheet>();
        QList<Sheet> out;
        for (int i = 0; i < e.keyCount(); ++i)
            if (Sheet(e.value(i)) != Sheet::None)
                out.append(Sheet(e.value(i)));
        return out;
    }
    static const char *key(Sheet sheet) { return QMetaEnum::fromType<Sheet>().valueToKey(int(sheet)); }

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
        connect(engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &list) {
            for (const QQmlError &w : list)
                warnings << w.toString();
        });
    }

    // Every value has its own row, a title of its own, a symbol the icon map knows and at most one
    // section button; the buttons take the places 0, 1, 2, ... without a gap.
    void everySheetHasItsRow()
    {
        QCOMPARE(pm::allSheets(), enumerated());
        QSet<QString> titles;
        QList<int> places;
        for (Sheet sheet : enumerated()) {
            const pm::SheetRow *row = pm::sheetRow(sheet);
            QVERIFY2(row && row->sheet == sheet, key(sheet));
            const QString title = pm::sheetTitle(sheet);
            QVERIFY2(!title.isEmpty() && !titles.contains(title), key(sheet));
            titles.insert(title);
            QVERIFY2(pm::ui::Icons::known(pm::sheetSymbol(sheet)), key(sheet));
            if (row->order >= 0) {
                QVERIFY2(!places.contains(row->order), key(sheet));
                places.append(row->order);
            }
        }
        std::sort(places.begin(), places.end());
        for (int i = 0; i < places.size(); ++i)
            QCOMPARE(places.at(i), i);
        QCOMPARE(pm::sectionSheets(),
                 (QList<Sheet>{Sheet::Setup, Sheet::Devices, Sheet::Workouts, Sheet::Riders, Sheet::Friends,
                               Sheet::History, Sheet::Coach}));
        QCOMPARE(pm::sheetRow(Sheet(int(Sheet::RealLife) + 1)), nullptr);
        QCOMPARE(pm::sheetRow(Sheet::None), nullptr);
    }

    // The titles the sheets' buttons and headers show.
    void titles()
    {
        QStringList titles;
        for (Sheet sheet : pm::allSheets())
            titles << pm::sheetTitle(sheet);
        QCOMPARE(titles, (QStringList{"Ride setup", "Devices", "Builder", "Riders", "Friends", "History", "AI Trainer",
                                      "Speed model", "Career", "Worlds", "Online", "Real Life"}));
        QCOMPARE(pm::sheetSymbol(Sheet::Riders), pm::sheetSymbol(Sheet::Online));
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
        warnings.clear();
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
                                  + QStringLiteral("; ") + warnings.join(QStringLiteral("; "))));
        for (auto it = given.cbegin(); it != given.cend(); ++it) {
            const QString property = name + u'.' + it.key();
            QVERIFY2(it.value().value<QObject *>(), qPrintable(property + QStringLiteral(": given nothing")));
            QVERIFY2(QQmlProperty(item, it.key()).isValid(),
                     qPrintable(property + QStringLiteral(": the item has no such property")));
            QVERIFY2(QQmlProperty::read(item, it.key()).value<QObject *>() == it.value().value<QObject *>(),
                     qPrintable(property + QStringLiteral(": holds another object")));
        }
        QVERIFY2(warnings.isEmpty(), qPrintable(name + QStringLiteral(": ") + warnings.join(QStringLiteral("; "))));
    }
    void cleanupTestCase()
    {
        engine.reset();
        app.reset();
    }
};

QTEST_MAIN(TestSheetTable)
#include "tst_sheet_table.moc"
