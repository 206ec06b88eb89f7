#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace pm::coach {

// Seconds between 1970-01-01 and 2001-01-01 (UTC), the epoch of every date in the exchange files.
inline constexpr double referenceEpochOffset = 978307200.0;

// The wall clock as seconds since 2001-01-01T00:00:00Z.
double referenceNow();
// "2026-12-15T17:37:11Z": UTC, whole seconds (the fraction is dropped).
QString isoDateText(double referenceSeconds);
// Upper-case UUID text with hyphens and no braces.
QString uuidText(const QUuid &id);
// A 36-character UUID text in either letter case; anything else gives a null QUuid.
QUuid parseUuid(const QString &text);

// The ride values a coach snapshot is built from, as plain values so the builder does not depend
// on the ride model. The ride session fills it from its live ride each second.
struct CoachRideState {
    struct Interval {
        int seconds = 0;
        int percent = 0;      // percent of FTP, or watts when `absolute`
        bool absolute = false;
    };
    struct Point {
        int watts = 0;
        std::optional<int> cadence;
        std::optional<int> heart;
    };

    QString input;            // "Demo" or "Bluetooth"
    QString mode;             // "Free ride", "ERG workout", "Ramp test", "20 min test"
    double elapsed = 0;       // s
    int ftp = 0;              // W
    int watts = 0;            // W, the power in use
    std::optional<int> rpm;
    std::optional<int> heart;
    int gear = 1;
    QList<Interval> blocks;
    int index = 0;            // current block; the block count once all are done
    double blockElapsed = 0;  // s spent in the current block
    int bias = 0;             // percent added to every target
    double grade = 0;         // %, the world's grade at coachCoursePosition(...)
    QList<Point> points;      // one per ride second, oldest first
};

// The course position whose grade the snapshot reports: route offset + distance; on an imported
// route (`realRouteLength` given) ridden past its end, the route's length.
double coachCoursePosition(double routeOffset, double distance, std::optional<double> realRouteLength);

// A block's target in W for an FTP and a bias: rounded, clamped to 30…800 W.
int intervalTargetWatts(const CoachRideState::Interval &block, int ftp, int bias);
// The current block's target, or none outside the blocks or for a block below 1 %.
std::optional<int> currentTargetWatts(const CoachRideState &ride);

// The once-a-second ride snapshot shared with the tool server ("now.json").
struct CoachFrame {
    struct Window {
        int startSecond = 0;
        int duration = 0;
        int watts = 0;
        std::optional<int> rpm;
        std::optional<int> bpm;
        bool operator==(const Window &) const = default;
    };
    struct Block {
        int seconds = 0;
        std::optional<int> targetW;
        bool operator==(const Block &) const = default;
    };
    enum class DateStyle { reference, iso8601 };

    QUuid id;
    double time = 0;          // seconds since 2001-01-01 UTC
    QString input;
    QString mode;
    qint64 elapsed = 0;
    int ftp = 0;
    int power = 0;
    std::optional<int> cadence;
    std::optional<int> heartRate;
    std::optional<int> gear;
    std::optional<int> targetW;
    std::optional<int> remaining;
    double grade = 0;
    QList<Window> recent;
    QList<Block> plan;

    bool operator==(const CoachFrame &) const = default;

    static CoachFrame make(const CoachRideState &ride, const QUuid &id, double time);

    QJsonObject toJson(DateStyle style = DateStyle::reference) const;
    // Compact JSON with "/" written as "\/"; empty when a number is not finite.
    QByteArray encode(DateStyle style = DateStyle::reference) const;
    static std::optional<CoachFrame> fromJson(const QJsonObject &object);
    static std::optional<CoachFrame> decode(const QByteArray &bytes);
};

// A coaching message queued by the tool server ("cue.json"); an empty message dismisses.
struct CoachCue {
    QUuid ride;
    double created = 0;       // seconds since 2001-01-01 UTC
    QString message;

    bool operator==(const CoachCue &) const = default;

    // As CoachFrame::encode.
    QByteArray encode() const;
    static std::optional<CoachCue> decode(const QByteArray &bytes);
};

// Number of extended grapheme clusters in `text`.
int graphemeCount(const QString &text);

} // namespace pm::coach
