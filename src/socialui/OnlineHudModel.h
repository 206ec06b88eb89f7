#pragma once

#include "online/OnlineEvent.h"
#include "ride/RideWorld.h"

#include "base/RowListModel.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

// What the group card shows at one moment: the session's room state and riders, and the
// ride's course position. The owner hands a fresh snapshot on every change.
struct OnlineHudInput
{
    bool riding = false;
    std::optional<OnlineState> state;
    QList<OnlineRider> riders;
    QString cheerMessage;
    bool reconnecting = false;
    bool banded = false;
    bool test = false; // the ride is an FTP test
    bool privateRoom = false;
    QString roomLabel;
    bool shareLocation = false;
    qint64 located = 0;
    RideWorld world;
    double routeOffset = 0;
    double distance = 0;
    double lapPosition = 0; // Ride.coursePosition
    bool sprintRunning = false;
};

// The group card's rows and texts over the room state; the three nearest riders as rows.
class OnlineHudModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the game")
    Q_PROPERTY(bool riding READ riding NOTIFY changed)
    Q_PROPERTY(bool hasState READ hasState NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString count READ count NOTIFY changed)
    Q_PROPERTY(QString waiting READ waiting NOTIFY changed)
    Q_PROPERTY(QString cheer READ cheer NOTIFY changed)
    Q_PROPERTY(bool route READ route NOTIFY changed)
    Q_PROPERTY(QString routeLeft READ routeLeft NOTIFY changed)
    Q_PROPERTY(QString mapLabel READ mapLabel NOTIFY changed)
    Q_PROPERTY(bool mapAvailable READ mapAvailable NOTIFY changed)
    Q_PROPERTY(bool shareLocation READ shareLocation NOTIFY changed)
    Q_PROPERTY(QString jersey READ jersey NOTIFY changed)
    Q_PROPERTY(QString best READ best NOTIFY changed)
    Q_PROPERTY(QString sprint READ sprint NOTIFY changed)
    Q_PROPERTY(bool inGate READ inGate NOTIFY changed)
    Q_PROPERTY(QString last READ last NOTIFY changed)
    Q_PROPERTY(bool showsCheer READ showsCheer NOTIFY changed)
    Q_PROPERTY(bool showsRouteRow READ showsRouteRow NOTIFY changed)
    Q_PROPERTY(bool showsSprintBlock READ showsSprintBlock NOTIFY changed)
    Q_PROPERTY(bool showsRiders READ showsRiders NOTIFY changed)
    // The three nearest riders, by riderId: name, shirt, demo, watts, gap, cheerLabel.
    Q_PROPERTY(QAbstractItemModel *riders READ riders CONSTANT)

public:
    using QObject::QObject;

    void update(const OnlineHudInput &input);

    bool riding() const { return m_in.riding; }
    bool hasState() const { return m_in.state.has_value(); }
    QString icon() const;
    QString title() const;
    QString count() const;
    QString waiting() const;
    QString cheer() const { return m_in.cheerMessage; }
    bool route() const { return m_in.world.isRoute(); }
    QString routeLeft() const;
    QString mapLabel() const;
    bool mapAvailable() const;
    bool shareLocation() const { return m_in.shareLocation; }
    QString jersey() const;
    QString best() const;
    QString sprint() const;
    bool inGate() const;
    QString last() const;
    // Under the header, once the room state came: the cheer line, else the route row on a GPX
    // route or the sprint block on a built-in world; the riders below a divider.
    bool showsCheer() const { return hasState() && !cheer().isEmpty(); }
    bool showsRouteRow() const { return hasState() && cheer().isEmpty() && route(); }
    bool showsSprintBlock() const { return hasState() && cheer().isEmpty() && !route(); }
    bool showsRiders() const { return hasState() && m_riders.count() > 0; }
    RowListModel *riders() { return &m_riders; }

signals:
    void changed();
    // The cheer button of a row.
    void cheerRequested(const QString &riderID);

public:
    Q_INVOKABLE void cheerRider(const QString &riderID) { emit cheerRequested(riderID); }

private:
    double position() const;

    OnlineHudInput m_in;
    RowListModel m_riders{{"riderId", "name", "shirt", "demo", "watts", "gap", "cheerLabel"}, "riderId"};
};

} // namespace pm
