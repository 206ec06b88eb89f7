/*
 * Turns one snapshot of the ride and its room into the rows and texts of the group card. update()
 * stores the snapshot, rebuilds the rider rows and emits changed(); the text getters then derive
 * their values from the stored snapshot on each read, through the rules in pm::onlinehud. Values
 * taken from the room state are empty or false while there is none.
 */
#include "socialui/OnlineHudModel.h"

#include "socialui/OnlineHudRules.h"
#include "socialui/SocialUiTexts.h"
#include "ui/Palette.h"

#include <algorithm>

namespace pm {

void OnlineHudModel::update(const OnlineHudInput &input)
{
    // Stored first: position() and the rules below read m_in, not the argument.
    m_in = input;
    // The card is fed every frame: rows keep their place by rider, so a row's cheer button
    // outlives the updates of its figures and a rider who passes another moves.
    QList<QVariantMap> rows;
    // Without a room state the list stays empty, so setRows() also clears rows left by an earlier
    // snapshot.
    if (m_in.state) {
        for (const OnlineRider &r : onlinehud::nearby(m_in.riders, position(), m_in.world))
            rows << QVariantMap{{QStringLiteral("riderId"), r.id},
                                {QStringLiteral("name"), r.name},
                                {QStringLiteral("shirt"), ui::Palette::colour(onlinehud::shirtColor(r.green, r.color))},
                                {QStringLiteral("demo"), r.demo},
                                {QStringLiteral("watts"), onlinehud::wattsText(r.watts)},
                                {QStringLiteral("gap"), onlinehud::gapText(onlinehud::gap(r.distance, position(), m_in.world))},
                                {QStringLiteral("cheerLabel"), socialuitext::cheer + r.name}};
    }
    // Rows go in before the signal, because showsRiders() reads their count when changed() is
    // handled.
    m_riders.setRows(rows);
    emit changed();
}

double OnlineHudModel::position() const
{
    return onlinehud::coursePosition(m_in.routeOffset, m_in.distance, m_in.world);
}

QString OnlineHudModel::icon() const
{
    return onlinehud::headerIcon(m_in.banded, m_in.test);
}

QString OnlineHudModel::title() const
{
    return onlinehud::title(m_in.privateRoom, m_in.roomLabel);
}

QString OnlineHudModel::count() const
{
    return m_in.state ? onlinehud::countText(m_in.state->count, route()) : QString();
}

QString OnlineHudModel::waiting() const
{
    return onlinehud::waitingLine(m_in.reconnecting);
}

QString OnlineHudModel::routeLeft() const
{
    return onlinehud::routeLeft(m_in.world.lapLength(), position());
}

bool OnlineHudModel::mapAvailable() const
{
    // The room state may leave this flag unset, which counts as not available.
    return m_in.state && m_in.state->mapAvailable.value_or(false);
}

QString OnlineHudModel::mapLabel() const
{
    return onlinehud::mapLabel(mapAvailable(), m_in.located);
}

QString OnlineHudModel::jersey() const
{
    return m_in.state ? onlinehud::jerseyTitle(m_in.state->green, m_in.state->leader) : QString();
}

QString OnlineHudModel::best() const
{
    return m_in.state ? onlinehud::bestText(m_in.state->best) : QString();
}

QString OnlineHudModel::sprint() const
{
    // Takes lapPosition because sprintRow() needs a place within the lap, while position() grows
    // past the lap length on a built-in world.
    return onlinehud::sprintRow(m_in.lapPosition, m_in.world.lapLength(), m_in.sprintRunning).text;
}

bool OnlineHudModel::inGate() const
{
    return onlinehud::sprintRow(m_in.lapPosition, m_in.world.lapLength(), m_in.sprintRunning).inGate;
}

QString OnlineHudModel::last() const
{
    return m_in.state ? onlinehud::lastText(m_in.state->last) : QString();
}

} // namespace pm
