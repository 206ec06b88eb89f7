/*
 * Builds the forecast request, turns the reply into a RideWeather and derives from that reading
 * the trainer's grade, the labels and the falling streaks. decode() accepts a reading whole or not
 * at all, so the later formulas can work with bounded values. trainerGrade() takes the force from
 * airDrag(), and both look up the course through routePosition(). Wind angles share one
 * convention: the direction the wind comes from minus the rider's bearing, so 0 is a pure
 * headwind.
 */
#include "reallife/WeatherRules.h"

#include "ride/FixedText.h"
#include "ride/Mode.h"
#include "ride/Ride.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pm::weather {

namespace {

constexpr double gradeLimit = 18;
// Newtons per (m/s)², equal to 0.5 × 1.225 kg/m³ × dragArea; calm air of that density therefore
// adds nothing to the grade.
constexpr double stillAirDrag = 0.196;
constexpr double dragArea = 0.32;
constexpr double densityLow = 0.55;
constexpr double densityHigh = 1.55;
constexpr double gasConstant = 287.05;
constexpr double zeroCelsius = 273.15;
constexpr double bikeMass = 9;
constexpr double gravity = 9.80665;
constexpr double snowRolling = 0.003;
constexpr double wetRolling = 0.0007;
constexpr double termLimit = 2.5;

bool snowCode(int code) { return (code >= 71 && code <= 77) || code == 85 || code == 86; }

// The position on the route: its length once the rider is past the end.
double routePosition(const Ride &ride)
{
    const double length = ride.world.lapLength();
    return ride.distance >= length - ride.routeOffset ? length : ride.distance + ride.routeOffset;
}

// A JSON number inside [low, high] (NaN fails), else none.
std::optional<double> number(const QJsonObject &o, const char *key, double low, double high)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (!(d >= low && d <= high))
        return std::nullopt;
    return d;
}

// A JSON integer inside [low, high], else none.
std::optional<int> integer(const QJsonObject &o, const char *key, int low, int high)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range test must precede the cast: it stops infinity, which equals its own truncation.
    // 3.0 passes, 3.5 does not.
    if (d != std::trunc(d) || !(d >= low && d <= high))
        return std::nullopt;
    return int(d);
}

} // namespace

QString query(double latitude, double longitude)
{
    return QStringLiteral("latitude=%1&longitude=%2")
        .arg(fixedText(latitude, 2), fixedText(longitude, 2));
}

QUrl forecastURL(const QUrl &origin, double latitude, double longitude)
{
    QString base = origin.toString();
    // An origin ending in "/" would otherwise produce "//v1".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The units matter here: airDrag() works in m/s, and decode() accepts the time only as a
    // number.
    return QUrl(base + QStringLiteral("/v1/forecast?") + query(latitude, longitude)
                + QStringLiteral("&current=temperature_2m,precipitation,weather_code,cloud_cover,surface_pressure,"
                                 "wind_speed_10m,wind_direction_10m,is_day&wind_speed_unit=ms&timeformat=unixtime"));
}

std::optional<RideWeather> decode(const QByteArray &body, const QDateTime &arrival)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue currentValue = doc.object().value(QLatin1String("current"));
    if (!currentValue.isObject())
        return std::nullopt;
    const QJsonObject c = currentValue.toObject();
    const QJsonValue timeValue = c.value(QLatin1String("time"));
    if (!timeValue.isDouble() || !std::isfinite(timeValue.toDouble()))
        return std::nullopt;
    const double seconds = timeValue.toDouble();
    // Positive for a reading older than its arrival. The bounds below also keep the time close to
    // `arrival`, so the conversion to milliseconds further down cannot overflow.
    const double age = double(arrival.toMSecsSinceEpoch()) / 1000 - seconds;
    if (!(age >= -900 && age <= 3600))
        return std::nullopt;
    // The lower temperature bound keeps the absolute temperature at 178.15 K or more, so the
    // density division in airDrag() stays away from zero.
    const auto temperature = number(c, "temperature_2m", -95, 65);
    const auto pressure = number(c, "surface_pressure", 250, 1100);
    const auto precipitation = number(c, "precipitation", 0, 500);
    const auto clouds = number(c, "cloud_cover", 0, 100);
    const auto wind = number(c, "wind_speed_10m", 0, 80);
    const auto from = number(c, "wind_direction_10m", 0, 360);
    const auto code = integer(c, "weather_code", 0, 99);
    const auto day = integer(c, "is_day", 0, 1);
    if (!temperature || !pressure || !precipitation || !clouds || !wind || !from || !code || !day)
        return std::nullopt;
    RideWeather w;
    w.time = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000)), Qt::UTC);
    w.temperature = *temperature;
    w.pressure = *pressure;
    w.precipitation = *precipitation;
    w.clouds = *clouds;
    w.wind = *wind;
    w.from = *from;
    w.code = *code;
    w.daylight = *day == 1;
    return w;
}

double airDrag(const Ride &ride, double v)
{
    if (!ride.weather || !ride.world.isRoute())
        return stillAirDrag * v * v;
    const RideWeather &w = *ride.weather;
    const Vec3f t = ride.world.pose(static_cast<float>(routePosition(ride))).tangent;
    // North is -z and east is +x, giving a bearing clockwise from north in radians.
    const double heading = std::atan2(static_cast<double>(t.x), -static_cast<double>(t.z));
    const double a = w.from * std::numbers::pi / 180 - heading;
    const double along = v + w.wind * std::cos(a);
    const double cross = w.wind * std::sin(a);
    // Ideal gas law with hPa turned into Pa: 1013.25 hPa at 15 °C gives about 1.225 kg/m³.
    const double density = w.pressure * 100 / ((w.temperature + zeroCelsius) * gasConstant);
    // A NaN density fails the comparison and takes the lower limit.
    const double k = density >= densityLow ? 0.5 * std::min(density, densityHigh) * dragArea : 0.5 * densityLow * dragArea;
    // The share of the drag along the way, keeping the sign of `along`. At 10 m/s into a 5 m/s
    // headwind with density 1.225: 0.196 × 15 × 15 = 44.1 N, against 19.6 N in still air.
    double force = along * k * std::sqrt(along * along + cross * cross);
    // A tailwind faster than the rider pushes forwards, but only while there is pedalling power.
    if (force < 0 && ride.watts == 0)
        force = 0;
    return force;
}

