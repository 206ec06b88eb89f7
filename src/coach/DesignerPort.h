#pragma once

#include "coach/DesignerBridge.h"
#include "garage/DesignerSession.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace pm::coach {

// Texts of the design tools' refusals.
namespace designToolText {
inline const QString unknown = QStringLiteral("Unknown design tool or argument.");
inline const QString chooseView = QStringLiteral("Choose jersey, rider or bike.");
inline const QString stale = QStringLiteral("The Garage or draft changed. Read designer_read again before editing.");
inline const QString choosePreset = QStringLiteral("Choose a preset from designer_catalog.");
inline const QString badChanges = QStringLiteral("Supply a nonempty object mapping field keys to string values.");
inline const QString empty = QStringLiteral("Provide a preset or changes.");
inline const QString unknownField = QStringLiteral("Unknown field. Check designer_catalog.");
inline const QString noPreview = QStringLiteral("PNG preview unavailable. Check the Garage and try again.");
inline const QString requiresLevel = QStringLiteral("This draft requires level %1.");
inline const QString cannotEquip = QStringLiteral("Unable to equip this draft. Check the current rider and Garage.");
} // namespace designToolText

// The garage's end of the design link: a local socket server named by the session's nonce in
// a private folder, with the nonce published in the bridge folder. Each connection's peer must
// run as this user before a byte is read; each request is one frame, answered by one frame on
// the main thread (or by closing without a reply).
class DesignerPort final : public QObject, public pm::DesignerLink
{
    Q_OBJECT

public:
    explicit DesignerPort(DesignerBridge bridge = DesignerBridge(), QObject *parent = nullptr);
    ~DesignerPort() override;

    bool open(pm::DesignerSession &owner, const QUuid &nonce) override;
    void close() override;
    QString socketPath() const;

    // The reply to one request of the port opened with `nonce`: absent for a gone or restarted
    // session, a request that is not a JSON object with "name", "arguments" and "deadline", or
    // one past its deadline.
    static std::optional<QByteArray> handle(pm::DesignerSession *owner, const QUuid &nonce, const DesignerBridge &bridge,
                                            const QByteArray &request);
    // One design tool call on the session's draft; every outcome is a tool result.
    static QJsonObject runTool(pm::DesignerSession &session, const DesignerBridge &bridge, const QString &name,
                               const QJsonObject &arguments);
    // The read record of the session's current state.
    static QJsonObject readRecord(const pm::DesignerSession &session);

private:
    void accept();
    void serve(QLocalSocket *socket);

    DesignerBridge m_bridge;
    QLocalServer *m_server = nullptr;
    QPointer<pm::DesignerSession> m_owner;
    QUuid m_nonce;
};

} // namespace pm::coach
