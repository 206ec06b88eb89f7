/*
 * Builds the ride snapshot, converts it to and from JSON, and does the same for coaching messages.
 * A live ride state goes through make, which derives targets, remaining time, averaged windows and
 * the plan, and then through encode into bytes. Decoding runs the other way through strict field
 * readers, and one bad field rejects the whole object. Times are seconds since 2001 throughout,
 * with ISO text as an output-only choice.
 */
#include "coach/CoachFrame.h"

#include "coach/CoachMath.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pm::coach {

double referenceNow()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - referenceEpochOffset;
}

// Rounds down rather than toward zero, so a time half a second before the 2001 epoch gives
// 2000-12-31T23:59:59Z.
QString isoDateText(double referenceSeconds)
{
    const qint64 unixSeconds = truncToInt64(std::floor(referenceSeconds + referenceEpochOffset));
    return QDateTime::fromSecsSinceEpoch(unixSeconds, Qt::UTC).toString(Qt::ISODate);
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QUuid parseUuid(const QString &text)
{
    // The length check rules out the 38-character form in braces, which QUuid would also parse.
    if (text.size() != 36)
        return {};
    return QUuid::fromString(text);
}

double coachCoursePosition(double routeOffset, double distance, std::optional<double> realRouteLength)
{
    // On a 10,000 m route entered at 2,000 m, a distance of 7,000 gives 9,000, while 8,500 stops
    // at 10,000.
    if (realRouteLength && distance >= *realRouteLength - routeOffset)
        return *realRouteLength;
    return routeOffset + distance;
}

int intervalTargetWatts(const CoachRideState::Interval &block, int ftp, int bias)
{
    // At an FTP of 250, a 90 % block is 225 W; a bias of 10 makes it 247.5, which rounds to 248.
    // The bias scales absolute blocks as well.
    const double base = block.absolute ? double(block.percent) : double(ftp) * block.percent / 100.0;
    const int watts = roundToInt(base * (bias + 100) / 100.0, 30);
    return std::clamp(watts, 30, 800);
}

std::optional<int> currentTargetWatts(const CoachRideState &ride)
{
    // The index equals the block count once the workout is done, so it must be checked before the
    // list is read.
    if (ride.index < 0 || ride.index >= ride.blocks.size())
        return std::nullopt;
    const auto &block = ride.blocks.at(ride.index);
    if (block.percent < 1)
        return std::nullopt;
    return intervalTargetWatts(block, ride.ftp, ride.bias);
}

// Copies the plain values and derives the rest without changing the ride state. The caller
// supplies the id and the time, so equal arguments give equal frames.
CoachFrame CoachFrame::make(const CoachRideState &ride, const QUuid &id, double time)
{
    CoachFrame frame;
    frame.id = id;
    frame.time = time;
    frame.input = ride.input;
    frame.mode = ride.mode;
    frame.elapsed = truncToInt64(ride.elapsed);
    frame.ftp = ride.ftp;
    frame.power = ride.watts;
    frame.cadence = ride.rpm;
    frame.heartRate = ride.heart;
    frame.targetW = currentTargetWatts(ride);
    // Gear is reported only when no target power applies, so a frame from here never holds both.
    if (!frame.targetW)
        frame.gear = ride.gear;

    const bool hasBlock = ride.index >= 0 && ride.index < ride.blocks.size();
    if (hasBlock) {
        const int seconds = ride.blocks.at(ride.index).seconds;
        // The small addition absorbs floating-point error in the summed time. In a 60 s block,
        // 9.99999999 s counts as 10 spent and leaves 50, where plain truncation would leave 51.
        const qint64 spent = truncToInt64(ride.blockElapsed + 0.0000001);
        // A block that has overrun reports 0 rather than a negative time.
        frame.remaining = clampToInt(std::max<qint64>(0, qint64(seconds) - spent));
    }

    // Keeps one decimal, so 3.26 becomes 3.3. A grade that is not finite becomes 0, because encode
    // would otherwise return no bytes for the frame.
    frame.grade = std::isfinite(ride.grade) ? std::round(ride.grade * 10.0) / 10.0 : 0.0;

    const qsizetype n = ride.points.size();
    // Covers at most the last 300 points in windows of 30. With 75 points the windows start at 0,
    // 30 and 60, the last one 15 long. With 310 they start at 10, so beyond 300 points the window
    // edges move along with the ride.
    const qsizetype s0 = std::max<qsizetype>(0, n - 300);
    for (qsizetype start = s0; start < n; start += 30) {
        const qsizetype end = std::min<qsizetype>(start + 30, n);
        qint64 watts = 0, rpm = 0, bpm = 0;
        qint64 rpmCount = 0, bpmCount = 0;
        for (qsizetype i = start; i < end; ++i) {
            const auto &point = ride.points.at(i);
            watts += point.watts;
            // Cadence and heart rate are averaged over the points that have a reading; a missing
            // one does not pull the average down, but a recorded 0 does.
            if (point.cadence) {
                rpm += *point.cadence;
                ++rpmCount;
            }
            if (point.heart) {
                bpm += *point.heart;
                ++bpmCount;
            }
        }
        Window window;
        window.startSecond = clampToInt(start);
        window.duration = clampToInt(end - start);
        // The loop condition keeps start below n, so the divisor is at least 1. Integer division
        // drops the fraction.
        window.watts = clampToInt(watts / (end - start));
        if (rpmCount > 0)
            window.rpm = clampToInt(rpm / rpmCount);
        if (bpmCount > 0)
            window.bpm = clampToInt(bpm / bpmCount);
        frame.recent.append(window);
    }

    // A negative index gives an empty plan instead of reading outside the list, and an index at
    // the end gives one through the loop condition.
    if (ride.index >= 0) {
        for (qsizetype i = ride.index; i < ride.blocks.size(); ++i) {
            const auto &block = ride.blocks.at(i);
            Block entry;
            // The current block is listed with its full length; the time left in it is carried by
            // the frame's remaining value.
            entry.seconds = block.seconds;
            if (block.percent != 0)
                entry.targetW = intervalTargetWatts(block, ride.ftp, ride.bias);
            frame.plan.append(entry);
        }
    }
    return frame;
}

namespace {

void putOptional(QJsonObject &object, const char *key, const std::optional<int> &value)
{
    // An absent value leaves its key out instead of writing null; optionalInt reads both as
    // absent.
    if (value)
        object.insert(QLatin1String(key), *value);
}

// Reads an integral JSON number within int range.
bool readInt(const QJsonValue &value, qint64 lo, qint64 hi, qint64 *out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // Accepts 90 and 90.0 but refuses 90.5 instead of rounding it. The output is left untouched on
    // failure.
    if (!std::isfinite(d) || d != std::trunc(d) || d < double(lo) || d > double(hi))
        return false;
    *out = truncToInt64(d);
    return true;
}

bool requiredInt(const QJsonObject &object, const char *key, int *out)
{
    qint64 v = 0;
    if (!readInt(object.value(QLatin1String(key)), std::numeric_limits<int>::min(),
                 std::numeric_limits<int>::max(), &v))
        return false;
    *out = int(v);
    return true;
}

// Absent or null: absent. Present with another type: failure.
bool optionalInt(const QJsonObject &object, const char *key, std::optional<int> *out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Clearing the output here means an earlier value cannot survive when the key is absent.
    if (value.isUndefined() || value.isNull()) {
        out->reset();
        return true;
    }
    int v = 0;
    if (!requiredInt(object, key, &v))
        return false;
    *out = v;
    return true;
}

bool requiredDouble(const QJsonObject &object, const char *key, double *out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return false;
    *out = value.toDouble();
    return true;
}

bool requiredString(const QJsonObject &object, const char *key, QString *out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    *out = value.toString();
    return true;
}

bool requiredUuid(const QJsonObject &object, const char *key, QUuid *out)
{
    QString text;
    if (!requiredString(object, key, &text))
        return false;
    *out = parseUuid(text);
    // parseUuid returns a null id both for bad text and for the valid all-zero UUID, so the text
    // itself tells the two apart.
    return !out->isNull() || text.compare(QLatin1String("00000000-0000-0000-0000-000000000000")) == 0;
}

// The exchange files' JSON text: compact, with every "/" written as "\/". Compact text holds "/"
// only inside strings, and no byte of a multi-byte UTF-8 sequence is "/", so each one is escaped
// in place.
QByteArray exchangeJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).replace('/', "\\/");
}

