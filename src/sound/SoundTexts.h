/*
 * Holds the fixed texts of the sound controls as one macro list of name and text, which each user
 * expands with a macro of its own. The list is expanded below into the texts namespace and in the
 * SoundText class into its QML properties, so a new row reaches both. Each row but the last must
 * end in a backslash, and a comment between rows must be a block comment, since a line comment
 * would swallow the rows joined after it.
 */
#pragma once

#include "base/TextList.h"

// The bike sound controls' and the freehub audition's fixed texts.
#define PM_SOUND_TEXTS(X) \
    X(bikeSounds, "Bike sounds") \
    X(overall, "Overall") \
    X(freehub, "Freehub") \
    X(drivetrain, "Chain & brakes") \
    X(tyres, "Tyres") \
    X(wind, "Wind") \
    X(playOnDesktop, "Play bike sounds in Desktop HUD") \
    X(outputUnavailable, "Audio output unavailable. Check your output device and toggle bike sounds back on.") \
    X(otherControls, "Coach voice and traffic horns have their own controls. Bike sounds soften while your coach speaks.") \
    X(restoreDefaults, "Restore defaults") \
    X(soundSettings, "Bike sound settings") \
    X(sound, "Sound") \
    X(freehubCaption, "FREEHUB") \
    X(auditionHelp, "Spin the wheel for six seconds. Change hub or speed while listening.") \
    X(coastingSpeed, "Coasting speed") \
    X(listen, "Listen") \
    X(stopListening, "Stop") \
    X(checkOutput, "Check your audio output, then try Listen again.") \
    X(turnUpToListen, "Turn up bike sounds and freehub volume to listen.") \
    /* The freehub audition's line for each hub, its engagements and the coasting speed. */ \
    X(stockHubSound, "Light, spaced pawl clicks") \
    X(chrisKingSound, "High, singing RingDrive buzz") \
    X(dtSwissSound, "Crisp, hollow star ratchet") \
    X(hopeSound, "Fast, bright alternating pawls") \
    X(onyxSound, "Silent sprag clutch") \
    X(philWoodSound, "Round, low five-pawl chatter") \
    X(noRatchet, "No ratchet clicks") \
    X(engagementsPerTurn, "%1 engagements / turn") \
    X(auditionSpeed, "%1 km/h")

namespace pm::sound::texts {
// The rows with %1 keep the placeholder here; the number has to be put in where the text is used.
PM_SOUND_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::sound::texts
