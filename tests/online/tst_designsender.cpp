/*
 * Checks when a rider's kit design is due to be sent, and how its text is built and read back.
 * nextDesign() weighs the ride's current design against what the sender remembers in sent, and
 * answers with nothing, a new text, or an empty text. designText() and decodeDesign() are the two
 * directions of the format, base64 over a JSON object; decoding also takes the key of the frame
 * that the text must name.
 */
#include "kit/DesignFieldCatalogue.h"
#include "online/DesignSender.h"
#include "ride/Ride.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pm;

namespace {

// Both values stay optional because unset is a case of its own: a missing kit falls back to the
// default one, and an unset share sends nothing.
Ride rideWith(std::optional<RiderKit> kit, std::optional<bool> share)
{
    Ride ride = Ride::make(Rider::makeDefault(), RideWorld(), 0, RideInput::demo, Mode::free, Workout(), 1);
    ride.rider.kit = kit;
    ride.rider.shareDesign = share;
    return ride;
}

QString base64Json(const QByteArray &json)
{
    return QString::fromLatin1(json.toBase64());
}

} // namespace

class TestDesignSender : public QObject
{
    Q_OBJECT

private slots:
    void sendsOncePerChange()
    {
        DesignSender sender;
        RiderKit kit;
        Ride ride = rideWith(kit, true);
        // The same sender has to serve all the calls, because its memory of the last text is what
        // silences the two repeats below.
        const auto first = sender.nextDesign(ride);
        QVERIFY(first && !first->isEmpty());
        QCOMPARE(*first, *DesignSender::designText(kit));
        QVERIFY(!sender.nextDesign(ride));
        QVERIFY(!sender.nextDesign(ride));
        kit.frame = RiderKit::Finish::gold;
        kit.factoryPaint = false;
        ride.rider.kit = kit;
        const auto changed = sender.nextDesign(ride);
        QVERIFY(changed && *changed != *first);
        // After the stream closes the unchanged kit goes out again.
        sender.sent.reset();
        QCOMPARE(sender.nextDesign(ride), changed);
        // Sharing switched off: exactly one empty text.
        ride.rider.shareDesign = false;
        QCOMPARE(sender.nextDesign(ride), std::optional<QString>(QString()));
        QVERIFY(!sender.nextDesign(ride));
        // After the empty text the memory is cleared, which leaves the sender as it was before its
        // first send.
        QVERIFY(!sender.sent);
    }

    // No text ever went out, so there is none to take back, and not even the empty text is sent.
    void neverSharedSendsNothing()
    {
        DesignSender sender;
        Ride ride = rideWith(RiderKit(), std::nullopt);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!sender.nextDesign(ride));
    }

    void riderWithoutKitSendsDefault()
    {
        DesignSender sender;
        QCOMPARE(sender.nextDesign(rideWith(std::nullopt, true)), DesignSender::designText(RiderKit()));
    }

    void kitWithoutTextSendsEmptyOnce()
    {
        // A design value the catalogue refuses: no text, the empty string once, not retried.
        RiderKit kit;
        kit.design = RiderKit::Design{{QStringLiteral("noSuchField"), QStringLiteral("x")}};
        QVERIFY(!DesignSender::designText(kit));
        DesignSender sender;
        const Ride ride = rideWith(kit, true);
        QCOMPARE(sender.nextDesign(ride), std::optional<QString>(QString()));
        QVERIFY(!sender.nextDesign(ride));
    }

    void textIsSortedCompactBase64()
    {
        RiderKit kit;
        kit.clubBike = ClubBike::retro;
        const QString text = *DesignSender::designText(kit);
        QVERIFY(!text.contains(u'\n'));
        const QByteArray json = QByteArray::fromBase64(text.toLatin1());
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        QCOMPARE(o.value("clubBike").toString(), QStringLiteral("retro"));
        // QJsonObject keeps its keys in order, so writing the parsed object again gives the same
        // bytes only if the sender's JSON was already sorted and free of spaces.
        QCOMPARE(json, QJsonDocument(o).toJson(QJsonDocument::Compact)); // sorted, compact
    }

    void roundTrip()
    {
        for (ClubBike frame : ClubBike::allCases()) {
            RiderKit kit;
            kit.chooseClubBike(frame);
            kit.jersey = RiderKit::Finish::violet;
            const auto text = DesignSender::designText(kit);
            QVERIFY(text);
            const auto back = DesignSender::decodeDesign(*text, frame.key());
            QVERIFY2(back, qPrintable(frame.key()));
            QCOMPARE(back->clubBike, std::optional<ClubBike>(frame));
            QCOMPARE(back->jersey, RiderKit::Finish::violet);
            // Encoding the decoded kit must give the identical text; this catches a lost or
            // altered field that the two checks above do not look at.
            QCOMPARE(DesignSender::designText(*back), text);
        }
    }

    // The 20 bytes of good need one padding character, so stripping it really changes the text; a
    // JSON length divisible by 3 would leave nothing to strip. An unknown key or a refused value
    // rejects the whole design instead of being skipped.
    void decodeRejections_data()
    {
        QTest::addColumn<QString>("text");
        const QByteArray good = R"({"clubBike":"retro"})";
        QTest::newRow("empty") << QString();
        QTest::newRow("6145 bytes") << QString(6145, 'A');
        QTest::newRow("line break inside") << base64Json(good).insert(8, u'\n');
        QTest::newRow("unpadded") << base64Json(good).remove(u'=');
        QTest::newRow("padding inside") << QStringLiteral("YQ==YQ==");
        QTest::newRow("array") << base64Json("[]");
        QTest::newRow("number value") << base64Json(R"({"clubBike":"retro","jersey":5})");
        QTest::newRow("empty object") << base64Json("{}");
        QTest::newRow("no clubBike") << base64Json(R"({"jersey":"mint"})");
        QTest::newRow("other frame") << base64Json(R"({"clubBike":"brff"})");
        QTest::newRow("unknown key") << base64Json(R"({"clubBike":"retro","noSuchField":"x"})");
        QTest::newRow("refused value") << base64Json(R"({"clubBike":"retro","jersey":"plaid"})");
        QTest::newRow("not JSON") << base64Json("clubBike");
    }
    void decodeRejections()
    {
        QFETCH(QString, text);
        QVERIFY(!DesignSender::decodeDesign(text, QStringLiteral("retro")));
    }

    void decodeAccepts()
    {
        // Counterpart to the refusals above: the same form with known keys and values is read.
        const auto kit = DesignSender::decodeDesign(base64Json(R"({"clubBike":"retro","jersey":"mint"})"), QStringLiteral("retro"));
        QVERIFY(kit);
        QCOMPARE(kit->jersey, RiderKit::Finish::mint);
        QCOMPARE(kit->clubBikeOrDefault(), ClubBike(ClubBike::retro));
    }

    void tooManyKeys()
    {
        QJsonObject o{{QStringLiteral("clubBike"), QStringLiteral("retro")}};
        // The object starts with one key and grows until it holds one more than the catalogue has
        // fields.
        for (int i = 0; o.size() <= DesignFieldCatalogue::all().size(); ++i)
            o.insert(QStringLiteral("k%1").arg(i), QStringLiteral("x"));
        QVERIFY(!DesignSender::decodeDesign(base64Json(QJsonDocument(o).toJson(QJsonDocument::Compact)), QStringLiteral("retro")));
    }
};

QTEST_GUILESS_MAIN(TestDesignSender)
#include "tst_designsender.moc"
