#include "sound/CoachVoice.h"

#include "sound/SpokenText.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace pm::sound {

QList<CoachVoice> CoachVoice::installed(const QList<SpeechVoice> &voices)
{
    QList<CoachVoice> out;
    for (const SpeechVoice &v : voices)
        out.append({v.id, v.language + spoken::voiceSeparator + v.name});
    // The POSIX "C" locale compares code points only; sort as English there, so that digit
    // runs still compare by value and case still does not count.
    const QLocale here;
    QCollator collator{here.language() == QLocale::C ? QLocale(QLocale::English) : here};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(out.begin(), out.end(),
                     [&collator](const CoachVoice &a, const CoachVoice &b) { return collator.compare(a.label, b.label) < 0; });
    return out;
}

std::optional<SpeechUtterance> coachUtterance(const QString &text, const QString &voiceID, double volume,
                                              const QList<SpeechVoice> &voices)
{
    if (text.isEmpty() || !(volume > 0))
        return std::nullopt;
    const SpeechVoice *chosen = nullptr;
    for (const SpeechVoice &v : voices) {
        if (v.id == voiceID) {
            chosen = &v;
            break;
        }
    }
    if (!chosen) {
        // Every voice counts as default quality, so the best is the first in list order.
        const SpeechVoice *english = nullptr;
        for (const SpeechVoice &v : voices) {
            if (v.language == QLatin1String("en-US")) {
                chosen = &v;
                break;
            }
            if (!english && v.language.startsWith(QLatin1String("en-")))
                english = &v;
        }
        if (!chosen)
            chosen = english;
    }
    if (!chosen && !voices.isEmpty())
        chosen = &voices.first();
    if (!chosen)
        return std::nullopt;
    return SpeechUtterance{text, *chosen, float(std::min(volume, 1.0)), 0.0};
}

} // namespace pm::sound