double trainerGrade(const Ride &ride)
{
    if (!ride.world.isRoute()) {
        const double g = ride.world.grade(ride.distance + ride.routeOffset).grade;
        return std::isfinite(g) ? g : 0;
    }
    double grade = ride.world.grade(routePosition(ride)).grade;
    // Finiteness is tested first because clamp would let NaN through.
    grade = std::isfinite(grade) ? std::clamp(grade, -gradeLimit, gradeLimit) : 0;
    if (!ride.weather || ride.gear < 2 || ride.currentTargetWatts() || isTest(ride.mode))
        return grade;
    const double v = ride.speed;
    // The still-air part is subtracted so that only the difference made by the weather reaches the
    // grade.
    const double extra = airDrag(ride, v) - stillAirDrag * v * v;
    const RideWeather &w = *ride.weather;
    double crr = 0;
    if (w.precipitation > 0)
        crr = snowCode(w.code) ? snowRolling : wetRolling;
    // Force over weight is a slope. 24.5 N extra on a 75 kg rider plus bike is 24.5 / 823.8, about
    // 2.97 %, which the next step limits to 2.5.
    double term = 100 * (extra / ((ride.rider.weight + bikeMass) * gravity) + crr);
    term = std::isnan(term) ? -termLimit : std::clamp(term, -termLimit, termLimit);
    return grade + term;
}

QString symbol(const RideWeather &w)
{
    // The first match wins, so the order counts: snow codes also exceed 50 and would show as rain
    // if tested later.
    if (w.code >= 95)
        return QStringLiteral("cloud.bolt.rain.fill");
    if (snowCode(w.code))
        return QStringLiteral("cloud.snow.fill");
    if (w.code == 45 || w.code == 48)
        return QStringLiteral("cloud.fog.fill");
    if (w.code > 50 || w.precipitation > 0)
        return QStringLiteral("cloud.rain.fill");
    if (w.clouds >= 70)
        return QStringLiteral("cloud.fill");
    if (w.clouds >= 25)
        return w.daylight ? QStringLiteral("cloud.sun.fill") : QStringLiteral("cloud.moon.fill");
    return w.daylight ? QStringLiteral("sun.max.fill") : QStringLiteral("moon.stars.fill");
}

QString compass(const RideWeather &w)
{
    static const std::array<const char *, 8> words{"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const double r = std::round(w.from / 45);
    if (!std::isfinite(r))
        return QLatin1String(words[0]);
    // Each word covers 45° centred on its direction: 350° rounds to 8 and wraps to "N". Adding 8
    // keeps a negative angle's index in range.
    const long long index = ((static_cast<long long>(r) % 8) + 8) % 8;
    return QLatin1String(words[std::size_t(index)]);
}

QString windWord(const RideWeather &w, double heading)
{
    const double along = w.wind * std::cos(w.from * std::numbers::pi / 180 - heading);
    // Below 0.6 m/s along the way, the full wind speed decides: 5 m/s straight from the side is a
    // crosswind, 0.5 m/s is calm.
    if (!(std::abs(along) >= 0.6))
        return w.wind < 0.6 ? QStringLiteral("Calm") : QStringLiteral("Crosswind");
    return fixedText(std::abs(along) * 3.6, 0)
        + (along > 0 ? QStringLiteral(" km/h headwind") : QStringLiteral(" km/h tailwind"));
}

bool snows(const RideWeather &w) { return snowCode(w.code); }

std::vector<Streak> streaks(const RideWeather &w, double heading, double time, double width, double height)
{
    // From 40 streaks at zero precipitation up to 225, reached at 1.85. A NaN amount passes
    // through min and is refused below.
    const double amount = std::min(w.precipitation * 100 + 40, 225.0);
    if (!(amount > 0) || !std::isfinite(time) || !(width > 0) || !(height > 0))
        return {};
    const int count = int(amount);
    // Wind from the rider's right gives a negative drift, moving streaks to the left.
    const double drift = -w.wind * std::sin(w.from * std::numbers::pi / 180 - heading);
    const double fall = snows(w) ? 68 : 540;
    std::vector<Streak> out;
    out.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // Thirteen speed layers: rain falls at 243 points per second in the slowest and about 741
        // in the fastest.
        const int k = i % 13;
        const double vx = drift * (6.0 * k / 13 + 4);
        const double vy = fall * (double(k) / 13 + 0.45);
        double x = std::fmod(time * vx + 167.0 * i, width + 48);
        // fmod keeps the sign of a leftward drift, so x is brought back into [0, width + 48). The
        // shift by 24 then puts the wrap outside the canvas, where no jump shows.
        if (x < 0)
            x += width + 48;
        x -= 24;
        const double y = std::fmod(time * vy + 347.0 * i, height + 48) - 24;
        // Each streak spans 0.02 s of its own motion, so it slants with the wind and faster layers
        // draw longer.
        out.push_back({x, y, x + 0.02 * vx, y + 0.02 * vy});
    }
    return out;
}

} // namespace pm::weather
