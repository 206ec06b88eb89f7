/*
 * Checks the weather shown and felt on a ride, in two parts. The weather functions are tested as
 * plain calculations, from symbols and wind words through decoding a forecast to the trainer grade
 * and air drag that follow from wind and wet roads. LocalWeather is tested as a state machine:
 * update takes a route and a position and decides whether to start a request or drop a reading,
 * and the event loop later brings the answer from a fake local server. Time comes from a clock the
 * tests set by hand, so waits of minutes or hours take no real time.
 */
#include "FakeElevationServer.h"
#include "TrackFixtures.h"

#include "reallife/LocalWeather.h"
#include "reallife/WeatherRules.h"
#include "ride/Ride.h"
#include "ride/RideWorld.h"
#include "ride/Rider.h"
#include "ride/Workout.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <clocale>
#include <cmath>
#include <numbers>

using namespace pm;

namespace {

// The fixed "now" of all the tests. Ages are written as offsets from it, so results do not depend
// on the day the tests run.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// A calm reading at 15 °C and 1013.25 hPa, the standard air against which the drag tests expect no
// correction. Wind speed and direction keep the defaults of RideWeather until a test sets them.
RideWeather reading(double precipitation = 0, int code = 0, double clouds = 0, bool day = true)
{
    RideWeather w;
    w.time = t0;
    w.temperature = 15;
    w.pressure = 1013.25;
    w.precipitation = precipitation;
    w.clouds = clouds;
    w.code = code;
    w.daylight = day;
    return w;
}

// Builds a forecast answer for the given Unix time with valid values throughout. One value can be
// swapped for raw JSON text, so a row can put in a wrong type, a null or a number out of range.
QByteArray sample(qint64 time, const QByteArray &overrides = {})
{
    QByteArray fields = "\"temperature_2m\":11.5,\"surface_pressure\":1008.2,\"precipitation\":0.3,"
                        "\"cloud_cover\":88,\"wind_speed_10m\":4.2,\"wind_direction_10m\":250,"
                        "\"weather_code\":61,\"is_day\":1";
    QByteArray body = "{\"latitude\":53.5,\"current_units\":{},\"current\":{\"time\":" + QByteArray::number(time)
        + ",\"interval\":900," + fields + "}}";
    // An override replaces one key's value: "key=value".
    if (!overrides.isEmpty()) {
        const QList<QByteArray> kv = overrides.split('=');
        const QByteArray key = "\"" + kv[0] + "\":";
        // The key has to exist in the body: indexOf gives -1 for an unknown one, and the
        // replacement would then land in the wrong place.
        const qsizetype at = body.indexOf(key) + key.size();
        qsizetype stop = body.indexOf(',', at);
        const qsizetype brace = body.indexOf('}', at);
        // The value ends at the next comma or closing brace, whichever comes first. is_day is the
        // last field, so no comma follows it and the brace ends it.
        if (stop < 0 || (brace >= 0 && brace < stop))
            stop = brace;
        body.replace(at, stop - at, kv.value(1));
    }
    return body;
}

// A straight route heading east, `length` metres long, with the given climb per metre.
std::shared_ptr<const RealTrack> eastRoute(double length, double climb = 0, const QString &id = QStringLiteral("0123456789abcdef0123456789abcdef"))
{
    // Whole 4 m steps plus the starting sample: 400 m gives 101 samples. A length that is not a
    // multiple of 4 is cut down to one.
    const int n = int(length / 4) + 1;
    // Samples 4 m apart along the slope.
    const double run = 4 / std::hypot(1.0, climb);
    // Samples are spaced along the slope, not along the ground. With a climb of 0.4 the ground
    // step is 4 / 1.077 = 3.714 m and the rise 1.486 m, which together make 4 m again. Descents
    // start at 5000 m and climbs at 20 m, which keeps the heights used here above zero.
    std::vector<Double3> samples;
    for (int k = 0; k < n; ++k)
        samples.push_back({k * run, (climb < 0 ? 5000 : 20) + climb * run * k, 0});
    return RealTrack::make(id, QStringLiteral("fedcba9876543210fedcba9876543210"), QStringLiteral("East"),
                           QStringLiteral("GPX elevation"), 4.0 * (n - 1), TrackMap(53.551086, 9.993682),
                           std::move(samples));
}

// Sets up a moving ride on a route with the weather already attached. Gear 12, 200 W and free mode
// are values at which wind and road surface count; tests change single fields afterwards to switch
// those effects off.
Ride routeRide(const std::shared_ptr<const RealTrack> &track, std::optional<RideWeather> weather, double speed,
               Mode mode = Mode::free)
{
    Rider rider;
    rider.weight = 71;
    Ride ride = Ride::make(rider, RideWorld::route(track), 0, RideInput::demo, mode, Workout{}, 1);
    ride.distance = 40;
    ride.speed = speed;
    ride.gear = 12;
    ride.watts = 200;
    ride.weather = std::move(weather);
    return ride;
}

// The live weather against a fake forecast server on 127.0.0.1, on a clock the test sets.
struct WeatherRig {
    explicit WeatherRig(FakeElevationServer::Handler handler, int timeoutMs = 12000)
        : server(std::move(handler)), weather(&network, settings(server, timeoutMs), [this] { return now; })
    {
    }
    static WeatherSettings settings(const FakeElevationServer &server, int timeoutMs)
    {
        WeatherSettings s;
        s.origin = server.origin();
        s.timeoutMs = timeoutMs;
        return s;
    }
    FakeElevationServer server;
    QNetworkAccessManager network;
    QDateTime now = t0;
    LocalWeather weather;
};

} // namespace

