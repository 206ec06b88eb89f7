/*
 * Serves design tool calls for one open garage session over a local socket. open() starts
 * listening and then publishes the session's nonce, and close() undoes both. Each accepted
 * connection passes from accept() to serve(), which collects one request frame, then to handle(),
 * which checks the envelope and its deadline, and to runTool(), which reads or changes the
 * session. The work stays on the main thread. A broken envelope closes the connection without a
 * reply, while a refused tool call gets an error result that the caller can read.
 */
#include "coach/DesignerPort.h"

#include "coach/CoachFiles.h"
#include "coach/DesignCatalog.h"
#include "coach/Uptime.h"
#include "kit/DesignFieldCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QCoreApplication>

#include <cmath>
#include <variant>

namespace pm::coach {

namespace {

// This is 6 MiB, which base64 turns into 8 MiB, well within the 16 MiB that the client accepts as
// a reply.
constexpr qsizetype maxPreviewBytes = 6291456;
constexpr int connectionTimeoutMs = 10000;
const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

// The names match the enum in the tool table and serve both as views and as catalogue sections.
bool isView(const QJsonValue &v)
{
    return v.isString() && (v.toString() == u"jersey" || v.toString() == u"rider" || v.toString() == u"bike");
}

} // namespace

DesignerPort::DesignerPort(DesignerBridge bridge, QObject *parent) : QObject(parent), m_bridge(std::move(bridge)) {}

DesignerPort::~DesignerPort() { close(); }

QString DesignerPort::socketPath() const { return m_server ? m_server->fullServerName() : QString(); }

bool DesignerPort::open(pm::DesignerSession &owner, const QUuid &nonce)
{
    // The previous session is closed first, so a failed open() leaves the port closed and does not
    // fall back to it.
    close();
    const QString path = m_bridge.socketPath(nonce);
    if (path.isEmpty())
        return false;
    const QString folder = m_bridge.socketDirectory();
    // Only the Designer folder is created when needed; a runtime folder from the environment has
    // to exist already. Both must pass the private check that follows.
    if (folder == m_bridge.directory && !makePrivatePath(folder))
        return false;
    if (!isPrivateDirectory(folder))
        return false;
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    // The marker is published after listen(), so a client that reads it finds a socket already
    // listening. If publishing fails, the server is taken down again.
    if (m_bridge.publish(nonce) != DesignerBridge::PublishError::none) {
        server->close();
        delete server;
        return false;
    }
    // The members are set only after every step has succeeded, so a non-null m_server means an
    // open port.
    m_server = server;
    m_owner = &owner;
    m_nonce = nonce;
    connect(server, &QLocalServer::newConnection, this, &DesignerPort::accept);
    return true;
}

void DesignerPort::close()
{
    if (!m_server)
        return;
    m_server->close();
    // Accepted sockets are children of the server, so deleting it also drops the connections still
    // open.
    delete m_server;
    m_server = nullptr;
    // The marker is removed only if it still holds this nonce, so a newer session's marker
    // survives.
    m_bridge.withdraw(m_nonce);
    m_owner.clear();
}

void DesignerPort::accept()
{
    // One signal can stand for several waiting connections, so all of them are taken.
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!designerWire::peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void DesignerPort::serve(QLocalSocket *socket)
{
    // One request frame, then one reply frame (or a close without one).
    auto *buffer = new QByteArray;
    // The timer is not restarted when data arrives: a connection has 10 seconds in all, however
    // slowly it sends.
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
    // The session, nonce and bridge are copied for this connection, so a request is checked
    // against the session it was accepted for, even if the port's members change meanwhile.
    const QPointer<pm::DesignerSession> owner = m_owner;
    const QUuid nonce = m_nonce;
    const DesignerBridge bridge = m_bridge;
    // Runs each time bytes arrive and returns early until the frame is complete. A payload of 300
    // bytes needs 308 in the buffer, counting the header.
    auto read = [socket, buffer, owner, nonce, bridge] {
        *buffer += socket->readAll();
        if (buffer->size() < designerWire::requestHeaderBytes)
            return;
        const quint32 id = designerWire::readUInt32(buffer->constData());
        const quint32 length = designerWire::readUInt32(buffer->constData() + 4);
        // The length is judged as soon as the header is there, before any waiting for the payload.
        if (id != designerWire::messageID || length == 0 || qsizetype(length) > designerWire::maxRequestBytes) {
            socket->disconnectFromServer();
            return;
        }
        if (buffer->size() < designerWire::requestHeaderBytes + qsizetype(length))
            return;
        const QByteArray request = buffer->mid(designerWire::requestHeaderBytes, length);
        buffer->clear();
        // Later bytes no longer start this handler, so a connection carries one request at most.
        disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
        if (const auto reply = handle(owner.data(), nonce, bridge, request))
            socket->write(designerWire::replyFrame(*reply));
        // Queued reply bytes are still sent before the socket closes. Without a reply the client
        // sees a bare close and reports noAnswer.
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    timer->start(connectionTimeoutMs);
    // Bytes that came before the signal was connected may not raise it again, so they are read
    // now.
    if (socket->bytesAvailable() > 0)
        read();
}

std::optional<QByteArray> DesignerPort::handle(pm::DesignerSession *owner, const QUuid &nonce,
                                               const DesignerBridge &bridge, const QByteArray &request)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    // The owner is null once the session object has been destroyed, and a changed nonce means that
    // the request was meant for an earlier session.
    if (!owner || owner->nonce() != nonce)
        return std::nullopt;
    if (request.isEmpty() || request.size() > designerWire::maxRequestBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(request, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue arguments = object.value(QStringLiteral("arguments"));
    const QJsonValue deadline = object.value(QStringLiteral("deadline"));
    if (!name.isString() || !arguments.isObject() || !deadline.isDouble())
        return std::nullopt;
    const double now = bridge.uptime ? bridge.uptime() : systemUptime();
    const double limit = deadline.toDouble();
    // A late request is dropped before it can change anything: with a deadline of 104 s, one
    // handled at 104.2 s gets no reply. The time is not checked again once the tool has started.
    if (std::isnan(limit) || limit < now)
        return std::nullopt;
    const QJsonObject result = runTool(*owner, bridge, name.toString(), arguments.toObject());
    const QByteArray bytes = QJsonDocument(result).toJson(QJsonDocument::Compact);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QJsonObject DesignerPort::readRecord(const pm::DesignerSession &session)
{
    QJsonObject values;
    const auto snapshot = pm::DesignFieldCatalogue::designSnapshot(session.draft());
    const auto &index = pm::DesignFieldCatalogue::index();
    // Only keys from the field index are reported, the same index that designer_patch checks its
    // keys against.
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it)
        if (index.contains(it.key()))
            values.insert(it.key(), it.value());
    const int required = session.draft().requiredLevel();
    return QJsonObject{
        {"session_id", session.sessionIDText()},
        {"revision", qint64(session.revision())},
        {"level", session.level()},
        {"requiredLevel", required},
        {"unlocked", session.level() >= required},
        {"equipped", session.draft() == session.equipped()},
        {"values", values},
    };
}

QJsonObject DesignerPort::runTool(pm::DesignerSession &session, const DesignerBridge &bridge, const QString &name,
                                  const QJsonObject &arguments)
{
    using namespace designToolText;
    const auto error = &DesignerBridge::errorResult;
    // The marker must still name this session, so a session whose marker was replaced or removed
    // stops answering even while its socket is open.
    if (!session.available() || bridge.activeNonce() != std::optional<QUuid>(session.nonce()))
        return error(designerText::openGarage);

    QJsonObject schema;
    // The schema comes from the same table that clients are shown, so a tool missing there is
    // unknown here too.
    for (const QJsonValue &t : DesignerBridge::tools())
        if (t.toObject().value(QStringLiteral("name")).toString() == name)
            schema = t.toObject().value(QStringLiteral("inputSchema")).toObject();
    if (schema.isEmpty())
        return error(unknown);
    const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
    // A misspelled argument is refused instead of being silently ignored.
    for (auto it = arguments.begin(); it != arguments.end(); ++it)
        if (!properties.contains(it.key()))
            return error(unknown);

    if (name == u"designer_catalog") {
        std::optional<QString> section;
        // A missing section means all of them, while one that is present but not valid is an
        // error.
        if (arguments.contains(QStringLiteral("section"))) {
            if (!isView(arguments.value(QStringLiteral("section"))))
                return error(chooseView);
            section = arguments.value(QStringLiteral("section")).toString();
        }
        const DesignCatalog &catalog = DesignCatalog::current();
        QStringList presets = catalog.presetNames();
        presets.sort();
        return DesignerBridge::toolResult(QJsonObject{
            {"fields", catalog.catalogDescription(section, session.level())},
            {"presets", QJsonArray::fromStringList(presets)},
            {"level", session.level()},
        });
    }
    // This comes before the session and revision test, because this call is how a client learns
    // both values.
    if (name == u"designer_read")
        return DesignerBridge::toolResult(readRecord(session));

    const QJsonValue id = arguments.value(QStringLiteral("session_id"));
    const QJsonValue revision = arguments.value(QStringLiteral("revision"));
    // An edit has to be based on the current draft: a client that read revision 7 is refused once
    // the session is at 8, and has to read again. JSON numbers are doubles, so the revision is
    // compared as one.
    if (!id.isString() || id.toString() != session.sessionIDText() || !revision.isDouble()
        || revision.toDouble() != double(session.revision()))
        return error(stale);

    if (name == u"designer_patch") {
        pm::RiderKit::Design design;
        if (arguments.contains(QStringLiteral("preset"))) {
            const QJsonValue preset = arguments.value(QStringLiteral("preset"));
            const auto &presets = pm::DesignFieldCatalogue::presets();
            if (!preset.isString() || !presets.contains(preset.toString()))
                return error(choosePreset);
            // The preset goes in first, so the changes inserted below replace its values for the
            // same keys.
            design = presets.value(preset.toString());
        }
        if (arguments.contains(QStringLiteral("changes"))) {
            const QJsonValue changes = arguments.value(QStringLiteral("changes"));
            const QJsonObject object = changes.toObject();
            // The schema only informs the client, so its limits are enforced here. Lengths are
            // counted in UTF-8 bytes: a value of 300 letters é takes 600 and is refused.
            bool fine = changes.isObject() && !object.isEmpty() && object.size() <= 128;
            for (auto it = object.begin(); fine && it != object.end(); ++it)
                fine = it.key().toUtf8().size() <= 64 && it.value().isString()
                       && it.value().toString().toUtf8().size() <= 512;
            if (!fine)
                return error(badChanges);
            for (auto it = object.begin(); it != object.end(); ++it)
                design.insert(it.key(), it.value().toString());
        }
        // An empty changes object was refused above, so this catches a call with neither argument.
        if (design.isEmpty())
            return error(empty);
        const auto &index = pm::DesignFieldCatalogue::index();
        for (auto it = design.cbegin(); it != design.cend(); ++it)
            if (!index.contains(it.key()))
                return error(unknownField);
        // The result is either a whole new kit or an error. The draft is replaced only in the
        // first case, so a refused patch leaves it as it was.
        const auto applied = pm::DesignFieldCatalogue::applyDesign(design, session.draft());
        if (const auto *refused = std::get_if<pm::DesignError>(&applied))
            return error(refused->message());
        session.setDraft(std::get<pm::RiderKit>(applied));
        return DesignerBridge::toolResult(readRecord(session));
    }
    if (name == u"designer_preview") {
        const QJsonValue view = arguments.value(QStringLiteral("view"));
        if (!isView(view))
            return error(chooseView);
        const QJsonObject record = readRecord(session);
        const auto png = session.preview(session.draft(), view.toString());
        // A missing image, one over the size limit and data that does not start like a PNG all
        // give the same error.
        if (!png || png->size() > maxPreviewBytes || !png->startsWith(pngSignature))
            return error(noPreview);
        return DesignerBridge::toolResult(record, png);
    }
    if (name == u"designer_reset") {
        session.setDraft(session.equipped());
        return DesignerBridge::toolResult(readRecord(session));
    }
    if (name == u"designer_equip") {
        const int required = session.draft().requiredLevel();
        // The level is tested first so that the message can name the one needed: at level 4 with a
        // draft that needs 6, it says 6. equip() can still refuse for its own reasons.
        if (session.level() < required)
            return error(requiresLevel.arg(required));
        if (!session.equip())
            return error(cannotEquip);
        return DesignerBridge::toolResult(readRecord(session));
    }
    // Reached only if a tool is in the table but has no branch above.
    return error(unknown);
}

} // namespace pm::coach
