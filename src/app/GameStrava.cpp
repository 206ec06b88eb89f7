/*
 * Offers rides for sharing on Strava, with one sign-in and one upload client for the object's life
 * and a new pane for each ride. Both present() and dismiss() leave a busy pane alone. A pane that
 * goes is moved to m_retired before paneChanged() is emitted, so listeners can let go of it while
 * it still exists.
 */
#include "app/GameStrava.h"

#include "app/DesktopServices.h"
#include "app/Game.h"
#include "strava/StravaKeychain.h"

#include <QNetworkAccessManager>

namespace pm::app {

GameStrava::GameStrava(Game &game, QObject *parent)
    : QObject(parent), m_game(game), m_network(std::make_unique<QNetworkAccessManager>())
{
    m_login = std::make_unique<pm::strava::StravaLogin>(
        std::make_unique<pm::strava::StravaKeychain>(),
        [&game](const QUrl &url) { return game.desktopServices().openUrl(url.toString(QUrl::FullyEncoded)); });
    m_upload = std::make_unique<pm::strava::StravaUpload>(m_network.get());
}

GameStrava::~GameStrava() = default;

void GameStrava::present(const pm::RideSummary &ride)
{
    // A preview renderer's session shares nothing.
    if (m_game.previewOnly() || (m_pane && m_pane->busy()))
        return;
    pm::strava::PaneServices services{
        m_game.activityFiles(),
        [this](const QString &path) { m_game.revealFile(path); },
        [this](const QUrl &url) { m_game.desktopServices().openUrl(url.toString(QUrl::FullyEncoded)); }};
    // Every presentation is a fresh pane: the sheet of the old one goes first.
    if (m_pane) {
        // The move leaves m_pane null, so this signal reports no pane; the pane retired earlier is
        // destroyed here.
        m_retired = std::move(m_pane);
        emit paneChanged();
    }
    m_pane = std::make_unique<pm::strava::StravaPane>(ride, m_login.get(), m_upload.get(), std::move(services));
    emit paneChanged();
}

void GameStrava::dismiss()
{
    if (!m_pane || m_pane->busy())
        return;
    m_retired = std::move(m_pane);
    emit paneChanged();
}

} // namespace pm::app
