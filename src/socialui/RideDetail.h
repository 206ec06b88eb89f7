#pragma once

#include "base/RowListModel.h"
#include "ride/Mode.h"
#include "social/OnlineSocial.h"
#include "social/RideJoin.h"
#include "social/Multiplayer.h"
#include "socialui/DetailSession.h"
#include "socialui/ImportSocialRoute.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <tuple>
#include <variant>

namespace pm {

namespace detaillines {
Q_NAMESPACE
// How a line of the detail page is set: a heading (mint while the friend rides), the friend's
// name, a muted or amber note, a caption, the start time, a guest. QML has the values from
// RideDetail (`RideDetail.Guest`).
enum class LineStyle { Heading, HeadingMint, Headline, Muted, Amber, Caption, Time, Guest };
Q_ENUM_NS(LineStyle)
} // namespace detaillines
using detaillines::LineStyle;

// What decides the detail page's controls.
struct RideDetailState
{
    bool event = false;   // a scheduled ride (else a friend)
    QString rsvp;         // the ride's answer: "host", "going", "declined", "pending"
    bool joinable = false;
    bool resolves = false; // the course is known here
    bool route = false;   // the course is a GPX route
    bool preview = true;  // no ride runs
    bool busy = false;    // a social operation runs
    bool joining = false;
};

// Which controls the page shows and how: the host's "Cancel ride", the answer row, the ride
// setup (input picker and mode row) or the note to finish first, the join button or
// "End current ride…", and the live-scenery switch.
struct RideDetailControls
{
    bool cancel = false;
    bool cancelEnabled = false;
    bool answers = false;
    QString goingTitle;
    bool goingAccent = false;
    bool goingEnabled = false;
    QString declineTitle;
    bool declineEnabled = false;
    bool setup = false;
    bool inputEnabled = false;
    bool finishNote = false;
    bool join = false;
    bool joinEnabled = false;
    bool endRide = false;
    bool liveEarth = false;
};
RideDetailControls rideDetailControls(const RideDetailState &state);

// The detail page of a friend or a scheduled ride: whether the course is known here (or the
// missing-route card with the reverse route on offer), the friend or ride section with the
// answer row, the host's cancel, the ride setup and the join button or the way to end the ride
// that runs. A join whose reply names another course, or that comes after the input changed,
// raises "The session changed" instead of starting.
class RideDetail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends pane")
    QML_EXTENDED_NAMESPACE(pm::detaillines)
    Q_PROPERTY(bool isEvent READ isEvent CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool resolves READ resolves NOTIFY changed)
    Q_PROPERTY(bool missingRoute READ missingRoute NOTIFY changed)
    Q_PROPERTY(QString routeName READ routeName NOTIFY changed)
    Q_PROPERTY(bool offersReverse READ offersReverse NOTIFY changed)
    Q_PROPERTY(QString courseTitle READ courseTitle NOTIFY changed)
    Q_PROPERTY(QVariant courseWorld READ courseWorld NOTIFY changed)
    Q_PROPERTY(pm::ImportSocialRoute *importer READ importer NOTIFY changed)
    Q_PROPERTY(bool joinable READ joinable NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *lines READ lines CONSTANT)
    Q_PROPERTY(QAbstractItemModel *guestLines READ guestLines CONSTANT)
    Q_PROPERTY(QAbstractItemModel *badges READ badges CONSTANT)
    Q_PROPERTY(QString joinTitle READ joinTitle NOTIFY changed)
    Q_PROPERTY(QString joinSymbol READ joinSymbol NOTIFY changed)
    Q_PROPERTY(bool joining READ joining NOTIFY changed)
    Q_PROPERTY(bool sessionChanged READ sessionChanged WRITE setSessionChanged NOTIFY changed)
    Q_PROPERTY(bool confirmingCancel READ confirmingCancel WRITE setConfirmingCancel NOTIFY changed)
    Q_PROPERTY(bool confirmingFinish READ confirmingFinish WRITE setConfirmingFinish NOTIFY changed)
    Q_PROPERTY(QStringList inputs READ inputs CONSTANT)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QString modeTitle READ modeTitle NOTIFY changed)
    Q_PROPERTY(bool liveEarth READ liveEarth WRITE setLiveEarth NOTIFY changed)
    Q_PROPERTY(bool showsCancel READ showsCancel NOTIFY changed)
    Q_PROPERTY(bool cancelEnabled READ cancelEnabled NOTIFY changed)
    Q_PROPERTY(bool showsAnswers READ showsAnswers NOTIFY changed)
    Q_PROPERTY(QString goingTitle READ goingTitle NOTIFY changed)
    Q_PROPERTY(bool goingAccent READ goingAccent NOTIFY changed)
    Q_PROPERTY(bool goingEnabled READ goingEnabled NOTIFY changed)
    Q_PROPERTY(QString declineTitle READ declineTitle NOTIFY changed)
    Q_PROPERTY(bool declineEnabled READ declineEnabled NOTIFY changed)
    Q_PROPERTY(bool showsSetup READ showsSetup NOTIFY changed)
    Q_PROPERTY(bool inputEnabled READ inputEnabled NOTIFY changed)
    Q_PROPERTY(bool showsFinishNote READ showsFinishNote NOTIFY changed)
    Q_PROPERTY(bool showsJoin READ showsJoin NOTIFY changed)
    Q_PROPERTY(bool joinEnabled READ joinEnabled NOTIFY changed)
    Q_PROPERTY(bool showsEndRide READ showsEndRide NOTIFY changed)
    Q_PROPERTY(bool showsLiveEarth READ showsLiveEarth NOTIFY changed)