class TestWeather : public QObject
{
    Q_OBJECT

private slots:
    void symbols_data();
    void symbols();
    void compass_data();
    void compass();
    void windWord_data();
    void windWord();
    void streaks();
    void query();
    void decode_data();
    void decode();
    void grade_data();
    void grade();
    void builtInWorldIgnoresWeather();
    void tailwindWithoutPower();
    void fetchOutcomes_data();
    void fetchOutcomes();
    void requestTiming();
    void readingDroppedByAgeAndDistance();
    void failures();
    void routeChangeCancels();
};

// The rows fix the precedence: thunder, then snow, fog, rain, and only then cloud cover. The code
// alone is enough for the first four, even at zero precipitation, and measured rain turns a cloud
// code into rain. Cover of 70 is overcast, 25 is partly cloudy and 24.9 is clear; daylight matters
// just for the last two kinds.
void TestWeather::symbols_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("precipitation");
    QTest::addColumn<double>("clouds");
    QTest::addColumn<bool>("day");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("thunder without rain") << 95 << 0.0 << 0.0 << true << "cloud.bolt.rain.fill";
    QTest::newRow("snow") << 73 << 0.4 << 100.0 << true << "cloud.snow.fill";
    QTest::newRow("snow showers 86") << 86 << 0.0 << 10.0 << false << "cloud.snow.fill";
    QTest::newRow("fog 45") << 45 << 0.0 << 100.0 << true << "cloud.fog.fill";
    QTest::newRow("fog 48") << 48 << 0.0 << 0.0 << false << "cloud.fog.fill";
    QTest::newRow("drizzle code") << 51 << 0.0 << 0.0 << true << "cloud.rain.fill";
    QTest::newRow("code 3 with rain") << 3 << 0.1 << 50.0 << true << "cloud.rain.fill";
    QTest::newRow("overcast") << 3 << 0.0 << 70.0 << true << "cloud.fill";
    QTest::newRow("partly by day") << 2 << 0.0 << 25.0 << true << "cloud.sun.fill";
    QTest::newRow("partly at night") << 2 << 0.0 << 30.0 << false << "cloud.moon.fill";
    QTest::newRow("clear day") << 0 << 0.0 << 10.0 << true << "sun.max.fill";
    QTest::newRow("clear night") << 0 << 0.0 << 24.9 << false << "moon.stars.fill";
}

void TestWeather::symbols()
{
    QFETCH(int, code);
    QFETCH(double, precipitation);
    QFETCH(double, clouds);
    QFETCH(bool, day);
    // QTEST compares with the column of that name in the current row, which is why symbol is not
    // fetched above.
    QTEST(weather::symbol(reading(precipitation, code, clouds, day)), "symbol");
}

