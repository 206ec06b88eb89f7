/*
 * Holds the state of an online sign-in and runs the account, ranking and friend requests that
 * depend on it. signIn stores the server and identity, which client() needs before any friend
 * request can start. Replies arrive through callbacks that compare a captured generation with the
 * current one, and signOut replaces the generation so that late replies are dropped. Friend
 * requests share one busy flag and one error text, so they run one at a time, while sign-in and
 * rankings have flags of their own and share another error text.
 */
#include "socialui/SocialSession.h"

#include "online/OnlineAccess.h"
#include "online/OnlineTexts.h"
#include "social/SocialClient.h"
#include "socialui/SocialUiTexts.h"

#include <QRegularExpression>

namespace pm {

SocialSession::SocialSession(OnlineSession *session, const QString &defaultAddress, QObject *parent)
    : QObject(parent), m_session(session), m_defaultAddress(defaultAddress), m_address(defaultAddress)
{
}

SocialSession::~SocialSession() = default;

void SocialSession::setAddress(const QString &address)
{
    if (address == m_address)
        return;
    m_address = address;
    emit addressChanged();
}

void SocialSession::setParticipate(bool on)
{
    if (on == m_participate)
        return;
    m_participate = on;
    emit participateChanged();
    // Friends can join only someone who takes part, so leaving withdraws that permission. Turning
    // participation on again does not restore it.
    if (!on)
        setAllowFriendsToJoin(false);
}

void SocialSession::setAllowFriendsToJoin(bool on)
{
    if (on == m_allowFriends)
        return;
    m_allowFriends = on;
    emit allowFriendsToJoinChanged();
}

// Moving to another room withdraws the permission for friends to join, since it was given for the
// old one. Case does not count: going from "abc" to "ABC" stores the new spelling and signals it,
// but keeps the permission.
void SocialSession::setRoom(const QString &room)
{
    if (room == m_room)
        return;
    const bool changed = room.toUpper() != m_room.toUpper();
    m_room = room;
    emit roomChanged();
    if (changed)
        setAllowFriendsToJoin(false);
}

// Recognises a generated room name: RVE and 13 characters from A-Z and 2-7, which makes 16, the
// longest name roomIsValid accepts. The name is upper-cased first, so a lower-case spelling
// matches too.
bool SocialSession::isPrivateRoom() const
{
    static const QRegularExpression generated(QStringLiteral("^RVE[A-Z2-7]{13}$"));
    return generated.match(m_room.toUpper()).hasMatch();
}

bool SocialSession::roomIsValid() const
{
    // An empty name passes. isLetterOrNumber alone would let through letters such as "é", so the
    // ASCII test is needed beside it; "Tour-1" fails on its hyphen.
    return m_room.toUtf8().size() <= 16 && std::all_of(m_room.begin(), m_room.end(), [](QChar c) {
        return c.unicode() < 0x80 && c.isLetterOrNumber();
    });
}

void SocialSession::setBanded(bool on)
{
    if (on == m_banded)
        return;
    m_banded = on;
    emit bandedChanged();
}

// Loads the leaders and then, except for a guest, the user's own statistics. A call while a
// refresh is running is dropped. Leaders are stored before the second request, so if the
// statistics fail, the new leaders stay and the error text is set.
void SocialSession::refreshRankings(const RideWorld &world)
{
    if (!m_server || !m_identity || m_refreshing)
        return;
    m_refreshing = true;
    setError(QString());
    emit rankingsChanged();
    const QUuid generation = m_generation;
    // Each path that ends a current refresh goes through here, since a path that skipped it would
    // leave m_refreshing set and block later refreshes.
    const auto finish = [this](const QString &failure) {
        m_refreshing = false;
        setError(failure);
        emit rankingsChanged();
    };
    performAccount<OnlineLeaders>(
        *m_session, leadersRequest(*m_server, m_identity->token, world), this,
        [this, generation, finish](OnlineResult<OnlineLeaders> result) {
            // This check must come before m_identity is read below, because signOut empties the
            // identity and changes the generation together.
            if (generation != m_generation)
                return;
            const auto *leaders = std::get_if<OnlineLeaders>(&result);
            if (!leaders)
                return finish(failureText(result));
            m_leaders = *leaders;
            if (m_identity->guest)
                return finish(QString());
            performAccount<OnlineStats>(*m_session, statsRequest(*m_server, m_identity->token), this,
                                        [this, generation, finish](OnlineResult<OnlineStats> stats) {
                                            if (generation != m_generation)
                                                return;
                                            if (const auto *s = std::get_if<OnlineStats>(&stats)) {
                                                m_stats = *s;
                                                return finish(QString());
                                            }
                                            finish(failureText(stats));
                                        });
        });
}

void SocialSession::setSocial(const std::optional<OnlineSocial> &social)
{
    // There is no equality check here, so each refresh signals even when the data is the same.
    m_social = social;
    emit socialChanged();
}

void SocialSession::setConnecting(bool on)
{
    if (on == m_connecting)
        return;
    m_connecting = on;
    emit connectingChanged();
}

void SocialSession::setError(const QString &text)
{
    if (text == m_error)
        return;
    m_error = text;
    emit errorChanged();
}

void SocialSession::setSocialBusy(bool on)
{
    if (on == m_socialBusy)
        return;
    m_socialBusy = on;
    emit socialBusyChanged();
}

void SocialSession::setSocialError(const QString &text)
{
    if (text == m_socialError)
        return;
    m_socialError = text;
    emit socialErrorChanged();
}

// Checks the address and the request before the connecting state is set, so a refused input leaves
// only an error text. An unknown mode label is treated as guest.
void SocialSession::signIn(const QString &mode, const QString &username, const QString &password, const QString &name)
{
    if (m_connecting)
        return;
    const auto access = onlineaccess::fromLabel(mode);
    const auto server = OnlineServer::fromAddress(m_address);
    if (!server)
        return setError(onlinetext::refusedAddress);
    setError(QString());
    const auto request = makeAccountRequest(server->url(), access.value_or(OnlineAccess::guest), username, password, name);
    if (const auto *e = std::get_if<OnlineError>(&request))
        return setError(e->description());
    setConnecting(true);
    const QUuid generation = m_generation;
    // The parsed server is captured with the request, so the identity is stored with the server
    // that issued it even if the address field is edited meanwhile.
    performAccount<OnlineIdentity>(*m_session, std::get<OnlineRequest>(request), this,
                                   [this, generation, server](OnlineResult<OnlineIdentity> result) {
                                       if (generation != m_generation)
                                           return;
                                       setConnecting(false);
                                       if (const auto *id = std::get_if<OnlineIdentity>(&result)) {
                                           if (!id->isValid())
                                               return setError(OnlineError::badResponse().description());
                                           // Server and identity are both in place before the
                                           // signal, so a listener can build a client at once.
                                           m_server = server;
                                           m_identity = *id;
                                           emit identityChanged();
                                           setParticipate(true);
                                           return;
                                       }
                                       setError(failureText(result));
                                   });
}

// Returns the session to its signed-out state, whatever is in flight.
void SocialSession::signOut()
{
    // Replies to earlier requests now fail their generation check and return before clearing any
    // flag. That is why the refreshing, busy and connecting flags have to be reset below.
    m_generation = QUuid::createUuid();
    m_identity.reset();
    m_server.reset();
    emit identityChanged();
    setAddress(m_defaultAddress);
    setParticipate(false);
    setRoom(QString());
    setBanded(false);
    m_leaders.reset();
    m_stats.reset();
    m_refreshing = false;
    emit rankingsChanged();
    setSocial(std::nullopt);
    setSocialBusy(false);
    setSocialError(QString());
    setConnecting(false);
    setError(QString());
}

// Built anew for each call, so it carries the current token. Guests get none, which shuts them out
// of all friend requests.
std::optional<SocialClient> SocialSession::client() const
{
    if (!m_server || !m_identity || m_identity->guest)
        return std::nullopt;
    return SocialClient(*m_server, m_session, m_identity->token);
}

// Decides whether a friend request may start. A busy session refuses silently and leaves the
// running request's error text alone; a missing client sets a text asking the user to sign in.
bool SocialSession::socialGate()
{
    if (m_socialBusy)
        return false;
    if (!client()) {
        setSocialError(socialuitext::signInForFriends);
        return false;
    }
    return true;
}

bool SocialSession::refreshSocial()
{
    if (!socialGate())
        return false;
    setSocialBusy(true);
    setSocialError(QString());
    const QUuid generation = m_generation;
    // The gate has just established that client() has a value. The client is a temporary, so the
    // callback relies on the session and the generation only.
    client()->refresh(this, [this, generation](OnlineResult<OnlineSocial> result) {
        if (generation != m_generation)
            return;
        setSocialBusy(false);
        if (const auto *social = std::get_if<OnlineSocial>(&result))
            return setSocial(*social);
        setSocialError(failureText(result));
    });
    return true;
}

// Runs one friend operation under the shared busy flag. A false return means it never started and
// done is not called. The operation reports an empty optional for success and a text for failure.
bool SocialSession::performSocial(const Operation &operation, std::function<void(bool)> done)
{
    if (!socialGate())
        return false;
    setSocialBusy(true);
    setSocialError(QString());
    const QUuid generation = m_generation;
    operation(*client(), [this, generation, done](std::optional<QString> failure) {
        if (generation != m_generation)
            return;
        // The flag is cleared before done runs, so that done can start another request.
        // updateFriend relies on this, as its refreshSocial would otherwise be refused by the
        // gate.
        setSocialBusy(false);
        if (failure)
            setSocialError(*failure);
        done(!failure);
    });
    return true;
}

bool SocialSession::updateFriend(const QString &action, const QString &username)
{
    const auto operation = [this, action, username](const SocialClient &client, std::function<void(std::optional<QString>)> finish) {
        client.updateFriend(action, username, this, [finish](OnlineResult<bool> result) {
            // An answer the server did not acknowledge fails without a text of its own.
            if (const bool *acknowledged = std::get_if<bool>(&result))
                return finish(*acknowledged ? std::nullopt : std::optional<QString>(QString()));
            finish(failureText(result));
        });
    };
    return performSocial(operation, [this, action, username](bool ok) {
        // The refresh has only been started when friendActionDone goes out, so listeners may still
        // see the old friend list.
        if (ok)
            refreshSocial();
        emit friendActionDone(action, username, ok);
    });
}

} // namespace pm
