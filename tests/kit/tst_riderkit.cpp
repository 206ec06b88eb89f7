/*
 * Exercises the rider kit as a stored record and as a set of rules. The JSON tests start from one
 * default record, change a single key and check whether the reader refuses it or which kit it
 * yields; a seeded random test then sends kits through the writer and back. The remaining tests
 * cover what is computed from a kit: equality, colors, the switch to another club bike, and the
 * levels at which options unlock. Absent, null and empty values recur throughout, because the kit
 * keeps an absent optional apart from an empty or false one.
 */
#include "kit/DesignField.h"
#include "kit/RiderKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace pm;

// QFETCH and addColumn carry values through Qt's meta-type system, so these types must be declared
// before the test tables use them.
Q_DECLARE_METATYPE(pm::RiderKit)
Q_DECLARE_METATYPE(std::optional<pm::RiderKit::Design>)

namespace {

QJsonObject parse(const char *json) { return QJsonDocument::fromJson(json).object(); }

// The record a default-constructed kit writes. It has no "design" key, since a default kit has no
// design.
const char *kDefaultJson = R"({"jersey":"ember","pattern":"ascent","helmet":"ember","shell":"vented",
  "frame":"mint","bike":"road","wheels":"light","skin":"tan","build":"regular","shorts":"ink",
  "socks":"pearl","clubBike":"terraRace","factoryPaint":true,"factoryWheels":true})";

// Returns the default record with one key changed, so a refusal can be put down to that key. An
// undefined value removes the key, while null stays in the record as a JSON null; the reader's
// handling of both is tested.
QJsonObject defaultWith(const QString &key, const QJsonValue &value)
{
    QJsonObject o = parse(kDefaultJson);
    if (value.isUndefined())
        o.remove(key);
    else
        o.insert(key, value);
    return o;
}

template <class E> E randomCase(QRandomGenerator &rng)
{
    // The cast relies on the enumerators being numbered from 0 to count - 1 without gaps.
    return E(rng.bounded(KitOption<E>::count));
}

} // namespace

class TestRiderKit : public QObject {
    Q_OBJECT
private slots:
    void defaultKitJson()
    {
        const RiderKit kit;
        const QJsonObject o = kit.toJson();
        QCOMPARE(o, parse(kDefaultJson));
        QVERIFY(!o.contains("design"));
        const auto back = RiderKit::fromJson(o);
        QVERIFY(back);
        QCOMPARE(*back == kit, true);
    }

