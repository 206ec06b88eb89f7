/*
 * Drives the friends sheet from two sources: the online session's change signal and a single-shot
 * timer. A change runs followSession, which rebuilds the list and calendar when the social data
 * differ from the copy last shown, then followAccount, which compares the account with m_watched.
 * A newly watched account starts on the overview, with a tick at once and a background load of
 * routes. The planner and the detail page are given a pointer to m_tracks, so routes are added
 * through addTracks, which tells both.
 */
#include "socialui/FriendsPane.h"

#include "socialui/FriendsRules.h"
#include "socialui/RidePlanner.h"
#include "social/Multiplayer.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrackError.h"
#include "reallife/RealTrackStore.h"

namespace pm {

namespace {
// The pause between two refreshes, counted from the end of a tick, since the tick itself starts
// the timer again.
constexpr int refreshMs = 10000;
constexpr int busyPollMs = 100;
} // namespace

// The member m_clock is called for m_now because the parameter has been moved from by then; this
// relies on m_clock being declared before m_now. Without a session the pane points at its own
// m_heldSession.
FriendsPane::FriendsPane(Multiplayer *online, std::function<RideWorld()> world, std::function<double()> clock,
                         DetailSession *session, std::shared_ptr<const RealTrackStore> routes, QObject *parent)
    : QObject(parent), m_online(online), m_world(std::move(world)), m_clock(std::move(clock)),
      m_session(session ? session : &m_heldSession), m_routes(std::move(routes)), m_now(m_clock())
{
    m_timer.setTimerType(Qt::CoarseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FriendsPane::tick);
    connect(online, &Multiplayer::changed, this, &FriendsPane::followSession);
    // Remembered before the first rebuild, so that a later signal with the same data does not
    // build the lists again.
    m_shown = online->social();
    rebuild();
}

FriendsPane::~FriendsPane() = default;

void FriendsPane::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    // Forgetting the account makes followAccount treat a signed-in member as new, which gives the
    // fresh start on the overview. When the pane turns inactive both sides of its comparison are
    // empty and it returns early; a timer still running then ends in tick, which does nothing
    // without a watched account.
    m_watched.clear();
    emit activeChanged();
    followAccount();
}

FriendsPane::Content FriendsPane::content() const
{
    if (!m_online || !m_online->account().signedIn())
        return Content::signIn;
    if (m_online->account().guest())
        return Content::guest;
    // Data at hand win over a running request, so a refresh does not replace the pages with the
    // loading state.
    if (m_online->hasSocial())
        return Content::pages;
    return m_online->socialBusy() ? Content::loading : Content::unavailable;
}

// Checks the stored page against the present social data. A friend who is removed or a ride that
// is gone turns the answer into missing while m_page stays as it was.
FriendsPane::Page FriendsPane::page() const
{
    const auto social = m_online ? m_online->social() : std::nullopt;
    switch (m_page.kind) {
    case SocialPage::Kind::overview:
        return Page::overview;
    case SocialPage::Kind::plan:
        return Page::plan;
    case SocialPage::Kind::friendDetail:
        if (social && std::any_of(social->friends.begin(), social->friends.end(), [&](const OnlineFriend &f) {
                return f.username == m_page.payload && f.status == QStringLiteral("friend");
            }))
            return Page::friendDetail;
        return Page::missing;
    case SocialPage::Kind::event:
        if (social && std::any_of(social->rides.begin(), social->rides.end(),
                                  [&](const ScheduledRide &r) { return r.id == m_page.payload; }))
            return Page::event;
        return Page::missing;
    }
    return Page::overview;
}

QString FriendsPane::username() const
{
    const auto &social = m_online->social();
    return social ? QStringLiteral("@") + social->username : QString();
}

bool FriendsPane::noFriends() const
{
    return m_friends.rowCount() == 0;
}

bool FriendsPane::noRides() const
{
    return m_calendar.rowCount() == 0;
}

void FriendsPane::setHandle(const QString &text)
{
    if (text == m_handle)
        return;
    m_handle = text;
    emit changed();
}

bool FriendsPane::canAdd() const
{
    // Blanks or a lone "@" clean to an empty handle, which cannot be sent.
    return !friends::cleanHandle(m_handle).isEmpty() && !m_online->socialBusy();
}

bool FriendsPane::joinSwitchEnabled() const
{
    return friends::joinSwitch(m_online->lobby().participate(), m_online->stream().isPrivateRoom()).enabled;
}

QString FriendsPane::joinCaption() const
{
    return friends::joinSwitch(m_online->lobby().participate(), m_online->stream().isPrivateRoom()).caption;
}

