#pragma once

#include "online/OnlineAccess.h"
#include "social/Multiplayer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm {


// The sign-in sheet's state: the chosen way in and the typed values. The password is emptied
// whenever the mode changes, on every submit and when the sheet goes away; the other values stay
// for a retry. The outcome is read from the session's `connecting` and `error`.
class OnlineSignIn : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::Multiplayer *online READ online WRITE setOnline NOTIFY onlineChanged)
    Q_PROPERTY(bool membersOnly READ membersOnly WRITE setMembersOnly NOTIFY modeChanged)
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY modeChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool guestMode READ guestMode NOTIFY modeChanged)
    Q_PROPERTY(bool showsName READ showsName NOTIFY modeChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(bool messageAccent READ messageAccent NOTIFY stateChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY stateChanged)

public:
    explicit OnlineSignIn(QObject *parent = nullptr);

    Multiplayer *online() const { return m_online; }
    void setOnline(Multiplayer *online);
    bool membersOnly() const { return m_membersOnly; }
    // Fixed at creation: also picks the mode the sheet opens on.
    void setMembersOnly(bool on);
    QStringList tabs() const;
    QString mode() const { return onlineaccess::label(m_mode); }
    void setMode(const QString &label);
    bool guestMode() const { return m_mode == OnlineAccess::guest; }
    bool showsName() const { return m_mode == OnlineAccess::registration; }
    QString username() const { return m_username; }
    void setUsername(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    QString name() const { return m_name; }
    void setName(const QString &text);
    bool connecting() const;
    QString buttonLabel() const;
    QString message() const;
    bool messageAccent() const;

    // The main button and Return in a field: ignored while signing in; otherwise the password
    // is taken and emptied and the sign-in starts.
    Q_INVOKABLE void submit();
    // The sheet went away.
    Q_INVOKABLE void dismissed();

signals:
    void onlineChanged();
    void modeChanged();
    void usernameChanged();
    void passwordChanged();
    void nameChanged();
    void stateChanged();

private:
    QPointer<Multiplayer> m_online;
    bool m_membersOnly = false;
    OnlineAccess m_mode = OnlineAccess::guest;
    QString m_username;
    QString m_password;
    QString m_name;
};

} // namespace pm
