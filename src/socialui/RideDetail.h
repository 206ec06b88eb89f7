#pragma once

#include "ride/Mode.h"
#include "social/OnlineSocial.h"
#include "social/RideJoin.h"
#include "social/Multiplayer.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <variant>

namespace pm {

// The detail page of a friend or a scheduled ride: whether the course is known here (or the
// missing-route card with the reverse route on offer), the friend or ride section, the join
// button's title and the join itself. A join whose reply names another course, or that comes
// after the input changed, raises "The session changed" instead of starting.
class RideDetail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends pane")
    Q_PROPERTY(bool isEvent READ isEvent CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool resolves READ resolves NOTIFY changed)
    Q_PROPERTY(bool missingRoute READ missingRoute NOTIFY changed)
    Q_PROPERTY(QString routeName READ routeName CONSTANT)
    Q_PROPERTY(bool offersReverse READ offersReverse NOTIFY changed)
    Q_PROPERTY(QString courseTitle READ courseTitle NOTIFY changed)
    Q_PROPERTY(bool joinable READ joinable NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString joinTitle READ joinTitle NOTIFY changed)
    Q_PROPERTY(QString joinSymbol READ joinSymbol NOTIFY changed)
    Q_PROPERTY(bool joining READ joining NOTIFY changed)
    Q_PROPERTY(bool sessionChanged READ sessionChanged WRITE setSessionChanged NOTIFY changed)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)

public:
    using Target = std::variant<OnlineFriend, ScheduledRide>;

    RideDetail(Multiplayer *online, const Target &target, RouteList *tracks, std::function<double()> clock,
               QObject *parent = nullptr);

    bool isEvent() const { return std::holds_alternative<ScheduledRide>(m_target); }
    QString courseID() const;
    QString title() const;
    bool resolves() const;
    bool missingRoute() const;
    QString routeName() const;
    bool offersReverse() const;
    QString courseTitle() const;
    bool joinable() const;
    // The right column's lines: {text, style} with style "heading", "mint", "muted", "caption", "amber".
    QVariantList lines() const;
    QString joinTitle() const;
    QString joinSymbol() const;
    bool joining() const { return m_joining; }
    bool sessionChanged() const { return m_changed; }
    void setSessionChanged(bool on);
    QString source() const { return rawValue(m_source); }
    void setSource(const QString &input);
    void setMode(Mode mode) { m_mode = mode; emit changed(); }
    void setCanStart(bool can) { m_canStart = can; emit changed(); }

    // "Use local route in reverse": the reversed route joins the routes (not saved).
    Q_INVOKABLE void useReverseRoute();
    // A route delivered by the import control joins the routes unless its id is there.
    void addRoute(const std::shared_ptr<const RealTrack> &route);
    Q_INVOKABLE void startJoin();
    // The routes or the social data changed under the page.
    void refresh() { emit changed(); }

signals:
    void changed();
    void problem(const QString &text);

private:
    std::shared_ptr<const RealTrack> reverseCandidate() const;

    QPointer<Multiplayer> m_online;
    Target m_target;
    RouteList *m_tracks;
    std::function<double()> m_clock;
    RideInput m_source = RideInput::demo;
    Mode m_mode = Mode::free;
    bool m_canStart = true;
    bool m_joining = false;
    bool m_changed = false;
};

} // namespace pm
