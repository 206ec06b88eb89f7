#include "desktop/DesktopPreferences.h"
#include "desktop/DesktopRules.h"
#include "hud/HudFixtures.h"
#include "ride/Ride.h"
#include "ui/Icons.h"

#include <QMetaEnum>
#include <QSet>
#include <QTest>

#include <algorithm>

using namespace pm::desktop;

namespace {

// Every value but None, which is no item, preset or corner and has no row.
template <typename E>
QList<E> enumerated()
{
    const QMetaEnum e = QMetaEnum::fromType<E>();
    QList<E> out;
    for (int i = 0; i < e.keyCount(); ++i)
        if (E(e.value(i)) != E::None)
            out.append(E(e.value(i)));
    return out;
}

template <typename E>
const char *key(E value)
{
    return QMetaEnum::fromType<E>().valueToKey(int(value));
}

// The names the settings file has held since the HUD's first version, in the enumeration's
// order: a stored name never changes, or the rider's layouts are lost.
const QStringList storedItems{"Power", "Heart rate", "Cadence", "Gear or target", "Time", "Distance", "Speed",
                              "Grade", "Power zone", "Watts / kg", "Avg power", "Peak power", "Climbing", "Work",
                              "Lap timer", "Time left", "Power trace", "Heart rate trace", "Cadence trace",
                              "Interval timer", "Workout graph", "Route profile / map", "Tracked mission",
                              "AI Trainer hints"};
const QStringList storedPresets{"Minimal", "Medium", "Full"};
const QStringList storedCorners{"Top left", "Top right", "Bottom left", "Bottom right"};

const QList<ItemGroup> groups{ItemGroup::mainNumber, ItemGroup::extraNumber, ItemGroup::graph};

} // namespace

// The tables of the HUD's items, presets and corners against their enumerations and the names
// the settings file holds: an item added to the enumeration without its row, a row without a
// group or a title, or a stored name changed fails here.
class TestDesktopItems : public QObject
{
    Q_OBJECT

private slots:
    // Every item has its own row with a title of its own, and one place in one group: the places
    // of a group are 0, 1, 2, ... without a gap, and every item is on exactly one checklist.
    void everyItemHasItsRow()
    {
        QCOMPARE(allItems(), enumerated<DesktopItem>());
        QSet<QString> titles;
        for (DesktopItem item : enumerated<DesktopItem>()) {
            const DesktopItemRow *row = itemRow(item);
            QVERIFY2(row && row->item == item, key(item));
            QVERIFY2(groups.contains(row->group), key(item));
            const QString title = itemTitle(item);
            QVERIFY2(!title.isEmpty() && !titles.contains(title), key(item));
            titles.insert(title);
            int inGroups = 0;
            for (ItemGroup g : groups)
                inGroups += int(groupItems(g).count(item));
            QVERIFY2(inGroups == 1, key(item));
            QVERIFY2(numberItems().count(item) + graphItems().count(item) == 1, key(item));
        }
        for (ItemGroup g : groups) {
            QList<int> places;
            for (DesktopItem item : groupItems(g))
                places.append(itemRow(item)->order);
            std::sort(places.begin(), places.end());
            for (int i = 0; i < places.size(); ++i)
                QCOMPARE(places.at(i), i);
        }
        QCOMPARE(numberItems(), groupItems(ItemGroup::mainNumber) + groupItems(ItemGroup::extraNumber));
        QCOMPARE(itemRow(DesktopItem(int(DesktopItem::coach) + 1)), nullptr);
        QCOMPARE(itemRow(DesktopItem::None), nullptr);
        QCOMPARE(presetRow(DesktopPreset::None), nullptr);
        QCOMPARE(cornerRow(DesktopCorner::None), nullptr);
    }

    // The stored names are unique, read back as their items and are the ones written so far.
    void storedNamesStay()
    {
        QStringList items;
        for (DesktopItem item : allItems()) {
            items << rawValue(item);
            QCOMPARE(itemFromRaw(rawValue(item)), std::optional(item));
        }
        QCOMPARE(items, storedItems);
        QCOMPARE(QSet<QString>(items.begin(), items.end()).size(), items.size());
        QVERIFY(!itemFromRaw("power"));
        QVERIFY(!itemFromRaw("Power "));

        QCOMPARE(allPresets(), enumerated<DesktopPreset>());
        QStringList presets;
        for (DesktopPreset preset : allPresets()) {
            QVERIFY2(presetRow(preset) && presetRow(preset)->preset == preset, key(preset));
            presets << rawValue(preset);
            QCOMPARE(presetFromRaw(rawValue(preset)), std::optional(preset));
        }
        QCOMPARE(presets, storedPresets);

        QCOMPARE(allCorners(), enumerated<DesktopCorner>());
        QStringList corners;
        for (DesktopCorner corner : allCorners()) {
            QVERIFY2(cornerRow(corner) && cornerRow(corner)->corner == corner, key(corner));
            corners << rawValue(corner);
            QCOMPARE(cornerFromRaw(rawValue(corner)), std::optional(corner));
        }
        QCOMPARE(corners, storedCorners);
    }

    // What the controls show: the two checklists, the preset cards with their reset buttons and
    // the corner cards with their arrows.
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
            QVERIFY2(pm::ui::Icons::known(cornerSymbol(corner)), key(corner));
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
            QVERIFY2(!m.name.isEmpty() == number, key(item));
            QVERIFY2((m.icon != u"circle") == number, key(item));
        }
        const ItemSet all(allItems().begin(), allItems().end());
        QCOMPARE(extraNumbers(all, ride), groupItems(ItemGroup::extraNumber));
    }
};

QTEST_GUILESS_MAIN(TestDesktopItems)
#include "tst_desktopitems.moc"
