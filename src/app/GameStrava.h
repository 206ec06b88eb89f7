#pragma once

#include "ride/RideSummary.h"
#include "strava/StravaPane.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QNetworkAccessManager;

namespace pm::app {

class Game;

// The session's Strava link: the one sign-in of the process (keyring store, the desktop's
// browser), the upload client, and the share pane of the ride offered for sharing, if any.
class GameStrava : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the ride session")
    Q_PROPERTY(pm::strava::StravaPane *pane READ pane NOTIFY paneChanged)

public:
    explicit GameStrava(Game &game, QObject *parent = nullptr);
    ~GameStrava() override;

    pm::strava::StravaLogin &login() { return *m_login; }
    // The pane of the ride offered for sharing; null when none is.
    pm::strava::StravaPane *pane() const { return m_pane.get(); }
    // Offers the ride for sharing: a fresh pane for it.
    void present(const pm::RideSummary &ride);
    // Closes the pane; refused while it is busy.
    Q_INVOKABLE void dismiss();

signals:
    void paneChanged();

private:
    Game &m_game;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<pm::strava::StravaLogin> m_login;
    std::unique_ptr<pm::strava::StravaUpload> m_upload;
    std::unique_ptr<pm::strava::StravaPane> m_pane;
    // The last closed pane, kept until the next presentation so its sheet never outlives it.
    std::unique_ptr<pm::strava::StravaPane> m_retired;
};

} // namespace pm::app
