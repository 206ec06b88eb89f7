/*
 * Relays design tool calls from the tool server to an open garage, and holds what both ends of
 * that connection share. A garage publishes its nonce in a marker file; call() reads the marker,
 * derives the socket path from the nonce, sends one framed request and waits for one framed reply.
 * The frame helpers, the tool table and the result builders are used by the garage's port as well,
 * so a change here affects both ends.
 */
#include "coach/DesignerBridge.h"

#include "base/FileRead.h"
#include "coach/CoachFiles.h"
#include "coach/CoachFrame.h"
#include "coach/DesignCatalog.h"
#include "coach/Uptime.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace pm::coach {

namespace designerWire {

QByteArray requestFrame(const QByteArray &payload, quint32 id)
{
    // Both halves of the header are filled at once, so it needs no zeroing. With the default id 1
    // and a payload of 300 bytes, the header reads 00 00 00 01 00 00 01 2C.
    QByteArray frame(requestHeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(id, frame.data());
    qToBigEndian<quint32>(quint32(payload.size()), frame.data() + 4);
    return frame + payload;
}

QByteArray replyFrame(const QByteArray &payload)
{
    QByteArray frame(replyHeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

quint32 readUInt32(const char *bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

} // namespace designerWire

DesignerBridge::DesignerBridge()
    : DesignerBridge(userCacheDirectory() + QStringLiteral("/Rolvanter/Designer"))
{
}

DesignerBridge::DesignerBridge(const QString &directory)
    : directory(directory), uptime(&systemUptime)
{
}

QString DesignerBridge::markerPath() const
{
    return directory + QStringLiteral("/active");
}

std::optional<QUuid> DesignerBridge::activeNonce() const
{
    // The marker counts only if its folder passes the private check, because the nonce in it
    // decides which socket is called.
    if (!isPrivateDirectory(directory))
        return std::nullopt;
    // A regular file of one id's 36 characters; a pipe in its place is not waited on.
    const FileRead read = readFile(markerPath(), 36);
    if (!read.ok() || read.bytes.size() != 36)
        return std::nullopt;
    const QUuid nonce = parseUuid(QString::fromUtf8(read.bytes));
    // Text of the right length that is no valid id is treated like a missing marker.
    if (nonce.isNull())
        return std::nullopt;
    return nonce;
}

// Each step has its own error and stops the ones after it, so the marker is not written into a
// folder that fails the private check.
DesignerBridge::PublishError DesignerBridge::publish(const QUuid &nonce) const
{
    if (!makePrivatePath(directory))
        return PublishError::folder;
    if (!isPrivateDirectory(directory))
        return PublishError::noPermission;
    if (!writePrivateFile(markerPath(), uuidText(nonce).toUtf8()))
        return PublishError::write;
    return PublishError::none;
}

void DesignerBridge::withdraw(const QUuid &nonce) const
{
    const auto published = activeNonce();
    // The marker goes only if it still names this session. If session A closes after session B has
    // published, the marker holds B and stays.
    if (published && *published == nonce)
        QFile::remove(markerPath());
}

QString DesignerBridge::socketDirectory() const
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative path is ignored, as the XDG rules ask. The garage and the tool server each work
    // this out for themselves, so they meet only if both see the same value.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime);
    return directory;
}

QString DesignerBridge::portName(const QUuid &nonce)
{
    return QStringLiteral("org.rolvanter.garage.") + uuidText(nonce);
}

QString DesignerBridge::socketPath(const QUuid &nonce) const
{
    const QString path = socketDirectory() + u'/' + portName(nonce);
    // The limit is in encoded bytes, not characters. The slash and port name take 58 bytes, which
    // leaves 48 for the folder: /run/user/1000 gives 14 + 58 = 72 and fits.
    if (QFile::encodeName(path).size() > designerWire::maxSocketPathBytes)
        return {};
    return path;
}

bool designerWire::peerIsThisUser(const QLocalSocket &socket)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    // A socket without a descriptor, such as one already closed, counts as a stranger's.
    const int fd = int(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

namespace {

// Reads until `buffer` holds `size` bytes or the deadline passes / the peer closes.
bool readExactly(QLocalSocket &socket, QByteArray &buffer, qsizetype size, const QDeadlineTimer &deadline)
{
    while (buffer.size() < size) {
        if (socket.bytesAvailable() > 0) {
            // At most the missing bytes are taken, so a reply body that arrived together with its
            // header stays in the socket for the next call.
            buffer += socket.read(size - buffer.size());
            continue;
        }
        // This comes after the test for buffered bytes, so data from a peer that answered and
        // closed at once is still read.
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return false;
        // The wait is at least 1 ms, since the deadline may run out just after the test above. A
        // failed wait ends the read only if it left no bytes behind.
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
            && socket.bytesAvailable() == 0)
            return false;
    }
    return true;
}

} // namespace

QJsonObject DesignerBridge::call(const QString &name, const QJsonObject &arguments) const
{
    const auto nonce = activeNonce();
    if (!nonce)
        return errorResult(designerText::openGarage);

    const QString path = socketPath(*nonce);
    // A runtime folder taken from the environment has to pass the same private check as the
    // Designer folder.
    if (path.isEmpty() || !isPrivateDirectory(socketDirectory()))
        return errorResult(designerText::openGarage);
    QLocalSocket socket;
    socket.connectToServer(path);
    // The peer's user is checked before anything is written, so another user's process does not
    // receive the request.
    if (!socket.waitForConnected(sendTimeoutMs) || !designerWire::peerIsThisUser(socket))
        return errorResult(designerText::openGarage);

    // The deadline is a point on the clock that counts from boot, which both processes on this
    // machine share. At uptime 100 s it is 104 s, and the garage does not start the call after
    // that. The client's receive timeout of 8 s is longer, which leaves time for work that started
    // just before the deadline.
    const double deadline = (uptime ? uptime() : systemUptime()) + designerWire::deadlineSeconds;
    const QJsonObject request{{"name", name}, {"arguments", arguments}, {"deadline", deadline}};
    const QByteArray payload = QJsonDocument(request).toJson(QJsonDocument::Compact);
    if (payload.isEmpty() || payload.size() > designerWire::maxRequestBytes)
        return errorResult(designerText::smallerPatch);

    // From here on every failure reports noAnswer instead of openGarage: the garage may already
    // have carried out the edit, so the caller is told to read the draft before trying again.
    socket.write(designerWire::requestFrame(payload));
    QDeadlineTimer sending(sendTimeoutMs);
    // write() only queues the bytes; waiting here sends them without an event loop.
    while (socket.bytesToWrite() > 0) {
        if (sending.hasExpired() || !socket.waitForBytesWritten(int(qMax<qint64>(1, sending.remainingTime()))))
            return errorResult(designerText::noAnswer);
    }

    // One time limit covers the header and the body together.
    QDeadlineTimer receiving(receiveTimeoutMs);
    QByteArray header;
    if (!readExactly(socket, header, designerWire::replyHeaderBytes, receiving))
        return errorResult(designerText::noAnswer);
    const quint32 length = designerWire::readUInt32(header.constData());
    // The length is checked before memory is reserved for it.
    if (length == 0 || qsizetype(length) > designerWire::maxReplyBytes)
        return errorResult(designerText::noAnswer);
    QByteArray reply;
    reply.reserve(length);
    if (!readExactly(socket, reply, length, receiving))
        return errorResult(designerText::noAnswer);
    socket.abort();

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return errorResult(designerText::noAnswer);
    return document.object();
}

namespace {

// additionalProperties is false for each tool, and the garage's port refuses arguments that are
// not among these properties. The types and required fields listed here are checked by separate
// code there, so both places have to be changed together.
QJsonObject tool(const char *name, const char *description, const QJsonObject &properties,
                 const QStringList &required, bool readOnly, bool destructive)
{
    return QJsonObject{
        {"name", QLatin1String(name)},
        {"description", QString::fromUtf8(description)},
        {"inputSchema", QJsonObject{{"type", "object"},
                                    {"properties", properties},
                                    {"additionalProperties", false},
                                    {"required", QJsonArray::fromStringList(required)}}},
        {"annotations", QJsonObject{{"readOnlyHint", readOnly},
                                    {"destructiveHint", destructive},
                                    {"openWorldHint", false}}},
    };
}

} // namespace

QJsonArray DesignerBridge::tools()
{
    return tools(DesignCatalog::current());
}

QJsonArray DesignerBridge::tools(const DesignCatalog &catalog)
{
    const QJsonObject sessionID{{"type", "string"}, {"description", "session_id returned by designer_read"}};
    const QJsonObject revision{{"type", "integer"}, {"minimum", 0}, {"description", "Latest revision of this draft"}};
    const QJsonObject section{{"type", "string"}, {"enum", QJsonArray{"jersey", "rider", "bike"}}};
    QStringList presets = catalog.presetNames();
    // Sorted again here, so the schema's order does not depend on the installed catalogue.
    presets.sort();
    const QJsonObject preset{{"type", "string"}, {"enum", QJsonArray::fromStringList(presets)}};
    const QJsonObject changes{
        {"type", "object"},
        {"minProperties", 1},
        {"maxProperties", 128},
        {"additionalProperties", QJsonObject{{"type", "string"}, {"maxLength", 512}}},
        {"description", "Field keys and strings from designer_catalog, across any sections. Empty strings reset individual fields."},
    };
    const QJsonObject session{{"session_id", sessionID}, {"revision", revision}};
    // patch and preview start as copies, so the fields added to them do not appear in session,
    // which reset and equip use as it is.
    QJsonObject patch = session;
    patch.insert("preset", preset);
    patch.insert("changes", changes);
    QJsonObject preview = session;
    preview.insert("view", section);

    return QJsonArray{
        tool("designer_catalog",
             "List editable fields and choices, optionally filtered by section. Requires an open Garage.",
             QJsonObject{{"section", section}}, {}, true, false),
        tool("designer_read",
             "Read the live draft, session_id, revision, level and equip eligibility. Requires an open Garage.",
             QJsonObject{}, {}, true, false),
        tool("designer_patch",
             "Preview a preset, changes, or both. Changes override the preset. The edit is atomic and does not equip. Requires an open Garage.",
             patch, {"session_id", "revision"}, false, true),
        tool("designer_preview",
             "Render the current draft as a PNG in the requested view. Requires an open Garage.",
             preview, {"view", "session_id", "revision"}, true, false),
        tool("designer_reset",
             "Discard draft edits and restore the last equipped kit. Requires an open Garage.",
             session, {"session_id", "revision"}, false, true),
        tool("designer_equip",
             "Save and equip the current unlocked draft on this rider. Use only when the user requests saving. Requires an open Garage.",
             session, {"session_id", "revision"}, false, true),
    };
}

QJsonObject DesignerBridge::errorResult(const QString &message)
{
    return QJsonObject{{"isError", true},
                       {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", message}}}}};
}

// The record is given twice, as text and as structuredContent, so a client can use either. An
// image goes only into the content list.
QJsonObject DesignerBridge::toolResult(const QJsonObject &structured, const std::optional<QByteArray> &png)
{
    const QByteArray text = QJsonDocument(structured).toJson(QJsonDocument::Compact);
    if (text.isEmpty())
        return errorResult(designerText::undescribable);
    QJsonArray content{QJsonObject{{"type", "text"}, {"text", QString::fromUtf8(text)}}};
    if (png)
        content.append(QJsonObject{{"type", "image"},
                                   {"mimeType", "image/png"},
                                   {"data", QString::fromLatin1(png->toBase64())}});
    return QJsonObject{{"isError", false}, {"content", content}, {"structuredContent", structured}};
}

} // namespace pm::coach