public:
    using Target = std::variant<OnlineFriend, ScheduledRide>;

    // `routes`: where an imported route is saved; none (a session that only previews): nowhere.
    RideDetail(Multiplayer *online, DetailSession *session, const Target &target, RouteList *tracks,
               std::function<double()> clock, std::shared_ptr<const RealTrackStore> routes = nullptr,
               QObject *parent = nullptr);

    bool isEvent() const { return std::holds_alternative<ScheduledRide>(m_target); }
    const Target &target() const { return m_target; }
    // The same friend or ride as the social data now tell it; the view state stays. A course
    // that changed gets an import control expecting the new route.
    void setTarget(const Target &target);
    QString courseID() const;
    QString title() const;
    bool resolves() const;
    bool missingRoute() const;
    QString routeName() const;
    bool offersReverse() const;
    QString courseTitle() const;
    // The course for the route preview: a RideWorld in a QVariant; empty when it does not resolve.
    QVariant courseWorld() const;
    // The missing-route card's "Import GPX": expects the ride's route (either direction).
    ImportSocialRoute *importer() const { return m_import; }
    bool joinable() const;
    // The right column's lines above the answer row (by place), and (for a ride) those below its
    // divider (by key: the count, the note, each guest's username): roles text, style, symbol,
    // name, answer, going, key. Style is "time", "heading", "heading-mint", "headline", "mint",
    // "muted", "caption", "amber" or "guest"; a heading also carries its symbol, a guest line its
    // name, answer and going.
    RowListModel *lines() { return &m_lines; }
    RowListModel *guestLines() { return &m_guestLines; }
    // A ride's badge row under its heading, each text and symbol: "Riding now", "Open" or
    // "Invite only", then "Stay together" for a ride that keeps its riders together.
    RowListModel *badges() { return &m_badges; }
    QString joinTitle() const;
    QString joinSymbol() const;
    bool joining() const { return m_joining; }
    bool sessionChanged() const { return m_changed; }
    void setSessionChanged(bool on);
    bool confirmingCancel() const { return m_confirmCancel; }
    void setConfirmingCancel(bool on);
    bool confirmingFinish() const { return m_confirmFinish; }
    void setConfirmingFinish(bool on);
    QStringList inputs() const;
    QString source() const;
    void setSource(const QString &input);
    QString modeTitle() const;
    bool liveEarth() const;
    void setLiveEarth(bool on);

    RideDetailState state() const;
    RideDetailControls controls() const { return rideDetailControls(state()); }
    bool showsCancel() const { return controls().cancel; }
    bool cancelEnabled() const { return controls().cancelEnabled; }
    bool showsAnswers() const { return controls().answers; }
    QString goingTitle() const { return controls().goingTitle; }
    bool goingAccent() const { return controls().goingAccent; }
    bool goingEnabled() const { return controls().goingEnabled; }
    QString declineTitle() const { return controls().declineTitle; }
    bool declineEnabled() const { return controls().declineEnabled; }
    bool showsSetup() const { return controls().setup; }
    bool inputEnabled() const { return controls().inputEnabled; }
    bool showsFinishNote() const { return controls().finishNote; }
    bool showsJoin() const { return controls().join; }
    bool joinEnabled() const { return controls().joinEnabled; }
    bool showsEndRide() const { return controls().endRide; }
    bool showsLiveEarth() const { return controls().liveEarth; }

    // "Use local route in reverse": the reversed route joins the routes (not saved).
    Q_INVOKABLE void useReverseRoute();
    // A route delivered by the import control joins the routes unless its id is there.
    void addRoute(const std::shared_ptr<const RealTrack> &route);
    // The join button: joins when a ride can start, else opens the Devices sheet.
    Q_INVOKABLE void pressJoin();
    Q_INVOKABLE void startJoin();
    // The page left the screen: a join under way starts nothing.
    Q_INVOKABLE void cancelJoin();
    // The answer row: going or declined, then the lists again.
    Q_INVOKABLE void respond(bool going);
    // The host's confirmed cancel: the ride goes for everyone and the page returns to the overview.
    Q_INVOKABLE void cancelRide();
    // The confirmed "End ride": finishes the running ride and comes back to this sheet.
    Q_INVOKABLE void endRide();
    // "Change setup": Ride setup in place of the Friends sheet.
    Q_INVOKABLE void changeSetup();
    // The routes or the social data changed under the page.
    void refresh() { emit changed(); }
    // The ride session may have changed (it is asked on every tick): the page is redrawn only
    // when what it shows of the session did.
    void sessionMayHaveChanged();