void FriendsPane::addTracks(const RouteList &routes)
{
    for (const auto &route : routes) {
        // Null routes are skipped, and on equal ids the route that came first stays.
        if (route && std::none_of(m_tracks.begin(), m_tracks.end(), [&](const auto &t) { return t->id() == route->id(); }))
            m_tracks.append(route);
    }
    // Row texts depend on the known routes, so the rows are built again although the social data
    // are unchanged.
    rebuild();
    if (m_detail)
        m_detail->refresh();
    if (m_planner)
        m_planner->routesChanged();
}

void FriendsPane::loadRoutes()
{
    // A newer load makes an older one stale: it delivers nothing.
    m_routeLoad.cancel();
    const bool saved = m_routes != nullptr;
    // The reader and the store are captured by value, so the job does not touch the pane from its
    // own thread.
    const StoredRoutes stored = storedRoutes ? storedRoutes : [store = m_routes](const JobCancel &) {
        RouteList routes;
        for (const auto &route : store->list())
            routes.append(route);
        return routes;
    };
    m_routeLoad = m_jobs.post(
        [saved, stored](const JobCancel &cancel) {
            // Without a store no reader is called, not even a replaced one, and the sample is the
            // sole candidate.
            RouteList found = saved ? stored(cancel) : RouteList();
            // A sample that cannot be read is left out and the saved routes are still delivered.
            try {
                auto sample = loadGPXTrack(resourceURL(RealTrackSample::fileName), false);
                if (std::none_of(found.begin(), found.end(), [&](const auto &t) { return t->id() == sample->id(); }))
                    found.append(std::move(sample));
            } catch (const RealTrackException &) {
            } catch (const TrackFileException &) {
            }
            return found;
        },
        [this](JobOutcome<RouteList> found) {
            // The pane may have become inactive or the account may have gone while the job ran;
            // the result is then dropped.
            if (m_watched.isEmpty())
                return;
            RouteList candidates;
            // The session's route goes first, so addTracks keeps it over a saved route with the
            // same id.
            if (const RideWorld current = m_world(); current.isRoute())
                candidates.append(current.track());
            // A store that failed as a whole adds no routes.
            candidates.append(found.value.value_or(RouteList()));
            addTracks(candidates);
        });
}

void FriendsPane::setPage(const SocialPage &page)
{
    m_page = page;
    // The planner of an earlier visit stays until the next one opens, so the page leaving the
    // screen never sees it vanish.
    if (page.kind == SocialPage::Kind::plan) {
        // Handing the old planner to deleteLater keeps it alive until control is back in the event
        // loop, so a call still running inside it can finish.
        if (m_planner)
            m_planner.release()->deleteLater();
        QList<OnlineFriend> accepted;
        if (const auto &social = m_online->social()) {
            for (const OnlineFriend &f : social->friends) {
                if (f.status == QStringLiteral("friend"))
                    accepted << f;
            }
        }
        // The planner gets the time as a number read now, while the detail page below gets the
        // clock itself.
        m_planner = std::make_unique<RidePlanner>(m_online, accepted, m_world(), page.payload, &m_tracks, m_clock(),
                                                  m_routes);
        // The queued call lets the planner's signal return before the page changes.
        connect(m_planner.get(), &RidePlanner::finished, this, [this] {
            QMetaObject::invokeMethod(this, &FriendsPane::openOverview, Qt::QueuedConnection);
        });
    }
    if (page.kind == SocialPage::Kind::friendDetail || page.kind == SocialPage::Kind::event) {
        if (m_detail)
            m_detail.release()->deleteLater();
        // The old detail is already gone here, so a target that is not found leaves no detail at
        // all.
        if (const auto target = detailTarget(page)) {
            m_detail = std::make_unique<RideDetail>(m_online, m_session, *target, &m_tracks, m_clock, m_routes);
            connect(m_detail.get(), &RideDetail::leave, this, [this] {
                QMetaObject::invokeMethod(this, &FriendsPane::openOverview, Qt::QueuedConnection);
            });
        }
    }
    emit changed();
}

// Uses the same tests as page(), including that a friend must have been accepted, so both agree on
// whether the entry exists.
std::optional<RideDetail::Target> FriendsPane::detailTarget(const SocialPage &page) const
{
    const auto &social = m_online->social();
    if (!social || !page.payload)
        return std::nullopt;
    if (page.kind == SocialPage::Kind::friendDetail) {
        for (const OnlineFriend &f : social->friends) {
            if (f.username == *page.payload && f.status == QStringLiteral("friend"))
                return f;
        }
    }
    if (page.kind == SocialPage::Kind::event) {
        for (const ScheduledRide &r : social->rides) {
            if (r.id == *page.payload)
                return r;
        }
    }
    return std::nullopt;
}

