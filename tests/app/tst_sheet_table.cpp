#include "app/GameSetup.h"
#include "library/Sheet.h"
#include "screens/ScreenSlots.h"
#include "ui/Icons.h"

#include <QFile>
#include <QMetaEnum>
#include <QSet>
#include <QTest>

using pm::Sheet;
using pm::screens::ScreenSlots;

// The sheet table against the enumeration and the slots the app registers: a sheet added to the
// enumeration without its row, a registration deleted or a slot's file misspelt fails here.
class TestSheetTable : public QObject
{
    Q_OBJECT

    static QList<Sheet> enumerated()
    {
        const QMetaEnum e = QMetaEnum::fromType<Sheet>();
        QList<Sheet> out;
        for (int i = 0; i < e.keyCount(); ++i)
            out.append(Sheet(e.value(i)));
        return out;
    }
    static const char *key(Sheet sheet) { return QMetaEnum::fromType<Sheet>().valueToKey(int(sheet)); }

private slots:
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
};

QTEST_GUILESS_MAIN(TestSheetTable)
#include "tst_sheet_table.moc"
