/*
 * Turns the mixer state, a level, a hub voice or a speed into the symbols and texts of the sound
 * controls. The functions keep no state, so the result depends on the arguments, the shared texts
 * and, for percentages, the default locale.
 */
#include "sound/BikeSoundControls.h"

#include "ride/Numeric.h"
#include "sound/SoundTexts.h"

#include <QLocale>

#include <cmath>

namespace pm::sound {

QString bikeSoundIcon(const BikeMix &mix, bool unavailable)
{
    // Tested first, so a failed output shows even when the mix is switched off or turned down to
    // 0.
    if (unavailable)
        return QStringLiteral("speaker.badge.exclamationmark.fill");
    if (mix.enabled && mix.master > 0 && mix.loudestVoice() > 0)
        return QStringLiteral("speaker.wave.2.fill");
    return QStringLiteral("speaker.slash.fill");
}

QString levelPercent(double level)
{
    const QLocale locale;
    // Rounds to no decimals and does not limit the level: 0.654 gives 65 and 1.2 gives 120.
    return locale.toString(level * 100, 'f', 0) + locale.percent();
}

QString hubDescription(HubVoice voice)
{
    switch (voice) {
    case HubVoice::stock: return texts::stockHubSound;
    case HubVoice::chrisKing: return texts::chrisKingSound;
    case HubVoice::dtSwiss: return texts::dtSwissSound;
    case HubVoice::hope: return texts::hopeSound;
    case HubVoice::onyx: return texts::onyxSound;
    case HubVoice::philWood: return texts::philWoodSound;
    }
    return {};
}

QString hubEngagementLine(HubVoice voice)
{
    if (voice == HubVoice::onyx)
        return texts::noRatchet;
    return texts::engagementsPerTurn.arg(engagements(voice));
}

QString hubSymbol(HubVoice voice)
{
    return voice == HubVoice::onyx ? QStringLiteral("speaker.slash.fill") : QStringLiteral("waveform");
}

QString auditionSpeedText(double kmh)
{
    return texts::auditionSpeed.arg(pm::numeric::truncated(kmh));
}

} // namespace pm::sound
