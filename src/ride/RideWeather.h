#pragma once

#include <QDateTime>

namespace pm {

// One current-weather reading. Equal when all nine fields are equal (reals compared as numbers).
struct RideWeather {
    QDateTime time;           // time of the reading as the service reports it (UTC)
    double temperature = 0;   // air temperature at 2 m, °C
    double pressure = 0;      // surface air pressure, hPa
    double precipitation = 0; // mm; above 0 means wet
    double clouds = 0;        // cloud cover, %
    double wind = 0;          // wind speed at 10 m, m/s
    double from = 0;          // direction the wind comes from, degrees 0...360
    int code = 0;             // WMO weather code 0...99
    bool daylight = true;     // true by day

    friend bool operator==(const RideWeather &a, const RideWeather &b)
    {
        return a.time == b.time && a.temperature == b.temperature && a.pressure == b.pressure
            && a.precipitation == b.precipitation && a.clouds == b.clouds && a.wind == b.wind && a.from == b.from
            && a.code == b.code && a.daylight == b.daylight;
    }
};

} // namespace pm
