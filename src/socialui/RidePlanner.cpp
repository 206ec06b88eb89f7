/*
 * Gathers the inputs for one ride invitation and hands them to the online object when the ride is
 * scheduled. Setters store a value and emit the shared changed signal, after which bound views
 * reread the derived texts, counts and indexes. The course menu is one flat index, built-in worlds
 * first and then the routes of the shared list, and several methods depend on that order. Ticks
 * and search text reach the friend list only through refreshRows, so code that alters either has
 * to call it.
 */
#include "socialui/RidePlanner.h"

#include "library/Sheet.h"
#include "reallife/RealTrack.h"
#include "social/SocialClient.h"
#include "socialui/PlannerTimes.h"
#include "socialui/RoutePreview.h"
#include "social/Multiplayer.h"
#include "socialui/SocialUiTexts.h"

#include <QDateTime>

#include <cmath>

namespace pm {

namespace {
constexpr qsizetype maxInvitees = 32;
}

void InviteeModel::setRows(const QList<OnlineFriend> &rows, const QSet<QString> &invitees, bool full)
{
    // Rows, ticks and the full flag change inside one model reset, so a view cannot pair new rows
    // with old ticks.
    beginResetModel();
    m_rows = rows;
    m_invitees = invitees;
    m_full = full;
    endResetModel();
}

int InviteeModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant InviteeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const OnlineFriend &f = m_rows.at(index.row());
    const bool selected = m_invitees.contains(f.username);
    switch (role) {
    case UsernameRole: return f.username;
    case NameRole: return f.name;
    case SelectedRole: return selected;
    // With the list full, unticked rows are disabled, but ticked ones stay enabled so that a place
    // can be freed again.
    case EnabledRole: return selected || !m_full;
    default: return {};
    }
}

QHash<int, QByteArray> InviteeModel::roleNames() const
{
    return {{UsernameRole, "username"}, {NameRole, "name"}, {SelectedRole, "selected"}, {EnabledRole, "rowEnabled"}};
}

// A given username starts out ticked. The route list is held as a plain pointer and not owned, so
// it must outlive this object. The closing refreshRows fills the model, which would otherwise stay
// empty until the first search or tick.
RidePlanner::RidePlanner(Multiplayer *online, const QList<OnlineFriend> &friends, const RideWorld &initial,
                         const std::optional<QString> &username, RouteList *tracks, double now,
                         std::shared_ptr<const RealTrackStore> routes,
                         QObject *parent)
    : QObject(parent), m_online(online), m_friends(friends), m_initial(initial), m_tracks(tracks),
      m_startsAt(plannertimes::initialStart(now)),
      m_import(std::nullopt, std::move(routes), [this](const std::shared_ptr<const RealTrack> &route) { addImportedRoute(route); })
{
    if (username)
        m_invitees.insert(*username);
    // canSend depends on the online object's busy state, so its changes are passed on as changes
    // of this page.
    if (online)
        connect(online, &Multiplayer::changed, this, &RidePlanner::changed);
    refreshRows();
}

void RidePlanner::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

bool RidePlanner::titleTooLong() const
{
    return plannertimes::titleTooLong(m_title);
}

bool RidePlanner::canSend() const
{
    return plannertimes::titleSendable(m_title) && !(m_online && m_online->socialBusy()) && !m_sending;
}

QString RidePlanner::sendLabel() const
{
    return plannertimes::sendLabel(selectedInvitees().size());
}

void RidePlanner::setStartsAt(double seconds)
{
    // The finite check also stops NaN, which compares unequal even to itself and would slip past
    // the equality test.
    if (!std::isfinite(seconds) || seconds == m_startsAt)
        return;
    m_startsAt = seconds;
    emit changed();
}

QString RidePlanner::startDate() const
{
    return plannertimes::localDate(m_startsAt);
}

QString RidePlanner::startTime() const
{
    return plannertimes::localTime(m_startsAt);
}

QString RidePlanner::zone() const
{
    return plannertimes::zoneAbbreviation(m_startsAt);
}

// Worlds come first and routes second, matching courseIndex, setCourseIndex and sectionAt.
// Changing the order here means changing all of them.
QStringList RidePlanner::courses() const
{
    QStringList out;
    for (const RideWorld &w : RideWorld::allCases())
        out << w.name();
    for (const auto &t : *m_tracks)
        out << t->name();
    return out;
}

int RidePlanner::worldCount() const
{
    return int(RideWorld::allCases().size());
}

QString RidePlanner::sectionAt(int index) const
{
    if (index == 0)
        return socialuitext::virtualWorlds;
    if (index == worldCount() && !m_tracks->empty())
        return sheetTitle(Sheet::RealLife);
    return {};
}

RideWorld RidePlanner::course() const
{
    // Until the user picks or imports a course, the one given at construction applies.
    return m_choice.value_or(m_initial);
}

