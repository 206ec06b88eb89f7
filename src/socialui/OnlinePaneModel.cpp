/*
 * Derives what the "Ride online" pane shows from the session, the shown world and the preview
 * flag. Session changes arrive in follow(), which tracks the sign-in state and emits changed();
 * the setters for world, preview and test emit it themselves. Most texts are worked out on read
 * through onlinepane, while the feature rows are stored and rebuilt when the world changes.
 */
#include "socialui/OnlinePaneModel.h"

#include "socialui/OnlinePaneRules.h"
#include "socialui/RoutePreview.h"
#include "ui/Palette.h"

namespace pm {

OnlinePaneModel::OnlinePaneModel(QObject *parent) : QObject(parent)
{
    // Fills the rows for the default world, since setWorld() returns early when given an equal
    // one.
    updateFeatures();
}

void OnlinePaneModel::setOnline(Multiplayer *online)
{
    if (online == m_online)
        return;
    // Drops the old session's connections, so its changes no longer reach follow(). The QPointer
    // is null if that session was already destroyed.
    if (m_online)
        disconnect(m_online, nullptr, this, nullptr);
    m_online = online;
    if (online) {
        connect(online, &Multiplayer::changed, this, &OnlinePaneModel::follow);
    }
    // Runs for a null session too, which turns signedIn false and tells the pane.
    follow();
}

void OnlinePaneModel::updateFeatures()
{
    QList<QVariantMap> rows;
    for (const auto &row : onlinepane::featureRows(m_world.isRoute()))
        rows << QVariantMap{{QStringLiteral("symbol"), row.symbol}, {QStringLiteral("title"), row.title},
                            {QStringLiteral("text"), row.text}};
    m_features.setRows(rows);
}

void OnlinePaneModel::follow()
{
    const bool signedIn = m_online && m_online->account().signedIn();
    if (signedIn != m_signedIn) {
        // Set before the signal, so a handler that reads signedIn() gets the new value.
        m_signedIn = signedIn;
        emit signedInChanged();
    }
    emit changed();
}

QVariant OnlinePaneModel::world() const
{
    return QVariant::fromValue(m_world);
}

void OnlinePaneModel::setWorld(const QVariant &value)
{
    const auto world = onlinepane::shownWorld(value);
    // A value that names no world leaves the current one in place, and an equal world causes no
    // signal.
    if (!world || *world == m_world)
        return;
    m_world = *world;
    updateFeatures();
    emit changed();
}

void OnlinePaneModel::setPreview(bool on)
{
    m_preview = on;
    emit changed();
}

void OnlinePaneModel::setTest(bool on)
{
    m_test = on;
    emit changed();
}

QColor OnlinePaneModel::worldTint() const
{
    return ui::Palette::opaque(m_world.tint());
}

bool OnlinePaneModel::canUseDefault() const
{
    return m_online && !m_online->account().connecting()
        && m_online->account().address() != OnlineAccount::builtInAddress;
}

QString OnlinePaneModel::accountLine() const
{
    return onlinepane::accountLine(m_online && m_online->account().guest());
}

QString OnlinePaneModel::leaveLabel() const
{
    return onlinepane::leaveLabel(m_online && m_online->account().guest());
}

QString OnlinePaneModel::footer() const
{
    if (!m_online)
        return {};
    return onlinepane::footerNote(m_online->lobby().isRoomValid(), m_online->stream().riding(),
                                  m_online->lobby().participate(), m_preview, m_world.isRoute())
        .text;
}

bool OnlinePaneModel::footerAccent() const
{
    // The bad-room note is the one accented result of footerNote() and is tested first there, so
    // this check must stay in step with it.
    return m_online && !m_online->lobby().isRoomValid();
}

void OnlinePaneModel::useDefault()
{
    // Checked again here because QML can call this at any time, also without a session or while
    // connecting.
    if (canUseDefault())
        m_online->account().setAddress(OnlineAccount::builtInAddress);
}

void OnlinePaneModel::editRoom(const QString &typed)
{
    if (m_online)
        m_online->lobby().setRoom(onlinepane::roomText(typed));
}

} // namespace pm
