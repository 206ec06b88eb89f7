/*
 * Turns a finished ride into the bytes of a FIT activity file, or into nothing when a check fails.
 * The summary and, for a Real Life ride, the route are checked first; then messages go into one
 * RecordBuffer in file order: file id, opening event, records, closing event, lap, session,
 * activity. The loop over the samples both validates and writes, gathering the sensor tallies and
 * top speed that lap and session need afterwards. A refusal halfway simply drops the buffer, so no
 * partial file gets out.
 */
#include "library/fit/ActivityBuilder.h"

#include "ride/Numeric.h"
#include "library/fit/ActivityFIT.h"

#include "reallife/RealTrack.h"
#include "ride/RideWorld.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace pm {

namespace ActivityFIT {

namespace {

constexpr double unixOffset2001 = 978307200.0;  // seconds from 1970 to 2001-01-01
// A distance rounded to two decimals can lie up to 0.005 m above the exact one; the small extra
// leaves room for floating-point error.
constexpr double distanceTolerance = 0.0050001; // m a sample may lie beyond the ride's distance

// The FIT position of the route's point at `distance`.
std::optional<Position> routePosition(const RealTrack &route, double distance)
{
    // The map's second coordinate runs against the pose's z axis, hence the minus; the pose's y
    // serves as elevation. A point outside the ranges position() accepts gives nothing.
    const RealTrack::Pose pose = route.pose(distance);
    const GeoPoint g = route.map().geoPoint(Double2{pose.position.x, -pose.position.z}, pose.position.y);
    return position(g.latitude, g.longitude, g.elevation);
}

// Halves away from zero; absent when not finite (a value beyond the 64-bit range is clamped,
// which every field then writes as its invalid value).
std::optional<std::int64_t> rounded(double v)
{
    return numeric::toInteger(v, numeric::Rounding::nearest, std::nullopt);
}

// Sum, count and maximum of the values of one sensor that fit 0…254.
struct Tally {
    std::int64_t sum = 0, count = 0;
    std::optional<std::int64_t> max;
    void add(const std::optional<std::int64_t> &v)
    {
        // 255 is the invalid value of an 8-bit field, so 254 is the largest reading that counts.
        // Readings left out here affect neither average nor maximum.
        if (!v || *v < 0 || *v > 254)
            return;
        sum += *v;
        ++count;
        if (!max || *v > *max)
            max = *v;
    }
    std::optional<std::int64_t> average() const
    {
        if (count == 0)
            return std::nullopt;
        // Adding half the count rounds to nearest in integer arithmetic: 120 and 181 give (301 +
        // 1) / 2 = 151. The sum is never negative, so halves go up.
        return (sum + count / 2) / count;
    }
};

} // namespace

std::optional<QByteArray> writeFITActivity(const RideSummary &summary, const QList<RidePoint> &samples,
                                           const RealTrack *route, const QTimeZone &zone)
{
    // General acceptance.
    if (samples.isEmpty() || summary.duration < 1 || summary.duration > 4294967)
        return std::nullopt;
    // summary.date counts from 2001 and is taken as the end of the ride. Moving to the FIT epoch
    // adds 978307200 - 631065600 = 347241600 seconds; a fraction of a second is dropped downwards.
    const auto endValue = numeric::toInteger(summary.date + unixOffset2001 - double(fitEpochOffset),
                                             numeric::Rounding::down, std::nullopt);
    if (!endValue)
        return std::nullopt;
    const std::int64_t end = *endValue;
    // The upper limit on the duration keeps duration * 1000 within 32 bits: 4294967 s gives
    // 4294967000, just below 4294967295.
    const std::int64_t duration = summary.duration;
    const std::int64_t start = end - duration;
    // The end stops one short of the largest 32-bit number, which FIT reads as an invalid time.
    if (start < 0 || end > 4294967294LL)
        return std::nullopt;

    // Real Life acceptance.
    const bool real = route != nullptr;
    const double offset = summary.routeOffset.value_or(0.0);
    std::optional<Position> startPosition, endPosition;
    if (real) {
        const double length = route->length();
        // The ride must name this very route with exactly this length; otherwise its distances
        // would be placed on other ground. A course, when there is one, has to agree as well.
        if (route->id().isEmpty() || !summary.routeID || *summary.routeID != route->id())
            return std::nullopt;
        if (!summary.routeLength || *summary.routeLength != length)
            return std::nullopt;
        if (summary.course
            && !(summary.course->isRoute() && summary.course->track()
                 && summary.course->track()->id() == route->id()))
            return std::nullopt;
        // The comparisons are written negated so that NaN fails them too.
        if (!std::isfinite(length) || !(offset >= 0) || !(offset < length))
            return std::nullopt;
        // The gap from the length to the next larger double. The ride may exceed the rest of the
        // route by that much, because length - offset is itself rounded.
        const double ulp = std::nextafter(length, std::numeric_limits<double>::infinity()) - length;
        if (!(summary.distance > 0) || !(summary.distance <= (length - offset) + ulp))
            return std::nullopt;
        // Both ends are settled before anything is written, and the later uses behind `real` rely
        // on them being present.
        startPosition = routePosition(*route, offset);
        endPosition = routePosition(*route, offset + summary.distance);
        if (!startPosition || !endPosition)
            return std::nullopt;
    }

    RecordBuffer buffer;
    // A record takes 17 bytes, or 27 with its position, so this usually spares the buffer from
    // growing.
    buffer.reserve(512 + samples.size() * (real ? 32 : 20));

    // file_id
    std::uint32_t serial = static_cast<std::uint32_t>(summary.id.data1);
    // The serial field's type reserves 0 for "invalid", so an id starting with zeros gets 1.
    if (serial == 0)
        serial = 1;
    buffer.appendMessage(Message::fileID, {
                                              {0, Value::option(4)},
                                              {1, Value::u16(255)},
                                              {2, Value::u16(1)},
                                              {3, Value::serial(serial)},
                                              {4, Value::u32(start)},
                                              {8, Value::textValue("pedalmoor")},
                                          });
    buffer.appendMessage(Message::event, eventFields(start, 0));

    // One field list reused for every record message.
    Fields record = {
        {253, Value::u32(0)}, {3, Value::u8(0)},  {4, Value::u8(0)},  {5, Value::u32(0)},
        {6, Value::u16(0)},   {7, Value::u16(0)}, {9, Value::s16(0)},
    };
    // Indices 7 to 9 of `record`, present only on a route.
    if (real) {
        record.push_back({0, Value::s32(0)});
        record.push_back({1, Value::s32(0)});
        record.push_back({2, Value::u16(0)});
    }
    // Fills the values by index, so the order of the list above must not change. On a route `at`
    // has to be given every time: without it the record would repeat the previous position. In the
    // virtual form it must stay absent, as those entries do not exist.
    auto placeRecord = [&](std::int64_t time, std::optional<std::int64_t> heart,
                           std::optional<std::int64_t> cadence, std::optional<std::int64_t> distance,
                           std::optional<std::int64_t> speed, std::optional<std::int64_t> power,
                           std::optional<std::int64_t> grade, const std::optional<Position> &at) {
        record[0].second = Value::u32(time);
        record[1].second = Value::u8(heart);
        record[2].second = Value::u8(cadence);
        record[3].second = Value::u32(distance);
        record[4].second = Value::u16(speed);
        record[5].second = Value::u16(power);
        record[6].second = Value::s16(grade);
        if (at) {
            record[7].second = Value::s32(at->latitude);
            record[8].second = Value::s32(at->longitude);
            record[9].second = Value::u16(at->altitude);
        }
        buffer.appendMessage(Message::record, record);
    };

    // A route ride whose first sample comes later still starts with a record at the start point,
    // with distance 0 and no sensor values.
    if (real && samples.front().second != 0)
        placeRecord(start, std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt,
                    startPosition);

    Tally heart, cadence;
    double speedMax = 0;
    // Starting at -1 allows a sample at second 0 while refusing negative ones. Seconds must rise
    // strictly, so a repeated second refuses the whole ride.
    std::int64_t previousSecond = -1;
    double previousDistance = 0;
    for (const RidePoint &s : samples) {
        if (s.second <= previousSecond || s.second > duration)
            return std::nullopt;
        previousSecond = s.second;
        double d = s.distance;
        std::optional<Position> at;
        if (real) {
            if (!(s.distance >= previousDistance))  // also refuses a first distance below 0
                return std::nullopt;
            if (!(s.distance <= summary.distance + distanceTolerance))
                return std::nullopt;
            if (s.second == 0 && s.distance != 0)
                return std::nullopt;
            previousDistance = s.distance;
            // The last second takes the summary's distance, and no record goes beyond it. For a
            // 1000 m ride, a sample of 1000.004 passes the tolerance and is written as 1000; one
            // of 995 at the final second also becomes 1000. Records and totals then end at the
            // same point.
            d = (s.second == duration || s.distance > summary.distance) ? summary.distance : s.distance;
            at = routePosition(*route, offset + d);
            if (!at)
                return std::nullopt;
        }
        heart.add(s.heart);
        cadence.add(s.cadence);
        // A NaN speed fails the comparison and leaves the maximum as it was.
        if (s.speed > speedMax)
            speedMax = s.speed;
        // Distance goes out in centimetres, speed in mm/s and grade in hundredths: 8.333 m/s
        // becomes 8333.
        placeRecord(start + s.second, s.heart, s.cadence, rounded(d * 100), rounded(s.speed * 1000),
                    s.watts, rounded(s.grade * 100), at);
    }

    // Samples that stop early get a closing record at the end point, so the track reaches the full
    // distance and time.
    if (real && samples.back().second < duration)
        placeRecord(end, std::nullopt, std::nullopt, rounded(summary.distance * 100), std::nullopt,
                    std::nullopt, std::nullopt, endPosition);

    buffer.appendMessage(Message::event, eventFields(end, 4));

    // Lap and session: a shared head, nine numbered values, then their own fields.
    const auto totalDistance = rounded(summary.distance * 100);
    // Average watts times seconds gives joules: 200 W over 3600 s is 720000.
    const auto totalWork = rounded(double(duration) * double(summary.average));
    auto head = [&]() -> Fields {
        return {
            {254, Value::u16(0)},
            {253, Value::u32(end)},
            {1, Value::option(1)},
            {2, Value::u32(start)},
            {7, Value::u32(duration * 1000)},
            {8, Value::u32(duration * 1000)},
            {9, Value::u32(totalDistance)},
        };
    };
    // The order is fixed: numberedFields counts upwards from its first number, giving these nine
    // 13 to 21 in the lap and 14 to 22 in the session.
    const std::vector<Value> figures = {
        Value::u16(rounded(summary.distance / double(duration) * 1000)),
        Value::u16(rounded(speedMax * 1000)),
        Value::u8(heart.average()),
        Value::u8(heart.max),
        Value::u8(cadence.average()),
        Value::u8(cadence.max),
        Value::u16(summary.average),
        Value::u16(summary.peak),
        Value::u16(rounded(summary.ascent)),
    };
    const int subSport = real ? 7 : 58;

    Fields lap = head();
    for (auto &f : numberedFields(13, figures))
        lap.push_back(std::move(f));
    lap.push_back({0, Value::option(9)});
    lap.push_back({24, Value::option(7)});
    lap.push_back({25, Value::option(2)});
    lap.push_back({39, Value::option(subSport)});
    lap.push_back({41, Value::u32(totalWork)});
    if (real) {
        lap.push_back({3, Value::s32(startPosition->latitude)});
        lap.push_back({4, Value::s32(startPosition->longitude)});
        lap.push_back({5, Value::s32(endPosition->latitude)});
        lap.push_back({6, Value::s32(endPosition->longitude)});
    }
    buffer.appendMessage(Message::lap, lap);

    Fields session = head();
    for (auto &f : numberedFields(14, figures))
        session.push_back(std::move(f));
    session.push_back({0, Value::option(8)});
    session.push_back({5, Value::option(2)});
    session.push_back({6, Value::option(subSport)});
    session.push_back({25, Value::u16(0)});
    session.push_back({26, Value::u16(1)});
    session.push_back({28, Value::option(0)});
    session.push_back({48, Value::u32(totalWork)});
    if (real) {
        session.push_back({3, Value::s32(startPosition->latitude)});
        session.push_back({4, Value::s32(startPosition->longitude)});
        session.push_back({38, Value::s32(endPosition->latitude)});
        session.push_back({39, Value::s32(endPosition->longitude)});
        session.push_back({110, Value::textValue("pedalmoor GPX trainer")});
    }
    buffer.appendMessage(Message::session, session);

    // The zone's offset from UTC at the moment the ride ended.
    const std::int64_t unixEnd = end + fitEpochOffset;
    // Asked for the moment of the ride's end, so daylight saving is taken as it was then. A zone
    // two hours ahead adds 7200 to the local time stamp below.
    const int zoneOffset = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(unixEnd, QTimeZone::utc()));
    buffer.appendMessage(Message::activity, {
                                                {253, Value::u32(end)},
                                                {0, Value::u32(duration * 1000)},
                                                {1, Value::u16(1)},
                                                {2, Value::option(0)},
                                                {3, Value::option(26)},
                                                {4, Value::option(1)},
                                                {5, Value::u32(end + zoneOffset)},
                                            });
    // The header and checksums come last, since they depend on the finished records.
    return fileData(buffer.bytes());
}

} // namespace ActivityFIT

} // namespace pm
