/*
 * Ties account, lobby and ride stream together and runs the friends and group-ride requests.
 * Change signals climb from the account through lobby and stream to `changed`, while sign-outs and
 * lost rooms are handled here in a fixed order. Social calls go through performSocial(), which
 * runs one at a time and passes a result on only while the sign-in generation it started under
 * holds. Changes end with a reload of the social state; joins carry the generation, which
 * offerJoin() and beginJoinedRide() check again.
 */
#include "social/Multiplayer.h"

#include "online/OnlineTexts.h"
#include "social/LobbyRules.h"

namespace pm {

// The parts are built in the header's member order, because each is handed earlier ones: the
// account gets the session, the lobby the account, the stream both account and lobby. Reordering
// the members would break this.
Multiplayer::Multiplayer(std::function<double()> now, std::unique_ptr<OnlineSession> session, QObject *parent)
    : QObject(parent),
      m_session(session ? std::move(session) : makeOnlineSession()),
      m_account(*m_session, this),
      m_lobby(m_account, this),
      m_stream(std::move(now), m_account, m_lobby, this)
{
    // The stream's `changed` follows the lobby's, which follows the account's.
    connect(&m_stream, &RideStream::changed, this, &Multiplayer::changed);
    connect(&m_account, &OnlineAccount::adopted, this, [this] { m_lobby.setParticipate(true); });
    connect(&m_account, &OnlineAccount::expired, this, &Multiplayer::signOut);
    connect(&m_stream, &RideStream::roomGone, this, &Multiplayer::roomGone);
    connect(&m_stream, &RideStream::expired, this, [this] {
        signOut();
        // Set after signOut(), whose forget() clears the account's error.
        m_account.setError(onlinetext::expired);
    });
}

Multiplayer::~Multiplayer() = default;

QString Multiplayer::statusLine() const
{
    return lobbyrules::statusLine({m_account.connecting(), m_stream.reconnecting(), m_lobby.participate(),
                                   m_account.signedIn(), m_lobby.room()});
}

void Multiplayer::setSocialError(std::optional<QString> text, Asker asker)
{
    // Example: a friend request fails and leaves its text with m_backgroundError false; the next
    // background refresh passes nullopt, returns here, and the text stays.
    if (asker == Asker::background && m_socialError && !m_backgroundError)
        return;
    m_socialError = std::move(text);
    m_backgroundError = m_socialError && asker == Asker::background;
}

// ---------------------------------------------------------------- the steps that span the parts

void Multiplayer::signOut()
{
    // The new generation comes first, so answers to requests already under way no longer match and
    // are dropped.
    m_account.renew();
    restoreLobby();
    std::function<void()> logout;
    // Built before forget() clears the server and token; the lambda keeps its own copy of the
    // request and stays empty when nobody is signed in.
    if (const auto request = m_account.logoutRequest())
        logout = [this, request = *request] {
            m_session->fetch(request, onlinelimits::accountReplyBytes, this, [](FetchResult) {});
        };
    m_stream.afterFinish(std::move(logout));
    m_account.forget();
    m_lobby.reset();
    m_social.reset();
    // A dropped operation returns without clearing this flag, so without the reset social calls
    // would stay blocked after the next sign-in.
    m_socialBusy = false;
    m_socialError.reset();
    m_backgroundError = false;
    announce();
}

bool Multiplayer::beginJoinedRide(const RideJoin &join)
{
    // A guest, or a join with no generation or an earlier one, is refused before the lobby is
    // touched.
    const auto &identity = m_account.identity();
    if (m_stream.riding() || !identity || identity->guest || !join.generation
        || *join.generation != m_account.generation())
        return false;
    m_lobby.enterJoinedRide(join.room, join.band);
    return true;
}

void Multiplayer::restoreLobby()
{
    m_lobby.restore();
    m_stream.leave();
}

void Multiplayer::roomGone()
{
    restoreLobby();
    // Has to follow restoreLobby(), which may bring back a lobby that rides online.
    m_lobby.setParticipate(false);
    setSocialError(multiplayertext::roomGone, Asker::rider);
    m_account.setError(multiplayertext::roomGone);
    announce();
}

// ---------------------------------------------------------------- social operations

template <class T>
void Multiplayer::performSocial(Operation<T> operation, std::function<void(std::optional<T>)> answer, Asker asker)
{
    const auto reply = [answer](std::optional<T> value) {
        if (answer)
            answer(std::move(value));
    };
    // A call made while another runs gets nothing at once and leaves the error line alone.
    if (m_socialBusy)
        return reply(std::nullopt);
    const auto &server = m_account.server();
    const auto &identity = m_account.identity();
    if (!server || !identity || identity->guest) {
        setSocialError(multiplayertext::signInForFriends, asker);
        announce();
        return reply(std::nullopt);
    }
    const QUuid generation = m_account.generation();
    m_socialBusy = true;
    setSocialError(std::nullopt, asker);
    announce();
    // The client lives only until this function returns, so an operation must not keep the
    // reference for its later answer.
    const SocialClient client(*server, m_session.get(), identity->token);
    operation(client, [this, generation, reply, asker](OnlineResult<T> result) {
        // The busy flag is left alone: signOut() has already cleared it, and an operation of the
        // next sign-in may hold it by now.
        if (generation != m_account.generation())
            return reply(std::nullopt);
        if (auto *value = std::get_if<T>(&result)) {
            // Cleared before the reply, because the answer may start another operation at once, as
            // changing() does with its refresh.
            m_socialBusy = false;
            announce();
            return reply(std::move(*value));
        }
        if (const auto *e = std::get_if<OnlineError>(&result); e && e->kind() == OnlineError::Kind::expired) {
            // signOut() clears the busy flag and both error lines, so the reason is set
            // afterwards.
            signOut();
            m_account.setError(e->description());
            return reply(std::nullopt);
        }
        setSocialError(failureText(result), asker);
        m_socialBusy = false;
        announce();
        reply(std::nullopt);
    });
}

void Multiplayer::refresh(std::function<void(std::optional<OnlineSocial>)> answer, Asker asker)
{
    performSocial<OnlineSocial>(
        [this](const SocialClient &client, auto done) { client.refresh(this, std::move(done)); },
        [this, answer](std::optional<OnlineSocial> social) {
            if (social) {
                m_social = *social;
                announce();
            }
            if (answer)
                answer(std::move(social));
        },
        asker);
}

void Multiplayer::refreshSocial(std::function<void(std::optional<OnlineSocial>)> answer) { refresh(std::move(answer), Asker::rider); }

void Multiplayer::refreshInBackground() { refresh({}, Asker::background); }

// Runs a change, then reloads the social state and answers after that. The answer is true even if
// the reload fails, since the change itself was answered; a failed change gives false without a
// reload.
void Multiplayer::changing(Operation<bool> operation, Answer answer)
{
    performSocial<bool>(std::move(operation), [this, answer](std::optional<bool> done) {
        if (!done) {
            if (answer)
                answer(false);
            return;
        }
        refreshSocial([answer](std::optional<OnlineSocial>) {
            if (answer)
                answer(true);
        });
    });
}

void Multiplayer::requestFriend(const QString &username, Answer answer)
{
    changing([this, username](const SocialClient &c, auto done) { c.updateFriend(QStringLiteral("request"), username, this, done); },
             std::move(answer));
}

void Multiplayer::acceptFriend(const QString &username, Answer answer)
{
    changing([this, username](const SocialClient &c, auto done) { c.updateFriend(QStringLiteral("accept"), username, this, done); },
             std::move(answer));
}

void Multiplayer::declineFriend(const QString &username, Answer answer)
{
    changing([this, username](const SocialClient &c, auto done) { c.updateFriend(QStringLiteral("decline"), username, this, done); },
             std::move(answer));
}

void Multiplayer::removeFriend(const QString &username, Answer answer)
{
    changing([this, username](const SocialClient &c, auto done) { c.updateFriend(QStringLiteral("remove"), username, this, done); },
             std::move(answer));
}

void Multiplayer::respondToRide(const ScheduledRide &ride, bool going, Answer answer)
{
    changing([this, id = ride.id, going](const SocialClient &c, auto done) { c.respondToRide(id, going, this, done); },
             std::move(answer));
}

void Multiplayer::cancelScheduledRide(const ScheduledRide &ride, Answer answer)
{
    changing([this, id = ride.id](const SocialClient &c, auto done) { c.cancelRide(id, this, done); }, std::move(answer));
}

void Multiplayer::scheduleRide(const QString &title, const RideWorld &world, const QString &routeName, double startsAt,
                               bool band, const QStringList &invitees, Answer answer)
{
    changing(
        [=, this](const SocialClient &c, auto done) {
            c.scheduleRide(title, world, routeName, startsAt, band, invitees, this, done);
        },
        std::move(answer));
}

// The callers set either `username` or `ride`. `answer` must not be empty, as it is called without
// a check.
void Multiplayer::joinWith(const std::optional<QString> &username, const std::optional<ScheduledRide> &ride,
                           const RouteList &routes, JoinAnswer answer)
{
    if (m_stream.riding()) {
        setSocialError(multiplayertext::finishFirst, Asker::rider);
        announce();
        return answer(std::nullopt);
    }
    performSocial<RideJoin>(
        [=, this](const SocialClient &c, auto done) { c.join(username, ride, routes, this, done); },
        [this, answer](std::optional<RideJoin> join) {
            // A ride may have started while the request was under way, so this is checked again.
            if (m_stream.riding() || !join)
                return answer(std::nullopt);
            // Ties the join to this sign-in; after a sign-out it no longer matches and cannot
            // start a ride.
            join->generation = m_account.generation();
            answer(join);
        });
}

void Multiplayer::joinFriend(const QString &username, const RouteList &routes, JoinAnswer answer)
{
    joinWith(username, std::nullopt, routes, std::move(answer));
}

void Multiplayer::joinScheduledRide(const ScheduledRide &ride, const RouteList &routes, JoinAnswer answer)
{
    joinWith(std::nullopt, ride, routes, std::move(answer));
}

// Returns a copy, which stays valid when a refresh replaces m_social. Before the first successful
// refresh and after a sign-out nothing is found, and the calls by id do nothing.
std::optional<ScheduledRide> Multiplayer::scheduledRide(const QString &id) const
{
    if (m_social)
        for (const ScheduledRide &ride : m_social->rides)
            if (ride.id == id)
                return ride;
    return std::nullopt;
}

void Multiplayer::refreshFriends()
{
    refreshSocial();
}

void Multiplayer::respondToRide(const QString &rideID, bool going)
{
    if (const auto ride = scheduledRide(rideID))
        respondToRide(*ride, going);
}

void Multiplayer::cancelScheduledRide(const QString &rideID)
{
    if (const auto ride = scheduledRide(rideID))
        cancelScheduledRide(*ride);
}

void Multiplayer::offerJoin(const RideJoin &join)
{
    // A join without a generation never equals the current one, so it is not announced.
    if (join.generation == m_account.generation() && !m_stream.riding())
        emit joinReady(join);
}

} // namespace pm