// Eight sectors of 45°, each centred on its direction. 22.4 / 45 rounds to 0, N, while 22.5 / 45 =
// 0.5 rounds away from zero to 1, NE. 337.5 / 45 = 7.5 rounds to 8, which has to wrap round to N,
// as does 360.
void TestWeather::compass_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<QString>("word");
    QTest::newRow("0") << 0.0 << "N";
    QTest::newRow("22.4") << 22.4 << "N";
    QTest::newRow("22.5 half away") << 22.5 << "NE";
    QTest::newRow("90") << 90.0 << "E";
    QTest::newRow("135") << 135.0 << "SE";
    QTest::newRow("202.4") << 202.4 << "S";
    QTest::newRow("247.5") << 247.5 << "W";
    QTest::newRow("315") << 315.0 << "NW";
    QTest::newRow("337.5") << 337.5 << "N";
    QTest::newRow("360") << 360.0 << "N";
}

void TestWeather::compass()
{
    QFETCH(double, from);
    RideWeather w = reading();
    w.from = from;
    QTEST(weather::compass(w), "word");
}

// The wind direction is in degrees and says where the wind comes from; the heading is in radians.
// Wind along the road is wind · cos(from - heading), positive for a headwind: 10 m/s from ahead is
// 36 km/h, and 5 m/s from 270° while riding east gives -5 m/s, an 18 km/h tailwind.
void TestWeather::windWord_data()
{
    QTest::addColumn<double>("wind");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("heading");
    QTest::addColumn<QString>("word");
    QTest::newRow("calm") << 0.5 << 0.0 << 0.0 << "Calm";
    QTest::newRow("pure crosswind") << 8.0 << 90.0 << 0.0 << "Crosswind";
    QTest::newRow("headwind riding north") << 10.0 << 0.0 << 0.0 << "36 km/h headwind";
    QTest::newRow("tailwind riding east") << 5.0 << 270.0 << std::numbers::pi / 2 << "18 km/h tailwind";
    // 1.2 · cos 60° = 0.6 m/s still counts as a headwind, and 2.16 km/h is shown as 2. In the next
    // row 3 · cos 80° = 0.52 m/s is too little, so a much stronger wind reads as a crosswind.
    QTest::newRow("along just 0.6") << 1.2 << 60.0 << 0.0 << "2 km/h headwind";
    QTest::newRow("small along, strong wind") << 3.0 << 80.0 << 0.0 << "Crosswind";
}

void TestWeather::windWord()
{
    QFETCH(double, wind);
    QFETCH(double, from);
    QFETCH(double, heading);
    RideWeather w = reading();
    w.wind = wind;
    w.from = from;
    QTEST(weather::windWord(w, heading), "word");
}

