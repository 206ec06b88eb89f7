// The text-fit walk (walk/WalkTest.h): every place of the walk's table (walk/WalkPlaces.cpp),
// reached and pressed through as the walk does, with the walker's text-fit check on
// (walk/Walker.h): the window at the smallest size the app allows, after every step each shown
// text held to the rule of support/TextFit.h, and each text a run shows anew at 1600 × 1000 as
// well. A place fails naming each text that leaves its frame, the item, the edge and the size,
// and each text or control of a sheet (or of the garage, the career or a finished ride) that the
// problem banner lies on: a Bluetooth ride finished on a library cut short leaves its banner over
// the sheets opened next.
//
// The names are the longest the forms take. A returning rider's library holds two riders of the
// longest name, the first with the club frame of the longest title, every print field of its kit
// and a saved look of the longest name, a workout and its blocks of the longest names and a ride
// on a saved route of the longest name, which each run's route folder holds; the account signed
// in has the longest username, and the stand-in game server gives it friends of the longest
// usernames and names and rides of the longest titles (tests/social/fake_game_server.py).

#include "kit/ClubBike.h"
#include "kit/DesignFieldCatalogue.h"
#include "garage/LookShelf.h"
#include "library/Library.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrackStore.h"
#include "ride/Workout.h"
#include "social/SocialRules.h"
#include "support/TestSupport.h"
#include "walk/WalkTest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace {

const QString account = QStringLiteral("crew_oberhausen_wolfgang");
// The second rider's name and the look's are of wide capitals, which no field shows whole.
const QStringList riderNames = {QStringLiteral("Maximilian Wolfgang Oberhausen"),
                                QStringLiteral("WMWMWMWMWMWM WMWMWMWM WMWMWMWM")};
const QString lookName = QStringLiteral("WMWMWMWMWMWM WMWMWMWM WMWMWMWM");
const QString printText = QStringLiteral("Team Oberhausen RC");
const QString workoutName = QStringLiteral("Threshold Over-Unders with Sprint Finish");
const QString blockName = QStringLiteral("Over-Under Threshold Block 1");
const QString routeName = QStringLiteral("Hamburg Harbour Loop by Speicherstadt, Elbphilharmonie and Landungsbrücken Quays");

// Why `name` is not a longest name of the rule `takes` (empty when it is): the rule takes it and
// refuses it one character longer.
template <typename Rule>
QString longest(const QString &what, const QString &name, Rule takes)
{
    if (!takes(name))
        return QStringLiteral("the %1 \"%2\" is refused").arg(what, name);
    if (takes(name + QLatin1Char('x')))
        return QStringLiteral("the %1 \"%2\" is not the longest taken").arg(what, name);
    return {};
}

} // namespace

class TestAppTextFit : public pm::walk::WalkTest
{
    Q_OBJECT

    QByteArray library;
    std::shared_ptr<const pm::RealTrack> route;

    // The names, each the longest its rule in the code takes.
    static QString checkNames()
    {
        QStringList problems;
        for (const QString &name : riderNames)
            problems << longest(QStringLiteral("rider name"), name, [](const QString &n) {
                pm::Rider rider = pm::Rider::makeDefault();
                rider.name = n;
                return rider.isValid();
            });
        problems << longest(QStringLiteral("look name"), lookName, pm::lookshelf::canSave);
        for (const pm::DesignField &field : pm::DesignFieldCatalogue::all())
            if (field.kind == pm::DesignField::Kind::text)
                problems << longest(QStringLiteral("kit text ") + field.key, printText, [&](const QString &n) {
                    return std::holds_alternative<QString>(pm::DesignFieldCatalogue::validate(field, n));
                });
        problems << longest(QStringLiteral("workout name"), workoutName, [](const QString &n) {
            pm::Workout workout{QUuid::createUuid(), n, {pm::Interval::make(QStringLiteral("Block"), 60, 80, false)}};
            return workout.isValid();
        });
        problems << longest(QStringLiteral("block name"), blockName,
                            [](const QString &n) { return pm::Interval::make(n, 60, 80, false).isValid(); });
        problems << longest(QStringLiteral("route name"), routeName,
                            [](const QString &n) { return pm::RealTrack::cleanName(n) == n; });
        problems << longest(QStringLiteral("username"), account, pm::socialrules::isValidUsername);
        problems.removeAll(QString());
        return problems.join(QStringLiteral("; "));
    }

