/*
 * Exercises the design catalogue: its field table, the validation of single values, the
 * application of a dictionary to a kit, the export back to a dictionary, and the JSON description.
 * Applying writes enumeration values into the kit's own properties and part values into its design
 * map; designSnapshot() gathers both again, and several tests close that circle on a default kit.
 * Application goes in a fixed order, club frame, then enumerations, then parts, which decides both
 * what is cleared and which refusal is reported.
 */
#include "kit/DesignFieldCatalogue.h"
#include "kit/KitDecal.h"

#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace pm;

// These let a kit and a design dictionary be columns of a test data table. They stand outside the
// namespaces because the macro specialises a Qt template.
Q_DECLARE_METATYPE(pm::RiderKit)
Q_DECLARE_METATYPE(pm::RiderKit::Design)

namespace {

using Catalogue = DesignFieldCatalogue;

// Aborts the whole run on an unknown key, since a misspelt key is an error in the test itself. The
// returned reference points into the container behind index(), so index() has to hand out one
// lasting object and not a copy.
const DesignField &field(const QString &key)
{
    const auto it = Catalogue::index().constFind(key);
    if (it == Catalogue::index().cend())
        qFatal("no design field %s", qPrintable(key));
    return *it;
}

QString errorText(const QString &key)
{
    return QString::fromUtf8("Check the field \u201c") + key + QString::fromUtf8("\u201d against designer_catalog.");
}

// For dictionaries that must be accepted: a refusal aborts the run with its message. Tests that
// expect a refusal call Catalogue::applyDesign() directly.
RiderKit applied(const RiderKit::Design &design, const RiderKit &kit = RiderKit{})
{
    const auto result = Catalogue::applyDesign(design, kit);
    if (const auto *error = std::get_if<DesignError>(&result))
        qFatal("refused: %s", qPrintable(error->message()));
    return std::get<RiderKit>(result);
}

// The accepted value, or "refused <key>".
QString outcome(const std::variant<QString, DesignError> &result)
{
    if (const auto *error = std::get_if<DesignError>(&result))
        return QStringLiteral("refused ") + error->key;
    return std::get<QString>(result);
}

// The refused key, or "accepted".
QString refusedKey(const std::variant<RiderKit, DesignError> &result)
{
    if (const auto *error = std::get_if<DesignError>(&result))
        return error->key;
    return QStringLiteral("accepted");
}

// Builds the text form of a 32 × 32 picture with every third pixel set, 342 of 1024. Three does
// not divide the row length of 32, so the pattern shifts from row to row and a mix-up of rows or
// bits would change the text.
QString validMask()
{
    KitDecal decal;
    for (int i = 0; i < 1024; i += 3)
        decal.pixels[std::size_t(i)] = true;
    return *decal.maskText();
}

QStringList keysOf(const QList<DesignField> &fields)
{
    QStringList keys;
    for (const DesignField &f : fields)
        keys << f.key;
    return keys;
}

} // namespace

class TestDesignFieldCatalogue : public QObject {
    Q_OBJECT
private slots:
    void layout()
    {
        QCOMPARE(Catalogue::sectionNames(), (QStringList{"jersey", "rider", "bike"}));
        QCOMPARE(keysOf(Catalogue::enumerationFields()[0]), (QStringList{"jersey", "pattern"}));
        QCOMPARE(keysOf(Catalogue::enumerationFields()[1]),
                 (QStringList{"skin", "build", "helmet", "shell", "shorts", "socks"}));
        QCOMPARE(keysOf(Catalogue::enumerationFields()[2]), (QStringList{"clubBike", "frame", "bike", "wheels"}));
        // Together with the enumeration fields these sizes give the totals used below: 2 + 24 = 26
        // for jersey, 6 + 28 = 34 for rider and 4 + 54 = 58 for bike, 118 in all.
        QCOMPARE(Catalogue::partFields()[0].size(), 24);
        QCOMPARE(Catalogue::partFields()[1].size(), 28);
        QCOMPARE(keysOf(Catalogue::partFields()[2]), RiderKit::bikePartKeys());

        const QStringList all = keysOf(Catalogue::all());
        QCOMPARE(all.size(), 118);
        // A set of the keys drops duplicates, so an equal count proves that a key occurs once
        // across all sections. Without that, index() could not reach every field.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 118);
        QCOMPARE(Catalogue::index().size(), 118);
        // Section by section: enumeration fields, then part fields.
        QCOMPARE(all.indexOf("pattern"), 1);
        // The positions mark the seams between blocks. Jersey fills 0 to 25, so rider starts at 26
        // and its parts at 26 + 6 = 32; bike starts at 60 and its parts at 60 + 4 = 64.
        QCOMPARE(all.indexOf("jerseyColor"), 2);
        QCOMPARE(all.indexOf("sleeveLogo"), 25);
        QCOMPARE(all.indexOf("skin"), 26);
        QCOMPARE(all.indexOf("physique"), 32);
        QCOMPARE(all.indexOf("shoeStyle"), 59);
        QCOMPARE(all.indexOf("clubBike"), 60);
        QCOMPARE(all.indexOf("frameColor"), 64);
        QCOMPARE(all.last(), QStringLiteral("guards"));
        // Built once.
        QCOMPARE(&Catalogue::all(), &Catalogue::all());

        QStringList enumerationKeys;
        for (const QList<DesignField> &section : Catalogue::enumerationFields())
            enumerationKeys << keysOf(section);
        for (const DesignField &f : Catalogue::all()) {
            // The presence of read and write is what tells the two sorts of field apart: an
            // enumeration field reaches a kit property through them, a part field has neither and
            // lives in the design map. roundTripEveryField() branches on this.
            const bool enumeration = enumerationKeys.contains(f.key);
            QCOMPARE(bool(f.read), enumeration);
            QCOMPARE(bool(f.write), enumeration);
            if (enumeration)
                QCOMPARE(f.sample, 0u);
        }
    }