void TestWeather::streaks()
{
    RideWeather rain = reading(0.1, 61);
    rain.wind = 4;
    rain.from = 90; // from the right of a rider heading north: streaks drift left
    const auto a = weather::streaks(rain, 0, 3.25, 800, 600);
    QCOMPARE(int(a.size()), 50);
    QCOMPARE(weather::streaks(rain, 0, 3.25, 800, 600), a); // a pure function of time
    // The counts fit 40 plus 100 per unit of precipitation: 0.1 gives 50 and 1.85 gives 225, where
    // the number stops growing.
    QCOMPARE(int(weather::streaks(reading(0, 61), 0, 0, 800, 600).size()), 40);
    QCOMPARE(int(weather::streaks(reading(1.85, 61), 0, 0, 800, 600).size()), 225);
    QCOMPARE(int(weather::streaks(reading(9, 61), 0, 0, 800, 600).size()), 225);
    for (const auto &s : a) {
        // Starting points wrap within an area 24 pixels larger than the 800 × 600 view on each
        // side, so streaks enter and leave beyond the edge.
        QVERIFY(s.x1 >= -24 && s.x1 < 824);
        QVERIFY(s.y1 >= -24 && s.y1 < 624);
        QVERIFY(s.x2 < s.x1); // drifting left
    }
    // Streak 14 (speed class 1) at t = 2 s: vx = −4·(6/13 + 4), vy = 540·(1/13 + 0.45).
    const double vx = -4 * (6.0 / 13 + 4), vy = 540 * (1.0 / 13 + 0.45);
    double x = std::fmod(2 * vx + 167 * 14, 848.0);
    // fmod keeps the sign of its first argument, so a drift to the left can give a negative
    // remainder, which is moved back into 0 to 848. Here 2338 - 35.7 leaves about 606.3, so x1 is
    // about 582.3.
    if (x < 0)
        x += 848;
    const auto b = weather::streaks(rain, 0, 2, 800, 600);
    QCOMPARE(b[14].x1, x - 24);
    QCOMPARE(b[14].y1, std::fmod(2 * vy + 347 * 14, 648.0) - 24);
    // A streak is as long as the distance it falls in 0.02 s: vy is about 284.5, so it is 5.7
    // pixels high.
    QCOMPARE(b[14].y2 - b[14].y1, 0.02 * vy);
    // Snow falls slower.
    const auto snow = weather::streaks(reading(0.1, 73), 0, 0, 800, 600);
    // Streak 1 has the same speed factor as streak 14 above. Snow uses 68 where rain uses 540, so
    // the mark is only about 0.7 pixels high.
    QCOMPARE(snow[1].y2 - snow[1].y1, 0.02 * 68 * (1.0 / 13 + 0.45));
    QVERIFY(weather::snows(reading(0.1, 85)) && !weather::snows(reading(0.1, 78)));
}

void TestWeather::query()
{
    // German number format writes a decimal comma, which would break the URL if the locale were
    // used for formatting. setlocale returns null when that locale is not installed; the checks
    // then run in the locale already set.
    const char *old = std::setlocale(LC_ALL, "de_DE.UTF-8");
    QCOMPARE(weather::query(53.551086, 9.993682), QStringLiteral("latitude=53.55&longitude=9.99"));
    // Coordinates are rounded to two decimals and the slash at the end of the origin is not
    // doubled. The units asked for, metres per second and Unix time, are the ones decode relies
    // on.
    QCOMPARE(weather::forecastURL(QUrl(QStringLiteral("https://api.example/")), -33.8688, 151.2093).toString(),
             QStringLiteral("https://api.example/v1/forecast?latitude=-33.87&longitude=151.21&current=temperature_2m,"
                            "precipitation,weather_code,cloud_cover,surface_pressure,wind_speed_10m,wind_direction_10m,"
                            "is_day&wind_speed_unit=ms&timeformat=unixtime"));
    if (old)
        std::setlocale(LC_ALL, "C");
}

void TestWeather::decode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    // A reading may be up to 3600 s old and up to 900 s ahead of the clock, both limits included.
    // The paired rows one second apart hold each edge.
    const qint64 t = t0.toSecsSinceEpoch();
    QTest::newRow("good") << sample(t) << true;
    QTest::newRow("3600 s old") << sample(t - 3600) << true;
    QTest::newRow("3601 s old") << sample(t - 3601) << false;
    QTest::newRow("900 s ahead") << sample(t + 900) << true;
    QTest::newRow("901 s ahead") << sample(t + 901) << false;
    QTest::newRow("is_day 2") << sample(t, "is_day=2") << false;
    QTest::newRow("code 100") << sample(t, "weather_code=100") << false;
    QTest::newRow("code -1") << sample(t, "weather_code=-1") << false;
    QTest::newRow("code 99") << sample(t, "weather_code=99") << true;
    QTest::newRow("code fraction") << sample(t, "weather_code=61.5") << false;
    QTest::newRow("clouds 100.5") << sample(t, "cloud_cover=100.5") << false;
    QTest::newRow("wind 80") << sample(t, "wind_speed_10m=80") << true;
    QTest::newRow("wind 80.1") << sample(t, "wind_speed_10m=80.1") << false;
    QTest::newRow("pressure 249") << sample(t, "surface_pressure=249") << false;
    QTest::newRow("temperature text") << sample(t, "temperature_2m=\"12\"") << false;
    QTest::newRow("precipitation null") << sample(t, "precipitation=null") << false;
    QTest::newRow("direction 360") << sample(t, "wind_direction_10m=360") << true;
    QTest::newRow("no current") << QByteArray("{\"hourly\":{}}") << false;
    // The time equals the tests' now, so its age is fine and the answer is refused for the absent
    // fields alone.
    QTest::newRow("missing key") << QByteArray("{\"current\":{\"time\":1800000000}}") << false;
    QTest::newRow("not JSON") << QByteArray("<html>") << false;
}