std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON whose top level is an array is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QJsonObject CoachFrame::toJson(DateStyle style) const
{
    QJsonObject object;
    object.insert("id", uuidText(id));
    // Only the numeric style can be read back, since fromJson requires a number for the time.
    if (style == DateStyle::iso8601)
        object.insert("time", isoDateText(time));
    else
        object.insert("time", time);
    object.insert("input", input);
    object.insert("mode", mode);
    object.insert("elapsed", elapsed);
    object.insert("ftp", ftp);
    object.insert("power", power);
    putOptional(object, "cadence", cadence);
    putOptional(object, "heartRate", heartRate);
    putOptional(object, "gear", gear);
    putOptional(object, "targetW", targetW);
    putOptional(object, "remaining", remaining);
    object.insert("grade", grade);
    QJsonArray windows;
    for (const auto &window : recent) {
        QJsonObject entry{{"startSecond", window.startSecond},
                          {"duration", window.duration},
                          {"watts", window.watts}};
        putOptional(entry, "rpm", window.rpm);
        putOptional(entry, "bpm", window.bpm);
        windows.append(entry);
    }
    object.insert("recent", windows);
    QJsonArray blocks;
    for (const auto &block : plan) {
        QJsonObject entry{{"seconds", block.seconds}};
        putOptional(entry, "targetW", block.targetW);
        blocks.append(entry);
    }
    object.insert("plan", blocks);
    return object;
}

