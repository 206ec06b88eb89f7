/*
 * Defines workouts as lists of timed intervals, with validation, JSON conversion and three
 * built-in examples. Reading JSON checks structure and types only, so a parsed workout can still
 * break the limits on length, power, name or block count until isValid() confirms it. A target is
 * stored as a percentage of FTP or as absolute watts, and targetWatts() resolves it for a given
 * rider. The built-ins are created once per process and shared by reference.
 */
#include "ride/Workout.h"

#include "base/TextRules.h"
#include "ride/JsonFields.h"
#include "ride/Numeric.h"

#include <QJsonArray>

#include <algorithm>

namespace pm {

bool Interval::isValid() const
{
    if (seconds < 5 || seconds > 10800)
        return false;
    // The same field holds watts or percent of FTP, so each meaning has its own limits: 300 is
    // fine as watts but too high as a percentage.
    if (absolute ? (percent < 30 || percent > 800) : (percent < 20 || percent > 250))
        return false;
    return textrules::isNameValid(name, 28);
}

std::int64_t Interval::targetWatts(std::int64_t ftp, std::int64_t bias) const
{
    // With an FTP of 250, 90 percent gives 225 W; a bias of 10 raises that to 247.5 before
    // rounding. The bias is a percentage too and also scales absolute targets.
    const double base = absolute ? static_cast<double>(percent)
                                 : static_cast<double>(ftp * percent) / 100.0;
    const double value = base * static_cast<double>(bias + 100) / 100.0;
    return numeric::rounded(value, 30, 30, 800);
}

// Each call creates a new id, so two blocks with the same name and values remain distinct.
Interval Interval::make(const QString &name, std::int64_t seconds, std::int64_t percent, bool absolute)
{
    return Interval{QUuid::createUuid(), name, seconds, percent, absolute};
}

QJsonObject Interval::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), jsonout::uuidText(id));
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("seconds"), static_cast<qint64>(seconds));
    o.insert(QStringLiteral("percent"), static_cast<qint64>(percent));
    o.insert(QStringLiteral("absolute"), absolute);
    return o;
}

std::optional<Interval> Interval::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonIn in(object);
    Interval b;
    b.id = in.requiredUuid(QStringLiteral("id"));
    b.name = in.requiredString(QStringLiteral("name"));
    b.seconds = in.requiredInt(QStringLiteral("seconds"));
    b.percent = in.requiredInt(QStringLiteral("percent"));
    b.absolute = in.requiredBool(QStringLiteral("absolute"));
    // One check after all the reads covers every field; a block with any failed read is dropped
    // whole.
    if (!in.ok())
        return std::nullopt;
    return b;
}

bool Workout::isValid() const
{
    // A workout needs 1 to 100 blocks, and a single invalid block fails it.
    if (blocks.isEmpty() || blocks.size() > 100)
        return false;
    for (const Interval &b : blocks) {
        if (!b.isValid())
            return false;
    }
    return textrules::isNameValid(name, 40);
}

std::int64_t Workout::totalSeconds() const
{
    std::int64_t total = 0;
    for (const Interval &b : blocks)
        total += std::clamp<std::int64_t>(b.seconds, 0, 10800);
    // Clamping keeps unvalidated blocks from distorting the sum: -5 s counts as 0 and 20000 s as
    // 10800.
    return total;
}

QJsonObject Workout::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), jsonout::uuidText(id));
    o.insert(QStringLiteral("name"), name);
    QJsonArray array;
    for (const Interval &b : blocks)
        array.append(b.toJson());
    o.insert(QStringLiteral("blocks"), array);
    return o;
}

std::optional<Workout> Workout::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonIn in(object);
    Workout w;
    w.id = in.requiredUuid(QStringLiteral("id"));
    w.name = in.requiredString(QStringLiteral("name"));
    const QJsonArray array = in.requiredArray(QStringLiteral("blocks"));
    if (!in.ok())
        return std::nullopt;
    // One unreadable block rejects the whole workout, so a shortened version is not returned. An
    // empty array passes here and fails only in isValid().
    for (const QJsonValue &v : array) {
        auto b = Interval::fromJson(v);
        if (!b)
            return std::nullopt;
        w.blocks.append(*b);
    }
    return w;
}

namespace {

// The order of the returned list matters, because the named accessors pick workouts by index. The
// totals are 2040 s, 1800 s and 720 s.
QList<Workout> makeBuiltIn()
{
    Workout sweet{QUuid::createUuid(), QStringLiteral("Sweet spot · 3 × 6"),
                  {Interval::make(QStringLiteral("Warm up"), 300, 55),
                   Interval::make(QStringLiteral("Build"), 180, 75),
                   Interval::make(QStringLiteral("Effort 1"), 360, 90),
                   Interval::make(QStringLiteral("Recover"), 120, 55),
                   Interval::make(QStringLiteral("Effort 2"), 360, 90),
                   Interval::make(QStringLiteral("Recover"), 120, 55),
                   Interval::make(QStringLiteral("Effort 3"), 360, 90),
                   Interval::make(QStringLiteral("Cool down"), 240, 50)}};
    Workout steady{QUuid::createUuid(), QStringLiteral("Steady endurance"),
                   {Interval::make(QStringLiteral("Warm up"), 300, 50),
                    Interval::make(QStringLiteral("Endurance"), 1200, 68),
                    Interval::make(QStringLiteral("Cool down"), 300, 45)}};
    Workout spins{QUuid::createUuid(), QStringLiteral("Quick spins · 5 × 30s"), {}};
    spins.blocks.append(Interval::make(QStringLiteral("Warm up"), 180, 55));
    for (int n = 1; n <= 5; ++n) {
        spins.blocks.append(Interval::make(QStringLiteral("Spin ") + QString::number(n), 30, 115));
        spins.blocks.append(Interval::make(QStringLiteral("Recover"), 60, 55));
    }
    spins.blocks.append(Interval::make(QStringLiteral("Cool down"), 90, 45));
    return {sweet, steady, spins};
}

} // namespace

const QList<Workout> &Workout::builtIn()
{
    // Built on first use and kept until the program ends, so references stay valid and the random
    // ids hold still within a run. The next run generates new ids, so a saved id of a built-in no
    // longer matches.
    static const QList<Workout> list = makeBuiltIn();
    return list;
}

const Workout &Workout::sweetSpot() { return builtIn().at(0); }
const Workout &Workout::steadyEndurance() { return builtIn().at(1); }
const Workout &Workout::quickSpins() { return builtIn().at(2); }

// Compares ids only, so a copy that keeps its id still counts as built in even after its blocks
// are edited.
bool Workout::isBuiltIn(const QUuid &id)
{
    const auto &list = builtIn();
    return std::any_of(list.begin(), list.end(), [&](const Workout &w) { return w.id == id; });
}

} // namespace pm