void TestWeather::decode()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    const auto w = weather::decode(body, t0);
    QCOMPARE(w.has_value(), ok);
    // Field values are compared only for the unchanged sample. Other accepted rows carry a
    // different time or one replaced value, so for them only acceptance is checked.
    if (ok && body == sample(t0.toSecsSinceEpoch())) {
        QCOMPARE(w->time, t0);
        QCOMPARE(w->temperature, 11.5);
        QCOMPARE(w->pressure, 1008.2);
        QCOMPARE(w->precipitation, 0.3);
        QCOMPARE(w->clouds, 88.0);
        QCOMPARE(w->wind, 4.2);
        QCOMPARE(w->from, 250.0);
        QCOMPARE(w->code, 61);
        QVERIFY(w->daylight);
    }
}

// The expected value is in percent. The slope is limited to ±18, the wind share to ±2.5, and the
// road surface adds 0.3 for snow or 0.07 for rain, but only while something falls. Gear 1 and the
// two test modes leave out wind and road surface altogether.
void TestWeather::grade_data()
{
    QTest::addColumn<double>("climb"); // per metre
    QTest::addColumn<double>("wind");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("precipitation");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("withWeather");
    QTest::addColumn<int>("gear");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("grade");
    const int free = int(Mode::free);
    QTest::newRow("climb 40 % limited to 18") << 0.4 << 0.0 << 0.0 << 0.0 << 0 << false << 12 << free << 40.0 << 18.0;
    QTest::newRow("descent 40 % limited to -18") << -0.4 << 0.0 << 0.0 << 0.0 << 0 << false << 12 << free << 40.0 << -18.0;
    QTest::newRow("5 % climb") << 0.05 << 0.0 << 0.0 << 0.0 << 0 << false << 12 << free << 40.0 << 5.0;
    // 5000 m lies far beyond the 400 m route, where the grade of the end still applies.
    QTest::newRow("past the end") << 0.05 << 0.0 << 0.0 << 0.0 << 0 << false << 12 << free << 5000.0 << 5.0;
    QTest::newRow("still standard air") << 0.0 << 0.0 << 0.0 << 0.0 << 0 << true << 12 << free << 40.0 << 0.0;
    // The route heads east, so wind from 90° is a headwind. At 10 m/s for both, the extra drag is
    // 0.196 · (20² - 10²) = 58.8 N, about 7.5 % for 80 kg, which the limit cuts to 2.5.
    QTest::newRow("headwind clamped") << 0.0 << 10.0 << 90.0 << 0.0 << 0 << true << 12 << free << 40.0 << 2.5;
    QTest::newRow("snow on the road") << 0.0 << 0.0 << 0.0 << 0.1 << 73 << true << 12 << free << 40.0 << 0.3;
    QTest::newRow("rain on the road") << 0.0 << 0.0 << 0.0 << 0.1 << 61 << true << 12 << free << 40.0 << 0.07;
    QTest::newRow("dry snow code") << 0.0 << 0.0 << 0.0 << 0.0 << 73 << true << 12 << free << 40.0 << 0.0;
    QTest::newRow("gear 1") << 0.0 << 10.0 << 90.0 << 0.1 << 73 << true << 1 << free << 40.0 << 0.0;
    QTest::newRow("ramp test") << 0.0 << 10.0 << 90.0 << 0.1 << 73 << true << 12 << int(Mode::ramp) << 40.0 << 0.0;
    QTest::newRow("20-minute test") << 0.0 << 10.0 << 90.0 << 0.1 << 73 << true << 12 << int(Mode::twenty) << 40.0 << 0.0;
    // Slope and wind are added after the wind has been limited: 5 + 2.5 = 7.5.
    QTest::newRow("climb plus headwind") << 0.05 << 10.0 << 90.0 << 0.0 << 0 << true << 12 << free << 40.0 << 7.5;
}

