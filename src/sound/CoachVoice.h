#pragma once

#include "sound/SpeechEngine.h"

#include <QList>
#include <QString>

#include <optional>

namespace pm::sound {

// A voice the rider may choose for the coach.
struct CoachVoice
{
    QString id;    // the voice id the coach stores as the rider's choice
    QString label; // "<language> · <name>" as the voice picker shows it

    friend bool operator==(const CoachVoice &, const CoachVoice &) = default;

    // The voice-picker list of the given voices, sorted by label as the file manager sorts
    // names (case-insensitive, digit runs by value, in the current locale). No quality suffix:
    // every installed voice here is of default quality.
    static QList<CoachVoice> installed(const QList<SpeechVoice> &voices);
};

// One line for the coach: the voice whose id is voiceID, otherwise the first American English
// voice, else the first English one, else the first voice at all; volume capped at 1; the
// engine's default rate. None for empty text, a volume not above 0, or no voice.
std::optional<SpeechUtterance> coachUtterance(const QString &text, const QString &voiceID, double volume,
                                              const QList<SpeechVoice> &voices);

} // namespace pm::sound
