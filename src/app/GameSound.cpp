/*
 * Hands out the bike sound, which the services still own.
 */
#include "app/Game.h"

#include "sound/BikeAudio.h"

namespace pm::app {

pm::sound::BikeAudio *Game::bikeAudioObject() const { return m_services.bikeAudio.get(); }

} // namespace pm::app
