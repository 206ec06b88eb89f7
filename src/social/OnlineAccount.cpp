/*
 * Signs in to the game server at the entered address, keeps the resulting server and identity, and
 * loads the rankings with them. Each request remembers the generation it started under, and its
 * answer returns early if renew() has changed it since. A sign-out calls renew(), logoutRequest()
 * and forget() in that order, as the logout needs the identity that forget() drops.
 */
#include "social/OnlineAccount.h"

#include "online/OnlineSession.h"
#include "online/OnlineTexts.h"

namespace pm {

OnlineAccount::OnlineAccount(OnlineSession &session, QObject *parent)
    : QObject(parent), m_session(session)
{
}

// Ends a join in flight while the members still exist; as a child object the context would
// otherwise go only in QObject's destructor, after them.
OnlineAccount::~OnlineAccount()
{
    delete m_login;
}

void OnlineAccount::setAddress(const QString &address)
{
    // Stored unchecked: join() parses it, and a server already signed in to stays in use.
    m_address = address;
    announce();
}

void OnlineAccount::setError(std::optional<QString> text)
{
    m_error = std::move(text);
    announce();
}

QStringList OnlineAccount::accessLabels() const
{
    QStringList out;
    for (OnlineAccess a : onlineaccess::allCases())
        out.append(onlineaccess::label(a));
    return out;
}

void OnlineAccount::join(const QString &kind, const QString &username, const QString &password,
                         const QString &displayName)
{
    // An unknown label does nothing and sets no error.
    if (const auto access = onlineaccess::fromLabel(kind))
        join(*access, username, password, displayName);
}

void OnlineAccount::join(OnlineAccess kind, const QString &username, const QString &password,
                         const QString &displayName)
{
    if (m_identity || m_connecting)
        return;
    const std::optional<OnlineServer> server = OnlineServer::fromAddress(m_address);
    if (!server) {
        setError(onlinetext::refusedAddress);
        return;
    }
    const QUuid generation = m_generation;
    m_error.reset();
    m_connecting = true;
    announce();
    auto request = makeAccountRequest(server->url(), kind, username, password, displayName);
    if (const auto *e = std::get_if<OnlineError>(&request)) {
        m_error = e->description();
        m_connecting = false;
        announce();
        return;
    }
    delete m_login;
    // Each join gets its own context object, so renew() can drop it without touching the rankings
    // requests, which use the account itself.
    m_login = new QObject(this);
    performAccount<OnlineIdentity>(
        m_session, std::get<OnlineRequest>(request), m_login, [this, generation, server](OnlineResult<OnlineIdentity> r) {
            if (generation != m_generation)
                return;
            if (const auto *identity = std::get_if<OnlineIdentity>(&r)) {
                // adopt() announces while m_connecting is still true; the announcement at the end
                // shows the finished state.
                if (identity->isValid())
                    adopt(*server, *identity);
                else
                    m_error = onlinetext::badResponse;
            } else {
                m_error = failureText(r);
            }
            m_connecting = false;
            // This answer runs under m_login, so the object is deleted later, from the event loop.
            // A listener of `adopted` may have signed out and deleted it already, hence the check.
            if (m_login)
                m_login->deleteLater();
            m_login = nullptr;
            announce();
        });
}

void OnlineAccount::adopt(const OnlineServer &server, const OnlineIdentity &identity)
{
    m_server = server;
    m_identity = identity;
    // Sent once server and identity are both stored, so listeners already see the account as
    // signed in.
    emit adopted();
    announce();
}

void OnlineAccount::refreshRankings(const RideWorld &world)
{
    if (!m_server || !m_identity || m_refreshing)
        return;
    const QUuid generation = m_generation;
    m_refreshing = true;
    m_error.reset();
    announce();
    const OnlineRequest leaders = leadersRequest(*m_server, m_identity->token, world);
    const OnlineRequest stats = statsRequest(*m_server, m_identity->token, world);
    const bool guest = m_identity->guest;
    const auto fail = [this, generation](const QString &text, bool expiredToken) {
        if (generation != m_generation)
            return;
        // The session signs out inside this signal, which changes the generation and clears the
        // error; the text is therefore set after it.
        if (expiredToken)
            emit expired();
        m_error = text;
        // After a sign-out forget() has already cleared the flag, and it may belong to a newer
        // refresh.
        if (generation == m_generation)
            m_refreshing = false;
        announce();
    };
    performAccount<OnlineLeaders>(m_session, leaders, this, [=, this](OnlineResult<OnlineLeaders> r) {
        if (generation != m_generation)
            return;
        if (!std::holds_alternative<OnlineLeaders>(r)) {
            const auto *e = std::get_if<OnlineError>(&r);
            return fail(failureText(r), e && e->kind() == OnlineError::Kind::expired);
        }
        // The leaderboards are shown before the statistics arrive and stay if those fail; for a
        // guest the refresh ends here.
        m_leaders = std::get<OnlineLeaders>(r);
        if (guest) {
            m_refreshing = false;
            announce();
            return;
        }
        announce();
        performAccount<OnlineStats>(m_session, stats, this, [=, this](OnlineResult<OnlineStats> s) {
            if (generation != m_generation)
                return;
            if (!std::holds_alternative<OnlineStats>(s)) {
                const auto *e = std::get_if<OnlineError>(&s);
                return fail(failureText(s), e && e->kind() == OnlineError::Kind::expired);
            }
            m_stats = std::get<OnlineStats>(s);
            m_refreshing = false;
            announce();
        });
    });
}

void OnlineAccount::renew()
{
    // Server and identity are kept, so logoutRequest() still works after this.
    m_generation = QUuid::createUuid();
    delete m_login;
    m_login = nullptr;
}

std::optional<OnlineRequest> OnlineAccount::logoutRequest() const
{
    if (!m_server || !m_identity)
        return std::nullopt;
    OnlineRequest logout;
    logout.url = m_server->url(QStringLiteral("/v1/logout"));
    logout.method = "POST";
    logout.body = QByteArrayLiteral("{}");
    logout.setBearer(m_identity->token);
    logout.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    return logout;
}

void OnlineAccount::forget()
{
    m_server.reset();
    m_identity.reset();
    m_address = builtInAddress;
    m_stats.reset();
    m_leaders.reset();
    // Dropped answers never clear these two flags, so they are cleared here.
    m_connecting = false;
    m_refreshing = false;
    m_error.reset();
    announce();
}

} // namespace pm