    // Each row has one defect. The plain options must be present as a known key in exact case, and
    // null does not stand for a default there; the optional keys may be missing, but a value of
    // the wrong type still refuses the whole record.
    void refusedRecords_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::newRow("socks missing") << defaultWith("socks", QJsonValue::Undefined);
        QTest::newRow("jersey capitalised") << defaultWith("jersey", "Ember");
        QTest::newRow("jersey null") << defaultWith("jersey", QJsonValue::Null);
        QTest::newRow("pattern unknown") << defaultWith("pattern", "stripes");
        QTest::newRow("wheels number") << defaultWith("wheels", 2);
        QTest::newRow("clubBike unknown") << defaultWith("clubBike", "Falkner");
        QTest::newRow("clubBike empty") << defaultWith("clubBike", "");
        QTest::newRow("clubBike number") << defaultWith("clubBike", 3);
        QTest::newRow("design array") << defaultWith("design", QJsonArray{"a"});
        QTest::newRow("design string") << defaultWith("design", "x");
        // One entry that is not a string is enough to refuse the record; it is not dropped from
        // the design.
        QTest::newRow("design value number")
            << defaultWith("design", QJsonObject{{"frameColor", 12}});
        QTest::newRow("factoryPaint string") << defaultWith("factoryPaint", "true");
        // Flags must be real JSON booleans: neither 1 nor "true" is converted.
        QTest::newRow("factoryWheels number") << defaultWith("factoryWheels", 1);
    }
    void refusedRecords()
    {
        QFETCH(QJsonObject, json);
        QVERIFY(!RiderKit::fromJson(json));
    }

    void optionalKeys_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<RiderKit>("expected");
        RiderKit noFrame;
        // A default kit has a club bike and both factory flags set, so the expected kits have to
        // clear them to stand for a missing or null key.
        noFrame.clubBike.reset();
        QTest::newRow("clubBike null") << defaultWith("clubBike", QJsonValue::Null) << noFrame;
        QTest::newRow("clubBike missing") << defaultWith("clubBike", QJsonValue::Undefined) << noFrame;
        RiderKit noPaint;
        noPaint.factoryPaint.reset();
        QTest::newRow("factoryPaint missing") << defaultWith("factoryPaint", QJsonValue::Undefined) << noPaint;
        QTest::newRow("factoryPaint null") << defaultWith("factoryPaint", QJsonValue::Null) << noPaint;
        RiderKit noWheels;
        noWheels.factoryWheels.reset();
        QTest::newRow("factoryWheels null") << defaultWith("factoryWheels", QJsonValue::Null) << noWheels;
        QTest::newRow("design null") << defaultWith("design", QJsonValue::Null) << RiderKit();
        RiderKit emptyDesign;
        emptyDesign.design = RiderKit::Design();
        // An empty object reads as a design without entries, which is not equal to having no
        // design; null, in the row above, gives the latter.
        QTest::newRow("design empty stays empty") << defaultWith("design", QJsonObject()) << emptyDesign;
        // An unknown key is skipped, and the kit equals the default one.
        QTest::newRow("unknown key ignored") << defaultWith("helmetColor", "#FFFFFF") << RiderKit();
        RiderKit lavender;
        lavender.clubBike = ClubBike::lavender;
        lavender.design = RiderKit::Design{{"jerseyColor", "#123456"}};
        QTest::newRow("design and frame")
            << [] {
                   QJsonObject o = defaultWith("clubBike", "lavender");
                   o.insert("design", QJsonObject{{"jerseyColor", "#123456"}});
                   return o;
               }()
            << lavender;
    }
    void optionalKeys()
    {
        QFETCH(QJsonObject, json);
        QFETCH(RiderKit, expected);
        const auto kit = RiderKit::fromJson(json);
        QVERIFY(kit);
        QVERIFY(*kit == expected);
        // Absent optionals are left out again when written.
        const QJsonObject written = kit->toJson();
        QCOMPARE(written.contains("clubBike"), expected.clubBike.has_value());
        QCOMPARE(written.contains("factoryPaint"), expected.factoryPaint.has_value());
        QCOMPARE(written.contains("design"), expected.design.has_value());
    }

    // Whatever the writer emits, the reader accepts and gives back the same kit.
    void randomRoundTrip()
    {
        // The fixed seed makes every run draw the same kits, so a failure can be repeated.
        QRandomGenerator rng(20261216);
        // Mixes bike part keys with rider keys and the empty string, as the reader has to keep
        // design keys of any kind.
        const QStringList keys = RiderKit::bikePartKeys() + QStringList{"jerseyColor", "jerseyName", ""};
        for (int n = 0; n < 2000; ++n) {
            RiderKit k;
            k.jersey = randomCase<RiderKit::Finish>(rng);
            k.pattern = randomCase<RiderKit::Pattern>(rng);
            k.helmet = randomCase<RiderKit::Finish>(rng);
            k.shell = randomCase<RiderKit::Shell>(rng);
            k.frame = randomCase<RiderKit::Finish>(rng);
            k.bike = randomCase<RiderKit::Frame>(rng);
            k.wheels = randomCase<RiderKit::Wheels>(rng);
            k.skin = randomCase<RiderKit::Skin>(rng);
            k.build = randomCase<RiderKit::Build>(rng);
            k.shorts = randomCase<RiderKit::Finish>(rng);
            k.socks = randomCase<RiderKit::Finish>(rng);
            // Covers the three states of a design: absent, empty and filled. The filled case can
            // also draw zero entries.
            switch (rng.bounded(3)) {
            case 0: k.design.reset(); break;
            case 1: k.design = RiderKit::Design(); break;
            default: {
                RiderKit::Design d;
                const int entries = int(rng.bounded(6));
                for (int e = 0; e < entries; ++e) {
                    QString value;
                    const int len = int(rng.bounded(10));
                    // The characters run from 1 to 0xD7FE, as the upper bound is excluded. That
                    // leaves out NUL and the surrogates, which on their own could not survive the
                    // UTF-8 text.
                    for (int c = 0; c < len; ++c)
                        value.append(QChar(char16_t(rng.bounded(1, 0xD7FF))));
                    // A key drawn twice replaces its earlier value, so the design may end up with
                    // fewer entries than drawn.
                    d.insert(keys[int(rng.bounded(keys.size()))], value);
                }
                k.design = d;
            }
            }
            if (rng.bounded(4) == 0)
                k.clubBike.reset();
            else
                k.clubBike = ClubBike::allCases()[rng.bounded(ClubBike::count)];
            const auto flag = [&]() -> std::optional<bool> {
                switch (rng.bounded(3)) {
                case 0: return std::nullopt;
                case 1: return false;
                default: return true;
                }
            };
            k.factoryPaint = flag();
            k.factoryWheels = flag();
            // Going through the serialized bytes, and not just the JSON object, also tests the
            // escaping of quotes and control characters.
            const QByteArray text = QJsonDocument(k.toJson()).toJson(QJsonDocument::Compact);
            const auto back = RiderKit::fromJson(QJsonDocument::fromJson(text).object());
            QVERIFY2(back, text.constData());
            QVERIFY2(*back == k, text.constData());
        }
    }

    void equality()
    {
        RiderKit a, b;
        a.design.reset();
        b.design = RiderKit::Design();
        // An absent design and an empty one are different kits, matching the difference kept in
        // the JSON.
        QVERIFY(!(a == b));
        RiderKit c, d;
        c.factoryPaint.reset();
        d.factoryPaint = false;
        QVERIFY(!(c == d));
        // Equality tells an absent factoryPaint from a false one, but the frame color treats both
        // as no factory paint.
        QCOMPARE(c.frameColorRGB(), d.frameColorRGB());
        RiderKit e, f;
        e.design = RiderKit::Design{{"a", "1"}, {"b", "2"}};
        f.design = RiderKit::Design{{"b", "2"}, {"a", "1"}};
        // The order in which entries were inserted plays no part in equality.
        QVERIFY(e == f);
        f.design->insert("b", "3");
        QVERIFY(!(e == f));
        // A copy owns its dictionary.
        RiderKit g = e;
        g.design->insert("c", "x");
        QCOMPARE(e.design->size(), 2);
    }

    // The rows fix the order of precedence: a valid custom "frameColor" wins, then the stock paint
    // if factoryPaint is true, then the frame's finish.
    void frameColor_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<uint>("rgb");
        RiderKit lime;
        lime.frame = RiderKit::Finish::lime;
        lime.factoryPaint = false;
        QTest::newRow("finish") << lime << 0xB5E737u;
        RiderKit lav;
        lav.clubBike = ClubBike::lavender;
        QTest::newRow("stock paint") << lav << 0xC5B6D2u;
        RiderKit noFrame;
        noFrame.clubBike.reset();
        // With factoryPaint still true but no club bike, the finish is not used: the color is
        // 0x8246BF, the same that the default club bike gives in frameColorOverride.
        QTest::newRow("stock paint, no frame") << noFrame << 0x8246BFu;
        RiderKit custom = lav;
        custom.design = RiderKit::Design{{"frameColor", "#00FF00"}};
        QTest::newRow("custom over stock") << custom << 0x00FF00u;
        custom.factoryPaint = false;
        QTest::newRow("custom over finish") << custom << 0x00FF00u;
        RiderKit bad = lime;
        // Five hex digits make no valid color, so the entry counts as absent and the lime finish
        // shows.
        bad.design = RiderKit::Design{{"frameColor", "#00FF0"}};
        QTest::newRow("bad custom falls back") << bad << 0xB5E737u;
    }
    void frameColor()
    {
        QFETCH(RiderKit, kit);
        QFETCH(uint, rgb);
        QCOMPARE(kit.frameColorRGB(), rgb);
    }

    void frameColorOverride()
    {
        RiderKit k;
        k.factoryPaint = false;
        // The argument takes the place of the kit's own frame finish, here gold instead of the
        // default mint. It has no effect once factory paint is on.
        QCOMPARE(k.frameColorRGB(RiderKit::Finish::gold), 0xFFAE28u);
        k.factoryPaint = true;
        QCOMPARE(k.frameColorRGB(RiderKit::Finish::gold), 0x8246BFu);
    }

    void jerseyColor()
    {
        RiderKit k;
        k.jersey = RiderKit::Finish::ink;
        const auto c = k.jerseyDisplayColor();
        // Channels are the bytes of the RGB value divided by 255: ink is 0x152039, so red is 0x15
        // / 255.
        QCOMPARE(c.red, 0x15 / 255.0);
        QCOMPARE(c.green, 0x20 / 255.0);
        QCOMPARE(c.blue, 0x39 / 255.0);
        QCOMPARE(c.opacity, 1.0);
        k.jersey = RiderKit::Finish::lime;
        QCOMPARE(k.jerseyColorRGB(), 0xB5E737u);
        k.design = RiderKit::Design{{"jerseyColor", "#ff5322"}};
        QCOMPARE(k.jerseyColorRGB(), 0xFF5322u);
    }

    // A color is exactly seven bytes of UTF-8: a number sign and six more that parse as a signed
    // hex number, which must not be negative. A sign uses up one of the six places, so "#+12345"
    // is 0x012345, while "#-00000" is 0 and is accepted.
    void customColorRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rgb"); // -1: absent
        QTest::newRow("lower case") << "#ff5322" << 0xFF5322;
        QTest::newRow("upper case") << "#FF5322" << 0xFF5322;
        QTest::newRow("plus sign") << "#+12345" << 0x12345;
        QTest::newRow("minus zero") << "#-00000" << 0;
        QTest::newRow("minus nonzero") << "#-00001" << -1;
        QTest::newRow("six bytes") << "#12345" << -1;
        QTest::newRow("eight bytes") << "#1234567" << -1;
        QTest::newRow("no number sign") << "FF53220" << -1;
        QTest::newRow("not hex") << "#12345G" << -1;
        QTest::newRow("0x prefix") << "#0x1234" << -1;
        QTest::newRow("leading space") << " #12345" << -1;
        QTest::newRow("space after sign") << "# 12345" << -1;
        QTest::newRow("sign only") << "#+" << -1;
        QTest::newRow("two signs") << "#+-1234" << -1;
        // One byte for the number sign, two for the accented letter and four digits make seven
        // bytes, so the length passes and the entry fails as hex.
        QTest::newRow("multi-byte") << QString::fromUtf8("#\u00e91234") << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void customColorRule()
    {
        QFETCH(QString, text);
        QFETCH(int, rgb);
        const auto c = RiderKit::customColor(u"frameColor", RiderKit::Design{{"frameColor", text}});
        // -1 in the table stands for no color; black is 0 and counts as present, hence the
        // comparison with >= 0.
        QCOMPARE(c.has_value(), rgb >= 0);
        if (c)
            QCOMPARE(int(*c), rgb);
        QVERIFY(!RiderKit::customColor(u"frameColor", std::optional<RiderKit::Design>()));
        QVERIFY(!RiderKit::customColor(u"jerseyColor", RiderKit::Design{{"frameColor", "#FFFFFF"}}));
    }

    void chooseClubBike_data()
    {
        QTest::addColumn<RiderKit::Design>("design");
        QTest::addColumn<std::optional<RiderKit::Design>>("expected");
        // When removing the bike part keys leaves nothing, the design becomes absent, not empty.
        QTest::newRow("bike keys only") << RiderKit::Design{{"frameColor", "#111111"}, {"forkColor", "#222222"}}
                                        << std::optional<RiderKit::Design>();
        QTest::newRow("rider key stays") << RiderKit::Design{{"frameColor", "#111111"}, {"jerseyColor", "#222222"}}
                                         << std::optional<RiderKit::Design>(RiderKit::Design{{"jerseyColor", "#222222"}});
    }
    void chooseClubBike()
    {
        QFETCH(RiderKit::Design, design);
        QFETCH(std::optional<RiderKit::Design>, expected);
        RiderKit k;
        k.design = design;
        // The bike settings start away from their defaults, so the checks below can tell that they
        // were reset.
        k.frame = RiderKit::Finish::gold;
        k.bike = RiderKit::Frame::blade;
        k.wheels = RiderKit::Wheels::disc;
        k.factoryPaint = false;
        k.factoryWheels.reset();
        k.jersey = RiderKit::Finish::violet;
        // Choosing a club bike puts frame, bike and wheels back to mint, road and light and turns
        // both factory flags on, also where one was absent. Entries for the rider and the jersey
        // finish are kept.
        k.chooseClubBike(ClubBike::kubikes);
        QVERIFY(k.design == expected);
        QVERIFY(k.clubBike == ClubBike(ClubBike::kubikes));
        QCOMPARE(k.frame, RiderKit::Finish::mint);
        QCOMPARE(k.bike, RiderKit::Frame::road);
        QCOMPARE(k.wheels, RiderKit::Wheels::light);
        QCOMPARE(k.factoryPaint, std::optional<bool>(true));
        QCOMPARE(k.factoryWheels, std::optional<bool>(true));
        QCOMPARE(k.jersey, RiderKit::Finish::violet);
    }

    void bikePartKeys()
    {
        const QStringList &keys = RiderKit::bikePartKeys();
        QCOMPARE(keys.size(), 54);
        QCOMPARE(keys.first(), QStringLiteral("frameColor"));
        QCOMPARE(keys.last(), QStringLiteral("guards"));
        // The size check above would let a repeated key through; the set proves that the 54 are
        // distinct.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 54);
    }

    void optionKeys()
    {
        QCOMPARE(kitOptionKey(RiderKit::Finish::raspberry), QStringLiteral("raspberry"));
        QCOMPARE(kitOptionFromKey<RiderKit::Wheels>(u"disc"), std::optional(RiderKit::Wheels::disc));
        // Option keys are matched in exact case, as the refusal of "Ember" in a stored record
        // requires.
        QVERIFY(!kitOptionFromKey<RiderKit::Wheels>(u"Disc"));
        QCOMPARE(kitOptionCases<RiderKit::Skin>().size(), size_t(6));
        QCOMPARE(kitOptionCases<RiderKit::Build>().back(), RiderKit::Build::broad);
        QCOMPARE(DesignField::kindFromKey(u"logo"), std::optional(DesignField::Kind::logo));
        QVERIFY(!DesignField::kindFromKey(u"Color"));
    }

    // The required level is the highest unlock level among the gated options of the kit, not a
    // sum: checkers at 12 and tri wheels at 10 need level 12.
    void requiredLevel_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<int>("level");
        QTest::newRow("default") << RiderKit() << 1;
        RiderKit socks;
        socks.socks = RiderKit::Finish::gold;
        QTest::newRow("gold socks") << socks << 20;
        RiderKit mix;
        mix.pattern = RiderKit::Pattern::checkers;
        mix.wheels = RiderKit::Wheels::tri;
        QTest::newRow("checkers and tri") << mix << 12;
        RiderKit design;
        // Custom colors, club bike, skin and build don't count: the kit needs level 1 even though
        // #FFAE28 is the color of the gold finish, which unlocks at 20.
        design.design = RiderKit::Design{{"frameColor", "#FFAE28"}, {"groupset", "SRAM RED AXS"}};
        design.clubBike = ClubBike::intec;
        design.skin = RiderKit::Skin::deep;
        design.build = RiderKit::Build::broad;
        QTest::newRow("design and frame do not gate") << design << 1;
        RiderKit lime;
        lime.helmet = RiderKit::Finish::lime;
        // The aero frame is listed as "Dip livery" and unlocks at 7, above the lime finish at 2,
        // so the frame decides.
        lime.bike = RiderKit::Frame::aero;
        QTest::newRow("lime helmet, dip livery") << lime << 7;
        RiderKit shorts;
        shorts.shorts = RiderKit::Finish::raspberry;
        shorts.shell = RiderKit::Shell::aero;
        QTest::newRow("aero shell") << shorts << 15;
    }
    void requiredLevel()
    {
        QFETCH(RiderKit, kit);
        QFETCH(int, level);
        QCOMPARE(kit.requiredLevel(), level);
    }

    void unlockLists_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("items");
        // Level 1 has 13 items, and the joined string also fixes their order: colors, jerseys,
        // helmets, liveries, wheels.
        QTest::newRow("1") << 1 << "Ember color; Mint color; Cobalt color; Ink color; Pearl color; Ascent jersey; Solid jersey; Vented helmet; Mono helmet; Stock livery; Bands livery; Light wheels; Deep wheels";
        const char *rows[] = {"Lime color", "Sash jersey", "Stripe helmet", "Raspberry color",
                              "Signal jersey", "Dip livery", "Violet color", "Split helmet",
                              "Tri wheels", "Crimson color", "Checkers jersey", "Blade livery",
                              "Glacier color", "Aero helmet", "Disc wheels", "Lemon color",
                              "Summit jersey", "Race livery", "Gold color"};
        // The rows start at level 2, so level l is found at l - 2: rows[0] is lime at level 2 and
        // rows[18] is gold at level 20.
        for (int l = 2; l <= 20; ++l)
            QTest::addRow("%d", l) << l << QString::fromLatin1(rows[l - 2]);
        QTest::newRow("0") << 0 << "";
        QTest::newRow("-3") << -3 << "";
        QTest::newRow("21") << 21 << "";
        // Levels outside 1 to 20 unlock nothing and give an empty list; the largest int shows that
        // this holds at the end of the range too.
        QTest::newRow("int max") << std::numeric_limits<int>::max() << "";
    }
    void unlockLists()
    {
        QFETCH(int, level);
        QFETCH(QString, items);
        QCOMPARE(RiderKit::unlocks(level).join("; "), items);
    }

    // The rule form of the finish levels agrees with the table, and each level 2–20 unlocks
    // exactly one item.
    void unlockSchedule()
    {
        // Indexed by the enum value, so the order of the finishes matters. The first five are open
        // from level 1; from index 5 the level is 2 + 3 × (index - 5), which gives 20 for index
        // 11.
        const int finishTable[] = {1, 1, 1, 1, 1, 2, 5, 8, 11, 14, 17, 20};
        for (auto f : kitOptionCases<RiderKit::Finish>())
            QCOMPARE(RiderKit::unlockLevel(f), finishTable[int(f)]);
        for (int l = 2; l <= 20; ++l)
            QCOMPARE(RiderKit::unlocks(l).size(), 1);
    }
};

// Creates a QCoreApplication without a GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestRiderKit)
#include "tst_riderkit.moc"
