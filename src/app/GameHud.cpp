/*
 * Feeds the HUD from the ride session. Signals from the game, the sheets and the messages all end
 * in one refresh, which builds two fresh snapshots: one for the HUD's content, passed along with
 * the ride, and one for deciding which layers show. Because both are rebuilt whole, no field can
 * linger from an earlier state. Rider tags are computed in the same pass from the scene view.
 */
#include "app/Game.h"

#include "app/RideMessages.h"

#include "hud/HudModel.h"
#include "hud/RideLayers.h"
#include "scene/gl/RideSceneView.h"
#include "social/Multiplayer.h"

namespace pm::app {

// The sheets and messages must exist before this runs, since their signals are connected here.
// Nothing is pushed yet; the models are first filled by the next refresh.
void Game::wireHud()
{
    m_hud = new pm::hud::HudModel(this);
    m_layers = new pm::hud::RideLayers(this);
    for (auto signal : {&Game::changed, &Game::desktopActiveChanged})
        connect(this, signal, this, &Game::refreshHud);
    for (auto signal : {&GameSheets::panelChanged, &GameSheets::careerTabChanged})
        connect(m_sheets.get(), signal, this, &Game::refreshHud);
    for (auto signal : {&RideMessages::problemChanged, &RideMessages::feedbackChanged})
        connect(m_messages.get(), signal, this, &Game::refreshHud);
}

void Game::refreshHud()
{
    pm::hud::HudSession session;
    session.spinningUp = m_controls->spinningUp();
    session.drafting = m_loop->drafting();
    session.onlineRiding = m_services.online->stream().riding();
    session.canRideOnline = m_services.online->lobby().canRideOnline();
    session.tags = riderTags();
    session.sprintBeatsRecord = sprintBeatsRecord();
    session.preview = m_state.preview;
    session.paused = m_controls->paused();
    session.minimal = m_controls->minimal();
    session.usesControl = m_state.usesControl;
    session.ghost = shownGhost();
    m_hud->update(m_ride, session);

    pm::hud::OverlayState overlay;
    overlay.desktopActive = m_state.desktopActive;
    overlay.panelOpen = m_sheets->panel().has_value();
    // panel() is optional, so the comparison is false when no panel is open. The tab below is read
    // independently and does not tell whether the career panel is open.
    overlay.careerPanel = m_sheets->panel() == Sheet::Career;
    overlay.garageTab = m_sheets->careerTab() == CareerTab::Garage;
    overlay.result = m_result.has_value();
    overlay.usesControl = m_state.usesControl;
    overlay.spinningUp = m_controls->spinningUp();
    overlay.paused = m_controls->paused();
    overlay.minimal = m_controls->minimal();
    overlay.feedback = m_messages->feedback().has_value();
    overlay.problem = m_messages->problem().has_value();
    m_layers->update(overlay);
}

// The name tags of the online riders in the scene, on the HUD's canvas: the scene view fills the
// window as the HUD does, and the canvas is the window divided by the HUD's scale.
QList<pm::hud::RiderTag> Game::riderTags() const
{
    QList<pm::hud::RiderTag> out;
    pm::RideSceneView *view = sceneView();
    if (!view || !m_services.online->stream().riding() || m_state.preview)
        return out;
    const double scale = pm::hud::HudModel::canvasScale(view->width(), view->height());
    // Written as a negation so that NaN is rejected as well as zero and negatives, before the
    // divisions below. A 1920 by 1080 view at scale 1.5 gives a 1280 by 720 canvas.
    if (!(scale > 0))
        return out;
    // True while the index points at an existing block: with 5 blocks, 0 to 4 qualify, and -1 or 5
    // do not.
    const bool blockCard = m_ride.index >= 0 && m_ride.index < m_ride.blocks.size();
    for (const pm::RideSceneView::Tag &tag :
         view->riderTags(blockCard, view->width() / scale, view->height() / scale))
        out.append({tag.id, tag.name, tag.color, tag.point});
    return out;
}

} // namespace pm::app
