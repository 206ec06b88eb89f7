/*
 * Computes where a road lies, how it points and how steep it is at a distance, for endless
 * built-in worlds and for imported routes. A built-in road is a sum of sine waves: heading, slope
 * and height come straight from formulas, while positions need a running sum, built once per world
 * on first use and then interpolated. For a route the answers come through the routeaccess
 * functions from the track the object holds. The constructor and route() keep the rule the other
 * methods rest on: the kind is `real` only together with a track. JSON holds the raw id alone.
 */
#include "ride/RideWorld.h"

#include "ride/FixedText.h"
#include "ride/Numeric.h"
#include "ride/RouteAccess.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>

namespace pm {

namespace {

struct WorldInfo
{
    RideWorld::Kind kind;
    const char *id;
    const char *name;
    int lap; // metres
    RideWorld::Shape shape;
};

// Rows must follow the order of RideWorld::Kind, since info() and path() index them by kind. A
// shape lists base height, hills and bends. Cycles must be whole numbers, or the road would jump
// between laps. The slope sine must also stay below 1: for vuraz the sum of |height · cycles| is
// 116.6, and times 2π / 8000 that is at most about 0.092.
const std::array<WorldInfo, 8> &worlds()
{
    static const std::array<WorldInfo, 8> table = {{
        {RideWorld::Kind::vuraz, "vuraz", "Vuraz Coast", 8000,
         {53, {{24, 2, -0.3}, {-7, 4, 2.1708}, {-3.5, 7, 0.2}, {1.15, 14, 2.45}},
          {{0.34, 13, 1.32}, {0.16, 20, 2.48}, {0.18, 6, -0.88}}}},
        {RideWorld::Kind::dunes, "dunes", "Suncrest Dunes", 4000,
         {22, {{4, 2, -1.7}, {1.7, 4, 1.4}, {0.65, 7, 1.47}},
          {{0.18, 6, -1.4}, {0.11, 9, 0.1}, {0.08, 15, 2.7}}}},
        {RideWorld::Kind::fjord, "fjord", "Glacier Fjord", 12000,
         {58, {{21, 3, 1.9}, {10.5, 6, -1.3}, {3.8, 11, 0.2}, {1.75, 17, 2.1}},
          {{0.44, 20, 1.1}, {0.2, 32, 1.75}, {0.2, 11, 0.3}}}},
        {RideWorld::Kind::alpine, "alpine", "Alpine Divide", 24000,
         {264, {{142, 1, -1.25}, {54, 2, 1.74}, {21, 5, 2.26}, {6.5, 13, -1.15}, {2.3, 25, 0.23}},
          {{0.48, 43, -0.95}, {0.27, 62, 1.5}, {0.34, 22, -0.55}}}},
        {RideWorld::Kind::blossom, "blossom", "Blossom Valley", 6000,
         {30, {{9.8, 2, 1.2}, {4.5, 4, -1.7}, {1.1, 9, 1.1}},
          {{0.3, 11, 0.9}, {0.23, 16, 2.15}, {0.19, 4, 1.21}}}},
        {RideWorld::Kind::canyon, "canyon", "Copper Canyon", 16000,
         {139, {{53, 2, -0.65}, {21, 4, 2.58}, {8.3, 9, -1.65}, {3.2, 19, 1.8}},
          {{0.48, 27, -1.24}, {0.24, 47, 0.13}, {0.2, 11, 2.76}}}},
        {RideWorld::Kind::ember, "ember", "Ember Ridge", 20000,
         {197, {{82, 2, -1.8}, {43, 3, 0.07}, {10.4, 8, 2.5}, {3.8, 17, 1.1}},
          {{0.4, 35, 0.8}, {0.2, 58, 1.06}, {0.34, 17, -2.55}}}},
        {RideWorld::Kind::midnight, "midnight", "Midnight Circuit", 10000,
         {18, {{4.5, 3, -0.6}, {2.1, 6, 2.64}, {1.2, 12, -2.16}},
          {{0.22, 13, 1.08}, {0.34, 7, -0.64}, {0.16, 29, 1.9}}}},
    }};
    return table;
}

const WorldInfo &info(RideWorld::Kind kind)
{
    // Kind::real is 0; the built-in kinds follow in table order.
    const int index = std::clamp(static_cast<int>(kind) - 1, 0, 7);
    return worlds()[static_cast<size_t>(index)];
}

struct Path
{
    // Radians of lap phase per metre, 2π / lap; about 0.000785 for a lap of 8000 m.
    double frequency = 0;
    QList<Vec3d> points;
    double minimum = 0;
    double maximum = 0;
    std::int64_t ascent = 0;
};

// Heading in radians at lap phase x. Zero points along -z, and positive values turn towards +x.
double heading(const RideWorld::Shape &shape, double x)
{
    double h = 0;
    for (const auto &b : shape.bends)
        h += b.height * std::sin(b.cycles * x + b.offset);
    return h;
}

// Height gained per metre of road, which is the sine of the climb angle and not the grade. It is
// the derivative of the height sum, so the chain rule brings in each wave's cycles and the
// frequency.
double slope(const RideWorld::Shape &shape, double frequency, double x)
{
    double s = 0;
    for (const auto &hill : shape.hills)
        s += hill.height * hill.cycles * std::cos(hill.cycles * x + hill.offset);
    return frequency * s;
}

Path buildPath(const WorldInfo &w)
{
    Path p;
    const int L = w.lap;
    p.frequency = 2 * std::numbers::pi / L;
    p.points.reserve(L + 1);
    // Height at phase 0, the same sum as elevation(0); for vuraz about 40.2 m, not the base of 53
    // m.
    double y0 = w.shape.base;
    for (const auto &hill : w.shape.hills)
        y0 += hill.height * std::sin(hill.offset);
    Vec3d point{0, y0, 0};
    p.points.append(point);
    double climb = 0;
    for (int i = 0; i < L; ++i) {
        // The direction at the middle of the metre follows curves more closely than the one at its
        // start.
        const double m = p.frequency * (i + 0.5);
        const double h = heading(w.shape, m);
        const double s = slope(w.shape, p.frequency, m);
        // Horizontal share of a step of length 1, so that sin²h · u² + s² + cos²h · u² = 1.
        const double u = std::sqrt(1 - s * s);
        point = point + Vec3d{std::sin(h) * u, s, -std::cos(h) * u};
        p.points.append(point);
        // A step is 1 m long, so s is its rise in metres; descents add nothing.
        climb += std::max(s, 0.0);
    }
    p.minimum = p.maximum = p.points.first().y;
    for (const Vec3d &q : p.points) {
        p.minimum = std::min(p.minimum, q.y);
        p.maximum = std::max(p.maximum, q.y);
    }
    p.ascent = numeric::rounded(climb);
    return p;
}

// Threads asking for the same world at once wait for its one build, while other worlds have their
// own flags. The returned reference stays valid because the array is static.
const Path &path(RideWorld::Kind kind)
{
    // Each world's path is built exactly once, at its first use, and kept.
    static std::array<std::once_flag, 8> once;
    static std::array<Path, 8> paths;
    const int index = std::clamp(static_cast<int>(kind) - 1, 0, 7);
    std::call_once(once[static_cast<size_t>(index)],
                   [&] { paths[static_cast<size_t>(index)] = buildPath(worlds()[static_cast<size_t>(index)]); });
    return paths[static_cast<size_t>(index)];
}

// Turns the sine of the climb angle into its tangent in percent: 0.1 gives about 10.05. Needs |s|
// < 1.
double gradeFromSine(double s)
{
    return 100 * s / std::sqrt(1 - s * s);
}

} // namespace

Vec3d RideWorld::Shape::tangent(const Shape &shape, double frequency, double phase)
{
    const double h = heading(shape, phase);
    const double s = slope(shape, frequency, phase);
    const double u = std::sqrt(1 - s * s);
    return {std::sin(h) * u, s, -std::cos(h) * u};
}

// `real` becomes vuraz because no track comes with it, and the methods of a `real` world
// dereference m_track without a test.
RideWorld::RideWorld(Kind kind) : m_kind(kind == Kind::real ? Kind::vuraz : kind) {}

RideWorld RideWorld::route(std::shared_ptr<const RealTrack> track)
{
    RideWorld world(Kind::vuraz);
    if (track) {
        world.m_kind = Kind::real;
        world.m_track = std::move(track);
    }
    return world;
}

QList<RideWorld> RideWorld::allCases()
{
    QList<RideWorld> list;
    for (const auto &w : worlds())
        list.append(RideWorld(w.kind));
    return list;
}

QString RideWorld::rawValue() const
{
    if (m_kind == Kind::real)
        return QStringLiteral("gpx-") + routeaccess::id(*m_track);
    return QString::fromLatin1(info(m_kind).id);
}

bool RideWorld::isRouteId(const QString &id)
{
    if (id.size() != 32)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

// An empty loader, a malformed route id and a lookup that returns null all give nullopt.
std::optional<RideWorld> RideWorld::initRawValue(const QString &text, const RouteLoader &routes)
{
    for (const auto &w : worlds()) {
        if (text == QLatin1String(w.id))
            return RideWorld(w.kind);
    }
    if (text.startsWith(QLatin1String("gpx-"))) {
        const QString id = text.mid(4);
        // Only the route store's own id form reaches the store; nothing else touches the disk.
        if (!isRouteId(id))
            return std::nullopt;
        auto track = routes ? routes(id) : nullptr;
        if (!track)
            return std::nullopt;
        return route(std::move(track));
    }
    return std::nullopt;
}

QString RideWorld::name() const
{
    if (m_kind == Kind::real)
        return routeaccess::name(*m_track);
    return QString::fromUtf8(info(m_kind).name);
}

std::uint32_t RideWorld::tint() const
{
    switch (m_kind) {
    case Kind::vuraz: return 0x4BD4FF;
    case Kind::dunes: return 0xFFC257;
    case Kind::fjord: return 0x73F2E7;
    case Kind::alpine: return 0xB9CCFF;
    case Kind::blossom: return 0xFF92BD;
    case Kind::canyon: return 0xFF8754;
    case Kind::ember: return 0xFF5441;
    case Kind::midnight: return 0xB88BFF;
    case Kind::real: break;
    }
    return 0x41E6BC;
}

double RideWorld::lapLength() const
{
    if (m_kind == Kind::real)
        return routeaccess::length(*m_track);
    return info(m_kind).lap;
}

QString RideWorld::lengthText() const
{
    if (m_kind == Kind::real) {
        const double length = routeaccess::length(*m_track);
        if (length >= 1000)
            return fixedText(length / 1000, 2) + QStringLiteral(" km");
        return QString::number(numeric::rounded(length)) + QStringLiteral(" m");
    }
    return QString::number(info(m_kind).lap / 1000) + QStringLiteral(" km");
}

RideWorld::Pose RideWorld::pose(float distance) const
{
    if (m_kind == Kind::real) {
        const double length = routeaccess::length(*m_track);
        Pose pose = routeaccess::roadFrame(*m_track, distance);
        // roadFrame leaves the phase at 0, so it is set here: halfway along the route gives π.
        // Unlike on a built-in world, it is not folded into one lap.
        pose.phase = length > 0 ? static_cast<float>(static_cast<double>(distance) * 2 * std::numbers::pi / length) : 0.0f;
        return pose;
    }
    const WorldInfo &w = info(m_kind);
    const Path &p = path(m_kind);
    const int L = w.lap;
    // A non-finite distance cannot be placed; it is taken as the start.
    const double d = std::isfinite(distance) ? static_cast<double>(distance) : 0.0;
    // Floor, not truncation, keeps a from going negative: with L = 8000, d = -1 gives laps = -1
    // and a = 7999.
    const double laps = std::floor(d / L);
    const double a = d - laps * L;
    // The bound L - 1 leaves room for point i + 1 even if rounding brings a up to L. With L =
    // 8000, d = 8001.25 gives a = 1.25, i = 1 and t = 0.25.
    const auto i = numeric::truncated(a, 0, 0, L - 1);
    const double t = a - static_cast<double>(i);
    const Vec3d &p0 = p.points[i];
    const Vec3d &p1 = p.points[i + 1];
    // A lap need not end where it began. Headings and slopes repeat, so lap n is lap 0 moved by n
    // times this vector.
    const Vec3d drift = p.points[L] - p.points[0];
    const Vec3d position = p0 + (p1 - p0) * t + drift * laps;
    const Vec3d tangent = Shape::tangent(w.shape, p.frequency, a * p.frequency);
    Pose pose;
    pose.position = {static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z)};
    pose.tangent = {static_cast<float>(tangent.x), static_cast<float>(tangent.y), static_cast<float>(tangent.z)};
    // The tangent turned a quarter to the right in the ground plane: a heading along -z gives +x.
    // Leaving out the height keeps the vector level on climbs.
    const Vec3f side{-pose.tangent.z, 0.0f, pose.tangent.x};
    const float sideLength = side.length();
    pose.right = sideLength > 0 ? side * (1.0f / sideLength) : Vec3f{1, 0, 0};
    pose.phase = static_cast<float>(a * p.frequency);
    return pose;
}

RideWorld::Grade RideWorld::grade(double distance) const
{
    const double d = std::isfinite(distance) ? distance : 0.0;
    if (m_kind == Kind::real) {
        const auto [position, direction] = routeaccess::pose(*m_track, d);
        const double length = direction.length();
        double s = length > 0 ? direction.y / length : 0.0;
        // Sine of a 25% climb, about 0.2425. The grade of a route is held to ±25%, while its
        // elevation stays as given.
        const double limit = 0.25 / std::hypot(1.0, 0.25);
        s = std::clamp(s, -limit, limit);
        return {gradeFromSine(s), position.y};
    }
    const WorldInfo &w = info(m_kind);
    const Path &p = path(m_kind);
    const double s = Shape::tangent(w.shape, p.frequency, d * p.frequency).y;
    return {gradeFromSine(s), elevation(d)};
}

// Evaluates the height formula directly, so a built-in world needs no sampled path for it. Whole
// cycles make the waves repeat, so the distance is not folded into a lap.
double RideWorld::elevation(double distance) const
{
    const double d = std::isfinite(distance) ? distance : 0.0;
    if (m_kind == Kind::real)
        return routeaccess::pose(*m_track, d).first.y;
    const WorldInfo &w = info(m_kind);
    const double f = 2 * std::numbers::pi / w.lap;
    double y = w.shape.base;
    for (const auto &hill : w.shape.hills)
        y += hill.height * std::sin(hill.cycles * f * d + hill.offset);
    return y;
}

double RideWorld::minimumElevation() const
{
    return m_kind == Kind::real ? routeaccess::minElevation(*m_track) : path(m_kind).minimum;
}

double RideWorld::maximumElevation() const
{
    return m_kind == Kind::real ? routeaccess::maxElevation(*m_track) : path(m_kind).maximum;
}

std::int64_t RideWorld::ascent() const
{
    return m_kind == Kind::real ? routeaccess::ascent(*m_track) : path(m_kind).ascent;
}

// The height is added straight up, not at right angles to a sloping road; a negative lateral goes
// to the rider's left.
Vec3f RideWorld::offsetPoint(const Pose &pose, float lateral, float height)
{
    return pose.position + pose.right * lateral + Vec3f{0, height, 0};
}

const RideWorld::Shape &RideWorld::shape(Kind kind)
{
    return info(kind).shape;
}

double RideWorld::baseElevation(Kind kind)
{
    return info(kind).shape.base;
}

const QList<Vec3d> &RideWorld::pathPoints(Kind kind)
{
    static const QList<Vec3d> none;
    return kind == Kind::real ? none : path(kind).points;
}

QJsonValue RideWorld::toJson() const
{
    return rawValue();
}

// `error` may be null and is written only when nullopt is returned. The fallback below goes by the
// prefix alone, so a malformed route id or a missing loader also gives vuraz.
std::optional<RideWorld> RideWorld::fromJson(const QJsonValue &value, const RouteLoader &routes, QString *error)
{
    if (!value.isString()) {
        if (error)
            *error = rideworldtext::unknownCourse;
        return std::nullopt;
    }
    const QString text = value.toString();
    if (auto world = initRawValue(text, routes))
        return world;
    // A route that no longer exists falls back to the first world.
    if (text.startsWith(QLatin1String("gpx-")))
        return RideWorld(Kind::vuraz);
    if (error)
        *error = rideworldtext::unknownCourse;
    return std::nullopt;
}

// Must use the same raw id as operator==, so that worlds with separate track objects but one id
// are equal and hash alike.
size_t qHash(const RideWorld &world, size_t seed)
{
    return qHash(world.rawValue(), seed);
}

} // namespace pm
