#include "socialui/OnlineHudModel.h"

#include "socialui/OnlineHudRules.h"
#include "socialui/SocialUiTexts.h"

#include <algorithm>

namespace pm {

void OnlineHudModel::update(const OnlineHudInput &input)
{
    m_in = input;
    QList<OnlineRider> rows = m_in.state ? onlinehud::nearby(m_in.riders, position(), m_in.world) : QList<OnlineRider>();
    // The card is fed every frame: the rows are rebuilt only when other riders take them, so a
    // row's cheer button outlives the updates of its figures.
    const auto sameRiders = [&] {
        return rows.size() == m_rows.size()
            && std::equal(rows.begin(), rows.end(), m_rows.begin(), [](const OnlineRider &a, const OnlineRider &b) {
                   return a.id == b.id;
               });
    };
    if (sameRiders()) {
        m_rows = std::move(rows);
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    } else {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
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

int OnlineHudModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OnlineHudModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const OnlineRider &r = m_rows.at(index.row());
    switch (role) {
    case RiderIdRole: return r.id;
    case NameRole: return r.name;
    case ShirtRole: return onlinehud::shirtColor(r.green, r.color);
    case DemoRole: return r.demo;
    case WattsRole: return onlinehud::wattsText(r.watts);
    case GapRole: return onlinehud::gapText(onlinehud::gap(r.distance, position(), m_in.world));
    case CheerLabelRole: return socialuitext::cheer + r.name;
    default: return {};
    }
}

QHash<int, QByteArray> OnlineHudModel::roleNames() const
{
    return {{RiderIdRole, "riderId"}, {NameRole, "name"}, {ShirtRole, "shirt"}, {DemoRole, "demo"},
            {WattsRole, "watts"}, {GapRole, "gap"}, {CheerLabelRole, "cheerLabel"}};
}

} // namespace pm