signals:
    void changed();
    // The page asks the pane for the overview.
    void leave();

private:
    QList<QVariantMap> lineRows() const;
    QList<QVariantMap> guestRows() const;
    QList<QVariantMap> badgeRows() const;
    void updateLists();
    std::shared_ptr<const RealTrack> reverseCandidate() const;
    std::optional<RideWorld> course() const;
    void afterPress(std::function<void()> step);
    void makeImporter();

    QPointer<Multiplayer> m_online;
    DetailSession *m_session;
    // What the page shows of the session: preview, input, mode, can start, live scenery, Friends
    // in front, a problem.
    using ShownSession = std::tuple<bool, RideInput, Mode, bool, bool, bool, bool>;
    ShownSession shownSession() const;
    ShownSession m_shownSession;
    Target m_target;
    RouteList *m_tracks;
    std::function<double()> m_clock;
    std::shared_ptr<const RealTrackStore> m_routes;
    ImportSocialRoute *m_import = nullptr; // a child
    RowListModel m_lines{lineRoles()}, m_guestLines{lineRoles(), "key"}, m_badges{{"text", "symbol"}};
    static QList<QByteArray> lineRoles() { return {"text", "style", "symbol", "name", "answer", "going", "key"}; }
    bool m_joining = false;
    int m_joinToken = 0;
    bool m_changed = false;
    bool m_confirmCancel = false;
    bool m_confirmFinish = false;
};

} // namespace pm
