#pragma once

#include "base/RowListModel.h"
#include "ride/RideWorld.h"
#include "social/Multiplayer.h"
#include "socialui/OnlinePaneRules.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm {

// The "Ride online" pane's derived values over the session and the shown world and mode.
class OnlinePaneModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::Multiplayer *online READ online WRITE setOnline NOTIFY changed)
    // The shown world: a built-in world's id, or any course as a pm::RideWorld in a QVariant.
    Q_PROPERTY(QVariant world READ world WRITE setWorld NOTIFY changed)
    Q_PROPERTY(bool preview READ preview WRITE setPreview NOTIFY changed)
    Q_PROPERTY(bool test READ test WRITE setTest NOTIFY changed)
    Q_PROPERTY(QString worldTitle READ worldTitle NOTIFY changed)
    Q_PROPERTY(QColor worldTint READ worldTint NOTIFY changed)
    // The signed-out layout's feature rows by place: symbol, title, text.
    Q_PROPERTY(QAbstractItemModel *features READ features CONSTANT)
    Q_PROPERTY(bool canUseDefault READ canUseDefault NOTIFY changed)
    Q_PROPERTY(QString accountLine READ accountLine NOTIFY changed)
    Q_PROPERTY(QString leaveLabel READ leaveLabel NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(bool footerAccent READ footerAccent NOTIFY changed)
    // Riding in a generated private room: the room's caption and field give way to the note.
    Q_PROPERTY(bool inviteOnly READ inviteOnly NOTIFY changed)
    // The room settings under "Ride online": while taking part and not riding.
    Q_PROPERTY(bool roomEditable READ roomEditable NOTIFY changed)
    // Told only when it flips: the pane swaps the sign-in sheet and the rankings on it, and the
    // rankings start a request (a change of the session) as they come.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)

public:
    explicit OnlinePaneModel(QObject *parent = nullptr);

    Multiplayer *online() const { return m_online; }
    void setOnline(Multiplayer *online);
    QVariant world() const;
    void setWorld(const QVariant &world);
    bool preview() const { return m_preview; }
    void setPreview(bool on);
    bool test() const { return m_test; }
    void setTest(bool on);
    QString worldTitle() const { return m_world.name(); }
    QColor worldTint() const;
    RowListModel *features() { return &m_features; }
    bool canUseDefault() const;
    QString accountLine() const;
    QString leaveLabel() const;
    QString footer() const;
    bool footerAccent() const;
    bool inviteOnly() const
    {
        return m_online && m_online->stream().riding() && m_online->stream().isPrivateRoom();
    }
    bool signedIn() const { return m_signedIn; }
    bool roomEditable() const { return m_online && onlinepane::roomEditable(m_online->lobby().participate(), m_online->stream().riding()); }

    // The room field after an edit: upper case when all ASCII.
    Q_INVOKABLE void editRoom(const QString &typed);
    // Puts the built-in server back in the address field.
    Q_INVOKABLE void useDefault();

signals:
    void changed();
    void signedInChanged();

private:
    void follow();
    void updateFeatures();

    QPointer<Multiplayer> m_online;
    RideWorld m_world;
    bool m_preview = true;
    bool m_test = false;
    bool m_signedIn = false;
    RowListModel m_features{{"symbol", "title", "text"}};
};

} // namespace pm
