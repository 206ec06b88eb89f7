#include "desktop/DesktopPreferences.h"
#include "desktop/DesktopRules.h"
#include "hud/HudFixtures.h"
#include "ride/Ride.h"
#include "support/EnumValues.h"
#include "ui/Icons.h"

#include <QSet>
#include <QTest>

using namespace pm::desktop;
using pm::test::enumKey;
using pm::test::enumValues;

namespace {

// The names the settings file has held since the HUD's first version: a stored name never
// changes, or the rider's layouts are lost. Items added later keep names of their own.
const QList<std::pair<DesktopItem, QString>> storedItems{
    {DesktopItem::power, "Power"},
    {DesktopItem::heart, "Heart rate"},
    {DesktopItem::cadence, "Cadence"},
    {DesktopItem::drive, "Gear or target"},
    {DesktopItem::elapsed, "Time"},
    {DesktopItem::distance, "Distance"},
    {DesktopItem::speed, "Speed"},
    {DesktopItem::grade, "Grade"},
    {DesktopItem::zone, "Power zone"},
    {DesktopItem::ratio, "Watts / kg"},
    {DesktopItem::average, "Avg power"},
    {DesktopItem::peak, "Peak power"},
    {DesktopItem::climb, "Climbing"},
    {DesktopItem::work, "Work"},
    {DesktopItem::lap, "Lap timer"},
    {DesktopItem::remaining, "Time left"},
    {DesktopItem::powerGraph, "Power trace"},
    {DesktopItem::heartGraph, "Heart rate trace"},
    {DesktopItem::cadenceGraph, "Cadence trace"},
    {DesktopItem::interval, "Interval timer"},
    {DesktopItem::workout, "Workout graph"},
    {DesktopItem::terrain, "Route profile / map"},
    {DesktopItem::mission, "Tracked mission"},
    {DesktopItem::coach, "AI Trainer hints"},
};
const QStringList storedPresets{"Minimal", "Medium", "Full"};
const QStringList storedCorners{"Top left", "Top right", "Bottom left", "Bottom right"};

const QList<ItemGroup> groups{ItemGroup::mainNumber, ItemGroup::extraNumber, ItemGroup::graph};

// Every value of the enumeration has its own row, and the value that stands for nothing none.
template <typename E, typename Row>
void everyValueHasItsRow(const QList<E> &table, const Row *(*rowOf)(E), E Row::*value)
{
    QCOMPARE(table, enumValues<E>());
    for (E e : enumValues<E>()) {
        const Row *row = rowOf(e);
        QVERIFY2(row && row->*value == e, enumKey(e));
    }
    if (const auto none = pm::test::noValue<E>())
        QVERIFY2(!rowOf(*none), enumKey(*none));
    QVERIFY(!rowOf(pm::test::pastTheLast<E>()));
    QVERIFY(!rowOf(E(-1)));
}

} // namespace

// The tables of the HUD's items, presets and corners against their enumerations and the names
// the settings file holds: a row without a group or a title, two items in one place, or a stored
// name changed fails here and names the item.
class TestDesktopItems : public QObject
{
    Q_OBJECT

private slots:
    // Every item has its own row with a title of its own, and one place in one group: the places
    // of a group are 0, 1, 2, ... without a gap, and every item is on exactly one checklist.
    void everyItemHasItsRow()
    {
        everyValueHasItsRow(allItems(), &itemRow, &DesktopItemRow::item);
        if (QTest::currentTestFailed())
            return;
        QSet<QString> titles;
        for (DesktopItem item : allItems()) {
            const DesktopItemRow *row = itemRow(item);
            QVERIFY2(groups.contains(row->group), enumKey(item));
            const QString title = itemTitle(item);
            QVERIFY2(!title.isEmpty() && !titles.contains(title), enumKey(item));
            titles.insert(title);
            int inGroups = 0;
            for (ItemGroup g : groups)
                inGroups += int(groupItems(g).count(item));
            QVERIFY2(inGroups == 1, enumKey(item));
            QVERIFY2(numberItems().count(item) + graphItems().count(item) == 1, enumKey(item));
        }
        for (ItemGroup g : groups) {
            const QList<DesktopItem> items = groupItems(g);
            for (int i = 0; i < items.size(); ++i)
                QVERIFY2(itemRow(items.at(i))->order == i,
                         qPrintable(QStringLiteral("%1 at place %2 of its group, listed %3")
                                        .arg(enumKey(items.at(i)))
                                        .arg(itemRow(items.at(i))->order)
                                        .arg(i)));
        }
        QCOMPARE(numberItems(), groupItems(ItemGroup::mainNumber) + groupItems(ItemGroup::extraNumber));
        everyValueHasItsRow(allPresets(), &presetRow, &DesktopPresetRow::preset);
        everyValueHasItsRow(allCorners(), &cornerRow, &DesktopCornerRow::corner);
    }

