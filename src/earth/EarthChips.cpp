/*
 * Turns a ride, its weather and the scenery state into ready-to-show chip texts in one pass,
 * keeping nothing between calls. Sharing, scenery and heading are filled with or without weather;
 * the weather texts need a reading. The heading has to be settled before the wind word, which is
 * computed from it.
 */
#include "earth/EarthChips.h"
#include "earth/RealLifeTexts.h"
#include "library/Sheet.h"

#include "reallife/RealScenerySnapshot.h"
#include "reallife/RealTrack.h"
#include "reallife/WeatherRules.h"
#include "ride/FixedText.h"
#include "ride/Ride.h"
#include "ui/ClockText.h"


#include <cmath>

namespace pm::earth {

EarthChipTexts chipTexts(const pm::Ride &ride, bool liveEarth, const QString &status, const SceneryState &scenery,
                         const RoomSharing &room)
{
    EarthChipTexts t;
    t.sharing = room.on;
    if (room.on)
        t.riders = QString::number(room.others + 1);
    t.sceneryReady = scenery.snapshot != nullptr;
    t.sceneryStatus = scenery.status;
    t.area = scenery.snapshot && scenery.snapshot->areaLabel ? *scenery.snapshot->areaLabel : sheetTitle(Sheet::RealLife);
    const double position = ride.coursePosition();
    const RideWorld::Pose pose = ride.world.pose(static_cast<float>(position));
    // North is -z and east +x, so a tangent of (1, 0, 0) gives π/2. A NaN tangent falls back to 0,
    // as NaN would reach the wind word and make equal texts compare unequal.
    t.heading = std::atan2(static_cast<double>(pose.tangent.x), -static_cast<double>(pose.tangent.z));
    if (!std::isfinite(t.heading))
        t.heading = 0;
    if (const auto &track = ride.world.track())
        t.elevation = fixedText(track->pose(position).position.y, 0) + QStringLiteral(" m");
    t.status = status;
    if (ride.weather) {
        const RideWeather &w = *ride.weather;
        t.reading = true;
        t.symbol = weather::symbol(w);
        t.temperature = fixedText(w.temperature, 0) + QStringLiteral("°");
        t.wind = fixedText(w.wind * 3.6, 0) + QStringLiteral(" km/h ") + weather::compass(w);
        // Not wrapped at 360: wind from 270 gives 450, the same arrow as 90.
        t.windRotation = w.from + 180;
        t.windWord = weather::windWord(w, t.heading);
        t.clock = ui::hoursAndMinutes(w.time.toLocalTime().time());
    } else {
        t.showStatus = liveEarth;
    }
    return t;
}

} // namespace pm::earth