void FriendsPane::openOverview()
{
    setPage(SocialPage::overview());
}

void FriendsPane::openPlan(const QString &username)
{
    setPage(SocialPage::plan(username.isEmpty() ? std::nullopt : std::optional<QString>(username)));
}

void FriendsPane::openFriend(const QString &username)
{
    setPage(SocialPage::friendPage(username));
}

void FriendsPane::openEvent(const QString &rideID)
{
    setPage(SocialPage::event(rideID));
}

void FriendsPane::followSession()
{
    // The lists are rebuilt only when the friends data itself changed.
    if (m_online->social() != m_shown) {
        m_shown = m_online->social();
        rebuild();
        // The open friend or ride as the new lists tell it.
        if (m_detail) {
            // There is no target on other pages or once the entry is gone; the detail then keeps
            // the one it had.
            if (const auto target = detailTarget(m_page))
                m_detail->setTarget(*target);
        }
    }
    followAccount();
}

void FriendsPane::followAccount()
{
    // Sent before the early return below, because content, canAdd and the join texts are read live
    // from the session and may differ even for the same account.
    emit changed();
    const bool member = m_online->account().signedIn() && !m_online->account().guest();
    const QString account = member && m_active ? m_online->account().identity()->id : QString();
    // The same account keeps its page, its timer and its route load.
    if (account == m_watched)
        return;
    m_watched = account;
    m_timer.stop();
    if (account.isEmpty())
        return;
    setPage(SocialPage::overview());
    // Even with no delay the tick runs from the event loop, after this call has returned.
    m_timer.start(0);
    loadRoutes();
}

void FriendsPane::tick()
{
    if (m_watched.isEmpty())
        return;
    // The first refresh waits for one already running.
    if (m_online->socialBusy())
        return m_timer.start(busyPollMs);
    m_now = m_clock();
    // No operation of the rider's: the rider's message stays on the error line.
    m_online->refreshInBackground();
    // The rows depend on m_now as well as on the data: a ride 905 s ahead is outside the join
    // window and 10 s later, at 895 s, inside it.
    rebuild();
    m_timer.start(refreshMs);
}

void FriendsPane::sessionChanged()
{
    if (m_detail)
        m_detail->sessionMayHaveChanged();
}

void FriendsPane::refresh()
{
    m_online->refreshFriends();
}

void FriendsPane::sendRequest()
{
    const QString u = friends::cleanHandle(m_handle);
    if (u.isEmpty() || m_online->socialBusy())
        return;
    // Marks the request whose answer counts; an answer for another name is ignored.
    m_pendingRequest = u;
    // The answer may come after the pane is gone, hence the guarded pointer.
    QPointer<FriendsPane> self(this);
    m_online->requestFriend(u, [self, u](bool ok) {
        if (!self || self->m_pendingRequest != u)
            return;
        self->m_pendingRequest.reset();
        // The field is emptied only if it still holds the name that was sent. Text typed meanwhile
        // stays, and so does the name after a failure.
        if (ok && friends::cleanHandle(self->m_handle) == u)
            self->setHandle(QString());
    });
}

void FriendsPane::accept(const QString &username)
{
    m_online->acceptFriend(username);
}

void FriendsPane::decline(const QString &username)
{
    m_online->declineFriend(username);
}

void FriendsPane::cancelRequest(const QString &username)
{
    m_online->removeFriend(username);
}

// Only stores the name for the question; the removal is sent by confirmRemove.
void FriendsPane::askRemove(const QString &username)
{
    m_removing = username;
    emit changed();
}

void FriendsPane::confirmRemove()
{
    // Copied before the reset, which closes the question first. A second confirmation finds no
    // name and sends nothing.
    const auto username = m_removing;
    m_removing.reset();
    emit changed();
    if (username)
        m_online->removeFriend(*username);
}

void FriendsPane::keepFriend()
{
    m_removing.reset();
    emit changed();
}

// Needs m_tracks and m_now to be up to date. Without social data both models are emptied, and the
// signal follows them because noFriends and noRides read their row counts.
void FriendsPane::rebuild()
{
    const auto &social = m_online->social();
    m_friends.setEntries(social ? social->friends : QList<OnlineFriend>(), m_tracks);
    m_calendar.setRides(social ? social->rides : QList<ScheduledRide>(), m_tracks, m_now);
    emit changed();
}

} // namespace pm
