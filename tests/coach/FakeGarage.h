#pragma once

#include "coach/DesignerBridge.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QUuid>

// A stand-in for the garage's design session: publishes a nonce and serves the local socket on
// its own thread, answering each request as told.
class FakeGarage : public QThread
{
public:
    enum class Behaviour {
        reply,    // answers with `reply` in a reply frame
        close,    // closes without a reply frame
        silent,   // keeps the connection open and never answers
        raw,      // writes `reply` as it is (no framing added)
    };

    explicit FakeGarage(const pm::coach::DesignerBridge &bridge, bool publish = true);
    ~FakeGarage() override;

    // Starts serving; false when the socket could not be opened.
    bool begin();
    void setBehaviour(Behaviour behaviour, const QByteArray &reply = {});

    struct Request {
        quint32 messageID = 0;
        QByteArray payload;
    };
    QList<Request> requests() const;

    const QUuid nonce = QUuid::createUuid();

protected:
    void run() override;

private:
    pm::coach::DesignerBridge bridge;
    bool publishNonce;
    mutable QMutex mutex;
    Behaviour behaviour = Behaviour::reply;
    QByteArray reply;
    QList<Request> received;
    bool listening = false;
    QSemaphore started;
};
