#pragma once

#include "ride/Vec3.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pm {

class RealTrack;

// The course of a ride: one of the eight built-in worlds, each an endless road whose shape
// repeats every lap, or an imported route. Identified, compared and hashed by its raw id.
class RideWorld
{
public:
    enum class Kind { real, vuraz, dunes, fjord, alpine, blossom, canyon, ember, midnight };

    // The road at a distance (single precision).
    struct Pose
    {
        Vec3f position;
        Vec3f tangent; // unit direction of travel
        Vec3f right;   // unit horizontal side vector to the rider's right
        float phase = 0; // lap phase in radians
    };

    struct Grade
    {
        double grade = 0;     // percent
        double elevation = 0; // metres
    };

    // One harmonic: height · sin(cycles · x + offset).
    struct Harmonic
    {
        double height, cycles, offset;
    };
    struct Shape
    {
        double base = 0;
        QList<Harmonic> hills; // metres
        QList<Harmonic> bends; // radians of heading
        // Unit direction of the road at lap phase x.
        static Vec3d tangent(const Shape &shape, double frequency, double phase);
    };

    RideWorld(Kind kind = Kind::vuraz); // a built-in world; `real` is not allowed here
    // A world on an imported route; a null track gives vuraz.
    static RideWorld route(std::shared_ptr<const RealTrack> track);

    // The eight built-in worlds in order.
    static QList<RideWorld> allCases();

    Kind kind() const { return m_kind; }
    bool isRoute() const { return m_kind == Kind::real; }
    const std::shared_ptr<const RealTrack> &track() const { return m_track; }

    // How a decode finds a saved route by id: the caller hands in its route store's lookup.
    // Without one no "gpx-" id resolves.
    using RouteLoader = std::function<std::shared_ptr<const RealTrack>(const QString &id)>;

    QString rawValue() const;
    // The eight ids; "gpx-" + a route id of 32 lower-case hexadecimal characters that `routes`
    // finds; none otherwise (`routes` is asked for no other text).
    static std::optional<RideWorld> initRawValue(const QString &text, const RouteLoader &routes = {});

    QString name() const; // display name; a route's own name
    // Lap length in metres on a built-in world; the route's length on a route.
    double lapLength() const;
    QString lengthText() const;
    // The world's colour on the screens as 0xRRGGBB; every route shares one.
    std::uint32_t tint() const;

    Pose pose(float distance) const;
    Grade grade(double distance) const;
    double elevation(double distance) const;
    double minimumElevation() const;
    double maximumElevation() const;
    std::int64_t ascent() const; // metres per lap, or over the route

    static Vec3f offsetPoint(const Pose &pose, float lateral, float height);

    // Built-in worlds only: the shape and the sampled path (one point per metre).
    static const Shape &shape(Kind kind);
    static double baseElevation(Kind kind);
    // P[0] … P[L] of a built-in world's path; empty for `real`.
    static const QList<Vec3d> &pathPoints(Kind kind);

    QJsonValue toJson() const;
    // JSON: a string; a "gpx-" text whose route is gone decodes as vuraz; any other unknown text
    // fails with "Unknown course" in `error`.
    static std::optional<RideWorld> fromJson(const QJsonValue &value, const RouteLoader &routes = {},
                                             QString *error = nullptr);

    bool operator==(const RideWorld &other) const { return rawValue() == other.rawValue(); }

    // True when the text is a route id in its only accepted form: 32 lower-case hex characters.
    static bool isRouteId(const QString &id);

private:
    Kind m_kind = Kind::vuraz;
    std::shared_ptr<const RealTrack> m_track;
};

size_t qHash(const RideWorld &world, size_t seed = 0);

namespace rideworldtext {
inline const QString unknownCourse = QStringLiteral("Unknown course");
}

} // namespace pm