    // The stand-in server's friends and rides for the account, each of the longest name its rule
    // takes.
    QString checkServerNames() const
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(serverBase() + QStringLiteral("/v1/social")));
        request.setRawHeader("Authorization", "Bearer tok-" + account.toUtf8());
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        if (!pm::test::waitFor([&] { return reply->isFinished(); }) || reply->error() != QNetworkReply::NoError)
            return QStringLiteral("the stand-in server gives no friends: ") + reply->errorString();
        const QJsonObject social = QJsonDocument::fromJson(reply->readAll()).object();
        QStringList problems;
        for (const QJsonValue &f : social.value(QStringLiteral("friends")).toArray()) {
            const QString username = f[QStringLiteral("username")].toString();
            if (username != QLatin1String("ana_1"))
                problems << longest(QStringLiteral("friend's username"), username, pm::socialrules::isValidUsername);
            problems << longest(QStringLiteral("friend's name"), f[QStringLiteral("name")].toString(),
                                pm::socialrules::isValidDisplayName);
        }
        for (const QJsonValue &r : social.value(QStringLiteral("rides")).toArray())
            problems << longest(QStringLiteral("ride title"), r[QStringLiteral("title")].toString(), pm::socialrules::isValidTitle);
        problems.removeAll(QString());
        return problems.join(QStringLiteral("; "));
    }

    QString prepare() override
    {
        if (const QString problem = checkNames(); !problem.isEmpty())
            return problem;
        if (const QString problem = checkServerNames(); !problem.isEmpty())
            return problem;
        QFile gpx(pm::test::sourcePath(QStringLiteral("tests/socialui/data/Harbour loop.gpx")));
        QFile good(pm::test::sourcePath(QStringLiteral("tests/library/fixtures/library-good.json")));
        if (!gpx.open(QIODevice::ReadOnly) || !good.open(QIODevice::ReadOnly))
            return QStringLiteral("the route or the library to start from cannot be read");
        try {
            route = pm::realTrackFromGPX(gpx.readAll(), routeName, false);
            pm::Library lib = pm::Library::decode(good.readAll());
            const auto frames = pm::ClubBike::allCases();
            const pm::ClubBike longestFrame = *std::max_element(frames.begin(), frames.end(), [](pm::ClubBike a, pm::ClubBike b) {
                return a.title().size() < b.title().size();
            });
            pm::RiderKit kit;
            kit.clubBike = longestFrame;
            pm::RiderKit::Design design;
            for (const pm::DesignField &field : pm::DesignFieldCatalogue::all())
                if (field.kind == pm::DesignField::Kind::text)
                    design.insert(field.key, printText);
            kit.design = design;
            pm::Rider &first = lib.riders.first();
            first.name = riderNames.at(0);
            first.kit = kit;
            first.looks = QMap<QString, pm::RiderKit>{{lookName, kit}};
            pm::Rider second = first;
            second.id = QUuid::createUuid();
            second.name = riderNames.at(1);
            second.looks.reset();
            lib.riders.append(second);
            pm::Workout &workout = lib.workouts.first();
            workout.name = workoutName;
            for (pm::Interval &block : workout.blocks)
                block.name = blockName;
            pm::RideSummary onRoute = lib.history.first();
            onRoute.id = QUuid::createUuid();
            onRoute.date += 86400;
            onRoute.course = pm::RideWorld::route(route);
            onRoute.routeID = route->id();
            onRoute.routeName = route->name();
            lib.history.append(onRoute);
            library = lib.encode();
        } catch (const std::exception &e) {
            return QStringLiteral("the library of long names cannot be made: ") + QString::fromLocal8Bit(e.what());
        }
        return {};
    }

    // Room for the large window and its menu bar.
    QString screen() const override { return QStringLiteral("1600x1100x24"); }
    QByteArray returningLibrary() override { return library; }
    QString prepareData(const QString &data) override
    {
        try {
            pm::RealTrackStore(QDir(data).filePath(QStringLiteral("Rolvanter/Tracks"))).save(*route);
        } catch (const std::exception &e) {
            return QStringLiteral("the route of the longest name cannot be saved: ") + QString::fromLocal8Bit(e.what());
        }
        return {};
    }
    void addEnvironment(QProcessEnvironment &env) const override
    {
        env.insert(QStringLiteral("PM_WALK_TEXTFIT"), QStringLiteral("1"));
        env.insert(QStringLiteral("PM_WALK_ACCOUNT"), account);
    }
};

QTEST_GUILESS_MAIN(TestAppTextFit)
#include "tst_app_textfit.moc"