void TestWeather::grade()
{
    QFETCH(double, climb);
    QFETCH(double, wind);
    QFETCH(double, from);
    QFETCH(double, precipitation);
    QFETCH(int, code);
    QFETCH(bool, withWeather);
    QFETCH(int, gear);
    QFETCH(int, mode);
    QFETCH(double, distance);
    QFETCH(double, grade);
    std::optional<RideWeather> w;
    if (withWeather) {
        w = reading(precipitation, code);
        w->wind = wind;
        w->from = from;
    }
    // The speed of 10 m/s is part of the expected numbers, as drag depends on the sum of riding
    // speed and headwind.
    Ride ride = routeRide(eastRoute(400, climb), w, 10, Mode(mode));
    ride.gear = gear;
    ride.distance = distance;
    QVERIFY2(std::abs(weather::trainerGrade(ride) - grade) < 1e-3,
             qPrintable(QString::number(weather::trainerGrade(ride))));
}

void TestWeather::builtInWorldIgnoresWeather()
{
    Rider rider;
    const RideWorld world = *RideWorld::initRawValue(QStringLiteral("alpine"));
    // The ride starts at 1500 m and has covered 250 m, so the world is asked for its grade at 1750
    // m. Wind and rain are set strong enough that any influence would show in the exact
    // comparisons.
    Ride ride = Ride::make(rider, world, 1500, RideInput::demo, Mode::free, Workout{}, 1);
    ride.distance = 250;
    ride.speed = 10;
    RideWeather w = reading(2, 61);
    w.wind = 20;
    ride.weather = w;
    QCOMPARE(weather::trainerGrade(ride), world.grade(1750).grade);
    QCOMPARE(weather::airDrag(ride, 10), 0.196 * 100);
}

void TestWeather::tailwindWithoutPower()
{
    RideWeather w = reading();
    w.wind = 15;
    w.from = 270; // from the west, the route heads east
    Ride ride = routeRide(eastRoute(400), w, 10);
    ride.watts = 0;
    // The air overtakes the rider by 5 m/s, so drag would turn into a push. At 0 W it is held at
    // zero, so the wind cannot drive a rider who is not pedalling.
    QCOMPARE(weather::airDrag(ride, 10), 0.0);
    // With no drag the grade loses the whole still-air drag: -19.6 N over 80 kg is about -2.498 %,
    // just inside the limit of 2.5.
    const double expected = std::clamp(100 * (-0.196 * 100) / (80 * 9.80665), -2.5, 2.5);
    QVERIFY(std::abs(weather::trainerGrade(ride) - expected) < 1e-3);
    ride.watts = 150;
    QVERIFY(weather::airDrag(ride, 10) < 0);
    // A headwind of 15 m/s at 10 m/s in standard air: 0.196 × 25² N.
    w.from = 90;
    // The ride holds its own copy of the reading, so the new direction counts only once w is
    // assigned again.
    ride.weather = w;
    QVERIFY(std::abs(weather::airDrag(ride, 10) - 0.196 * 625) < 0.05);
}

void TestWeather::fetchOutcomes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ok");
    QTest::newRow("good") << "good" << true;
    QTest::newRow("65,535 bytes") << "size65535" << true;
    QTest::newRow("65,536 bytes") << "size65536" << false;
    QTest::newRow("oversized without length") << "huge" << false;
    QTest::newRow("bad JSON") << "badjson" << false;
    QTest::newRow("HTTP 500") << "error" << false;
    QTest::newRow("HTTP 404 with a good body") << "notfound" << false;
    QTest::newRow("redirect") << "redirect" << false;
    QTest::newRow("slow") << "slow" << false;
}

