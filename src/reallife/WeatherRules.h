#pragma once

#include "ride/RideWeather.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace pm {

struct Ride;

// Turning a weather reading into what the rider feels and sees, and reading one from the
// forecast service's reply. Pure functions of their arguments.
namespace weather {

// The query of one forecast request: "latitude=%.2f&longitude=%.2f" with a point as separator.
QString query(double latitude, double longitude);
// origin + "/v1/forecast?" + query + "&current=…&wind_speed_unit=ms&timeformat=unixtime".
QUrl forecastURL(const QUrl &origin, double latitude, double longitude);

// The reading in a reply body received at `arrival`; none when a key is missing, a value has the
// wrong type or lies outside its range, or the reading is more than 900 s ahead or 3600 s old.
std::optional<RideWeather> decode(const QByteArray &body, const QDateTime &arrival);

// The grade in percent the trainer simulates: the course grade on a built-in world; on a route
// the slope (limited to ±18 %) plus, with a reading in force, the weather term (±2.5 %).
double trainerGrade(const Ride &ride);
// Air drag in newtons at speed v, positive against the rider; with wind on a route.
double airDrag(const Ride &ride, double v);

// The symbol name of the weather ("cloud.rain.fill", "sun.max.fill", …).
QString symbol(const RideWeather &reading);
// The compass point the wind comes from: "N", "NE", … "NW".
QString compass(const RideWeather &reading);
// The wind as the rider heading `heading` (bearing in radians) feels it: "Calm", "Crosswind",
// or "%.0f km/h headwind" / "%.0f km/h tailwind" of the component along the way.
QString windWord(const RideWeather &reading, double heading);

// One rain or snow streak, from (x1, y1) to (x2, y2) in canvas points.
struct Streak {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    friend bool operator==(const Streak &, const Streak &) = default;
};
// Whether the reading's precipitation falls as snow (codes 71…77, 85, 86).
bool snows(const RideWeather &reading);
// The streaks of a width × height canvas at `time` seconds: a pure function of its arguments.
std::vector<Streak> streaks(const RideWeather &reading, double heading, double time, double width, double height);

} // namespace weather
} // namespace pm
