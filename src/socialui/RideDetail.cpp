/*
 * Backs one page about a friend or a scheduled ride. Getters work out their values on read from
 * the target, the session, the route list and the clock, so the shared changed signal is what
 * makes the page read them again, and it also refills the three list models. The controls come
 * from state(), which gathers the facts, and rideDetailControls, which turns them into flags.
 * Joining is asynchronous: startJoin sends the request, the reply is checked against the session
 * as it is by then, and only a join that passes is offered onward.
 */
#include "socialui/RideDetail.h"

#include "reallife/RealTrack.h"
#include "social/RouteTitle.h"
#include "social/SocialClient.h"
#include "socialui/FriendsRules.h"
#include "socialui/PlannerTimes.h"
#include "socialui/RoutePreview.h"
#include "socialui/SocialUiTexts.h"

#include <QVariantMap>

namespace pm {

namespace {
// Every role present, so a delegate's required properties always get a value.
QVariantMap line(const QString &text, LineStyle style, const QString &key = {})
{
    // Callers overwrite symbol, name, answer and going with insert() where a row needs them.
    return {{QStringLiteral("text"), text},  {QStringLiteral("style"), int(style)},   {QStringLiteral("symbol"), QString()},
            {QStringLiteral("name"), QString()}, {QStringLiteral("answer"), QString()}, {QStringLiteral("going"), false},
            {QStringLiteral("key"), key}};
}
} // namespace

// Depends on nothing but the state passed in. A flag that enables a control is true only if the
// control is also shown, because each one builds on the flag before it.
RideDetailControls rideDetailControls(const RideDetailState &s)
{
    using namespace socialuitext;
    RideDetailControls c;
    c.cancel = s.event && s.rsvp == QStringLiteral("host");
    c.cancelEnabled = c.cancel && !s.busy;
    c.answers = s.event && s.rsvp != QStringLiteral("host");
    if (c.answers) {
        const bool isGoing = s.rsvp == QStringLiteral("going");
        const bool isDeclined = s.rsvp == QStringLiteral("declined");
        c.goingTitle = isGoing ? goingChecked : going;
        c.goingAccent = isGoing;
        // The button for the answer already given is disabled, so only a change can be sent. With
        // "pending" neither matches and both are enabled unless a social operation runs.
        c.goingEnabled = !isGoing && !s.busy;
        c.declineTitle = isDeclined ? declined : decline;
        c.declineEnabled = !isDeclined && !s.busy;
    }
    // Both sides need a joinable ride on a known course; preview then picks one. With preview true
    // the setup and join button show, with it false the finish note and the end-ride button do,
    // never both.
    const bool ready = s.joinable && s.resolves;
    c.setup = ready && s.preview;
    c.inputEnabled = c.setup && !s.joining;
    c.finishNote = ready && !s.preview;
    c.join = ready && s.preview;
    c.joinEnabled = c.join && !s.busy && !s.joining;
    c.endRide = ready && !s.preview;
    // Does not ask for joinable, so the switch already shows for a ride whose join window has not
    // opened.
    c.liveEarth = s.resolves && s.route && s.preview;
    return c;
}

RideDetail::RideDetail(Multiplayer *online, DetailSession *session, const Target &target, RouteList *tracks,
                       std::function<double()> clock, std::shared_ptr<const RealTrackStore> routes, QObject *parent)
    : QObject(parent), m_online(online), m_session(session), m_target(target), m_tracks(tracks),
      m_clock(std::move(clock)), m_routes(std::move(routes))
{
    connect(online, &Multiplayer::changed, this, &RideDetail::changed);
    // Connected before anyone outside can connect to this page, and Qt calls slots in connection
    // order, so directly connected listeners find the rows already rebuilt.
    connect(this, &RideDetail::changed, this, &RideDetail::updateLists);
    makeImporter();
    // The baseline for sessionMayHaveChanged, so its first call emits only if the session differs
    // from now.
    m_shownSession = shownSession();
    updateLists();
}

void RideDetail::makeImporter()
{
    // The control on the screen may still be drawing the old one: it goes once the events run.
    // Being a child, no import of it outlives the page.
    if (m_import)
        m_import->deleteLater();
    // The control is given the course id once, at creation, which is why a changed course needs a
    // new one.
    m_import = new ImportSocialRoute(courseID(), m_routes,
                                     [this](const std::shared_ptr<const RealTrack> &route) { addRoute(route); }, this);
}

void RideDetail::setTarget(const Target &target)
{
    // A friend page cannot turn into a ride page or back: isEvent is declared CONSTANT, so QML
    // would not read it again.
    if (target.index() != m_target.index())
        return;
    const QString before = courseID();
    m_target = target;
    // Done before changed is emitted, so a binding that reads importer then gets the new control.
    // With the same course the old control stays.
    if (courseID() != before)
        makeImporter();
    emit changed();
}

QString RideDetail::courseID() const
{
    if (const auto *ride = std::get_if<ScheduledRide>(&m_target))
        return ride->world;
    // A friend without a live world gives an empty id.
    return std::get<OnlineFriend>(m_target).liveWorld.value_or(QString());
}

QString RideDetail::title() const
{
    if (const auto *ride = std::get_if<ScheduledRide>(&m_target))
        return ride->title;
    return socialuitext::rideWith + std::get<OnlineFriend>(m_target).name;
}

std::optional<RideWorld> RideDetail::course() const
{
    // Looked up afresh on each call, so a route added to the list counts as soon as changed makes
    // the page read again.
    const auto resolved = resolveRouteWorld(courseID(), *m_tracks);
    if (const auto *world = std::get_if<RideWorld>(&resolved))
        return *world;
    return std::nullopt;
}

bool RideDetail::resolves() const
{
    return course().has_value();
}

bool RideDetail::missingRoute() const
{
    // Only an id with the GPX prefix can be mended by an import. A friend's empty id does not
    // resolve either, but is not reported as a missing route.
    return !resolves() && courseID().startsWith(QStringLiteral("gpx-"));
}

QString RideDetail::routeName() const
{
    const auto *ride = std::get_if<ScheduledRide>(&m_target);
    return ride ? ride->routeName : QString();
}

std::shared_ptr<const RealTrack> RideDetail::reverseCandidate() const
{
    for (const auto &track : *m_tracks) {
        // Track ids come without the prefix that course ids carry, so it is added before
        // comparing.
        if (QStringLiteral("gpx-") + track->reverseID() == courseID())
            return track;
    }
    return nullptr;
}

bool RideDetail::offersReverse() const
{
    return reverseCandidate() != nullptr;
}

QString RideDetail::courseTitle() const
{
    return routeTitle(courseID(), *m_tracks, routeName());
}

QVariant RideDetail::courseWorld() const
{
    const auto world = course();
    return world ? QVariant::fromValue(*world) : QVariant();
}

bool RideDetail::joinable() const
{
    // A ride's answer depends on the clock, so it can flip with no change to the target. The page
    // notices at the next changed, whatever caused it.
    if (const auto *ride = std::get_if<ScheduledRide>(&m_target))
        return friends::inJoinWindow(m_clock(), ride->startsAt);
    return std::get<OnlineFriend>(m_target).live;
}

void RideDetail::updateLists()
{
    m_lines.setRows(lineRows());
    m_guestLines.setRows(guestRows());
    m_badges.setRows(badgeRows());
}

QList<QVariantMap> RideDetail::lineRows() const
{
    using namespace socialuitext;
    QList<QVariantMap> out;
    if (const auto *f = std::get_if<OnlineFriend>(&m_target)) {
        QVariantMap heading = line(f->live ? ridingNow : noActiveRide, f->live ? LineStyle::HeadingMint : LineStyle::Heading);
        heading.insert(QStringLiteral("symbol"), QStringLiteral("bicycle"));
        out << heading;
        out << line(QStringLiteral("@") + f->username, LineStyle::Headline);
        if (!f->live) {
            out << line(friendPaused, LineStyle::Muted);
            return out;
        }
        out << line(f->liveDemo ? demoRide : trainerRide, LineStyle::Caption);
        out << line(joinFriendNote, LineStyle::Muted);
        // The note appears when exactly one side is on demo input: a demo rider and a friend on a
        // trainer give true != false, while two demo riders give true != true and no note.
        if ((m_session->source() == RideInput::demo) != f->liveDemo)
            out << line(mixedInputs, LineStyle::Amber);
        return out;
    }
    const auto &ride = std::get<ScheduledRide>(m_target);
    out << line(plannertimes::startHeading(ride.startsAt), LineStyle::Time);
    out << line(hostedBy + ride.host, LineStyle::Muted);
    return out;
}

QList<QVariantMap> RideDetail::badgeRows() const
{
    using namespace socialuitext;
    const auto *ride = std::get_if<ScheduledRide>(&m_target);
    if (!ride)
        return {};
    const auto badge = [](const QString &text, const QString &symbol) {
        return QVariantMap{{QStringLiteral("text"), text}, {QStringLiteral("symbol"), symbol}};
    };
    QList<QVariantMap> out;
    // A live ride shows as riding now whatever its join window says; the window decides only for a
    // ride that is not live.
    if (ride->live)
        out << badge(ridingNow, QStringLiteral("bicycle"));
    else
        out << badge(joinable() ? socialuitext::open : inviteOnlyCaption, QStringLiteral("lock.fill"));
    if (ride->band)
        out << badge(stayTogether, QStringLiteral("person.2.fill"));
    return out;
}

QList<QVariantMap> RideDetail::guestRows() const
{
    using namespace socialuitext;
    QList<QVariantMap> out;
    const auto *ride = std::get_if<ScheduledRide>(&m_target);
    if (!ride)
        return out;
    // Only guests who answered "going" are counted, though all are listed: three guests with one
    // going read "1 GOING" above three rows.
    const qsizetype goingCount = std::count_if(ride->guests.begin(), ride->guests.end(),
                                               [](const RideGuest &g) { return g.rsvp == QStringLiteral("going"); });
    out << line(QStringLiteral("GUESTS  ·  %1 GOING").arg(goingCount), LineStyle::Caption, QStringLiteral("count"));
    if (ride->guests.isEmpty())
        out << line(noGuests, LineStyle::Muted, QStringLiteral("none"));
    for (const RideGuest &g : ride->guests) {
        // The "@" keeps guest keys apart from the fixed keys "count", "none" and "note", even for
        // a guest whose username is one of those words.
        QVariantMap guest = line(QStringLiteral("@") + g.username, LineStyle::Guest, QStringLiteral("@") + g.username);
        guest.insert(QStringLiteral("name"), g.name);
        guest.insert(QStringLiteral("answer"), friends::capitalized(g.rsvp));
        guest.insert(QStringLiteral("going"), g.rsvp == QStringLiteral("going"));
        out << guest;
    }
    if (!joinable())
        out << line(joinWindowNote, LineStyle::Muted, QStringLiteral("note"));
    return out;
}

QString RideDetail::joinTitle() const
{
    return friends::joinTitle(m_joining, m_session->canStart(), m_session->source(), m_session->mode());
}

QString RideDetail::joinSymbol() const
{
    return friends::joinSymbol(m_session->canStart());
}

void RideDetail::setSessionChanged(bool on)
{
    if (on == m_changed)
        return;
    m_changed = on;
    emit changed();
}

void RideDetail::setConfirmingCancel(bool on)
{
    if (on == m_confirmCancel)
        return;
    m_confirmCancel = on;
    emit changed();
}

void RideDetail::setConfirmingFinish(bool on)
{
    if (on == m_confirmFinish)
        return;
    m_confirmFinish = on;
    emit changed();
}

QStringList RideDetail::inputs() const
{
    // These are the same raw values that source() returns and setSource() reads back, so they are
    // not display texts to translate.
    return {rawValue(RideInput::demo), rawValue(RideInput::bluetooth)};
}

QString RideDetail::source() const
{
    return rawValue(m_session->source());
}

void RideDetail::setSource(const QString &input)
{
    const auto source = rideInputFromRawValue(input);
    // The input is locked while a join is under way, because the reply is checked against the
    // input it was sent with.
    if (!source || m_joining)
        return;
    m_session->setSource(*source);
    emit changed();
}

QString RideDetail::modeTitle() const
{
    return rawValue(m_session->mode());
}

bool RideDetail::liveEarth() const
{
    return m_session->liveEarth();
}

void RideDetail::setLiveEarth(bool on)
{
    m_session->setLiveEarth(on);
    emit changed();
}

RideDetailState RideDetail::state() const
{
    RideDetailState s;
    s.event = isEvent();
    if (const auto *ride = std::get_if<ScheduledRide>(&m_target))
        s.rsvp = ride->rsvp;
    s.joinable = joinable();
    // Kept in a local so that resolves and route come from the same lookup.
    const auto world = course();
    s.resolves = world.has_value();
    s.route = world && world->isRoute();
    s.preview = m_session->preview();
    s.busy = m_online && m_online->socialBusy();
    s.joining = m_joining;
    return s;
}

void RideDetail::useReverseRoute()
{
    const auto route = reverseCandidate();
    if (!route)
        return;
    // Reversing can throw; the message then goes to the session and the route list stays as it
    // was.
    try {
        m_tracks->append(route->reversed());
    } catch (const std::exception &e) {
        m_session->reportProblem(QString::fromUtf8(e.what()));
        return;
    }
    emit changed();
}

void RideDetail::addRoute(const std::shared_ptr<const RealTrack> &route)
{
    if (!route || std::any_of(m_tracks->begin(), m_tracks->end(), [&](const auto &t) { return t->id() == route->id(); }))
        return;
    m_tracks->append(route);
    emit changed();
}

void RideDetail::afterPress(std::function<void()> step)
{
    // A sheet change removes the page whose button asked for it: it runs once the press is over.
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
}

void RideDetail::pressJoin()
{
    if (m_session->canStart())
        startJoin();
    else
        afterPress([this] { m_session->openDevices(); });
}

void RideDetail::startJoin()
{
    // Repeats its own checks because QML can call it directly, without pressJoin. A second press
    // during a join, a missing session or a running ride does nothing.
    if (m_joining || !m_online || !m_session->preview())
        return;
    const QString course = courseID();
    const RideInput input = m_session->source();
    // Marks this attempt. If it is 5 and cancelJoin raises the counter to 6, the late reply still
    // carries 5 and is dropped, even if a new join has started since.
    const int token = ++m_joinToken;
    // The reply may come after the page is gone; the guarded pointer is then null and the reply is
    // ignored.
    QPointer<RideDetail> self(this);
    // After the reply, in this order: the join was cancelled or failed; the Friends sheet is no
    // longer in front; a ride started meanwhile; the course or the input changed. A join that
    // passes goes out through the session's joinReady, where the ride session starts it.
    const auto answer = [self, token, course, input](std::optional<RideJoin> join) {
        if (!self || token != self->m_joinToken)
            return;
        // Cleared before the outcome is looked at, so the join button comes back after a failure
        // or a mismatch too.
        self->m_joining = false;
        emit self->changed();
        DetailSession *session = self->m_session;
        if (!join || !session->friendsShown() || !session->preview())
            return;
        // Compared with the course captured at the press, not the page's current one, which
        // setTarget may have moved meanwhile. A join sent on demo input and answered after a
        // switch to Bluetooth raises the notice and fetches the social data again.
        if (join->world.rawValue() != course || session->source() != input) {
            self->setSessionChanged(true);
            self->m_online->refreshSocial();
            return;
        }
        self->m_online->offerJoin(*join);
    };
    // Set before the request goes out. Should the reply arrive within the call, it clears the flag
    // last; set afterwards, the flag would stay true.
    m_joining = true;
    emit changed();
    if (const auto *f = std::get_if<OnlineFriend>(&m_target))
        m_online->joinFriend(f->username, *m_tracks, answer);
    else
        m_online->joinScheduledRide(std::get<ScheduledRide>(m_target), *m_tracks, answer);
}

void RideDetail::cancelJoin()
{
    if (!m_joining)
        return;
    // Raising the counter is what cancels: the request itself is not called back, but its reply no
    // longer matches.
    ++m_joinToken;
    m_joining = false;
    emit changed();
}

void RideDetail::respond(bool going)
{
    const auto *ride = std::get_if<ScheduledRide>(&m_target);
    if (!ride || !m_online)
        return;
    // The refresh that follows an acknowledged answer brings the new answer and guest list.
    m_online->respondToRide(*ride, going);
}

void RideDetail::cancelRide()
{
    // Cleared before the checks below, so the confirmation closes even when there is nothing to
    // send.
    m_confirmCancel = false;
    emit changed();
    const auto *ride = std::get_if<ScheduledRide>(&m_target);
    if (!ride || !m_online)
        return;
    QPointer<RideDetail> self(this);
    m_online->cancelScheduledRide(*ride, [self](bool done) {
        // A cancel that fails keeps the page open, with the ride still on it.
        if (self && done)
            emit self->leave();
    });
}

void RideDetail::endRide()
{
    m_confirmFinish = false;
    emit changed();
    afterPress([this] {
        m_session->finishRide();
        // Stops here on a problem, so the ride is not replaced by a new one and the Friends sheet
        // is not brought up over it.
        if (m_session->hasProblem())
            return;
        m_session->newRide();
        m_session->showFriends();
    });
}

void RideDetail::changeSetup()
{
    afterPress([this] { m_session->showSetup(); });
}

RideDetail::ShownSession RideDetail::shownSession() const
{
    // The order must match the ShownSession tuple. Several members are bool, so two swapped values
    // would still compile.
    return {m_session->preview(),  m_session->source(),       m_session->mode(),      m_session->canStart(),
            m_session->liveEarth(), m_session->friendsShown(), m_session->hasProblem()};
}

void RideDetail::sessionMayHaveChanged()
{
    const ShownSession shown = shownSession();
    if (shown == m_shownSession)
        return;
    // Stored before the signal, so a slot that calls back into this method finds no difference and
    // does not emit again.
    m_shownSession = shown;
    emit changed();
}

} // namespace pm