// Finds the course in the order of courses(). With 3 worlds and 2 routes, the second route gives 3
// + 1 = 4. Routes are matched by id, so another record of the same route still finds its row. The
// result is -1 when the course is in neither list.
int RidePlanner::courseIndex() const
{
    const RideWorld c = course();
    const int world = int(RideWorld::allCases().indexOf(c));
    if (world >= 0)
        return world;
    for (qsizetype i = 0; i < m_tracks->size(); ++i) {
        if (c.track() && m_tracks->at(i)->id() == c.track()->id())
            return worldCount() + int(i);
    }
    return -1;
}

// The inverse of courseIndex: with 3 worlds, index 4 picks route 4 - 3 = 1. A negative index or
// one past the last route changes nothing and emits nothing.
void RidePlanner::setCourseIndex(int index)
{
    const auto worlds = RideWorld::allCases();
    if (index >= 0 && index < worlds.size())
        m_choice = worlds.at(index);
    else if (index >= worlds.size() && index - worlds.size() < m_tracks->size())
        m_choice = RideWorld::route(m_tracks->at(index - worlds.size()));
    else
        return;
    // Agreement to share the name applied to the previous course, so a new pick starts with it
    // off.
    m_shareName = false;
    emit changed();
}

QString RidePlanner::courseTitle() const
{
    return routepreview::title(course());
}

QVariant RidePlanner::courseWorld() const
{
    return QVariant::fromValue(course());
}

void RidePlanner::setShareName(bool on)
{
    if (on == m_shareName)
        return;
    m_shareName = on;
    emit changed();
}

void RidePlanner::setTogether(bool on)
{
    if (on == m_together)
        return;
    m_together = on;
    emit changed();
}

void RidePlanner::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    refreshRows();
    emit changed();
}

// Walks the friend list, so the result follows its order and omits a ticked username that is not
// among the friends. The count can therefore be smaller than m_invitees.
QStringList RidePlanner::selectedInvitees() const
{
    QStringList out;
    for (const OnlineFriend &f : m_friends) {
        if (m_invitees.contains(f.username))
            out << f.username;
    }
    return out;
}

QString RidePlanner::inviteCount() const
{
    return QStringLiteral("%1 / %2").arg(selectedInvitees().size()).arg(maxInvitees);
}

QString RidePlanner::note() const
{
    return isRoute() ? socialuitext::routeInviteNote : socialuitext::worldNote;
}

void RidePlanner::setStart(const QString &date, const QString &time)
{
    setStartsAt(plannertimes::fromLocal(date, time));
}

void RidePlanner::startInFiveMinutes()
{
    setStartsAt(plannertimes::startInFiveMinutes(QDateTime::currentMSecsSinceEpoch() / 1000.0));
}

void RidePlanner::toggleInvitee(const QString &username)
{
    // remove() returns false when the name was not in the set, which is the case where it has to
    // be added.
    if (!m_invitees.remove(username))
        m_invitees.insert(username);
    refreshRows();
    emit changed();
}

void RidePlanner::addImportedRoute(const std::shared_ptr<const RealTrack> &route)
{
    if (!route)
        return;
    // This list is shared with the code that supplied it, so an appended route shows up there too.
    // A known id adds no second row, yet the delivered record still becomes the choice.
    const bool known = std::any_of(m_tracks->begin(), m_tracks->end(),
                                   [&](const auto &t) { return t->id() == route->id(); });
    if (!known)
        m_tracks->append(route);
    m_choice = RideWorld::route(route);
    m_shareName = false;
    emit changed();
}

void RidePlanner::refreshRows()
{
    const QLocale locale = QLocale::system();
    QList<OnlineFriend> visible;
    for (const OnlineFriend &f : m_friends) {
        if (m_search.isEmpty() || locale.toLower(f.username).contains(locale.toLower(m_search))
            || locale.toLower(f.name).contains(locale.toLower(m_search)))
            visible << f;
    }
    // The full flag counts every ticked friend, including those the search hides, so narrowing the
    // search cannot re-enable rows. Hidden ticks stay in m_invitees.
    m_model.setRows(visible, m_invitees, selectedInvitees().size() >= maxInvitees);
}

void RidePlanner::schedule()
{
    if (m_sending || !m_online)
        return;
    // Set before the request goes out, so that a callback run at once would still leave the flag
    // cleared. It also makes a second call return early.
    m_sending = true;
    emit changed();
    const QString title = m_title.trimmed();
    const RideWorld world = course();
    // An empty name goes out unless the user agreed to share it.
    const QString routeName = m_shareName ? courseTitle() : QString();
    const double start = m_startsAt;
    const bool band = m_together;
    const QStringList invitees = selectedInvitees();
    // The page may be closed before the answer arrives. The guarded pointer turns null then, and
    // the callback returns without touching it.
    QPointer<RidePlanner> self(this);
    // The session reloads the friends data after an acknowledged plan.
    m_online->scheduleRide(title, world, routeName, start, band, invitees, [self](bool ok) {
        if (!self)
            return;
        self->m_sending = false;
        emit self->changed();
        if (ok)
            emit self->finished();
    });
}

} // namespace pm
