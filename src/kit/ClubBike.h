#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace pm {

// Dimensions of one club frame in bike space, metres, single precision.
// x is lateral (the grip lies on the positive side, the other grip mirrors it), y is up from
// the ground, z runs along the bike with the front wheel towards negative z. Every point but
// `grip` has x = 0.
struct FrameGeometry {
    struct Point {
        float x = 0, y = 0, z = 0;
        friend bool operator==(const Point &, const Point &) = default;
    };

    Point rearAxle;
    Point frontAxle;
    Point bottomBracket;
    Point saddle;        // saddle top
    Point seatTop;       // seat clamp at the top of the seat tube
    Point grip;          // one grip; the other has -x
    float crankLength = 0;
    float pedalOffset = 0; // lateral distance of each pedal from the centre plane
    float wheelRadius = 0;
    Point seatJoint;     // where the top tube meets the seat tube
    Point headTop;       // front end of the top tube
    Point headBottom;    // fork crown, front end of the down tube

    friend bool operator==(const FrameGeometry &, const FrameGeometry &) = default;
};

// One of the fourteen club frames. Stored and exchanged as its key string (kits, design
// dictionaries, online ticks); the key is the case name and is case-sensitive.
class ClubBike {
public:
    enum Case : std::uint8_t {
        terraRace,
        stahlmaschine,
        brff,
        backroadAL,
        retro,
        falkner,
        lavender,
        muellrad,
        ajcpt3,
        vanyon,
        huso,
        kubikes,
        ardixRide,
        intec,
    };
    static constexpr int count = 14;

    constexpr ClubBike(Case c = terraRace) : m_case(c) {}
    constexpr operator Case() const { return m_case; }
    constexpr Case value() const { return m_case; }
    constexpr int index() const { return int(m_case); }

    // All frames in case order (the order of the frame picker and the design catalogue).
    static const std::array<ClubBike, count> &allCases();

    // The frame of a key, or absent when the text is not exactly one of the fourteen keys.
    static std::optional<ClubBike> fromKey(QStringView key);
    QString key() const;

    QString title() const;    // display name
    QString subtitle() const; // maker line

    // Stock paint 0xRRGGBB; a kit without a club frame gets the terraRace colour.
    std::uint32_t stockPaint() const;
    static std::uint32_t stockPaint(std::optional<ClubBike> frame);

    float tubeThickness() const; // metres
    FrameGeometry frameGeometry() const;

    bool isSpecialCrankFrame() const;
    bool isSpecialAccessoryFrame() const;
    bool isClassicSet() const;
    // The classic frames in their fixed order.
    static const std::array<ClubBike, 7> &classicSet();

    friend constexpr bool operator==(ClubBike a, ClubBike b) { return a.m_case == b.m_case; }
    friend constexpr bool operator==(ClubBike a, Case b) { return a.m_case == b; }

private:
    Case m_case;
};

} // namespace pm
