#pragma once

#include "sound/BikeMix.h"
#include "sound/HubVoice.h"

#include <QString>

// The rules and texts of the bike-sound mixer, its speaker button and the freehub audition.
namespace pm::sound {

namespace soundtext {
inline const QString title = QStringLiteral("Bike sounds");
inline const QString overall = QStringLiteral("Overall");
inline const QString freehub = QStringLiteral("Freehub");
inline const QString drivetrain = QStringLiteral("Chain & brakes");
inline const QString tyres = QStringLiteral("Tyres");
inline const QString wind = QStringLiteral("Wind");
inline const QString desktop = QStringLiteral("Play bike sounds in Desktop HUD");
inline const QString unavailable =
    QStringLiteral("Audio output unavailable. Check your output device and toggle bike sounds back on.");
inline const QString note =
    QStringLiteral("Coach voice and traffic horns have their own controls. Bike sounds soften while your coach speaks.");
inline const QString restore = QStringLiteral("Restore defaults");
inline const QString buttonLabel = QStringLiteral("Bike sound settings");
inline const QString compactLabel = QStringLiteral("Sound");

// The freehub audition.
inline const QString freehubCaption = QStringLiteral("FREEHUB");
inline const QString listen = QStringLiteral("Listen");
inline const QString stop = QStringLiteral("Stop");
inline const QString listenHelp = QStringLiteral("Spin the wheel for six seconds. Change hub or speed while listening.");
inline const QString speedLabel = QStringLiteral("Coasting speed");
inline const QString checkOutput = QStringLiteral("Check your audio output, then try Listen again.");
inline const QString turnUp = QStringLiteral("Turn up bike sounds and freehub volume to listen.");
} // namespace soundtext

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

// The audition speed as shown: the km/h truncated to a whole number, then " km/h".
QString auditionSpeedText(double kmh);

} // namespace pm::sound
