/*
 * Collects what is typed into the sign-in form and passes it to the session's account on submit.
 * The outcome is not stored here: button label, message and connecting are worked out from the
 * account on each read, so the session's changed signal is relayed as stateChanged to make
 * bindings read them again. Replacing the session moves that relay to the new one.
 */
#include "socialui/OnlineSignIn.h"

#include "socialui/OnlinePaneRules.h"
#include "social/Multiplayer.h"

namespace pm {

OnlineSignIn::OnlineSignIn(QObject *parent) : QObject(parent) {}

void OnlineSignIn::setOnline(Multiplayer *online)
{
    if (online == m_online)
        return;
    // Without this a replaced session that lives on would keep firing stateChanged here.
    if (m_online)
        disconnect(m_online, nullptr, this, nullptr);
    m_online = online;
    if (online) {
        connect(online, &Multiplayer::changed, this, &OnlineSignIn::stateChanged);
    }
    emit onlineChanged();
    emit stateChanged();
}

void OnlineSignIn::setMembersOnly(bool on)
{
    m_membersOnly = on;
    m_mode = onlinepane::initialMode(on);
    emit modeChanged();
    emit stateChanged();
}

QStringList OnlineSignIn::tabs() const
{
    QStringList out;
    for (OnlineAccess access : onlinepane::signInTabs(m_membersOnly))
        out << onlineaccess::label(access);
    return out;
}

void OnlineSignIn::setMode(const QString &label)
{
    const auto access = onlineaccess::fromLabel(label);
    // An unknown label, or one not among the tabs on offer, leaves both mode and password as they
    // were.
    if (!access || !onlinepane::signInTabs(m_membersOnly).contains(*access))
        return;
    // Comes before the same-mode check, so picking the current tab again also empties the
    // password.
    setPassword(QString());
    if (*access == m_mode)
        return;
    m_mode = *access;
    emit modeChanged();
    emit stateChanged();
}

void OnlineSignIn::setUsername(const QString &text)
{
    if (text == m_username)
        return;
    m_username = text;
    emit usernameChanged();
}

void OnlineSignIn::setPassword(const QString &text)
{
    if (text == m_password)
        return;
    m_password = text;
    emit passwordChanged();
}

void OnlineSignIn::setName(const QString &text)
{
    if (text == m_name)
        return;
    m_name = text;
    emit nameChanged();
}

bool OnlineSignIn::connecting() const
{
    return m_online && m_online->account().connecting();
}

QString OnlineSignIn::buttonLabel() const
{
    return onlinepane::signInButton(connecting(), m_mode);
}

QString OnlineSignIn::message() const
{
    return onlinepane::signInMessage(m_online ? m_online->account().errorText() : QString()).text;
}

bool OnlineSignIn::messageAccent() const
{
    return onlinepane::signInMessage(m_online ? m_online->account().errorText() : QString()).accent;
}

void OnlineSignIn::submit()
{
    if (!m_online || connecting())
        return;
    // Copied first, because the next line empties the member that join needs.
    const QString password = m_password;
    setPassword(QString());
    m_online->account().join(mode(), m_username, password, m_name);
}

void OnlineSignIn::dismissed()
{
    setPassword(QString());
}

} // namespace pm
