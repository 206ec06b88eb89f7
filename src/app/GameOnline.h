#pragma once

#include <QObject>
#include <QString>

namespace pm {
class FriendsPane;
class OnlineHudModel;
} // namespace pm

namespace pm::app {

class Game;

// What the online and friends screens of the setup panel and the HUD's group card read beside
// `Game.online`: the friends pane (active while Friends is the open screen), the group card's
// model fed from the session and the ride, and the shown world and ride kind.
class OnlineScreens : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("socialui/FriendsPane.h")
    Q_MOC_INCLUDE("socialui/OnlineHudModel.h")
    Q_PROPERTY(pm::FriendsPane *friends READ friends CONSTANT)
    Q_PROPERTY(pm::OnlineHudModel *hud READ hud CONSTANT)
    Q_PROPERTY(QString world READ world NOTIFY changed)
    Q_PROPERTY(bool preview READ preview NOTIFY changed)
    Q_PROPERTY(bool test READ test NOTIFY changed)

public:
    explicit OnlineScreens(Game &game);
    ~OnlineScreens() override;

    pm::FriendsPane *friends() const { return m_friends.get(); }
    pm::OnlineHudModel *hud() const { return m_hud.get(); }
    QString world() const;
    bool preview() const;
    bool test() const;

    // Brings the group card and the friends pane's activity up to date with the session.
    void refresh();

signals:
    void changed();

private:
    Game &m_game;
    std::unique_ptr<pm::FriendsPane> m_friends;
    std::unique_ptr<pm::OnlineHudModel> m_hud;
};

} // namespace pm::app
