#pragma once

#include "kit/ClubBike.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pm {

// What the studio camera looks at and how much of it the view must show.
struct StudioFraming {
    std::array<float, 3> target{0, 0, 0}; // scene point, m
    float halfWidth = 0;                  // m
    float halfHeight = 0;                 // m
    float pitch = 0;                      // rad above the horizontal

    friend bool operator==(const StudioFraming &, const StudioFraming &) = default;
};

// The eleven framings of the kit studio's camera; the keys are also the titles.
class StudioFocus
{
public:
    enum Case : std::uint8_t { full, jersey, head, frame, drive, crank, cassette, hub, bars, front, rear };

    constexpr StudioFocus(Case c = full) : m_case(c) {}
    static const QList<StudioFocus> &allCases();
    static std::optional<StudioFocus> fromKey(const QString &key);
    QString key() const;
    QString title() const { return key(); }
    Case value() const { return m_case; }
    friend constexpr bool operator==(StudioFocus a, StudioFocus b) { return a.m_case == b.m_case; }

    // A 4 × 4 transform in column order (entries 12…14 the translation).
    using Transform = std::array<float, 16>;
    // The framing for the pose: entry 0 places the bike, 1 the rider's torso, 11 the head.
    // The lists the framings need (12 with the rider for full and head, 2 for jersey, 1 else)
    // are the caller's to supply; a shorter list frames the point as if its transform were the
    // identity.
    StudioFraming cameraPose(bool bikeOnly, const FrameGeometry &geometry, const std::vector<Transform> &pose,
                             double azimuth) const;

private:
    Case m_case;
};

inline std::size_t qHash(StudioFocus f, std::size_t seed = 0) { return ::qHash(int(f.value()), seed); }

} // namespace pm
