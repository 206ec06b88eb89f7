/*
 * Keeps the fixed data of the club frames in one table and answers name, paint and dimension
 * queries from a frame's row. A ClubBike is an enum value that doubles as the row index; fromKey
 * turns stored text into one and key turns it back. frameGeometry combines the row's measurements
 * with shared constants and a few per-frame exceptions. The special and classic groups are
 * separate lists of cases, not columns of the table.
 */
#include "kit/ClubBike.h"

namespace pm {

namespace {

// Rows must stand in the order of ClubBike::Case, because row() indexes the table with the enum
// value. A missing row still compiles and leaves the last one with null text and zero sizes.
// Titles are UTF-16 because they hold characters outside ASCII, such as U+00B7.
struct FrameRow {
    const char *key;
    const char16_t *title;
    const char16_t *subtitle;
    std::uint32_t paint;
    float tube;
    // Per-frame dimensions.
    float gripHalfWidth, gripHeight, headTopHeight, seatJointHeight, frontCentre, rearAxleZ,
        wheelRadius;
};

// clang-format off
constexpr FrameRow kRows[ClubBike::count] = {
    {"terraRace",     u"Orbea Terra Race",       u"Orbea \u00B7 Terra Race",                 0x8246BF, 0.04f,  0.214f, 0.895f, 0.815f, 0.725f, 0.611f, 0.483f, 0.351f},
    {"stahlmaschine", u"Suicycle Stahlmaschine", u"Suicycle \u00B7 Steel road",              0x343B47, 0.028f, 0.203f, 0.916f, 0.825f, 0.803f, 0.591f, 0.471f, 0.339f},
    {"brff",          u"BRFF",                   u"ROSE \u00B7 Backroad FF",                 0xF9ECC3, 0.04f,  0.202f, 0.882f, 0.81f,  0.742f, 0.615f, 0.478f, 0.351f},
    {"backroadAL",    u"Hollis Brandt",          u"ROSE \u00B7 Backroad AL",                 0xB5C687, 0.042f, 0.218f, 0.912f, 0.833f, 0.704f, 0.617f, 0.491f, 0.353f},
    {"retro",         u"Retro Renner",           u"Diamant \u00B7 Classic road",             0x191824, 0.025f, 0.195f, 0.925f, 0.826f, 0.823f, 0.59f,  0.47f,  0.336f},
    {"falkner",       u"Falkner Allroad",        u"Jorin Falkner \u00B7 Custom",             0xBCC4C4, 0.032f, 0.202f, 0.896f, 0.815f, 0.774f, 0.605f, 0.478f, 0.343f},
    {"lavender",      u"Lavender Haze",          u"SOUR \u00B7 Purple Haze",                 0xC5B6D2, 0.046f, 0.228f, 0.935f, 0.844f, 0.752f, 0.616f, 0.496f, 0.357f},
    {"muellrad",      u"M\u00FCllrad",           u"Brother \u00B7 Kepler",                   0x22584C, 0.046f, 0.3f,   1.01f,  0.847f, 0.786f, 0.616f, 0.508f, 0.357f},
    {"ajcpt3",        u"AJCPT3",                 u"Suicycle \u00B7 AJCPT3 by J. Falkner",    0x183A68, 0.028f, 0.201f, 0.892f, 0.811f, 0.791f, 0.597f, 0.465f, 0.339f},
    {"vanyon",        u"Vanyon",                 u"Canyon \u00B7 Endurace 7",                0x20232B, 0.028f, 0.207f, 0.909f, 0.822f, 0.737f, 0.598f, 0.471f, 0.339f},
    {"huso",          u"Huso Ride One",          u"Van Rysel \u00B7 Road",                   0xE7EDF6, 0.032f, 0.207f, 0.895f, 0.806f, 0.734f, 0.589f, 0.465f, 0.343f},
    {"kubikes",       u"KuBikes Terror Machine", u"KuBikes \u00B7 Balance bike adaptation",  0x26A6A4, 0.066f, 0.258f, 0.984f, 0.781f, 0.552f, 0.558f, 0.44f,  0.251f},
    {"ardixRide",     u"Ardix Ride",             u"Ardix \u00B7 Indoor frame adaptation",    0xFFFCF0, 0.028f, 0.208f, 0.918f, 0.78f,  0.728f, 0.608f, 0.479f, 0.339f},
    {"intec",         u"INTEC F010 Randonneur",  u"INTEC \u00B7 F010 Randonneur",            0xB71668, 0.036f, 0.21f,  0.965f, 0.838f, 0.789f, 0.615f, 0.507f, 0.347f},
};
// clang-format on

const FrameRow &row(ClubBike frame) { return kRows[frame.index()]; }

} // namespace

const std::array<ClubBike, ClubBike::count> &ClubBike::allCases()
{
    static const std::array<ClubBike, count> cases = {
        terraRace, stahlmaschine, brff, backroadAL, retro, falkner, lavender,
        muellrad, ajcpt3, vanyon, huso, kubikes, ardixRide, intec,
    };
    return cases;
}

std::optional<ClubBike> ClubBike::fromKey(QStringView key)
{
    // The loop index is both row and case value: "brff", found in row 2, becomes Case(2).
    for (int i = 0; i < count; ++i) {
        if (key == QLatin1StringView(kRows[i].key))
            return ClubBike(Case(i));
    }
    return std::nullopt;
}

QString ClubBike::key() const { return QString::fromLatin1(row(*this).key); }
QString ClubBike::title() const { return QString::fromUtf16(row(*this).title); }
QString ClubBike::subtitle() const { return QString::fromUtf16(row(*this).subtitle); }
std::uint32_t ClubBike::stockPaint() const { return row(*this).paint; }

std::uint32_t ClubBike::stockPaint(std::optional<ClubBike> frame)
{
    // The literal repeats the paint of the terraRace row, so the two have to change together.
    return frame ? frame->stockPaint() : 0x8246BF;
}

float ClubBike::tubeThickness() const { return row(*this).tube; }

FrameGeometry ClubBike::frameGeometry() const
{
    const FrameRow &t = row(*this);
    const Case c = m_case;

    // Common values with their per-frame exceptions.
    const float R = t.wheelRadius;
    const float A = c == kubikes ? 0.246f : 0.28f;           // bottom bracket height
    const float B = c == kubikes ? 0.923f : 0.975f;          // seat clamp height
    const float C = c == ardixRide ? 0.181f : 0.215f;        // seat clamp z
    const float D = c == retro ? 0.17f : c == kubikes ? 0.136f : 0.172f; // crank length
    // Except on kubikes, this is 26 mm above the top of the wheel: 2 × 0.351 + 0.026 = 0.728 for
    // terraRace.
    const float E = c == kubikes ? 0.575f : 2.0f * R + 0.026f;           // head tube bottom height
    const float F = (c == kubikes || c == muellrad) ? 0.062f : 0.196f;   // grip setback

    FrameGeometry g;
    g.rearAxle = {0, R, t.rearAxleZ};
    // frontCentre is the z distance from the bottom bracket at 0.055 to the front axle: 0.055 -
    // 0.611 = -0.556 for terraRace. Grip and head tube use it too, so changing it moves the whole
    // front end.
    g.frontAxle = {0, R, 0.055f - t.frontCentre};
    g.bottomBracket = {0, A, 0.055f};
    g.saddle = {0, B + 0.101f, C - 0.021f};
    g.seatTop = {0, B, C};
    g.grip = {t.gripHalfWidth, t.gripHeight, 0.226f - t.frontCentre - F};
    g.crankLength = D;
    g.pedalOffset = 0.106f;
    g.wheelRadius = R;
    // The fraction of the way up the seat tube at which the top tube joins. Interpolating with it
    // keeps the joint on the line from bottomBracket to seatTop: terraRace has (0.725 - 0.28) /
    // (0.975 - 0.28) = 0.64, so z is about 0.157.
    const float s = (t.seatJointHeight - A) / (B - A);
    g.seatJoint = {0, A + (B - A) * s, 0.055f + (C - 0.055f) * s};
    g.headTop = {0, t.headTopHeight, 0.226f - t.frontCentre};
    g.headBottom = {0, E, 0.183f - t.frontCentre};
    return g;
}

// Not derived from crankLength: retro has its own 0.17 and is not in this group, while ardixRide
// and muellrad have the common 0.172.
bool ClubBike::isSpecialCrankFrame() const
{
    return m_case == kubikes || m_case == ardixRide || m_case == muellrad;
}

bool ClubBike::isSpecialAccessoryFrame() const { return m_case == kubikes || m_case == muellrad; }

const std::array<ClubBike, 7> &ClubBike::classicSet()
{
    // The order is not that of the enum. Removing a name without lowering the 7 still compiles and
    // fills the last slot with the default frame, terraRace.
    static const std::array<ClubBike, 7> set = {retro, ajcpt3, stahlmaschine, lavender,
                                                muellrad, intec, falkner};
    return set;
}

bool ClubBike::isClassicSet() const
{
    for (ClubBike f : classicSet()) {
        if (f == *this)
            return true;
    }
    return false;
}

} // namespace pm
