/*
 * Follows the online session to keep the badge current and to time the background refreshes. Each
 * change of the session runs follow, which restarts the timer only if the watched account differs;
 * tick refreshes and then arms the timer again.
 */
#include "socialui/FriendsBadge.h"

#include <QDateTime>

namespace pm {

FriendsBadgeModel::FriendsBadgeModel(QObject *parent)
    : QObject(parent), m_clock([] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; })
{
    m_timer.setTimerType(Qt::CoarseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FriendsBadgeModel::tick);
}

void FriendsBadgeModel::setOnline(Multiplayer *online)
{
    if (online == m_online)
        return;
    // The old session must be disconnected first, or its changes would go on calling follow.
    if (m_online)
        disconnect(m_online, nullptr, this, nullptr);
    m_online = online;
    if (online)
        connect(online, &Multiplayer::changed, this, &FriendsBadgeModel::follow);
    follow();
}

QString FriendsBadgeModel::watchedAccount() const
{
    if (!m_online || !m_online->lobby().participate() || !m_online->account().identity()
        || m_online->account().guest())
        return {};
    return m_online->account().identity()->id;
}

friends::Dot FriendsBadgeModel::dot() const
{
    if (!m_online)
        return friends::Dot::None;
    return friends::badgeDot(m_online->social(), !watchedAccount().isEmpty(), m_clock());
}

void FriendsBadgeModel::follow()
{
    const QString account = watchedAccount();
    if (account != m_watched) {
        m_watched = account;
        m_timer.stop();
        // An interval of 0 makes the first refresh run as soon as the event loop is reached, not
        // 45 s later.
        if (!account.isEmpty())
            m_timer.start(0);
    }
    // Sent even when the account is the same, because the dot also depends on the social data.
    emit changed();
}

void FriendsBadgeModel::tick()
{
    // Returning without a new start ends the cycle, as the timer is single-shot; follow starts it
    // again for the next account.
    if (m_watched.isEmpty() || !m_online)
        return;
    // A refresh that fails or is skipped leaves the held data; its text stays for the Friends
    // screen, and the rider's message there stays as it was.
    m_online->refreshInBackground();
    m_timer.start(refreshMs);
}

} // namespace pm
