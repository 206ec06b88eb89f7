#pragma once

#include "social/Multiplayer.h"
#include "socialui/FriendsRules.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pm {

// The Friends section button's dot over the online session: which dot and its tooltip, and,
// while it exists and follows an account (riding online, signed in, not a guest), a refresh of
// the social data every 45 s, started over whenever the followed account changes.
class FriendsBadgeModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The dots' values: `FriendsBadgeModel.Amber`, ...
    QML_EXTENDED_NAMESPACE(pm::friends::badgedot)
    Q_PROPERTY(pm::Multiplayer *online READ online WRITE setOnline NOTIFY changed)
    Q_PROPERTY(QString watchedAccount READ watchedAccount NOTIFY changed)
    Q_PROPERTY(pm::friends::badgedot::Dot dot READ dot NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)

public:
    static constexpr int refreshMs = 45000;

    explicit FriendsBadgeModel(QObject *parent = nullptr);

    Multiplayer *online() const { return m_online; }
    void setOnline(Multiplayer *online);
    QString watchedAccount() const;
    friends::Dot dot() const;
    QString tooltip() const { return friends::badgeTooltip(dot()); }
    // The time in seconds since 1970 the dot is worked out for (the system clock by default).
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

signals:
    void changed();

private:
    void follow();
    void tick();

    QPointer<Multiplayer> m_online;
    std::function<double()> m_clock;
    QString m_watched;
    QTimer m_timer;
};

} // namespace pm