void TestWeather::fetchOutcomes()
{
    QFETCH(QString, kind);
    QFETCH(bool, ok);
    const qint64 t = t0.toSecsSinceEpoch();
    // Fills the body up with spaces to an exact size. JSON allows white space at the end, so the
    // size is the only reason such an answer can be refused.
    const auto padded = [&](qsizetype size) {
        QByteArray body = sample(t);
        return body + QByteArray(size - body.size(), ' ');
    };
    WeatherRig rig([&](const FakeElevationServer::Request &request, int) -> QByteArray {
        // Only a client that follows the redirect row would ask for this path. It would get a
        // valid reading here, and both the request count and the missing reading would then fail
        // the test.
        if (request.target.startsWith("/good"))
            return FakeElevationServer::ok(sample(t));
        if (kind == "good")
            return FakeElevationServer::ok(sample(t));
        if (kind == "size65535")
            return FakeElevationServer::ok(padded(65535));
        if (kind == "size65536")
            return FakeElevationServer::ok(padded(65536));
        // Sent without a length header, so the limit has to be applied to the bytes as they
        // arrive.
        if (kind == "huge")
            return FakeElevationServer::ok(padded(400000), false);
        if (kind == "badjson")
            return FakeElevationServer::ok("{\"current\":{");
        if (kind == "error")
            return FakeElevationServer::status(500);
        if (kind == "notfound")
            return FakeElevationServer::status(404, sample(t));
        if (kind == "redirect")
            return "HTTP/1.1 302 Found\r\nLocation: /good/v1/forecast\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        // An empty return makes the server stay silent. The rig's timeout of 400 ms ends that
        // request well within the 5 seconds QTRY_VERIFY waits by default.
        return {}; // slow: never answers
    }, 400);
    LocalWeather &weather = rig.weather;
    const FakeElevationServer &server = rig.server;
    const auto route = eastRoute(2000);
    weather.update(*route, 0);
    // The status changes within update itself, before the event loop has run.
    QCOMPARE(weather.status(), LocalWeather::updating);
    QTRY_VERIFY(!weather.requesting());
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(server.requests().first().target.startsWith("/v1/forecast?latitude=53.55&longitude=9.99&current="));
    QCOMPARE(weather.hasReading(), ok);
    QCOMPARE(weather.status(), ok ? LocalWeather::source : LocalWeather::unavailable);
}

void TestWeather::requestTiming()
{
    const qint64 t = t0.toSecsSinceEpoch();
    WeatherRig rig([&](const FakeElevationServer::Request &, int) { return FakeElevationServer::ok(sample(t)); });
    LocalWeather &weather = rig.weather;
    const FakeElevationServer &server = rig.server;
    QDateTime &now = rig.now;
    const auto route = eastRoute(30000);
    weather.update(*route, 10000);
    weather.update(*route, 10000); // the same second: a request is running
    QTRY_VERIFY(!weather.requesting());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(weather.at(), 10000.0);
    now = t0.addSecs(61);
    // 61 s have passed but the rider has moved only 4999 m, one metre short of what a new request
    // needs.
    weather.update(*route, 14999);
    QVERIFY(!weather.requesting());
    weather.update(*route, 15000); // 5000 m on, 60 s passed
    QVERIFY(weather.requesting());
    QTRY_VERIFY(!weather.requesting());
    QCOMPARE(weather.at(), 15000.0);
    // Without movement the next request is due 900 s after the last one, which went out at 61 s.
    // 899 s is still too early.
    now = t0.addSecs(61 + 899);
    weather.update(*route, 15000);
    QVERIFY(!weather.requesting());
    now = t0.addSecs(61 + 900);
    weather.update(*route, 15000);
    QVERIFY(weather.requesting());
    QTRY_VERIFY(!weather.requesting());
    // Three requests in all: the first, one for the distance and one for the time. The calls in
    // between sent nothing.
    QCOMPARE(server.requests().size(), 3);
}

