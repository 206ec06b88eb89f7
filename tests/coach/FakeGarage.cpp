/*
 * Plays the garage's side of the design link from a worker thread, so the test's own thread is
 * free to block in a client call. The test sets the scripted answer, and the worker collects
 * complete requests and answers them. The script, the request log and the listening flag cross
 * threads under one mutex; a semaphore tells begin() that the listen result is known.
 */
#include "FakeGarage.h"

#include <QLocalServer>
#include <QLocalSocket>

using pm::coach::DesignerBridge;
namespace wire = pm::coach::designerWire;

FakeGarage::FakeGarage(const DesignerBridge &bridge, bool publish)
    : bridge(bridge), publishNonce(publish)
{
}

FakeGarage::~FakeGarage()
{
    // The thread has to end before the members that run() uses are destroyed.
    quit();
    wait();
    bridge.withdraw(nonce);
}

bool FakeGarage::begin()
{
    // With publishing off the socket is still served, but no nonce is announced.
    if (publishNonce && bridge.publish(nonce) != DesignerBridge::PublishError::none)
        return false;
    start();
    // Blocks until run() has tried to listen, so the result read below is final.
    started.acquire();
    QMutexLocker lock(&mutex);
    return listening;
}

void FakeGarage::setBehaviour(Behaviour next, const QByteArray &bytes)
{
    QMutexLocker lock(&mutex);
    behaviour = next;
    reply = bytes;
}

QList<FakeGarage::Request> FakeGarage::requests() const
{
    QMutexLocker lock(&mutex);
    return received;
}

void FakeGarage::run()
{
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = bridge.socketPath(nonce);
    // A socket file left behind would make listen() fail.
    QLocalServer::removeServer(path);
    {
        QMutexLocker lock(&mutex);
        listening = !path.isEmpty() && server.listen(path);
    }
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            // A request may arrive in pieces, so each connection keeps its own buffer.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (buffer->size() < wire::requestHeaderBytes)
                    return;
                const quint32 length = wire::readUInt32(buffer->constData() + 4);
                if (buffer->size() < wire::requestHeaderBytes + qsizetype(length))
                    return;
                // Copied under the lock, so the socket is written without holding it.
                Behaviour now;
                QByteArray answer;
                {
                    QMutexLocker lock(&mutex);
                    received.append({wire::readUInt32(buffer->constData()),
                                      buffer->mid(wire::requestHeaderBytes, length)});
                    now = behaviour;
                    answer = reply;
                }
                buffer->clear();
                switch (now) {
                case Behaviour::reply:
                    socket->write(wire::replyFrame(answer));
                    socket->flush();
                    break;
                case Behaviour::close:
                    socket->disconnectFromServer();
                    break;
                case Behaviour::silent:
                    break;
                case Behaviour::raw:
                    socket->write(answer);
                    socket->flush();
                    break;
                }
            });
        }
    });
    started.release();
    exec();
}
