#include "app/Game.h"

#include "hud/HudModel.h"
#include "hud/RideLayers.h"

namespace pm::app {

void Game::wireHud()
{
    m_hud = new pm::hud::HudModel(this);
    m_layers = new pm::hud::RideLayers(this);
    for (auto signal : {&Game::changed, &Game::pausedChanged, &Game::minimalChanged, &Game::spinningUpChanged,
                        &Game::panelChanged, &Game::careerTabChanged, &Game::desktopActiveChanged,
                        &Game::problemChanged, &Game::feedbackChanged})
        connect(this, signal, this, &Game::refreshHud);
}

void Game::refreshHud()
{
    pm::hud::HudSession session;
    session.spinningUp = m_spinningUp;
    session.drafting = m_drafting;
    session.onlineRiding = m_services.online->riding();
    session.sprintBeatsRecord = sprintBeatsRecord();
    session.preview = m_preview;
    session.paused = m_paused;
    session.minimal = minimal();
    session.usesControl = m_usesControl;
    session.ghost = shownGhost();
    m_hud->update(m_ride, session);

    pm::hud::OverlayState overlay;
    overlay.desktopActive = m_desktopActive;
    overlay.panelOpen = m_panel.has_value();
    overlay.careerPanel = m_panel == Panel::career;
    overlay.garageTab = m_careerTab == CareerTab::garage;
    overlay.result = m_result.has_value();
    overlay.usesControl = m_usesControl;
    overlay.spinningUp = m_spinningUp;
    overlay.paused = m_paused;
    overlay.minimal = minimal();
    overlay.feedback = m_feedback.has_value();
    overlay.problem = m_problem.has_value();
    m_layers->update(overlay);
}

void Game::dismissProblem() { setProblem(std::nullopt); }

} // namespace pm::app
