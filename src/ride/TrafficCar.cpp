/*
 * Describes the passing cars: random() draws one, the wheel functions give its geometry by body
 * kind, and qHash() matches its equality. Wheel centres and rolling radius come from the same
 * layout table, so they cannot disagree.
 */
#include "ride/TrafficCar.h"

#include "geometry/LandscapeRandom.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>

namespace pm {

namespace {

struct WheelLayout
{
    // Half the distance between left and right wheels: 0.771 puts them 1.542 apart.
    float track;
    float radius;
    float halfBase;
};

WheelLayout wheelLayout(TrafficCar::Body body)
{
    switch (body) {
    case TrafficCar::Body::wagon:
        return {0.771f, 0.319f, 1.36f};
    case TrafficCar::Body::suv:
        return {0.79f, 0.354f, 1.33f};
    case TrafficCar::Body::hatch:
        break;
    }
    return {0.753f, 0.306f, 1.24f};
}

} // namespace

std::optional<TrafficCar::Body> TrafficCar::bodyFromRaw(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<Body>(raw);
}

QString TrafficCar::plateText(int number)
{
    return QStringLiteral("RV %1").arg(number, 2, 10, QLatin1Char('0'));
}

TrafficCar TrafficCar::random(LandscapeRandom &random)
{
    TrafficCar car;
    // The draw order of body, paint and plate decides which car a given random state yields; the
    // cap below keeps the index in range if the product reaches 3.
    const int body = int(random.next() * 3.0f);
    car.body = allBodies[std::size_t(std::min(body, 2))];
    car.paint = random.element(std::span<const std::uint32_t>(paints));
    car.plate = plateText(int(random.next() * 99.0f) + 1);
    return car;
}

std::array<Vec3f, 4> TrafficCar::wheelCenters() const
{
    const WheelLayout w = wheelLayout(body);
    return {Vec3f{-w.track, w.radius, -w.halfBase}, Vec3f{w.track, w.radius, -w.halfBase},
            Vec3f{-w.track, w.radius, w.halfBase}, Vec3f{w.track, w.radius, w.halfBase}};
}

float TrafficCar::wheelRadius() const
{
    return wheelLayout(body).radius;
}

size_t qHash(const TrafficCar &car, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, int(car.body));
    seed = combine(seed, car.paint);
    seed = combine(seed, car.plate);
    seed = combine(seed, car.ink);
    seed = combine(seed, car.rubber);
    seed = combine(seed, car.metal);
    seed = combine(seed, car.signs.size());
    // Negative zero equals zero but has other bits, so both are hashed as 0.0f to keep equal cars
    // on equal hashes.
    for (float s : car.signs)
        seed = combine(seed, std::bit_cast<std::uint32_t>(s == 0.0f ? 0.0f : s));
    return seed;
}

} // namespace pm