    void enumerationFields_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<int>>("levels"); // per option; empty: no levels
        const QStringList finishes{"ember", "mint", "cobalt", "ink", "pearl", "lime",
                                   "raspberry", "violet", "crimson", "glacier", "lemon", "gold"};
        // Entry i belongs to option i, so lime needs level 2 and gold level 20. The levels above 1
        // in the lists for finishes, pattern, shell, bike and wheels together use each number from
        // 2 to 20 once.
        const QList<int> finishLevels{1, 1, 1, 1, 1, 2, 5, 8, 11, 14, 17, 20};
        QTest::newRow("jersey") << "jersey" << "Jersey" << "Originals" << finishes << finishLevels;
        QTest::newRow("pattern") << "pattern" << "Pattern" << "Originals"
                                 << QStringList{"ascent", "solid", "sash", "signal", "checkers", "summit"}
                                 << QList<int>{1, 1, 3, 6, 12, 18};
        QTest::newRow("skin") << "skin" << "Skin tone" << "Originals"
                              << QStringList{"fair", "sand", "tan", "bronze", "umber", "deep"}
                              << QList<int>{1, 1, 1, 1, 1, 1};
        QTest::newRow("build") << "build" << "Build" << "Originals" << QStringList{"lean", "regular", "broad"}
                               << QList<int>{1, 1, 1};
        QTest::newRow("helmet") << "helmet" << "Helmet" << "Originals" << finishes << finishLevels;
        QTest::newRow("shell") << "shell" << "Shell" << "Originals"
                               << QStringList{"vented", "mono", "stripe", "split", "aero"}
                               << QList<int>{1, 1, 4, 9, 15};
        QTest::newRow("shorts") << "shorts" << "Shorts" << "Originals" << finishes << finishLevels;
        QTest::newRow("socks") << "socks" << "Socks" << "Originals" << finishes << finishLevels;
        // Club frames carry no levels at all, which differs from the skin row, where each option
        // has level 1. The JSON description keeps that difference: skin gets an empty lock object,
        // clubBike gets none.
        QTest::newRow("clubBike") << "clubBike" << "Club frame" << "Frames"
                                  << QStringList{"terraRace", "stahlmaschine", "brff", "backroadAL", "retro",
                                                 "falkner", "lavender", "muellrad", "ajcpt3", "vanyon", "huso",
                                                 "kubikes", "ardixRide", "intec"}
                                  << QList<int>{};
        QTest::newRow("frame") << "frame" << "Frame paint" << "Originals" << finishes << finishLevels;
        QTest::newRow("bike") << "bike" << "Livery" << "Originals"
                              << QStringList{"road", "classic", "aero", "blade", "chrono"}
                              << QList<int>{1, 1, 7, 13, 19};
        QTest::newRow("wheels") << "wheels" << "Wheelset" << "Originals"
                                << QStringList{"light", "deep", "tri", "disc"} << QList<int>{1, 1, 10, 16};
    }
    void enumerationFields()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(QString, group);
        QFETCH(QStringList, options);
        QFETCH(QList<int>, levels);
        const DesignField &f = field(key);
        QCOMPARE(f.label, label);
        QCOMPARE(f.group, group);
        QCOMPARE(f.kind, DesignField::Kind::choice);
        QCOMPARE(f.options, options);
        QCOMPARE(f.sample, 0u);
        // Equal sizes catch an extra level entry in the catalogue, and the fallback of -1 below
        // catches a missing one, since no expected level is negative.
        QCOMPARE(f.levels.size(), levels.size());
        for (qsizetype i = 0; i < levels.size(); ++i)
            QCOMPARE(f.levels.value(options[i], -1), levels[i]);
    }

    // Every field and every allowed value: written through a dictionary, read back from the
    // kit and from its snapshot, and the snapshot re-applied to the default kit gives the kit.
    void roundTripEveryField_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        const QString mask = validMask();
        // The rows come from the catalogue itself, so a new field or option is covered without a
        // change here. A new kind of field needs its own case in the switch.
        for (const DesignField &f : Catalogue::all()) {
            const QByteArray k = f.key.toUtf8();
            switch (f.kind) {
            case DesignField::Kind::choice:
                for (const QString &option : f.options)
                    QTest::addRow("%s=%s", k.constData(), qPrintable(option)) << f.key << option << option;
                break;
            case DesignField::Kind::color:
                // Lower-case input with upper-case output shows that colours are normalised before
                // they are stored.
                QTest::addRow("%s colour", k.constData()) << f.key << "#a1b2c3" << "#A1B2C3";
                break;
            case DesignField::Kind::text:
                QTest::addRow("%s text", k.constData()) << f.key << QString::fromUtf8("Zoë 42 ✓") << QString::fromUtf8("Zoë 42 ✓");
                break;
            case DesignField::Kind::logo:
                for (const QString &option : f.options)
                    QTest::addRow("%s=%s", k.constData(), qPrintable(option)) << f.key << option << option;
                // Logo fields take either a named glyph from the options or a mask text, so both
                // forms need rows.
                QTest::addRow("%s mask", k.constData()) << f.key << mask << mask;
                break;
            }
        }
    }
    void roundTripEveryField()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        const DesignField &f = field(key);

        // validate() returns the normalised value, not just a verdict, so the stored form is
        // checked here before it passes through a kit.
        QCOMPARE(outcome(Catalogue::validate(f, value)), stored);

        const RiderKit kit = applied({{key, value}});
        if (f.read) {
            QCOMPARE(f.read(kit), stored);
            QVERIFY(!kit.design); // enumeration values live in the kit's properties
            // Writing straight through the field must give the same kit as going through the
            // dictionary, so the two ways in cannot drift apart.
            RiderKit direct;
            f.write(direct, stored);
            QCOMPARE(direct, kit);
        } else {
            // A part value must be the only entry, and comparing with a whole kit's design also
            // shows that no default entries are added beside it.
            QCOMPARE(kit.design, std::optional(RiderKit::Design{{key, stored}}));
        }
        const RiderKit::Design snapshot = Catalogue::designSnapshot(kit);
        QCOMPARE(snapshot.value(key), stored);
        // The snapshot of a part value also holds the enumeration that clears it, for example
        // jersey beside jerseyColor. The equality holds only because enumerations are applied
        // before parts; in the other order the colour would be lost.
        QCOMPARE(applied(snapshot), kit);

        // The empty value returns the field to the default kit's (factory paint, factory wheels,
        // terraRace, no design entry).
        QCOMPARE(applied({{key, QString()}}, kit), RiderKit{});
    }

    void refusedValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // A colour is exactly seven bytes, a number sign and six hex digits. Each bad row breaks
        // one part of that rule.
        QTest::newRow("colour six bytes") << "jerseyColor" << "#A1B2C";
        QTest::newRow("colour no number sign") << "jerseyColor" << "A1B2C3D";
        QTest::newRow("colour not hex") << "frameColor" << "#A1B2CG";
        // This and the next row have the right length and a leading number sign, but contain a
        // plus sign or 0x, which strtoul-style hex parsers take. The digits therefore have to be
        // checked one by one.
        QTest::newRow("colour plus sign") << "frameColor" << "#+12345";
        QTest::newRow("colour 0x") << "frameColor" << "#0x1234";
        QTest::newRow("colour trailing space") << "hubColor" << "#A1B2C3 ";
        // The accented letter takes two bytes in UTF-8, so the value is seven bytes long with only
        // six characters. A check of the byte length alone would let it through.
        QTest::newRow("colour multi-byte") << "hubColor" << QString::fromUtf8("#\u00e91234");
        QTest::newRow("choice case") << "jersey" << "Ember";
        QTest::newRow("choice unknown finish") << "frame" << "silver";
        QTest::newRow("club frame case") << "clubBike" << "Falkner";
        QTest::newRow("part choice case") << "cuffStyle" << "twin";
        QTest::newRow("groupset not in catalogue") << "groupset" << "Shimano Deore";
        // A front wheel has its own list of options, and a disc is not among them.
        QTest::newRow("disc as front wheel") << "frontWheel" << "HED Jet Disc";
        QTest::newRow("text 19 characters") << "jerseyName" << QString(19, u'x');
        // Each thumb with its skin tone is one visible character but two code points of four
        // bytes, so 18 of them pass the character limit and fail the byte limit with 18 * 8 = 144
        // bytes.
        QTest::newRow("text over 72 bytes") << "frameName" << QString::fromUtf8("👍🏽").repeated(18);
        QTest::newRow("text tab") << "jerseyName" << "A\tB";
        QTest::newRow("text line break") << "chestName" << "A\nB";
        // The line separator U+2028 and the zero-width space U+200B are not ASCII control
        // characters, so a test for codes below 32 would miss both.
        QTest::newRow("text line separator") << "rimName" << QString::fromUtf8("A\u2028B");
        QTest::newRow("text format character") << "topTubeName" << QString::fromUtf8("A\u200bB");
        QTest::newRow("logo lower-case glyph") << "jerseyLogo" << "peak";
        QTest::newRow("logo unknown glyph") << "frameLogo" << "Star";
        // The mask needs 1024 / 8 = 128 bytes. 127 bytes encode to 172 base64 characters, just as
        // 128 do, so only the decoded size or the padding tells the short mask from a full one.
        QTest::newRow("logo short mask") << "helmetLogo"
                                         << QStringLiteral("mask:") + QString::fromLatin1(QByteArray(127, '\xff').toBase64());
    }
    void refusedValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(outcome(Catalogue::validate(field(key), value)), "refused " + key);

        // Applying refuses as a whole, whatever else the dictionary holds.
        RiderKit kit;
        kit.design = RiderKit::Design{{"jerseyColor", "#112233"}};
        // The two other entries are valid, so the error must name the row's key and not a
        // neighbour. The result holds either a kit or an error, which means that no half-changed
        // kit can come back.
        const auto result = Catalogue::applyDesign({{key, value}, {"sleeveColor", "#445566"}, {"shell", "mono"}}, kit);
        QVERIFY(std::holds_alternative<DesignError>(result));
        const DesignError error = std::get<DesignError>(result);
        QCOMPARE(error.key, key);
        QCOMPARE(error.message(), errorText(key));
    }

    void acceptedValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("colour lower case") << "jerseyColor" << "#a1b2c3" << "#A1B2C3";
        QTest::newRow("text 18 characters") << "jerseyName" << QString(18, u'x') << QString(18, u'x');
        // Each letter lies outside the basic plane: four bytes in UTF-8 and two QChars. 18 of them
        // reach exactly 72 bytes, the largest size allowed, while QString::size() already says 36.
        const QString wide = QString::fromUtf8("𝔸").repeated(18); // 72 bytes
        QTest::newRow("text 72 bytes") << "jerseyName" << wide << wide;
        // A letter and its combining accent count as one character, so the limit of 18 is on what
        // a reader sees, not on code points. In bytes this is 18 * 3 = 54, below 72.
        const QString accents = QString::fromUtf8("e\u0301").repeated(18); // 36 code points, 18 characters
        QTest::newRow("text combining marks") << "chestName" << accents << accents;
        QTest::newRow("logo glyph") << "jerseyLogo" << "Peak" << "Peak";
        // An empty value is accepted for each kind of field, because in a dictionary it means
        // going back to the default.
        QTest::newRow("empty colour") << "jerseyColor" << "" << "";
        QTest::newRow("empty choice") << "jersey" << "" << "";
        QTest::newRow("empty text") << "jerseyName" << "" << "";
        QTest::newRow("empty logo") << "jerseyLogo" << "" << "";
    }
    void acceptedValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QCOMPARE(outcome(Catalogue::validate(field(key), value)), stored);
    }

    void enumerationReadWrite()
    {
        RiderKit kit;
        kit.frame = RiderKit::Finish::gold;
        // The factory flag hides the finish: read() gives an empty text while it is true, although
        // frame still holds gold. A flag that is false or absent shows the finish, so absent must
        // not be treated as true.
        kit.factoryPaint = true;
        QCOMPARE(field("frame").read(kit), QString());
        kit.factoryPaint = false;
        QCOMPARE(field("frame").read(kit), QStringLiteral("gold"));
        kit.factoryPaint.reset();
        QCOMPARE(field("frame").read(kit), QStringLiteral("gold"));

        // An empty value sets both the wheels and the flag, and a named value turns the flag off.
        // Changing only one of the two would leave the kit showing something other than what was
        // written.
        field("wheels").write(kit, "");
        QCOMPARE(kit.wheels, RiderKit::Wheels::light);
        QCOMPARE(kit.factoryWheels, std::optional(true));
        field("wheels").write(kit, "tri");
        QCOMPARE(kit.wheels, RiderKit::Wheels::tri);
        QCOMPARE(kit.factoryWheels, std::optional(false));

        kit.pattern = RiderKit::Pattern::summit;
        // write() does not refuse an unknown option but falls back to the default one. Refusing is
        // the task of validate(), so values from outside have to pass through that first.
        field("pattern").write(kit, "zigzag");
        QCOMPARE(kit.pattern, RiderKit::Pattern::ascent);

        kit.clubBike.reset();
        QCOMPARE(Catalogue::clubBikeField().read(kit), QStringLiteral("terraRace"));
        Catalogue::clubBikeField().write(kit, "nope");
        QCOMPARE(kit.clubBike, std::optional(ClubBike(ClubBike::terraRace)));
    }

    void applyDesign_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<RiderKit::Design>("design");
        QTest::addColumn<RiderKit>("expected");

        // The common starting point has changes in the paint, the wheels and the design map, so
        // each row can show what is reset and what survives.
        RiderKit painted;
        painted.frame = RiderKit::Finish::gold;
        painted.factoryPaint = false;
        painted.factoryWheels = false;
        painted.wheels = RiderKit::Wheels::deep;
        painted.design = RiderKit::Design{{"frameColor", "#112233"}, {"jerseyColor", "#445566"}};

        RiderKit vanyon;
        vanyon.clubBike = ClubBike::vanyon;
        vanyon.design = RiderKit::Design{{"groupset", "SRAM RED AXS"}};
        // A new club frame resets the bike: gold paint, deep wheels and frameColor all go, and the
        // kit shows factory paint and wheels again. The jersey colour stays because it belongs to
        // another section.
        QTest::newRow("club frame with a groupset") << painted
                                                    << RiderKit::Design{{"clubBike", "vanyon"}, {"groupset", "SRAM RED AXS"}}
                                                    << [&] {
                                                           // The copy keeps vanyon itself unchanged, as a later
                                                           // row uses it as its starting kit.
                                                           RiderKit k = vanyon;
                                                           k.design->insert("jerseyColor", "#445566");
                                                           return k;
                                                       }();

        // Only the frame finish and the colour that would cover it change; the deep wheels and the
        // jersey colour stay as they were.
        RiderKit crimson = painted;
        crimson.frame = RiderKit::Finish::crimson;
        crimson.design = RiderKit::Design{{"jerseyColor", "#445566"}};
        QTest::newRow("frame finish clears the frame colour") << painted << RiderKit::Design{{"frame", "crimson"}} << crimson;

        // Besides switching the flag on, the empty value puts the hidden finish back to mint, so a
        // kit returned to factory paint keeps no trace of the old gold.
        RiderKit stockPaint = painted;
        stockPaint.frame = RiderKit::Finish::mint;
        stockPaint.factoryPaint = true;
        stockPaint.design = RiderKit::Design{{"jerseyColor", "#445566"}};
        QTest::newRow("empty frame is factory paint") << painted << RiderKit::Design{{"frame", ""}} << stockPaint;

        QTest::newRow("empty club frame is terraRace") << vanyon << RiderKit::Design{{"clubBike", ""}} << RiderKit{};

        // Writing jersey removes the old jerseyColor, but the dictionary's own jerseyColor is
        // applied afterwards and survives. The old frameColor is not touched, since jersey does
        // not clear it.
        RiderKit ownColour = painted;
        ownColour.jersey = RiderKit::Finish::lime;
        ownColour.design = RiderKit::Design{{"frameColor", "#112233"}, {"jerseyColor", "#ABCDEF"}};
        QTest::newRow("custom value survives its enumeration")
            << painted << RiderKit::Design{{"jersey", "lime"}, {"jerseyColor", "#abcdef"}} << ownColour;

        // When the last entry goes, the design becomes absent and not an empty map. Otherwise the
        // kit would differ from the default one although both look the same.
        RiderKit onlyJersey;
        onlyJersey.design = RiderKit::Design{{"jerseyColor", "#445566"}};
        QTest::newRow("emptied design becomes absent") << onlyJersey << RiderKit::Design{{"jerseyColor", ""}} << RiderKit{};

        RiderKit emptyDesign;
        emptyDesign.design = RiderKit::Design{};
        QTest::newRow("empty dictionary drops an empty design") << emptyDesign << RiderKit::Design{} << RiderKit{};
        QTest::newRow("empty dictionary keeps the kit") << painted << RiderKit::Design{} << painted;

        RiderKit wheels;
        wheels.design = RiderKit::Design{{"frontWheel", "Zipp 404"}, {"rearWheel", "Zipp 858"}};
        RiderKit disc;
        disc.wheels = RiderKit::Wheels::disc;
        disc.factoryWheels = false;
        QTest::newRow("wheelset clears both wheels") << wheels << RiderKit::Design{{"wheels", "disc"}} << disc;

        // The frame reset comes first, so violet and frameAccent from the same dictionary are
        // kept, while painted's deep wheels and frameColor are gone.
        RiderKit afterFrame;
        afterFrame.clubBike = ClubBike::huso;
        afterFrame.frame = RiderKit::Finish::violet;
        afterFrame.factoryPaint = false;
        afterFrame.design = RiderKit::Design{{"frameAccent", "#010203"}};
        QTest::newRow("club frame first, then paint and parts")
            << painted
            << RiderKit::Design{{"clubBike", "huso"}, {"frame", "violet"}, {"frameAccent", "#010203"}, {"jerseyColor", ""}}
            << afterFrame;
    }
    void applyDesign()
    {
        QFETCH(RiderKit, kit);
        QFETCH(RiderKit::Design, design);
        QFETCH(RiderKit, expected);
        // The change is returned as a new kit, and the one passed in must stay as it was.
        const RiderKit before = kit;
        QCOMPARE(applied(design, kit), expected);
        QCOMPARE(kit, before);
    }

    void clearedKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("cleared");
        QTest::newRow("jersey") << "jersey" << QStringList{"jerseyColor"};
        QTest::newRow("pattern") << "pattern" << QStringList{"jerseyPattern"};
        QTest::newRow("helmet") << "helmet" << QStringList{"helmetColor"};
        QTest::newRow("skin") << "skin" << QStringList{"skinColor"};
        QTest::newRow("build") << "build" << QStringList{"physique"};
        QTest::newRow("socks") << "socks" << QStringList{"socksColor"};
        QTest::newRow("shorts") << "shorts" << QStringList{"shortsColor"};
        QTest::newRow("frame") << "frame" << QStringList{"frameColor"};
        QTest::newRow("wheels") << "wheels" << QStringList{"frontWheel", "rearWheel"};
        // An empty list stands for a field that clears nothing. value() gives the same for a key
        // missing from the table, so both forms pass.
        QTest::newRow("shell") << "shell" << QStringList{};
        QTest::newRow("bike") << "bike" << QStringList{};
    }
    void clearedKeys()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, cleared);
        QCOMPARE(Catalogue::clearedKeys().value(key), cleared);
        // The wider reset done by a club frame is not expressed through this table; the rows of
        // applyDesign_data() cover it.
        QVERIFY(!Catalogue::clearedKeys().contains(QStringLiteral("clubBike")));

        // Writing the field through a dictionary removes exactly those keys from the design.
        RiderKit kit;
        // accentColor is not in any of the lists above, so it shows that nothing beyond the listed
        // keys is removed.
        RiderKit::Design design{{"accentColor", "#010203"}};
        // These values go straight into the kit and not through the dictionary, so only their keys
        // matter for this test.
        for (const QString &k : cleared)
            design.insert(k, k == QLatin1String("physique") ? QStringLiteral("x") : QStringLiteral("#0A0B0C"));
        kit.design = design;
        // The last option is often a locked one, such as gold at level 20. applyDesign() takes no
        // level, so it is accepted all the same.
        const RiderKit after = applied({{key, field(key).options.constLast()}}, kit);
        QVERIFY(after.design);
        QCOMPARE(after.design->keys(), QStringList{"accentColor"});
    }

    void firstRefusalFollowsTheSteps_data()
    {
        QTest::addColumn<RiderKit::Design>("design");
        QTest::addColumn<QString>("key");
        // Both values are wrong, and jersey comes first in the alphabet and in the catalogue. That
        // clubBike is reported shows that the frame is handled before the other enumerations.
        QTest::newRow("club frame before enumerations") << RiderKit::Design{{"jersey", "Gold"}, {"clubBike", "x"}} << "clubBike";
        // In key order bike would be refused first; pattern wins because it stands in the jersey
        // section, ahead of skin and bike.
        QTest::newRow("enumerations in catalogue order")
            << RiderKit::Design{{"bike", "x"}, {"skin", "x"}, {"pattern", "x"}} << "pattern";
        // accentColor sorts before wheels, so this row would fail if the dictionary were simply
        // walked in key order.
        QTest::newRow("enumerations before parts") << RiderKit::Design{{"accentColor", "x"}, {"wheels", "x"}} << "wheels";
        QTest::newRow("parts in key order") << RiderKit::Design{{"zipColor", "x"}, {"bars", "x"}} << "bars";
        QTest::newRow("unknown key") << RiderKit::Design{{"jersey", "gold"}, {"sparkles", "#FFFFFF"}} << "sparkles";
    }
    void firstRefusalFollowsTheSteps()
    {
        QFETCH(RiderKit::Design, design);
        QFETCH(QString, key);
        QCOMPARE(refusedKey(Catalogue::applyDesign(design, RiderKit{})), key);
    }

    void presetsApplyToTheDefaultKit()
    {
        QCOMPARE(Catalogue::presets().keys(), (QStringList{"Apex", "Aurora", "Sunset"}));
        for (auto it = Catalogue::presets().cbegin(); it != Catalogue::presets().cend(); ++it) {
            QCOMPARE(it->size(), 20);
            // applyDesign() is called directly so that a bad preset fails this test with the name
            // of its key; applied() would abort the run.
            const auto result = Catalogue::applyDesign(*it, RiderKit{});
            QCOMPARE(refusedKey(result), QStringLiteral("accepted"));
            RiderKit expected;
            expected.design = *it; // part fields only, values already normalised
            QCOMPARE(std::get<RiderKit>(result), expected);
        }
        QCOMPARE(Catalogue::presets()["Apex"]["groupset"], QStringLiteral("SRAM RED AXS"));
        QCOMPARE(Catalogue::presets()["Sunset"]["rearWheel"], QStringLiteral("Campagnolo Bora Ultra"));
    }

    void snapshot()
    {
        // A snapshot names all twelve enumeration fields even when nothing was changed. Frame and
        // wheels are empty because the default kit has factory paint and factory wheels.
        const RiderKit::Design defaults = Catalogue::designSnapshot(RiderKit{});
        QCOMPARE(defaults, (RiderKit::Design{{"jersey", "ember"}, {"pattern", "ascent"}, {"skin", "tan"},
                                             {"build", "regular"}, {"helmet", "ember"}, {"shell", "vented"},
                                             {"shorts", "ink"}, {"socks", "pearl"}, {"clubBike", "terraRace"},
                                             {"frame", ""}, {"bike", "road"}, {"wheels", ""}}));

        // Equip normalisation: export, then apply to the default kit.
        RiderKit kit;
        kit.clubBike.reset();
        kit.frame = RiderKit::Finish::gold;      // hidden by factory paint
        kit.wheels = RiderKit::Wheels::disc;
        kit.factoryWheels.reset();               // absent: shows the disc
        kit.skin = RiderKit::Skin::deep;
        kit.design = RiderKit::Design{{"hubColor", "#ab12cd"}};
        // Applying the export does not give back the same kit but its plain form: the absent frame
        // becomes terraRace, the hidden gold turns to mint, the absent wheel flag becomes false
        // because the disc was visible, and the colour is put in upper case.
        RiderKit normalised = kit;
        normalised.clubBike = ClubBike::terraRace;
        normalised.frame = RiderKit::Finish::mint;
        normalised.factoryWheels = false;
        normalised.design = RiderKit::Design{{"hubColor", "#AB12CD"}};
        QCOMPARE(applied(Catalogue::designSnapshot(kit)), normalised);

        // A stored entry outside the catalogue stays in the export and fails the re-application.
        kit.design->insert("legacyStripe", "#FFFFFF");
        QCOMPARE(Catalogue::designSnapshot(kit).value("legacyStripe"), QStringLiteral("#FFFFFF"));
        const auto refused = Catalogue::applyDesign(Catalogue::designSnapshot(kit), RiderKit{});
        QCOMPARE(refusedKey(refused), QStringLiteral("legacyStripe"));
        QCOMPARE(std::get<DesignError>(refused).message(), errorText("legacyStripe"));
    }

    void catalogDescription_data()
    {
        QTest::addColumn<QString>("section"); // "-": none
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::newRow("all") << "-" << 118 << "jersey";
        QTest::newRow("jersey") << "jersey" << 26 << "jersey";
        QTest::newRow("rider") << "rider" << 34 << "skin";
        QTest::newRow("bike") << "bike" << 58 << "clubBike";
        // Section names are matched exactly, so a capital letter gives an empty array and not an
        // error.
        QTest::newRow("unknown") << "Jersey" << 0 << "";
    }
    void catalogDescription()
    {
        QFETCH(QString, section);
        QFETCH(int, count);
        QFETCH(QString, first);
        std::optional<QString> name;
        if (section != "-")
            name = section;
        const QJsonArray records = Catalogue::catalogDescription(name, 1);
        QCOMPARE(records.size(), count);
        if (count == 0)
            return;
        QCOMPARE(records.first().toObject()["key"].toString(), first);
        for (const QJsonValue &value : records) {
            const QJsonObject record = value.toObject();
            if (name)
                QCOMPARE(record["section"].toString(), section);
            const DesignField &f = field(record["key"].toString());
            QCOMPARE(record["label"].toString(), f.label);
            QCOMPARE(record["group"].toString(), f.group);
            QCOMPARE(record["kind"].toString(), DesignField::kindKey(f.kind));
            QCOMPARE(record.contains("options"), !f.options.isEmpty());
            // The lock entry depends on the field having levels, not on something being locked
            // now. At a high enough level it is still there as an empty object.
            QCOMPARE(record.contains("lockedUntilLevel"), !f.levels.isEmpty());
            QVERIFY(!record.contains("sample"));
        }
    }

    void catalogDescriptionRecords()
    {
        // Finds one record by its key. If there is none, the empty object returned makes the
        // comparisons with full records fail.
        auto record = [](const QString &section, int level, const QString &key) {
            for (const QJsonValue &value : Catalogue::catalogDescription(section, level)) {
                if (value.toObject()["key"].toString() == key)
                    return value.toObject();
            }
            return QJsonObject();
        };
        // An option is listed while the player's level is below the one it needs. At level 1 these
        // are the seven finishes above level 1; at level 2 lime drops out, and at level 20 gold
        // does too, which leaves the object empty.
        const QJsonObject locked{{"lime", 2}, {"raspberry", 5}, {"violet", 8}, {"crimson", 11},
                                 {"glacier", 14}, {"lemon", 17}, {"gold", 20}};
        QCOMPARE(record("jersey", 1, "jersey")["lockedUntilLevel"].toObject(), locked);
        QCOMPARE(record("jersey", 2, "jersey")["lockedUntilLevel"].toObject().contains("lime"), false);
        QCOMPARE(record("jersey", 20, "jersey")["lockedUntilLevel"].toObject(), QJsonObject());
        QCOMPARE(record("rider", 1, "skin")["lockedUntilLevel"].toObject(), QJsonObject());
        QCOMPARE(record("rider", 30, "skin")["lockedUntilLevel"].toObject(), QJsonObject());

        // Whole records are compared, so an extra entry fails as well as a missing one. The kind
        // decides the hint that goes with it: format for a colour, maxLength for a text, custom
        // for a logo.
        QCOMPARE(record("jersey", 1, "jerseyColor"),
                 (QJsonObject{{"key", "jerseyColor"}, {"label", "Base fabric"}, {"group", "Colors"},
                              {"section", "jersey"}, {"kind", "color"}, {"format", "#RRGGBB"}}));
        // The limit of 18 given to callers is the one validate() enforces on text, where 18
        // characters pass and 19 are refused. The limit of 72 bytes does not appear in the record.
        QCOMPARE(record("bike", 1, "rimName"),
                 (QJsonObject{{"key", "rimName"}, {"label", "Rim wordmark"}, {"group", "Wheels"},
                              {"section", "bike"}, {"kind", "text"}, {"maxLength", 18}}));
        const QJsonObject logo = record("rider", 1, "helmetLogo");
        QCOMPARE(logo["custom"].toString(), QString::fromUtf8("mask: + base64 of 32 × 32 bits, top row first, MSB first"));
        QCOMPARE(logo["options"].toArray().size(), 8);
        const QJsonObject frames = record("bike", 1, "clubBike");
        QCOMPARE(frames["options"].toArray().size(), 14);
        QVERIFY(!frames.contains("lockedUntilLevel"));
    }
};

QTEST_GUILESS_MAIN(TestDesignFieldCatalogue)
#include "tst_designfieldcatalogue.moc"
