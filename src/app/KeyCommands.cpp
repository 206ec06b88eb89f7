/*
 * Turns one key press in the ride window into a call on the game or the desktop hook, and tells
 * the caller through the return value whether the key was used up. The checks run from broad to
 * narrow: sheets and focus, modifiers, Escape, an open panel or result, and last two switches for
 * the keys of a plain ride. A branch that returns true without acting still swallows its key. No
 * state is kept here; every decision reads the game and the context afresh.
 */
#include "app/KeyCommands.h"

#include "app/Game.h"
#include "app/RideMessages.h"
#include "app/Texts.h"

#include <QKeyEvent>

namespace pm::app {

bool handleRideKey(Game &game, const QKeyEvent &event, const KeyContext &context, const KeyActions &actions)
{
    if (game.desktopActive() || context.exportSheetOpen || context.windowSheetOpen || !context.rideViewFocused)
        return false;
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = event.key();
    // Escape ends a ride that uses control before the window test below, so it works from a window
    // other than the main one too, as long as the checks above let it through.
    if (key == Qt::Key_Escape && game.usesControl()) {
        game.finishRide();
        return true;
    }
    if (!context.fromMainWindow)
        return false;

    const bool sheet = game.sheets().panel().has_value();
    const bool result = game.hasResult();
    if (key == Qt::Key_Escape) {
        // Escape peels off one layer per press: a career sheet goes first even when a result lies
        // under it, then the result, then another sheet, then the minimal view. With none of these
        // up it opens the setup sheet.
        if (sheet && *game.sheets().panel() == Sheet::Career)
            game.sheets().closePanel();
        else if (result)
            game.newRide();
        else if (sheet)
            game.sheets().closePanel();
        else if (game.controls().minimal())
            game.controls().setMinimal(false);
        else
            game.sheets().openPanel(Sheet::Setup);
        return true;
    }
    // Past Escape, an open sheet or a result leaves the key unconsumed, so Space or F cannot act
    // on the ride behind it.
    if (sheet || result)
        return false;

    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        game.controls().shift(+1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Left:
        game.controls().shift(-1);
        return true;
    default:
        break;
    }

    // Held keys repeat: effort and shifting follow each repeat, while toggles and one-time actions
    // skip it, or holding H would flip the minimal view back and forth. The repeat is still
    // consumed.
    const bool repeat = event.isAutoRepeat();
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        game.controls().shift(+1);
        return true;
    case Qt::Key_Minus:
        game.controls().shift(-1);
        return true;
    case Qt::Key_W:
        game.controls().adjustEffort(+10);
        return true;
    case Qt::Key_S:
        game.controls().adjustEffort(-10);
        return true;
    case Qt::Key_Space:
        if (!repeat)
            game.controls().togglePause();
        return true;
    case Qt::Key_T:
        if (!repeat) {
            const bool on = !game.controls().trafficEnabled();
            game.controls().setTraffic(on);
            game.messages().setFeedback(!on ? texts::trafficOff()
                                            : game.preview() ? texts::trafficOnIdle() : texts::trafficOn());
        }
        return true;
    case Qt::Key_A:
        if (!repeat && context.trafficPassing)
            game.controls().reportTraffic(context.trafficPassId);
        return true;
    case Qt::Key_P:
        game.sheets().setShowBikes(false);
        game.sheets().setCareerTab(CareerTab::Overview);
        game.sheets().openPanel(Sheet::Career);
        return true;
    case Qt::Key_L:
        game.sheets().openPanel(Sheet::Online);
        return true;
    case Qt::Key_J:
        game.sheets().openPanel(Sheet::Friends);
        return true;
    case Qt::Key_R:
        if (game.preview())
            game.sheets().openPanel(Sheet::Worlds);
        return true;
    case Qt::Key_I:
        if (!repeat && game.preview())
            game.sheets().openPanel(Sheet::RealLife);
        return true;
    case Qt::Key_V:
        if (!repeat && context.rideIsRoute)
            game.setExpandedMap(!game.expandedMap());
        return true;
    case Qt::Key_G:
        // G and B open the same garage tab and differ only in this flag, so each sets it outright
        // instead of relying on what the last key left.
        game.sheets().setShowBikes(false);
        game.sheets().setCareerTab(CareerTab::Garage);
        game.sheets().openPanel(Sheet::Career);
        return true;
    case Qt::Key_B:
        game.sheets().setShowBikes(true);
        game.sheets().setCareerTab(CareerTab::Garage);
        game.sheets().openPanel(Sheet::Career);
        return true;
    case Qt::Key_O:
        if (!repeat && actions.enterDesktop)
            actions.enterDesktop(actions.context);
        return true;
    case Qt::Key_M:
        game.sheets().openPanel(Sheet::Setup);
        return true;
    case Qt::Key_D:
        game.sheets().openPanel(Sheet::Devices);
        return true;
    case Qt::Key_H:
        if (!repeat)
            game.controls().setMinimal(!game.controls().minimal());
        return true;
    case Qt::Key_C:
        if (!repeat)
            game.controls().cycleCamera();
        return true;
    case Qt::Key_N:
        if (!repeat && game.controls().live())
            game.controls().skipBlock();
        return true;
    case Qt::Key_F:
        if (!repeat)
            game.finishRide();
        return true;
    default:
        return false;
    }
}

} // namespace pm::app