QByteArray CoachFrame::encode(DateStyle style) const
{
    // JSON has no form for NaN or infinity, and Qt would write null, which fromJson rejects.
    // Callers must treat empty bytes as failure.
    if (!std::isfinite(time) || !std::isfinite(grade))
        return {};
    return exchangeJson(toJson(style));
}

// Fills a local frame and returns it only once every field has passed, so callers never see a
// partial result. Keys it does not know are ignored.
std::optional<CoachFrame> CoachFrame::fromJson(const QJsonObject &object)
{
    CoachFrame frame;
    // Read as 64-bit because elapsed is wider than the other integers. The halved limits stay well
    // inside the range that a double converts to exactly or without clamping.
    qint64 elapsed = 0;
    if (!requiredUuid(object, "id", &frame.id) || !requiredDouble(object, "time", &frame.time)
        || !requiredString(object, "input", &frame.input) || !requiredString(object, "mode", &frame.mode)
        || !readInt(object.value("elapsed"), std::numeric_limits<qint64>::min() / 2,
                    std::numeric_limits<qint64>::max() / 2, &elapsed)
        || !requiredInt(object, "ftp", &frame.ftp) || !requiredInt(object, "power", &frame.power)
        || !optionalInt(object, "cadence", &frame.cadence)
        || !optionalInt(object, "heartRate", &frame.heartRate)
        || !optionalInt(object, "gear", &frame.gear) || !optionalInt(object, "targetW", &frame.targetW)
        || !optionalInt(object, "remaining", &frame.remaining)
        || !requiredDouble(object, "grade", &frame.grade))
        return std::nullopt;
    frame.elapsed = elapsed;

    const QJsonValue recent = object.value("recent");
    const QJsonValue plan = object.value("plan");
    // Both arrays must be present, though either may be empty.
    if (!recent.isArray() || !plan.isArray())
        return std::nullopt;
    // One malformed entry rejects the frame; it is not skipped.
    for (const QJsonValue &value : recent.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject entry = value.toObject();
        Window window;
        if (!requiredInt(entry, "startSecond", &window.startSecond)
            || !requiredInt(entry, "duration", &window.duration)
            || !requiredInt(entry, "watts", &window.watts) || !optionalInt(entry, "rpm", &window.rpm)
            || !optionalInt(entry, "bpm", &window.bpm))
            return std::nullopt;
        frame.recent.append(window);
    }
    for (const QJsonValue &value : plan.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject entry = value.toObject();
        Block block;
        if (!requiredInt(entry, "seconds", &block.seconds)
            || !optionalInt(entry, "targetW", &block.targetW))
            return std::nullopt;
        frame.plan.append(block);
    }
    return frame;
}

std::optional<CoachFrame> CoachFrame::decode(const QByteArray &bytes)
{
    const auto object = parseObject(bytes);
    if (!object)
        return std::nullopt;
    return fromJson(*object);
}

QByteArray CoachCue::encode() const
{
    if (!std::isfinite(created))
        return {};
    return exchangeJson({{"ride", uuidText(ride)}, {"created", created}, {"message", message}});
}

std::optional<CoachCue> CoachCue::decode(const QByteArray &bytes)
{
    const auto object = parseObject(bytes);
    if (!object)
        return std::nullopt;
    CoachCue cue;
    // The message key must be present, but empty text passes because it is the dismiss signal.
    if (!requiredUuid(*object, "ride", &cue.ride) || !requiredDouble(*object, "created", &cue.created)
        || !requiredString(*object, "message", &cue.message))
        return std::nullopt;
    return cue;
}

int graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at position 0, so each step ends one cluster, and -1 marks the end. An "e"
    // followed by a combining accent counts as 1 although it takes two QChars.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace pm::coach
