/*
 * Checks the free functions in pm::designrow, which turn a catalogue field and a RiderKit into
 * what a design row shows, and turn typed, picked or chosen values back into a kit. Fields come
 * from DesignFieldCatalogue by key, and each test builds its own kits, so no state passes from one
 * test to the next. Edits return a new kit in an optional-like result, where empty means the value
 * was refused. The larger tables are split into a _data method and a method of the same name that
 * Qt Test runs once per row.
 */
#include "garage/DesignRows.h"
#include "kit/DesignFieldCatalogue.h"

#include <QTest>

using namespace pm;
using namespace pm::designrow;

// Lets a RiderKit travel in a QVariant, which test data columns use. The macro must stay outside
// every namespace.
Q_DECLARE_METATYPE(pm::RiderKit)

namespace {

// The lookup is dereferenced unchecked, so the key must exist in the catalogue.
const DesignField &field(const QString &key) { return *DesignFieldCatalogue::index().constFind(key); }

// Sets only the design entries and leaves the other members at their defaults, so a row's result
// comes from those entries alone.
RiderKit withDesign(RiderKit::Design design)
{
    RiderKit kit;
    kit.design = std::move(design);
    return kit;
}

} // namespace

class TestDesignRows : public QObject
{
    Q_OBJECT

private slots:
    // The rows walk through the sources of a colour: the custom entry, the jersey that sleeves
    // follow, the finish, a bike's stock paint, the skin tone and last a sample colour.
    void currentColour_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<QString>("colour");
        RiderKit lime;
        lime.jersey = RiderKit::Finish::lime;
        // The entry goes in as lower case and comes out as upper case, because hexText formats a
        // number and does not echo the stored text.
        QTest::newRow("custom") << "jerseyColor" << withDesign({{"jerseyColor", "#ff5322"}}) << "#FF5322";
        QTest::newRow("jersey finish") << "jerseyColor" << lime << "#B5E737";
        QTest::newRow("sleeve follows the jersey colour") << "sleeveColor" << withDesign({{"jerseyColor", "#123456"}}) << "#123456";
        QTest::newRow("sleeve follows the jersey finish") << "sleeveColor" << lime << "#B5E737";
        RiderKit intec;
        intec.clubBike = ClubBike::intec;
        // The expected text is read from the club bike itself, so the row holds whatever paint
        // that bike has.
        QTest::newRow("frame stock paint") << "frameColor" << intec << hexText(ClubBike(ClubBike::intec).stockPaint());
        RiderKit painted = intec;
        // The copy keeps the club bike and turns factoryPaint off, so this row shows the frame
        // finish winning over the stock paint of the row above.
        painted.factoryPaint = false;
        painted.frame = RiderKit::Finish::lime;
        QTest::newRow("frame finish") << "frameColor" << painted << "#B5E737";
        RiderKit umber;
        umber.skin = RiderKit::Skin::umber;
        QTest::newRow("skin tone") << "skinColor" << umber << "#7D432F";
        QTest::newRow("helmet finish") << "helmetColor" << RiderKit{} << hexText(RiderKit::finishRGB(RiderKit::Finish::ember));
        QTest::newRow("sample") << "hairColor" << RiderKit{} << "#352331";
        // Five digits are not read as a shorter number. The result is the same sample colour as in
        // the row before.
        QTest::newRow("malformed custom falls back") << "hairColor" << withDesign({{"hairColor", "#12345"}}) << "#352331";
    }
    void currentColour()
    {
        QFETCH(QString, key);
        QFETCH(RiderKit, kit);
        QFETCH(QString, colour);
        QCOMPARE(hexText(currentColor(field(key), kit)), colour);
    }

    // hexToApply only puts a missing "#" in front. It neither trims nor changes case, so " a1b2c3"
    // becomes "# a1b2c3", which canApplyHex then refuses.
    void hexEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("lower case without sign") << "a1b2c3" << "#a1b2c3" << true;
        QTest::newRow("with sign") << "#A1B2C3" << "#A1B2C3" << true;
        QTest::newRow("leading space") << " a1b2c3" << "# a1b2c3" << false;
        QTest::newRow("five digits") << "a1b2c" << "#a1b2c" << false;
        QTest::newRow("not hex") << "a1b2cg" << "#a1b2cg" << false;
        QTest::newRow("empty applies the default") << "" << "#" << false;
    }
    void hexEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, applied);
        QFETCH(bool, enabled);
        QCOMPARE(hexToApply(typed), applied);
        QCOMPARE(canApplyHex(field("jerseyColor"), typed), enabled);
        // Refused rows stop here because the next step dereferences the result of setValue. The
        // stored entry is upper case: "a1b2c3" is applied as "#a1b2c3" and kept as "#A1B2C3".
        if (enabled)
            QCOMPARE(setValue(field("jerseyColor"), RiderKit{}, hexToApply(typed))->design->value("jerseyColor"),
                     hexToApply(typed).toUpper());
    }

    void swatchesAndPicker()
    {
        QCOMPARE(swatches("skinColor").first(), 0xFFD5BAu);
        QCOMPARE(swatches("beardColor").last(), 0xB7B5BDu);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments. Comparing the whole list also fixes the order.
        QCOMPARE(swatches("frameColor"), (QList<std::uint32_t>{0x152039, 0xFFFCF1, 0xFF5B28, 0xFF3F84, 0x9170FF, 0x22E2C6}));
        // Leading zeros must stay, or the text would have fewer than six digits.
        QCOMPARE(hexText(0x0000AB), QStringLiteral("#0000AB"));
        // 0.5 * 255 is 127.5, which rounds up to 128, or 80 in hex.
        QCOMPARE(pickedColor(1.0, 0.5, 0.0), QStringLiteral("#FF8000"));
        // Channels are clamped to 0 to 1 first: 1.2 gives FF and -0.1 gives 00. Then 0.002 * 255
        // is 0.51, which rounds to 01.
        QCOMPARE(pickedColor(1.2, -0.1, 0.002), QStringLiteral("#FF0001"));
    }

    void titles_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("title");
        QTest::newRow("empty") << "jersey" << "" << "Default";
        QTest::newRow("enumeration") << "jersey" << "ember" << "Ember";
        // Livery titles are not built from the stored value, unlike "ember" to "Ember", so each of
        // the four has its own row.
        QTest::newRow("livery road") << "bike" << "road" << "Stock";
        QTest::newRow("livery classic") << "bike" << "classic" << "Bands";
        QTest::newRow("livery aero") << "bike" << "aero" << "Dip";
        QTest::newRow("livery chrono") << "bike" << "chrono" << "Race";
        // Only the first letter ends up upper case; the capital inside "terraRace" is lost.
        QTest::newRow("club frame") << "clubBike" << "terraRace" << "Terrarace";
        QTest::newRow("part as stored") << "bars" << "Gravel flare" << "Gravel flare";
    }
    void titles()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, title);
        QCOMPARE(optionTitle(field(key), value), title);
    }

    void choiceMenuLocks()
    {
        RiderKit kit;
        kit.jersey = RiderKit::Finish::violet; // level 8, current
        // At level 3 the level 2 option stays open, while those of level 5 and 8 carry their level
        // in the title.
        const QList<MenuItem> items = menuItems(field("jersey"), kit, 3);
        QCOMPARE(items.size(), 12);
        QCOMPARE(items[0], (MenuItem{"ember", "Ember", MenuItem::Mark::none}));
        QCOMPARE(items[5], (MenuItem{"lime", "Lime", MenuItem::Mark::none})); // level 2
        QCOMPARE(items[6], (MenuItem{"raspberry", QString::fromUtf8("Raspberry  \u00b7  Level 5"), MenuItem::Mark::lock}));
        // The current option shows the check even when it is locked.
        QCOMPARE(items[7], (MenuItem{"violet", QString::fromUtf8("Violet  \u00b7  Level 8"), MenuItem::Mark::check}));
        // Choosing a locked option still changes the draft.
        QCOMPARE(setValue(field("jersey"), RiderKit{}, "gold")->jersey, RiderKit::Finish::gold);
        // A part field without levels locks nothing.
        for (const MenuItem &item : menuItems(field("bars"), kit, 1))
            QVERIFY(item.mark != MenuItem::Mark::lock);
        // Level 1 is the answer for an option that has no level of its own.
        QCOMPARE(requiredLevel(field("bars"), "Aero"), 1);
    }

    void framePaintRow()
    {
        RiderKit kit; // factory paint
        // For the frame, factory paint is the empty value. It counts as not customised and has no
        // swatch, so the three checks must change together.
        QCOMPARE(currentValue(field("frame"), kit), QString());
        QVERIFY(!customised(field("frame"), kit));
        QVERIFY(!faceSwatch(field("frame"), kit));
        // The original kit is left as it was, and the reset below is compared with it as a whole,
        // so no trace of the crimson choice may remain.
        const RiderKit crimson = *setValue(field("frame"), kit, "crimson");
        QVERIFY(customised(field("frame"), crimson));
        QCOMPARE(faceSwatch(field("frame"), crimson), RiderKit::finishRGB(RiderKit::Finish::crimson));
        QCOMPARE(optionTitle(field("frame"), currentValue(field("frame"), crimson)), QStringLiteral("Crimson"));
        // Reset: the empty value.
        QCOMPARE(*setValue(field("frame"), crimson, QString()), kit);
        QVERIFY(!faceSwatch(field("pattern"), kit));
    }

    void textEntry()
    {
        const QString typed = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
        // The text has 25 letters and textLength is 18, so the last seven are dropped.
        const QString kept = firstCharacters(typed, textLength);
        QCOMPARE(kept, typed.left(18));
        QCOMPARE(setValue(field("jerseyName"), RiderKit{}, kept)->design->value("jerseyName"), kept);
        // Each accented letter is two QChars, a base and a combining mark. Cutting by QChar would
        // keep 9 letters; counting characters keeps 18, which is 36 QChars.
        const QString accents = QString::fromUtf8("e\u0301").repeated(20);
        QCOMPARE(firstCharacters(accents, 18), QString::fromUtf8("e\u0301").repeated(18));
        QCOMPARE(firstCharacters("abc", 18), QStringLiteral("abc"));
        // A control character is refused and leaves the draft alone.
        QVERIFY(!setValue(field("jerseyName"), RiderKit{}, "A\tB"));
    }

    void logoAndReset()
    {
        QCOMPARE(logoText(""), QStringLiteral("Add logo"));
        // Artwork is stored as text after "mask:", so a fixed label is shown in its place.
        QCOMPARE(logoText("mask:AAAA"), QStringLiteral("My artwork"));
        QCOMPARE(logoText("Bolt"), QStringLiteral("Bolt"));
        // The help text lowers the field's first letter to fit inside a sentence; the accessible
        // name keeps it.
        QCOMPARE(resetHelp("Jersey color"), QStringLiteral("Reset jersey color"));
        QCOMPARE(resetAccessibleName("Jersey color"), QStringLiteral("Reset Jersey color"));
    }

    void jerseyStyle()
    {
        RiderKit kit;
        // Both entries lie outside the jersey, so a style that copied too much would overwrite
        // them.
        kit.design = RiderKit::Design{{"helmetColor", "#010101"}, {"groupset", "SRAM RED AXS"}};
        const RiderKit styled = *applyJerseyStyle("Apex", kit);
        const RiderKit::Design &apex = DesignFieldCatalogue::presets()["Apex"];
        QCOMPARE(styled.design->value("jerseyColor"), apex["jerseyColor"]);
        QCOMPARE(styled.design->value("cuffStyle"), apex["cuffStyle"]);
        // Only jersey entries: the helmet and bike parts stay as they were.
        QCOMPARE(styled.design->value("helmetColor"), QStringLiteral("#010101"));
        QCOMPARE(styled.design->value("groupset"), QStringLiteral("SRAM RED AXS"));
        // Goes through the whole preset and checks that entries missing from partFields()[0], the
        // jersey's fields, were not copied. The helmet and groupset keys are skipped because the
        // starting kit already holds them.
        for (auto it = apex.cbegin(); it != apex.cend(); ++it) {
            const bool jerseyKey = std::any_of(DesignFieldCatalogue::partFields()[0].cbegin(), DesignFieldCatalogue::partFields()[0].cend(),
                                               [&](const DesignField &f) { return f.key == it.key(); });
            if (!jerseyKey && it.key() != QLatin1String("helmetColor") && it.key() != QLatin1String("groupset"))
                QVERIFY2(!styled.design->contains(it.key()), qPrintable(it.key()));
        }
        // An unknown style name returns the kit unchanged, not an empty result.
        QCOMPARE(*applyJerseyStyle("Nothing", kit), kit);
    }

    void chipStripes()
    {
        const RiderKit::Design preset{{"jerseyColor", "#172436"}, {"accentColor", "#FFEFA8"}, {"graphicColor", "#"}};
        QCOMPARE(stripeColor(preset, "jerseyColor"), 0x172436u);
        // A lone "#", a missing key and a bad digit all give 0, so callers get a number for each
        // of them.
        QCOMPARE(stripeColor(preset, "graphicColor"), 0u);
        QCOMPARE(stripeColor(preset, "sleeveColor"), 0u);
        QCOMPARE(stripeColor({{"jerseyColor", "#12345G"}}, "jerseyColor"), 0u);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDesignRows)
#include "tst_designrows.moc"
