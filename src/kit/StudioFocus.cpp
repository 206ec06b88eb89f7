/*
 * Turns a named camera subject into a framing: the point to look at, the half extents to keep in
 * view and the pitch. Each subject starts from a point given in the local space of the bike, torso
 * or head, and the matching pose entry carries it into the scene, so the camera follows the
 * animated figure. The text keys are looked up by enum value and matched back by a linear search.
 */
#include "kit/StudioFocus.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

// Indexed by the Case value, so the order must match the enum. The text may differ from the case
// name: `head` has the key "Face".
const char *const focusKeys[] = {"Full", "Jersey", "Face", "Frame", "Drive", "Crank", "Cassette", "Hub", "Bars", "Front", "Rear"};

using Point = std::array<float, 3>;

// The matrix is in column order, so m[0..2] is the image of the x axis and m[12..14] is added
// last. A missing entry returns the point unchanged.
Point carry(const std::vector<StudioFocus::Transform> &pose, std::size_t entry, Point p)
{
    if (entry >= pose.size())
        return p;
    const auto &m = pose[entry];
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

Point plus(FrameGeometry::Point p, float dx, float dy, float dz) { return {p.x + dx, p.y + dy, p.z + dz}; }

} // namespace

const QList<StudioFocus> &StudioFocus::allCases()
{
    static const QList<StudioFocus> cases{full, jersey, head, frame, drive, crank, cassette, hub, bars, front, rear};
    return cases;
}

std::optional<StudioFocus> StudioFocus::fromKey(const QString &key)
{
    for (StudioFocus f : allCases())
        if (f.key() == key)
            return f;
    return std::nullopt;
}

QString StudioFocus::key() const { return QString::fromLatin1(focusKeys[m_case]); }

StudioFraming StudioFocus::cameraPose(bool bikeOnly, const FrameGeometry &g, const std::vector<Transform> &pose,
                                      double azimuth) const
{
    auto frame = [](Point target, float hw, float hh, float pitch) { return StudioFraming{target, hw, hh, pitch}; };
    switch (m_case) {
    case full: {
        if (bikeOnly)
            return frame({0, 0.51f, 0}, 1.02f, 0.64f, 0.13f);
        const float headHeight = pose.size() > 11 ? pose[11][13] : 0.0f;
        // Half the head height plus 0.16 m of headroom, but at least 0.76. A head at 1.60 m gives
        // h = 0.88 and a half height of 1.08, so the view spans -0.20 to 1.96 m. The lower edge
        // stays at -0.20 whatever h is.
        const float h = std::max((headHeight + 0.16f) / 2, 0.76f);
        return frame({0, h, 0}, 1.03f, h + 0.2f, 0.17f);
    }
    case jersey:
        // The pitch follows the orbit: 0.77 rad at azimuth 0, 0.12 at a quarter turn and -0.53 at
        // half a turn, where the camera looks from below the horizontal.
        return frame(carry(pose, 1, {0, 0.385f, 0.04f}), 0.47f, 0.5f, float(0.65 * std::cos(azimuth) + 0.12));
    case head: return frame(carry(pose, 11, {0, 0.025f, 0}), 0.25f, 0.245f, 0.04f);
    case StudioFocus::frame: {
        const Point mid{(g.bottomBracket.x + g.headTop.x) / 2, (g.bottomBracket.y + g.headTop.y) / 2 + 0.025f,
                        (g.bottomBracket.z + g.headTop.z) / 2};
        return frame(carry(pose, 0, mid), 0.68f, 0.52f, 0.1f);
    }
    // Offsets are added before the transform, in the bike's own axes, so they turn and lean with
    // it.
    case drive: return frame(carry(pose, 0, plus(g.bottomBracket, 0, 0, 0.148f)), 0.393f, 0.238f, 0.09f);
    case crank: return frame(carry(pose, 0, plus(g.bottomBracket, 0.06f, 0, 0)), 0.25f, 0.22f, 0.08f);
    case cassette: return frame(carry(pose, 0, plus(g.rearAxle, 0.07f, -0.058f, 0)), 0.19f, 0.17f, 0.15f);
    case hub: return frame(carry(pose, 0, plus(g.rearAxle, 0, 0, 0)), 0.2f, 0.17f, 0.14f);
    case bars: return frame(carry(pose, 0, plus(g.headTop, 0, 0.044f, -0.09f)), 0.39f, 0.31f, 0.41f);
    case front: return frame(carry(pose, 0, plus(g.frontAxle, 0, 0, 0)), 0.45f, 0.45f, 0.06f);
    case rear: return frame(carry(pose, 0, plus(g.rearAxle, 0, 0, 0)), 0.45f, 0.45f, 0.06f);
    }
    return {};
}

} // namespace pm
