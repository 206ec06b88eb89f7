#pragma once

#include "online/OnlineIdentity.h"
#include "online/OnlineServer.h"
#include "online/OnlineSession.h"
#include "online/OnlineStats.h"
#include "ride/RideWorld.h"
#include "social/OnlineSocial.h"

#include <QObject>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

class SocialClient;

// The account and social state the online and friends screens read, with the operations they
// call: sign-in, sign-out, social refresh and the friend and schedule actions. Its properties
// carry the names of the game's online session, so the screens bind to either. Results of
// requests that arrive after a sign-out are dropped; one social operation runs at a time and
// one started meanwhile is dropped without a message.
class SocialSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the game")
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QString defaultAddress READ defaultAddress CONSTANT)
    Q_PROPERTY(bool connecting READ connecting NOTIFY connectingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY identityChanged)
    Q_PROPERTY(QString identityName READ identityName NOTIFY identityChanged)
    Q_PROPERTY(bool guest READ guest NOTIFY identityChanged)
    Q_PROPERTY(bool participate READ participate WRITE setParticipate NOTIFY participateChanged)
    Q_PROPERTY(bool allowFriendsToJoin READ allowFriendsToJoin WRITE setAllowFriendsToJoin NOTIFY allowFriendsToJoinChanged)
    Q_PROPERTY(QString room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(bool isPrivateRoom READ isPrivateRoom NOTIFY roomChanged)
    Q_PROPERTY(bool roomIsValid READ roomIsValid NOTIFY roomChanged)
    Q_PROPERTY(bool banded READ banded WRITE setBanded NOTIFY bandedChanged)
    Q_PROPERTY(bool riding READ riding CONSTANT)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY rankingsChanged)
    Q_PROPERTY(bool socialBusy READ socialBusy NOTIFY socialBusyChanged)
    Q_PROPERTY(QString socialError READ socialError NOTIFY socialErrorChanged)
    Q_PROPERTY(bool hasSocial READ hasSocial NOTIFY socialChanged)

public:
    explicit SocialSession(OnlineSession *session, const QString &defaultAddress, QObject *parent = nullptr);
    ~SocialSession() override;

    QString address() const { return m_address; }
    void setAddress(const QString &address);
    QString defaultAddress() const { return m_defaultAddress; }
    bool connecting() const { return m_connecting; }
    QString error() const { return m_error; }
    const std::optional<OnlineIdentity> &identity() const { return m_identity; }
    bool signedIn() const { return m_identity.has_value(); }
    QString identityName() const { return m_identity ? m_identity->name : QString(); }
    bool guest() const { return m_identity && m_identity->guest; }
    bool participate() const { return m_participate; }
    void setParticipate(bool on);
    bool allowFriendsToJoin() const { return m_allowFriends; }
    void setAllowFriendsToJoin(bool on);
    QString room() const { return m_room; }
    void setRoom(const QString &room);
    bool isPrivateRoom() const;
    bool roomIsValid() const;
    bool banded() const { return m_banded; }
    void setBanded(bool on);
    // No ride stream runs here: online rides start with the game's session.
    bool riding() const { return false; }
    bool refreshing() const { return m_refreshing; }
    const std::optional<OnlineLeaders> &leaders() const { return m_leaders; }
    const std::optional<OnlineStats> &stats() const { return m_stats; }
    // GET "/v1/leaders" (with the world's id for a built-in world), then "/v1/me" for an account.
    void refreshRankings(const RideWorld &world);
    bool socialBusy() const { return m_socialBusy; }
    QString socialError() const { return m_socialError; }
    const std::optional<OnlineSocial> &social() const { return m_social; }
    bool hasSocial() const { return m_social.has_value(); }
    void setSocial(const std::optional<OnlineSocial> &social);

    // Signs in with the sheet's mode label ("Guest", "Sign in", "Sign up") and the typed values.
    Q_INVOKABLE void signIn(const QString &mode, const QString &username, const QString &password,
                            const QString &name);
    Q_INVOKABLE void signOut();

    // GET "/v1/social"; a fresh answer is stored in `social`. Skipped while busy.
    Q_INVOKABLE bool refreshSocial();
    // The friend actions "request", "accept", "decline", "remove"; `friendActionDone` reports the
    // outcome, and an acknowledged action reloads the social data.
    Q_INVOKABLE bool updateFriend(const QString &action, const QString &username);

    // Runs an operation with a social client under the busy flag: `done` gets true when it
    // completed for the same account, false for a failure (its text in socialError). Answers
    // false at once, with no message, while another operation runs.
    using Operation = std::function<void(const SocialClient &, std::function<void(std::optional<QString>)>)>;
    bool performSocial(const Operation &operation, std::function<void(bool)> done);

signals:
    void addressChanged();
    void connectingChanged();
    void errorChanged();
    void identityChanged();
    void participateChanged();
    void allowFriendsToJoinChanged();
    void roomChanged();
    void bandedChanged();
    void rankingsChanged();
    void socialBusyChanged();
    void socialErrorChanged();
    void socialChanged();
    void friendActionDone(const QString &action, const QString &username, bool accepted);

private:
    void setConnecting(bool on);
    void setError(const QString &text);
    void setSocialBusy(bool on);
    void setSocialError(const QString &text);
    bool socialGate();
    std::optional<SocialClient> client() const;

    OnlineSession *m_session;
    QString m_defaultAddress;
    QString m_address;
    bool m_connecting = false;
    QString m_error;
    std::optional<OnlineServer> m_server;
    std::optional<OnlineIdentity> m_identity;
    bool m_participate = false;
    bool m_allowFriends = false;
    QString m_room;
    bool m_banded = false;
    bool m_refreshing = false;
    std::optional<OnlineLeaders> m_leaders;
    std::optional<OnlineStats> m_stats;
    bool m_socialBusy = false;
    QString m_socialError;
    std::optional<OnlineSocial> m_social;
    QUuid m_generation = QUuid::createUuid();
};

} // namespace pm