    // The names written so far read back as their items, and every item writes a name of its own
    // that reads as it, exactly as written.
    void storedNamesStay()
    {
        for (const auto &[item, name] : storedItems) {
            QVERIFY2(rawValue(item) == name, enumKey(item));
            QVERIFY2(itemFromRaw(name) == item, qPrintable(name));
        }
        QSet<QString> names;
        for (DesktopItem item : allItems()) {
            QVERIFY2(!rawValue(item).isEmpty() && !names.contains(rawValue(item)), enumKey(item));
            names.insert(rawValue(item));
            QVERIFY2(itemFromRaw(rawValue(item)) == item, enumKey(item));
        }
        QVERIFY(!itemFromRaw("power"));
        QVERIFY(!itemFromRaw("Power "));

        QStringList presets;
        for (DesktopPreset preset : allPresets()) {
            presets << rawValue(preset);
            QVERIFY2(presetFromRaw(rawValue(preset)) == preset, enumKey(preset));
        }
        QCOMPARE(presets, storedPresets);

        QStringList corners;
        for (DesktopCorner corner : allCorners()) {
            corners << rawValue(corner);
            QVERIFY2(cornerFromRaw(rawValue(corner)) == corner, enumKey(corner));
        }
        QCOMPARE(corners, storedCorners);
    }

    // What the controls show, in the words and the order they were given: the two checklists,
    // the preset cards with their reset buttons and the corner cards with their arrows. An item
    // added to the HUD changes its checklist here.
    void shownTexts()
    {
        QStringList numbers, graphs;
        for (DesktopItem item : numberItems())
            numbers << itemTitle(item);
        for (DesktopItem item : graphItems())
            graphs << itemTitle(item);
        QCOMPARE(numbers, (QStringList{"Power", "Heart rate", "Cadence", "Gear or target", "Time", "Distance", "Speed",
                                       "Grade", "Power zone", "Watts / kg", "Avg power", "Peak power", "Climbing",
                                       "Work", "Lap timer", "Time left"}));
        QCOMPARE(graphs, (QStringList{"Power trace", "Heart rate trace", "Cadence trace", "Workout graph",
                                      "Interval timer", "Route profile / map", "Tracked mission", "AI Trainer hints"}));
        QStringList presets, resets;
        for (DesktopPreset preset : allPresets()) {
            presets << presetTitle(preset);
            resets << presetResetTitle(preset);
        }
        QCOMPARE(presets, (QStringList{"Minimal", "Medium", "Full"}));
        QCOMPARE(resets, (QStringList{"Reset Minimal", "Reset Medium", "Reset Full"}));
        QStringList corners;
        for (DesktopCorner corner : allCorners()) {
            corners << cornerTitle(corner);
            QVERIFY2(pm::ui::Icons::known(cornerSymbol(corner)), enumKey(corner));
        }
        QCOMPARE(corners, (QStringList{"Top left", "Top right", "Bottom left", "Bottom right"}));
    }

    // A number is drawn as a tile with its own name and symbol; an item of the graph group is not
    // a tile. Numbers draw in their group's order.
    void numbersAreTiles()
    {
        const pm::Ride ride = hudfixture::workoutRide({{60, 100}});
        for (DesktopItem item : allItems()) {
            const DesktopMetric m = makeMetric(item, ride);
            const bool number = itemRow(item)->group != ItemGroup::graph;
            QVERIFY2(!m.name.isEmpty() == number, enumKey(item));
            QVERIFY2((m.icon != u"circle") == number, enumKey(item));
        }
        const ItemSet all(allItems().begin(), allItems().end());
        QCOMPARE(extraNumbers(all, ride), groupItems(ItemGroup::extraNumber));
    }
};

QTEST_GUILESS_MAIN(TestDesktopItems)
#include "tst_desktopitems.moc"
