/*
 * Drives DesktopSettings through its setters and compares its getters, its change signal and the
 * JSON it leaves in a QSettings INI file. Tests that need storage write to or read from a file in
 * one temporary directory that lives as long as the test object, while the others pass a null
 * store and stay in memory. A value goes from a setter into the stored JSON, and a new
 * DesktopSettings on the same store reads it back in its constructor, so stored data must be in
 * place before the object is built. The prefs.ini file is shared between tests and is emptied
 * before each one.
 */
#include "desktop/DesktopSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace pm;
using namespace pm::desktop;

namespace {

// Turns items into their stored names, so that a set of items can be compared with the strings
// read from the JSON, whatever their order.
QSet<QString> titles(const ItemSet &set)
{
    QSet<QString> out;
    for (DesktopItem i : set)
        out << rawValue(i);
    return out;
}

// The count line under the checklists.
QString selected(qsizetype count) { return QStringLiteral("%1 elements selected").arg(count); }

} // namespace

// The HUD's stored preferences: loading, saving, the item toggles and the layout reset.
class TestDesktopSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Each call opens a new QSettings on the same prefs.ini. The caller owns it and must keep it
    // alive longer than any DesktopSettings that was given its raw pointer.
    std::unique_ptr<QSettings> store()
    {
        return std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so a value
    // stored by one loadStored row can't reach the next. The cleared state is written out when the
    // local QSettings is destroyed.
    void init()
    {
        auto s = store();
        s->clear();
    }

    // The primary numbers are the main numbers of the active set, in their group's order.
    void primaryNumbers()
    {
        using I = DesktopItem;
        DesktopSettings settings(nullptr);
        DesktopPreferences p;
        p.preset = DesktopPreset::medium;
        // Inserted out of order and mixed with items that are not main numbers: coach and zone
        // drop out, and grade, speed, power come back as power, speed, grade.
        p.selections.insert("Medium", {I::grade, I::coach, I::speed, I::zone, I::power});
        settings.setPreferences(p);
        QCOMPARE(settings.primaryNumbers(), (QList<DesktopItem>{I::power, I::speed, I::grade}));
    }

    // Two outcomes are covered. A number out of range is pulled to its limit and the rest is kept,
    // while a missing, unknown or wrongly typed field rejects the whole value, and the defaults
    // apply: Medium, Top left, 1.0, 0.83 and no display.
    void loadStored_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("corner");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("hasDisplay");
        // A valid selections member for the rows that should load, so that only the field under
        // test differs. The closing brace is added by each row.
        const QByteArray sel = R"("selections":{"Full":["Power","Heart rate"]})";
        // Scale 2.0 comes down to 1.6 and opacity 0.1 goes up to 0.25, while the preset and corner
        // stay as stored.
        QTest::newRow("clamped high scale, low opacity")
            << QByteArray(R"({"preset":"Full","corner":"Bottom right","scale":2.0,"opacity":0.1,)" + sel + "}")
            << "Full" << "Bottom right" << 1.6 << 0.25 << false;
        QTest::newRow("display kept")
            << QByteArray(R"({"preset":"Minimal","corner":"Top right","scale":0.8,"opacity":0.5,"displayID":77,)" + sel + "}")
            << "Minimal" << "Top right" << 0.8 << 0.5 << true;
        QTest::newRow("null display")
            << QByteArray(R"({"preset":"Minimal","corner":"Top right","scale":0.8,"opacity":0.5,"displayID":null,)" + sel + "}")
            << "Minimal" << "Top right" << 0.8 << 0.5 << false;
        // The preset, corner and scale are valid here, yet none of them survives: loading is all
        // or nothing.
        QTest::newRow("no selections: all defaults")
            << QByteArray(R"({"preset":"Full","corner":"Bottom right","scale":1.2,"opacity":0.5})")
            << "Medium" << "Top left" << 1.0 << 0.83 << false;
        QTest::newRow("unknown item: all defaults")
            << QByteArray(R"({"preset":"Full","corner":"Bottom right","scale":1.2,"opacity":0.5,"selections":{"Full":["Watts"]}})")
            << "Medium" << "Top left" << 1.0 << 0.83 << false;
        // An empty selections object is present, so the corner is the only reason for the
        // defaults.
        QTest::newRow("unknown corner") << QByteArray(R"({"preset":"Full","corner":"Left","scale":1,"opacity":1,"selections":{}})")
                                        << "Medium" << "Top left" << 1.0 << 0.83 << false;
        QTest::newRow("scale as text") << QByteArray(R"({"preset":"Full","corner":"Top left","scale":"1","opacity":1,"selections":{}})")
                                       << "Medium" << "Top left" << 1.0 << 0.83 << false;
        QTest::newRow("not JSON") << QByteArray("{") << "Medium" << "Top left" << 1.0 << 0.83 << false;
    }
    void loadStored()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, preset);
        QFETCH(QString, corner);
        QFETCH(double, scale);
        QFETCH(double, opacity);
        QFETCH(bool, hasDisplay);
        auto s = store();
        // Stored before the object is built, because the constructor does the loading.
        s->setValue(DesktopSettings::key, json);
        DesktopSettings settings(s.get());
        QCOMPARE(rawValue(settings.preset()), preset);
        QCOMPARE(rawValue(settings.corner()), corner);
        QCOMPARE(settings.scale(), scale);
        QCOMPARE(settings.opacity(), opacity);
        QCOMPARE(settings.preferences().displayID.has_value(), hasDisplay);
        // Loading never rewrites the stored value.
        QCOMPARE(s->value(DesktopSettings::key).toByteArray(), json);
    }

    // Checks the stored JSON itself and then a second object built from it, so an error made the
    // same way in saving and loading would still show.
    void saveRoundTrip()
    {
        auto s = store();
        {
            DesktopSettings settings(s.get());
            QSignalSpy spy(&settings, &DesktopSettings::preferencesChanged);
            settings.setPreset(DesktopPreset::full);
            settings.setCorner(DesktopCorner::bottomLeft);
            settings.setScale(1.25);
            settings.setOpacity(0.55);
            // Above the signed 32-bit maximum of 2147483647 but within the unsigned one of
            // 4294967295, so an id squeezed through a signed int would not come back the same.
            settings.setDisplay(qulonglong(4000000000u));
            settings.toggle(DesktopItem::terrain);
            // One signal for each of the six calls above, each of which changes a value.
            QCOMPARE(spy.count(), 6);
        }
        const QJsonObject o = QJsonDocument::fromJson(s->value(DesktopSettings::key).toByteArray()).object();
        QCOMPARE(o.value("preset").toString(), QString("Full"));
        QCOMPARE(o.value("corner").toString(), QString("Bottom left"));
        // Read as a double, which holds every 32-bit integer exactly; toInt() would fall back to 0
        // for a number this large.
        QCOMPARE(o.value("displayID").toDouble(), 4000000000.0);
        // Full's default set with the route added, each item once.
        const QJsonArray full = o.value("selections").toObject().value("Full").toArray();
        QSet<QString> names;
        for (const QJsonValue &v : full)
            names << v.toString();
        QCOMPARE(names, titles(defaultItems(DesktopPreset::full) + ItemSet{DesktopItem::terrain}));
        // The set merges repeated names, so equal sizes mean that the array held no duplicate.
        QCOMPARE(names.size(), full.size());
        DesktopSettings again(s.get());
        QCOMPARE(again.preset(), DesktopPreset::full);
        QCOMPARE(again.scale(), 1.25);
        QCOMPARE(again.opacity(), 0.55);
        QCOMPARE(again.preferences().displayID, std::optional<std::uint32_t>(4000000000u));
        QVERIFY(again.activeItems().contains(DesktopItem::terrain));
        // None is written without the key.
        again.setDisplay(QVariant());
        QVERIFY(!QJsonDocument::fromJson(s->value(DesktopSettings::key).toByteArray()).object().contains("displayID"));
    }

    // A settings file as the HUD has written it since its first version: every item it had then,
    // every preset and a corner by their stored names. It reads as the preferences it was
    // written from and is written again byte for byte, whatever items came after it.
    void storedFileReadsAndWritesTheSame()
    {
        // Escaped twice, once for C++ and once for the INI format. The comparison covers the order
        // of the keys and of the items in each array, so a change to either fails the test.
        const QByteArray written = "[General]\n"
                                   "DesktopHUD.preferences.v1=\"@ByteArray({\\\"corner\\\":\\\"Bottom right\\\","
                                   "\\\"displayID\\\":3254641847,\\\"opacity\\\":0.4,\\\"preset\\\":\\\"Full\\\","
                                   "\\\"scale\\\":1.25,\\\"selections\\\":{\\\"Full\\\":[\\\"Power\\\","
                                   "\\\"Heart rate\\\",\\\"Cadence\\\",\\\"Gear or target\\\",\\\"Time\\\","
                                   "\\\"Distance\\\",\\\"Speed\\\",\\\"Grade\\\",\\\"Power zone\\\","
                                   "\\\"Watts / kg\\\",\\\"Avg power\\\",\\\"Peak power\\\",\\\"Climbing\\\","
                                   "\\\"Work\\\",\\\"Lap timer\\\",\\\"Time left\\\",\\\"Power trace\\\","
                                   "\\\"Heart rate trace\\\",\\\"Cadence trace\\\",\\\"Interval timer\\\","
                                   "\\\"Workout graph\\\",\\\"Route profile / map\\\",\\\"Tracked mission\\\","
                                   "\\\"AI Trainer hints\\\"],\\\"Medium\\\":[\\\"Heart rate\\\","
                                   "\\\"Gear or target\\\",\\\"Interval timer\\\",\\\"Workout graph\\\"],"
                                   "\\\"Minimal\\\":[]}})\""
                                   "\n";
        const QString path = dir.filePath("written.ini");
        // Reads the file directly, not through QSettings, which could answer from memory. A file
        // that can't be opened gives empty bytes, and these fail the final comparison.
        const auto fileBytes = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        {
            // The block closes the file, which flushes it, before QSettings opens the same path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(written);
        }
        // This local hides the member function store() and uses a separate file.
        QSettings store(path, QSettings::IniFormat);
        DesktopSettings settings(&store);
        DesktopPreferences expected;
        expected.preset = DesktopPreset::full;
        expected.corner = DesktopCorner::bottomRight;
        expected.scale = 1.25;
        expected.opacity = 0.4;
        expected.displayID = 3254641847u;
        using I = DesktopItem;
        expected.selections.insert("Full", {I::power, I::heart, I::cadence, I::drive, I::elapsed, I::distance, I::speed,
                                            I::grade, I::zone, I::ratio, I::average, I::peak, I::climb, I::work, I::lap,
                                            I::remaining, I::powerGraph, I::heartGraph, I::cadenceGraph, I::interval,
                                            I::workout, I::terrain, I::mission, I::coach});
        expected.selections.insert("Medium", {I::heart, I::drive, I::interval, I::workout});
        // An empty list is stored as an entry of its own and must load as one, not as a missing
        // preset.
        expected.selections.insert("Minimal", {});
        QCOMPARE(settings.preferences(), expected);
        // Emptied first, so that the bytes compared are the ones written now.
        store.clear();
        // Without the sync the emptied state might still be only in memory when the file is read.
        store.sync();
        QVERIFY(!fileBytes().contains("DesktopHUD"));
        settings.save();
        store.sync();
        QCOMPARE(fileBytes(), written);
    }

    void toggleAndReset()
    {
        auto s = store();
        DesktopSettings settings(s.get());
        settings.setPreset(DesktopPreset::minimal);
        settings.toggle(DesktopItem::power);
        // The first toggle starts from the preset's default set and stores the result: Minimal's
        // four items less Power leave three.
        QCOMPARE(titles(settings.preferences().selections.value("Minimal")),
                 QSet<QString>({"Heart rate", "Cadence", "Gear or target"}));
        // Only the active preset gets an entry; the others go on using their defaults.
        QVERIFY(!settings.preferences().selections.contains("Medium"));
        for (DesktopItem item : {DesktopItem::heart, DesktopItem::cadence, DesktopItem::drive})
            settings.toggle(item);
        // With the last item off, the stored set is empty, which differs from no entry: the
        // defaults must not come back.
        QVERIFY(settings.activeItems().isEmpty());
        QCOMPARE(settings.countText(), QString("0 elements selected"));
        settings.toggle(DesktopItem::heart);
        QCOMPARE(settings.countText(), QString("1 elements selected"));
        settings.toggle(DesktopItem::heart);
        settings.setPreset(DesktopPreset::full);
        QCOMPARE(settings.countText(), selected(defaultItems(DesktopPreset::full).size()));
        settings.setPreset(DesktopPreset::minimal);
        // The empty choice also survives a switch to Full and back.
        QVERIFY(settings.activeItems().isEmpty());
        QCOMPARE(settings.resetItemsTitle(), QString("Reset Minimal"));
        settings.resetItems();
        QCOMPARE(settings.activeItems(), defaultItems(DesktopPreset::minimal));
        // The reset removes the entry instead of storing a copy of the defaults.
        QVERIFY(!settings.preferences().selections.contains("Minimal"));
    }

    void resetLayoutSavesFourTimes()
    {
        auto s = store();
        DesktopSettings settings(s.get());
        settings.setPreset(DesktopPreset::full);
        settings.toggle(DesktopItem::power);
        settings.setScale(1.5);
        settings.setOpacity(0.3);
        settings.setCorner(DesktopCorner::topRight);
        settings.setDisplay(qulonglong(5));
        // Attached after the setup calls, so it counts only the signals of the reset.
        QSignalSpy spy(&settings, &DesktopSettings::preferencesChanged);
        settings.resetLayout();
        QCOMPARE(spy.count(), 4);
        QCOMPARE(settings.scaleText(), QString("100%"));
        QCOMPARE(settings.opacityText(), QString("83%"));
        QCOMPARE(rawValue(settings.corner()), QString("Top left"));
        QVERIFY(!settings.displayIDValue().isValid());
        // The reset covers scale, opacity, corner and display; the preset and its toggled items
        // stay.
        QCOMPARE(rawValue(settings.preset()), QString("Full"));
        QVERIFY(!settings.activeItems().contains(DesktopItem::power));
    }

    void noStoreWorksInMemory()
    {
        auto s = store();
        // Not valid settings JSON, so any save that reached this file would replace it and show up
        // below.
        s->setValue(DesktopSettings::key, QByteArray("untouched"));
        DesktopSettings settings(nullptr);
        settings.setPreset(DesktopPreset::full);
        settings.toggle(DesktopItem::heart);
        QCOMPARE(rawValue(settings.preset()), QString("Full"));
        QCOMPARE(s->value(DesktopSettings::key).toByteArray(), QByteArray("untouched"));
    }

    void percentTexts_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.7") << 0.7 << "70%";
        QTest::newRow("1.25") << 1.25 << "125%";
        QTest::newRow("1.6") << 1.6 << "160%";
    }
    void percentTexts()
    {
        QFETCH(double, scale);
        QFETCH(QString, text);
        DesktopSettings settings(nullptr);
        settings.setScale(scale);
        QCOMPARE(settings.scaleText(), text);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestDesktopSettings)
#include "tst_desktopsettings.moc"
