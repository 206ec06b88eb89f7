#include "app/Game.h"

#include "hud/HudModel.h"

namespace pm::app {

void Game::refreshHud()
{
    pm::hud::HudSession session;
    session.spinningUp = m_spinningUp;
    session.drafting = m_drafting;
    session.onlineRiding = m_services.online->riding;
    session.sprintBeatsRecord = sprintBeatsRecord();
    session.preview = m_preview;
    session.paused = m_paused;
    session.minimal = minimal();
    session.ghost = shownGhost();
    m_hud->update(m_ride, session);
}

} // namespace pm::app
