#pragma once

#include "ride/RideWorld.h"
#include "social/OnlineSocial.h"
#include "social/RideJoin.h"
#include "social/Multiplayer.h"
#include "socialui/ImportSocialRoute.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm {


// The planner's friend rows: the accepted friends the search lets through, each ticked or not.
class InviteeModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the ride planner")

public:
    enum Role { UsernameRole = Qt::UserRole + 1, NameRole, SelectedRole, EnabledRole };
    using QAbstractListModel::QAbstractListModel;

    void setRows(const QList<OnlineFriend> &rows, const QSet<QString> &invitees, bool full);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<OnlineFriend> m_rows;
    QSet<QString> m_invitees;
    bool m_full = false;
};

// The ride planner page: title, start, course, stay-together and the friends to invite. It sends
// one invitation through the session's social runner and reports `finished` once the server
// accepted it; a failure keeps every input.
class RidePlanner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends pane")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(bool titleTooLong READ titleTooLong NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    Q_PROPERTY(double startsAt READ startsAt WRITE setStartsAt NOTIFY changed)
    Q_PROPERTY(QString startDate READ startDate NOTIFY changed)
    Q_PROPERTY(QString startTime READ startTime NOTIFY changed)
    Q_PROPERTY(QString zone READ zone NOTIFY changed)
    Q_PROPERTY(QStringList courses READ courses NOTIFY changed)
    Q_PROPERTY(int worldCount READ worldCount CONSTANT)
    Q_PROPERTY(int courseIndex READ courseIndex WRITE setCourseIndex NOTIFY changed)
    Q_PROPERTY(QString courseTitle READ courseTitle NOTIFY changed)
    // The course for the route preview (a pm::RideWorld in a QVariant).
    Q_PROPERTY(QVariant courseWorld READ courseWorld NOTIFY changed)
    Q_PROPERTY(bool isRoute READ isRoute NOTIFY changed)
    Q_PROPERTY(bool shareName READ shareName WRITE setShareName NOTIFY changed)
    Q_PROPERTY(bool together READ together WRITE setTogether NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool showsSearch READ showsSearch CONSTANT)
    Q_PROPERTY(bool hasFriends READ hasFriends CONSTANT)
    Q_PROPERTY(QString inviteCount READ inviteCount NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(pm::InviteeModel *friends READ friendsModel CONSTANT)
    // "Import GPX" beside the route menu: any GPX route, picked as the course once delivered.
    Q_PROPERTY(pm::ImportSocialRoute *importer READ importer CONSTANT)

public:
    RidePlanner(Multiplayer *online, const QList<OnlineFriend> &friends, const RideWorld &initial,
                const std::optional<QString> &username, RouteList *tracks, double now,
                std::shared_ptr<const RealTrackStore> routes = nullptr, QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    bool titleTooLong() const;
    bool canSend() const;
    QString sendLabel() const;
    double startsAt() const { return m_startsAt; }
    void setStartsAt(double seconds);
    QString startDate() const;
    QString startTime() const;
    QString zone() const;
    QStringList courses() const;
    int worldCount() const;
    // The heading of the route menu's section that starts at `index` ("Virtual worlds" before
    // the built-in worlds, "Real Life" before the first route), else empty.
    Q_INVOKABLE QString sectionAt(int index) const;
    int courseIndex() const;
    void setCourseIndex(int index);
    QString courseTitle() const;
    RideWorld course() const;
    QVariant courseWorld() const;
    bool isRoute() const { return course().isRoute(); }
    bool shareName() const { return m_shareName; }
    void setShareName(bool on);
    bool together() const { return m_together; }
    void setTogether(bool on);
    QString search() const { return m_search; }
    void setSearch(const QString &text);
    bool showsSearch() const { return m_friends.size() >= 5; }
    bool hasFriends() const { return !m_friends.isEmpty(); }
    QStringList selectedInvitees() const;
    QString inviteCount() const;
    QString note() const;
    bool sending() const { return m_sending; }
    InviteeModel *friendsModel() { return &m_model; }
    ImportSocialRoute *importer() { return &m_import; }

    // The start field: a local date "yyyy-MM-dd" and time "H:mm"; ignored when they do not read.
    Q_INVOKABLE void setStart(const QString &date, const QString &time);
    // "In 5 min" from the current time.
    Q_INVOKABLE void startInFiveMinutes();
    Q_INVOKABLE void toggleInvitee(const QString &username);
    // Adds a delivered route to the routes (once per id) and picks it.
    void addImportedRoute(const std::shared_ptr<const RealTrack> &route);
    // The pane's route list grew under the page: the route menu follows.
    void routesChanged() { emit changed(); }
    Q_INVOKABLE void schedule();

signals:
    void changed();
    void finished();

private:
    void refreshRows();

    QPointer<Multiplayer> m_online;
    QList<OnlineFriend> m_friends;
    RideWorld m_initial;
    RouteList *m_tracks;
    std::optional<RideWorld> m_choice;
    QString m_title;
    bool m_shareName = false;
    double m_startsAt = 0;
    QSet<QString> m_invitees;
    bool m_together = true;
    QString m_search;
    bool m_sending = false;
    InviteeModel m_model;
    ImportSocialRoute m_import;
};

} // namespace pm