void TestWeather::readingDroppedByAgeAndDistance()
{
    const qint64 t = t0.toSecsSinceEpoch();
    bool answer = true;
    WeatherRig rig([&](const FakeElevationServer::Request &, int) {
        // An empty answer leaves a request hanging, so once answer is false no new reading can
        // replace the one being dropped.
        return answer ? FakeElevationServer::ok(sample(t)) : QByteArray();
    });
    LocalWeather &weather = rig.weather;
    QDateTime &now = rig.now;
    const auto route = eastRoute(30000);
    weather.update(*route, 10000);
    QTRY_VERIFY(weather.hasReading());
    answer = false;
    // 25,001 m is more than 15,000 m from 10,000 m: dropped at once; the status stays.
    QSignalSpy changed(&weather, &LocalWeather::currentChanged);
    // 10 s after the last request is too soon for another, so the status cannot move to updating
    // and the drop is seen on its own.
    now = t0.addSecs(10);
    weather.update(*route, 25001);
    QVERIFY(!weather.hasReading());
    QCOMPARE(weather.status(), LocalWeather::source);
    QCOMPARE(changed.size(), 1);
    // By age: a fresh state with a reading 3600 s old stays, 3601 s goes.
    weather.reset();
    answer = true;
    now = t0;
    weather.update(*route, 100);
    QTRY_VERIFY(weather.hasReading());
    answer = false;
    now = t0.addSecs(3600);
    weather.update(*route, 100);
    QVERIFY(weather.hasReading());
    QVERIFY(weather.requesting()); // 900 s passed
    // The request begun at 3600 s is still unanswered, so the reading disappears through its age
    // alone.
    now = t0.addSecs(3601);
    weather.update(*route, 100);
    QVERIFY(!weather.hasReading());
}

void TestWeather::failures()
{
    const qint64 t = t0.toSecsSinceEpoch();
    int status = 500;
    WeatherRig rig([&](const FakeElevationServer::Request &, int) {
        return status == 200 ? FakeElevationServer::ok(sample(t)) : FakeElevationServer::status(status);
    });
    LocalWeather &weather = rig.weather;
    QDateTime &now = rig.now;
    const auto route = eastRoute(30000);
    weather.update(*route, 0);
    QTRY_VERIFY(!weather.requesting());
    QCOMPARE(weather.status(), LocalWeather::unavailable);
    // After a failure the wait is 120 s, and riding 20 km does not shorten it.
    now = t0.addSecs(119);
    weather.update(*route, 20000);
    QVERIFY(!weather.requesting());
    status = 200;
    now = t0.addSecs(120);
    weather.update(*route, 0); // whatever the position
    QVERIFY(weather.requesting());
    QTRY_VERIFY(weather.hasReading());
    QCOMPARE(weather.status(), LocalWeather::source);
    status = 503;
    // The answer carries the time t0, so the reading is now 1020 s old and still within its 3600
    // s. A failed refresh therefore keeps it and changes only the status.
    now = t0.addSecs(120 + 900);
    weather.update(*route, 0);
    QTRY_VERIFY(!weather.requesting());
    QVERIFY(weather.hasReading());
    QCOMPARE(weather.status(), LocalWeather::lastUpdate);
    QCOMPARE(weather.at(), 0.0);
}

void TestWeather::routeChangeCancels()
{
    const qint64 t = t0.toSecsSinceEpoch();
    WeatherRig rig([&](const FakeElevationServer::Request &, int index) {
        // The first request stays open for good; the second gets -3 degrees, a value that shows
        // which answer was taken.
        return index == 0 ? QByteArray() : FakeElevationServer::ok(sample(t, "temperature_2m=-3"));
    });
    LocalWeather &weather = rig.weather;
    const FakeElevationServer &server = rig.server;
    const auto first = eastRoute(2000);
    const auto second = eastRoute(2000, 0, QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    weather.update(*first, 0);
    // Waits until the server has really received the first request. Otherwise the second route's
    // request could arrive as index 0 and never be answered.
    QTRY_COMPARE(server.requests().size(), 1);
    weather.update(*second, 0); // another route: the running request is cancelled, a new one starts
    QVERIFY(weather.requesting());
    QTRY_VERIFY(weather.hasReading());
    QCOMPARE(weather.current()->temperature, -3.0);
    QCOMPARE(server.requests().size(), 2);
    weather.reset();
    QCOMPARE(weather.status(), LocalWeather::off);
    QVERIFY(!weather.hasReading());
    QCOMPARE(weather.at(), 0.0); // reset keeps `at`
}

QTEST_GUILESS_MAIN(TestWeather)
#include "tst_weather.moc"
