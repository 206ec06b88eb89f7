#pragma once

#include "socialui/DetailSession.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace pm {
class FriendsPane;
class OnlineHudModel;
} // namespace pm

namespace pm::app {

class Game;

// The ride session as the friends screens' detail page sees it.
class FriendsSession final : public pm::DetailSession
{
public:
    explicit FriendsSession(Game &game) : m_game(game) {}
    bool preview() const override;
    pm::RideInput source() const override;
    void setSource(pm::RideInput input) override;
    pm::Mode mode() const override;
    bool canStart() const override;
    bool liveEarth() const override;
    void setLiveEarth(bool on) override;
    bool friendsShown() const override;
    void showSetup() override;
    void showFriends() override;
    void openDevices() override;
    void finishRide() override;
    bool hasProblem() const override;
    void reportProblem(const QString &text) override;
    void newRide() override;

private:
    Game &m_game;
};

// What the online and friends screens of the setup panel and the HUD's group card read beside
// `Game.online`: the friends pane (active while Friends is the open screen), the group card's
// model fed from the session and the ride, and the shown world and ride kind.
class OnlineScreens : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("socialui/FriendsPane.h")
    Q_MOC_INCLUDE("socialui/OnlineHudModel.h")
    Q_PROPERTY(pm::FriendsPane *friends READ friends CONSTANT)
    Q_PROPERTY(pm::OnlineHudModel *hud READ hud CONSTANT)
    // The shown world (the chosen world in the preview, else the ride's), a pm::RideWorld.
    Q_PROPERTY(QVariant world READ world NOTIFY changed)
    Q_PROPERTY(bool preview READ preview NOTIFY changed)
    Q_PROPERTY(bool test READ test NOTIFY changed)

public:
    explicit OnlineScreens(Game &game);
    ~OnlineScreens() override;

    pm::FriendsPane *friends() const { return m_friends.get(); }
    pm::OnlineHudModel *hud() const { return m_hud.get(); }
    QVariant world() const;
    bool preview() const;
    bool test() const;

    // Brings the group card and the friends pane's activity up to date with the session.
    void refresh();

signals:
    void changed();

private:
    Game &m_game;
    FriendsSession m_session;
    std::unique_ptr<pm::FriendsPane> m_friends;
    std::unique_ptr<pm::OnlineHudModel> m_hud;
};

} // namespace pm::app
