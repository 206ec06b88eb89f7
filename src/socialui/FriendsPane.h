#pragma once

#include "base/BackgroundJobs.h"
#include "library/Sheet.h"
#include "ride/RideWorld.h"
#include "social/RideJoin.h"
#include "social/SocialPage.h"
#include "socialui/DetailSession.h"
#include "socialui/FriendsModels.h"
#include "socialui/RideDetail.h"
#include "socialui/RidePlanner.h"
#include "social/Multiplayer.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace pm {

class RealTrackStore;

// The Friends screen: which content shows for the account (sign-in form, guest card or the
// social pages), the page, the friends list and calendar rows, the add field and the removal
// question. While a signed-in account shows and the pane is active, the social data refresh
// every 10 s; the first refresh waits for one already running. The host makes it active while
// its sheet is the one shown (the game: while the Friends sheet is open), each time afresh on the
// overview; no screen does, since one let go of goes only after the next one is made.
class FriendsPane : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the game")
    // The pages' heading: the friends sheet's title.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(pm::Multiplayer *online READ online CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    // The sign-in layout (signed out or a guest) in place of the pages.
    Q_PROPERTY(bool showsSignIn READ showsSignIn NOTIFY changed)
    // The server address can change: signed out and not connecting.
    Q_PROPERTY(bool serverEditable READ serverEditable NOTIFY changed)
    Q_PROPERTY(Page page READ page NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *friends READ friendsModel CONSTANT)
    Q_PROPERTY(bool noFriends READ noFriends NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *calendar READ calendarModel CONSTANT)
    Q_PROPERTY(bool noRides READ noRides NOTIFY changed)
    Q_PROPERTY(QString handle READ handle WRITE setHandle NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(bool joinSwitchEnabled READ joinSwitchEnabled NOTIFY changed)
    Q_PROPERTY(QString joinCaption READ joinCaption NOTIFY changed)
    Q_PROPERTY(QString removing READ removing NOTIFY changed)
    Q_PROPERTY(pm::RidePlanner *planner READ planner NOTIFY changed)
    Q_PROPERTY(pm::RideDetail *detail READ detail NOTIFY changed)

public:
    enum class Content { signIn, guest, loading, unavailable, pages };
    Q_ENUM(Content)
    enum class Page { overview, plan, friendDetail, event, missing };
    Q_ENUM(Page)

    static QString title() { return sheetTitle(Sheet::Friends); }

    // `world` gives the course of the session when the planner opens; `clock` the current time
    // in seconds since 1970; `session` the ride session the detail page reads and drives (none:
    // a preview of its own, for a pane shown outside a ride session); `routes` the saved routes
    // the pages list and save imported routes to (none: a session that only previews reads and
    // writes no route).
    FriendsPane(Multiplayer *online, std::function<RideWorld()> world, std::function<double()> clock,
                DetailSession *session = nullptr, std::shared_ptr<const RealTrackStore> routes = nullptr,
                QObject *parent = nullptr);
    ~FriendsPane() override;

    Multiplayer *online() const { return m_online; }
    bool active() const { return m_active; }
    void setActive(bool on);
    Content content() const;
    static bool showsSignIn(Content content) { return content == Content::signIn || content == Content::guest; }
    bool showsSignIn() const { return showsSignIn(content()); }
    bool serverEditable() const { return m_online && !m_online->account().connecting() && !m_online->account().signedIn(); }
    Page page() const;
    SocialPage socialPage() const { return m_page; }
    QString username() const;
    FriendsListModel *friendsModel() { return &m_friends; }
    bool noFriends() const;
    RideCalendarModel *calendarModel() { return &m_calendar; }
    bool noRides() const;
    QString handle() const { return m_handle; }
    void setHandle(const QString &text);
    bool canAdd() const;
    bool joinSwitchEnabled() const;
    QString joinCaption() const;
    QString removing() const { return m_removing.value_or(QString()); }
    RidePlanner *planner() const { return m_planner.get(); }
    RideDetail *detail() const { return m_detail.get(); }
    const RouteList &tracks() const { return m_tracks; }
    // Routes the screens know, unique by id, in order of arrival.
    void addTracks(const RouteList &routes);
    double now() const { return m_now; }
    // The ride session changed (input, mode, sheet, a ride started or ended).
    void sessionChanged();
    // Reads the saved routes (tests replace the reading); called off the interface thread, with the
    // flag that is raised when the load is replaced or the pane goes.
    using StoredRoutes = std::function<RouteList(const JobCancel &cancel)>;
    StoredRoutes storedRoutes;

    Q_INVOKABLE void openOverview();
    Q_INVOKABLE void openPlan(const QString &username = QString());
    Q_INVOKABLE void openFriend(const QString &username);
    Q_INVOKABLE void openEvent(const QString &rideID);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void sendRequest();
    Q_INVOKABLE void accept(const QString &username);
    Q_INVOKABLE void decline(const QString &username);
    Q_INVOKABLE void cancelRequest(const QString &username);
    Q_INVOKABLE void askRemove(const QString &username);
    Q_INVOKABLE void confirmRemove();
    Q_INVOKABLE void keepFriend();

signals:
    void activeChanged();
    void changed();

private:
    void setPage(const SocialPage &page);
    std::optional<RideDetail::Target> detailTarget(const SocialPage &page) const;
    void followSession();
    void followAccount();
    void tick();
    void rebuild();
    // The routes the pages name and offer: the saved routes (none in preview) and the sample
    // route, read off the interface thread, behind the session's current route.
    void loadRoutes();

    QPointer<Multiplayer> m_online;
    std::function<RideWorld()> m_world;
    std::function<double()> m_clock;
    HeldSession m_heldSession;
    DetailSession *m_session;
    std::shared_ptr<const RealTrackStore> m_routes;
    JobCancel m_routeLoad;
    bool m_active = false;
    SocialPage m_page;
    RouteList m_tracks;
    double m_now = 0;
    QString m_handle;
    std::optional<QString> m_removing;
    std::optional<QString> m_pendingRequest;
    std::optional<OnlineSocial> m_shown;
    QString m_watched;
    FriendsListModel m_friends;
    RideCalendarModel m_calendar;
    std::unique_ptr<RidePlanner> m_planner;
    std::unique_ptr<RideDetail> m_detail;
    QTimer m_timer;
    // Last: the jobs end (and are joined) before anything else of the pane goes.
    BackgroundJobs m_jobs{QStringLiteral("friends routes")};
};

} // namespace pm
