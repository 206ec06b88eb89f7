/*
 * Builds the sentences the coach speaks. speakableText rewrites units in free text, spokenDuration
 * puts seconds into words, and the cue functions set such a duration into a fixed sentence. They
 * insert it as given, so the caller must pass one that is not empty.
 */
#include "sound/SpokenText.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <utility>

namespace pm::sound::spoken {

QString speakableText(const QString &text)
{
    // Table order matters: "W/kg" before "W".
    static const std::array<std::pair<QRegularExpression, QString>, 6> units = [] {
        // With "W" first, "3.2 W/kg" would become "3.2 watts/kg", as the slash also ends a word.
        const std::array<std::pair<const char *, const char *>, 6> words{{
            {"W/kg", "watts per kilogram"},
            {"W", "watts"},
            {"rpm", "R P M"},
            {"bpm", "beats per minute"},
            {"s", "seconds"},
            {"min", "minutes"},
        }};
        std::array<std::pair<QRegularExpression, QString>, 6> out;
        for (std::size_t i = 0; i < words.size(); ++i) {
            // The digit is captured so that the replacement can put it back. The word boundary
            // keeps "5 sets" from matching "s", and keeps the "W" row from matching the "2 watts"
            // that the first row has just written.
            out[i].first = QRegularExpression(
                QStringLiteral("(\\d)\\s*") + QRegularExpression::escape(QLatin1String(words[i].first)) + QStringLiteral("\\b"),
                QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
            out[i].second = QStringLiteral("\\1 ") + QLatin1String(words[i].second);
        }
        return out;
    }();
    QString out = text.trimmed();
    for (const auto &[pattern, replacement] : units)
        out.replace(pattern, replacement);
    return out;
}

QString spokenDuration(std::int64_t s)
{
    const std::int64_t hours = s / 3600;
    // For 3725 seconds: 62 whole minutes less the 60 in the hour leaves 2, and 5 seconds remain.
    const std::int64_t minutes = s / 60 - hours * 60;
    const std::int64_t seconds = s % 60;
    QStringList parts;
    const std::pair<std::int64_t, const char *> all[] = {{hours, "hour"}, {minutes, "minute"}, {seconds, "second"}};
    for (const auto &[count, unit] : all) {
        // Parts of zero are left out, so 3605 gives "1 hour and 5 seconds". Negative input makes
        // no part positive and ends as an empty text.
        if (count < 1)
            continue;
        parts.append(QString::number(count) + u' ' + QLatin1String(unit) + (count == 1 ? QString() : QStringLiteral("s")));
    }
    return parts.join(QStringLiteral(" and "));
}

QString selfPacedStart(const QString &duration)
{
    return QStringLiteral("Self-paced effort. Find a pace you can sustain for ") + duration + u'.';
}

QString blockStart(const QString &name, std::int64_t watts, const QString &duration)
{
    return name + QStringLiteral(". Settle at ") + QString::number(watts) + QStringLiteral(" watts for ") + duration + u'.';
}

// The brief form for blocks with little time left, without name or instruction, as in "250 watts
// for 8 seconds."
QString shortBlockStart(std::int64_t watts, const QString &duration)
{
    return QString::number(watts) + QStringLiteral(" watts for ") + duration + u'.';
}

QString selfPacedNext(const QString &duration)
{
    return QStringLiteral("Your self-paced effort starts in ") + duration + u'.';
}

QString targetNext(const QString &duration, std::int64_t watts)
{
    return QStringLiteral("In ") + duration + QStringLiteral(", aim for ") + QString::number(watts) + QStringLiteral(" watts.");
}

// The duration opens this sentence, as in "10 seconds left in your workout."
QString workoutEnding(const QString &duration) { return duration + QStringLiteral(" left in your workout."); }

} // namespace pm::sound::spoken
