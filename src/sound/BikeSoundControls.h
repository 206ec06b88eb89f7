#pragma once

#include "sound/BikeMix.h"
#include "sound/HubVoice.h"

#include <QString>

// The rules of the bike-sound mixer, its speaker button and the freehub audition.
namespace pm::sound {

// The speaker symbol of the bike-sound button: the exclamation speaker while the output has
// failed, the sounding speaker when the ride would be heard (switched on, overall level above 0
// and at least one voice above 0), else the struck-out speaker.
QString bikeSoundIcon(const BikeMix &mix, bool unavailable);

// A level as a whole percentage in the user's locale ("65%").
QString levelPercent(double level);

// The freehub audition's line for a hub: its description, its engagement line and its symbol.
QString hubDescription(HubVoice voice);
QString hubEngagementLine(HubVoice voice);
QString hubSymbol(HubVoice voice);

// The audition speed as shown: the km/h truncated to a whole number ("30 km/h").
QString auditionSpeedText(double kmh);

} // namespace pm::sound
