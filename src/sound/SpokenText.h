#pragma once

#include <QString>

#include <cstdint>

// The coach's spoken texts: unit words, durations, and the workout cue sentences.
namespace pm::sound::spoken {

// Between a voice's language and name in the voice picker (U+00B7).
inline const QString voiceSeparator = QStringLiteral(" \u00B7 ");

// Hint text as it is spoken: trimmed, and unit abbreviations after a digit in words
// ("250W" → "250 watts", "3.2 w/kg" → "3.2 watts per kilogram", "95rpm" → "95 R P M").
QString speakableText(const QString &text);

// A number of seconds in words: "1 hour and 2 minutes and 5 seconds"; "" for 0 or less.
QString spokenDuration(std::int64_t seconds);

// The workout cues.
QString selfPacedStart(const QString &duration);
QString blockStart(const QString &name, std::int64_t watts, const QString &duration);
QString shortBlockStart(std::int64_t watts, const QString &duration);
QString selfPacedNext(const QString &duration);
QString targetNext(const QString &duration, std::int64_t watts);
QString workoutEnding(const QString &duration);

} // namespace pm::sound::spoken
