#pragma once

#include "reallife/TrackMap.h"
#include "reallife/TrackVector.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace pm {

// An imported route as the ride rides it: immutable once made and shared read-only between
// threads as std::shared_ptr<const RealTrack>. Samples are (x east, height, z south) in metres,
// evenly spaced along the 3D line.
class RealTrack {
public:
    static constexpr double minLength = 20;
    static constexpr double maxLength = 500000;
    static constexpr int minSamples = 6;
    static constexpr int maxSamples = 125001;

    struct Pose {
        Double3 position;
        Double3 direction; // not normalised; height limited to a 25 % slope
        double grade = 0;  // height change per metre along the route, not limited
    };

    struct RoadFrame {
        Float3 position;
        Float3 direction; // unit
        Float3 right;     // horizontal unit vector to the right of the direction
        float phase = 0;
    };

    // The construction rules every route passes; throws RealTrackException (distance, storage).
    static std::shared_ptr<const RealTrack> make(const QString &id, const QString &reverseID, const QString &name,
                                                 const QString &elevationNote, double length, const TrackMap &map,
                                                 std::vector<Double3> samples);

    // The same road driven the other way; throws RealTrackException.
    std::shared_ptr<const RealTrack> reversed() const;

    Pose pose(double distance) const;
    RoadFrame roadFrame(float distance) const;

    const QString &id() const { return m_id; }
    const QString &reverseID() const { return m_reverseID; }
    const QString &name() const { return m_name; }
    const QString &elevationNote() const { return m_elevationNote; }
    double length() const { return m_length; }
    double minElevation() const { return m_minElevation; }
    double maxElevation() const { return m_maxElevation; }
    int ascent() const { return m_ascent; }
    const TrackMap &map() const { return m_map; }
    const std::vector<Double3> &samples() const { return m_samples; }
    double spacing() const { return m_spacing; }

    // Cleans a proposed or stored route name: control characters become spaces, the ends are
    // trimmed, an empty result is "GPX route", otherwise at most 80 Unicode scalars are kept.
    static QString cleanName(const QString &name);
    static QString reversedName(const QString &name);

    // Equality and hashing by id alone.
    friend bool operator==(const RealTrack &a, const RealTrack &b) { return a.m_id == b.m_id; }

private:
    RealTrack() = default;

    QString m_id;
    QString m_reverseID;
    QString m_name;
    QString m_elevationNote;
    double m_length = 0;
    double m_minElevation = 0;
    double m_maxElevation = 0;
    int m_ascent = 0;
    TrackMap m_map;
    std::vector<Double3> m_samples;
    double m_spacing = 0;
};

size_t qHash(const RealTrack &track, size_t seed = 0);

// The first `count` user-perceived characters (grapheme clusters) of a text.
QString leadingCharacters(const QString &text, int count);

// The texts of the route model.
namespace RealTrackText {
inline const QString defaultName = QStringLiteral("GPX route");
inline const QString reverseSuffix = QString::fromUtf8(" \u00b7 Reverse");
} // namespace RealTrackText

} // namespace pm
