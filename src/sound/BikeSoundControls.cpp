#include "sound/BikeSoundControls.h"

#include "ride/Numeric.h"

#include <QLocale>

#include <cmath>

namespace pm::sound {

QString bikeSoundIcon(const BikeMix &mix, bool unavailable)
{
    if (unavailable)
        return QStringLiteral("speaker.badge.exclamationmark.fill");
    if (mix.enabled && mix.master > 0 && mix.loudestVoice() > 0)
        return QStringLiteral("speaker.wave.2.fill");
    return QStringLiteral("speaker.slash.fill");
}

QString levelPercent(double level)
{
    const QLocale locale;
    return locale.toString(level * 100, 'f', 0) + locale.percent();
}

QString hubDescription(HubVoice voice)
{
    switch (voice) {
    case HubVoice::stock: return QStringLiteral("Light, spaced pawl clicks");
    case HubVoice::chrisKing: return QStringLiteral("High, singing RingDrive buzz");
    case HubVoice::dtSwiss: return QStringLiteral("Crisp, hollow star ratchet");
    case HubVoice::hope: return QStringLiteral("Fast, bright alternating pawls");
    case HubVoice::onyx: return QStringLiteral("Silent sprag clutch");
    case HubVoice::philWood: return QStringLiteral("Round, low five-pawl chatter");
    }
    return {};
}

QString hubEngagementLine(HubVoice voice)
{
    if (voice == HubVoice::onyx)
        return QStringLiteral("No ratchet clicks");
    return QString::number(engagements(voice)) + QStringLiteral(" engagements / turn");
}

QString hubSymbol(HubVoice voice)
{
    return voice == HubVoice::onyx ? QStringLiteral("speaker.slash.fill") : QStringLiteral("waveform");
}

QString auditionSpeedText(double kmh)
{
    return QString::number(pm::numeric::truncated(kmh)) + QStringLiteral(" km/h");
}

} // namespace pm::sound
