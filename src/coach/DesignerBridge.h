#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QLocalSocket;

namespace pm::coach {

class DesignCatalog;

// The wire between the tool server (client) and the garage's design session (server): a local
// socket named "org.rolvanter.garage.<NONCE>" in $XDG_RUNTIME_DIR (else the Designer folder).
// All integers are unsigned 32-bit, big-endian.
//   request: message id, payload length, payload (compact JSON object, at most maxRequestBytes)
//   reply:   payload length, payload (the tool result object); a close without a reply frame
//            means "no reply data".
namespace designerWire {
inline constexpr quint32 messageID = 1;
inline constexpr qsizetype maxRequestBytes = 32768;
inline constexpr qsizetype requestHeaderBytes = 8;
inline constexpr qsizetype replyHeaderBytes = 4;
// The largest reply the client accepts (a preview PNG of up to 6 MiB travels as base64).
inline constexpr qsizetype maxReplyBytes = 16 * 1024 * 1024;
// The longest path a local socket listens on: Qt's local server refuses a path of 107 bytes,
// though the system's address holds 107 and the terminator.
inline constexpr qsizetype maxSocketPathBytes = 106;
inline constexpr double deadlineSeconds = 4.0;

QByteArray requestFrame(const QByteArray &payload, quint32 id = messageID);
QByteArray replyFrame(const QByteArray &payload);
quint32 readUInt32(const char *bytes);
// The connected peer runs as this process's user (SO_PEERCRED).
bool peerIsThisUser(const QLocalSocket &socket);
} // namespace designerWire

// Texts of the design relay and tool results.
namespace designerText {
inline const QString openGarage = QStringLiteral("Open the Garage in pedalmoor and try again.");
inline const QString smallerPatch = QStringLiteral("Use a smaller design patch.");
inline const QString noAnswer = QStringLiteral("Garage did not answer. Check designer_read before retrying.");
inline const QString undescribable = QStringLiteral("Unable to describe this design.");
} // namespace designerText

// Knows the Designer folder: publishes the session's nonce in its "active" marker and relays
// design tool calls to the open garage.
class DesignerBridge
{
public:
    enum class PublishError { none, folder, noPermission, write };

    DesignerBridge();                             // <user caches>/Rolvanter/Designer
    explicit DesignerBridge(const QString &directory);

    QString directory;
    // Clock for request deadlines (seconds since boot); tests replace it.
    std::function<double()> uptime;
    int sendTimeoutMs = 1000;
    int receiveTimeoutMs = 8000;

    QString markerPath() const;
    std::optional<QUuid> activeNonce() const;
    PublishError publish(const QUuid &nonce) const;
    void withdraw(const QUuid &nonce) const;

    // The folder holding the garage's socket and the socket's full path; empty when the path does
    // not fit a local socket address.
    QString socketDirectory() const;
    QString socketPath(const QUuid &nonce) const;
    static QString portName(const QUuid &nonce);

    // Relays one design tool call; every failure becomes an error tool result.
    QJsonObject call(const QString &name, const QJsonObject &arguments) const;

    // The six design tool records, in table order.
    static QJsonArray tools();
    static QJsonArray tools(const DesignCatalog &catalog);
    static QJsonObject errorResult(const QString &message);
    static QJsonObject toolResult(const QJsonObject &structured,
                                  const std::optional<QByteArray> &png = std::nullopt);
};

} // namespace pm::coach
