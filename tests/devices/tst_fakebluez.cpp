// BikeDevices on the real Qt Bluetooth LE stack, talking to a stand-in bluetoothd on a private
// D-Bus system bus. The stand-in logs every byte written, so the control-point traffic is checked
// exactly. Skipped, with the reason, when the shared tools folder is absent.
#include "devices/BikeDevices.h"
#include "devices/DeviceTexts.h"
#include "devices/QtBleCentral.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <algorithm>

using namespace pm::devices;

class TstFakeBluez : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void listsDevicesWithStableIds();
    void typicalControlledRide();
    void refusedRequestForControl();
    void trainerStopsAnswering();
    void lostLinkAndReconnection();
    void failedConnectionReadsAsLayerText();
    void powerMeterOnly();
    void clickHandshakeAndShifts();
    void faultsDuringControl();
    void retrievesConnectedTrainer();
    void adapterSwitchedOff();

private:
    void loadScenario(const QString &name);
    QList<QJsonObject> logSinceStart() const;
    bool linksDown() const;
    QStringList controlPointWrites() const;
    void waitForListed(const QString &name, BikeDevice &found);
    void connectAndWait(const QString &name, const std::function<bool()> &ready);
    void rideAt(int value, bool simulation);   // the ride loop's target every 0.4 s

    QProcess m_bus;
    QTemporaryDir m_dir;
    QString m_tool;
    QString m_log;
    qint64 m_logStart = 0;
    std::unique_ptr<BikeDevices> m_devices;
    QTimer m_rideLoop;
};

void TstFakeBluez::initTestCase()
{
    if (const QString missing = pm::test::fakeBluezMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    m_tool = pm::test::sharedPath("tools/fake-bluez/run-bus");
    QVERIFY(m_dir.isValid());
    m_log = m_dir.filePath("fake-bluez.jsonl");
    const QString failure = pm::test::startFakeBluez(m_bus, m_log, pm::test::sourcePath("tests/devices/fakebluez/ride.json"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TstFakeBluez::cleanupTestCase()
{
    m_devices.reset();
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(pm::test::waitLimitMs);
    }
}

void TstFakeBluez::init()
{
    m_devices = std::make_unique<BikeDevices>();
    m_rideLoop.setInterval(400);
    m_rideLoop.disconnect();
}

void TstFakeBluez::cleanup()
{
    m_rideLoop.stop();
    if (m_devices) {
        m_devices->disconnectAll();
        QTRY_VERIFY(!m_devices->trainerName() && !m_devices->heartName() && !m_devices->clickName());
        // The next scenario starts once the stand-in has let every link go as well.
        QTRY_VERIFY(linksDown());
    }
    m_devices.reset();
}

void TstFakeBluez::loadScenario(const QString &name)
{
    QFile log(m_log);
    m_logStart = log.size();
    QDBusInterface fake("org.bluez", "/fakebluez", "fakebluez.Control1", QDBusConnection::systemBus());
    const QDBusMessage reply = fake.call("LoadScenario", pm::test::sourcePath("tests/devices/fakebluez/" + name));
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

bool TstFakeBluez::linksDown() const
{
    QDBusInterface fake("org.bluez", "/fakebluez", "fakebluez.Control1", QDBusConnection::systemBus());
    const QDBusReply<QString> state = fake.call("GetState", "");
    if (!state.isValid())
        return false;
    const QJsonArray devices = QJsonDocument::fromJson(state.value().toUtf8()).object().value("devices").toArray();
    return std::none_of(devices.begin(), devices.end(), [](const QJsonValue &d) { return d["connected"].toBool(); });
}

QList<QJsonObject> TstFakeBluez::logSinceStart() const
{
    QFile log(m_log);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    log.seek(m_logStart);
    QList<QJsonObject> events;
    for (const QByteArray &line : log.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            events << QJsonDocument::fromJson(line).object();
    return events;
}

QStringList TstFakeBluez::controlPointWrites() const
{
    QStringList writes;
    for (const QJsonObject &e : logSinceStart())
        if (e["event"] == "write" && e["characteristic"] == "2ad9")
            writes << e["bytes"].toString();
    return writes;
}

void TstFakeBluez::waitForListed(const QString &name, BikeDevice &found)
{
    m_devices->startScan();
    auto listed = [&] {
        for (const BikeDevice &d : m_devices->found())
            if (d.name == name) {
                found = d;
                return true;
            }
        return false;
    };
    QTRY_VERIFY(listed());
}

void TstFakeBluez::connectAndWait(const QString &name, const std::function<bool()> &ready)
{
    BikeDevice device;
    waitForListed(name, device);
    if (QTest::currentTestFailed())
        return;
    m_devices->connect(device);
    QCOMPARE(m_devices->status(), text::connectingTo.arg(name));
    QTRY_VERIFY2(ready(), qPrintable(m_devices->status()));
}

void TstFakeBluez::rideAt(int value, bool simulation)
{
    QObject::connect(&m_rideLoop, &QTimer::timeout, m_devices.get(), [this, value, simulation] {
        m_devices->controller.setTarget(value, simulation, false, SystemUptimeClock::instance().now());
        m_devices->pushControl();
    });
    m_rideLoop.start();
}

void TstFakeBluez::listsDevicesWithStableIds()
{
    loadScenario("ride.json");
    BikeDevice trainer, strap;
    waitForListed("SIM TRAINER 4711", trainer);
    waitForListed("SIM HR 0815", strap);
    QCOMPARE(trainer.role, DeviceRole::trainer);
    QCOMPARE(trainer.rssi, -52);
    QCOMPARE(trainer.id, QtBleCentral::idForAddress("E4:5F:01:AA:10:01"));
    QVERIFY(!trainer.idText().startsWith("0000"));
    QCOMPARE(strap.role, DeviceRole::heart);
    m_devices->stopScan();
    QCOMPARE(m_devices->status(), text::scanComplete);
}

// Request control → start → unload → ramp to ERG 200 W → release: unload, stop, reset.
void TstFakeBluez::typicalControlledRide()
{
    loadScenario("ride.json");
    connectAndWait("SIM TRAINER 4711", [&] { return m_devices->canControl(); });
    QVERIFY(m_devices->watts());
    QStringList controlTexts;
    QObject guard;   // ends the connection with this function
    QObject::connect(m_devices.get(), &BikeDevices::controlStatusChanged, &guard,
                     [&] { controlTexts << m_devices->controlStatus(); });
    m_devices->requestControl();
    QTRY_VERIFY(m_devices->controlling());
    rideAt(200, false);
    QTRY_COMPARE(m_devices->controlStatus(), text::ergMode.arg(200));
    m_rideLoop.stop();
    m_devices->releaseOrDisconnect(DeviceRole::trainer);
    QCOMPARE(m_devices->controlStatus(), text::releasing);
    QTRY_COMPARE(m_devices->status(), text::disconnected.arg("SIM TRAINER 4711"));
    QCOMPARE(m_devices->controlStatus(), text::readOnly);
    QStringList expected{"00", "07", "11000070fe0000"};
    for (int w = 55; w < 200; w += 20)
        expected << QString::fromLatin1(
            TrainerControl::packet(TrainerControl::Command::set(TrainerControl::Target::erg(w))).toHex());
    expected << "05c800" << "11000070fe0000" << "0801" << "01";
    QCOMPARE(controlPointWrites(), expected);
    QCOMPARE(controlTexts.first(), text::requestingControl);
    QCOMPARE(controlTexts[1], text::trainerReady);
    QVERIFY(controlTexts.contains(text::simulationMode));
    QCOMPARE(controlTexts.mid(controlTexts.indexOf(text::releasing)), (QStringList{text::releasing, text::readOnly}));
    // Every write was a write request that the trainer accepted.
    for (const QJsonObject &e : logSinceStart())
        if (e["event"] == "write" && e["characteristic"] == "2ad9") {
            QCOMPARE(e["type"].toString(), QString("request"));
            QCOMPARE(e["result"].toString(), QString("ok"));
        }
}

void TstFakeBluez::refusedRequestForControl()
{
    loadScenario("refused.json");
    connectAndWait("SIM TRAINER 4711", [&] { return m_devices->canControl(); });
    m_devices->requestControl();
    QTRY_COMPARE(m_devices->controlStatus(), text::controlDenied);
    QVERIFY(!m_devices->controlling());
    QVERIFY(m_devices->trainerName());
    QCOMPARE(controlPointWrites(), QStringList{"00"});
}

void TstFakeBluez::trainerStopsAnswering()
{
    loadScenario("silent.json");
    connectAndWait("SIM TRAINER 4711", [&] { return m_devices->canControl(); });
    m_devices->requestControl();
    QTRY_VERIFY(m_devices->controlling());
    rideAt(-400, true);
    QTRY_COMPARE(m_devices->status(), text::noResponse);
    QCOMPARE(m_devices->trainerName(), std::nullopt);
    QCOMPARE(controlPointWrites(), (QStringList{"00", "07"}));
    // The disconnect travels over D-Bus after the status changed; the stand-in logs it on arrival.
    const auto disconnectRequested = [&] {
        for (const QJsonObject &e : logSinceStart())
            if (e["event"] == "disconnect_request" && e["device"] == "trainer")
                return true;
        return false;
    };
    QTRY_VERIFY(disconnectRequested());
}

void TstFakeBluez::lostLinkAndReconnection()
{
    loadScenario("lost.json");
    connectAndWait("SIM TRAINER 4711", [&] { return m_devices->watts().has_value(); });
    // The trainer drops the link once the app reads it (timed from the trainer's first
    // connection, the drop could come while a loaded machine was still connecting).
    QDBusInterface fake("org.bluez", "/fakebluez", "fakebluez.Control1", QDBusConnection::systemBus());
    const QDBusMessage dropped = fake.call("Disconnect", "trainer");
    QVERIFY2(dropped.type() == QDBusMessage::ReplyMessage, qPrintable(dropped.errorMessage()));
    QTRY_COMPARE(m_devices->status(), text::lost.arg("SIM TRAINER 4711"));
    QCOMPARE(m_devices->trainerName(), std::nullopt);
    QCOMPARE(m_devices->watts(), std::nullopt);
    BikeDevice trainer;
    for (const BikeDevice &d : m_devices->found())
        if (d.name == "SIM TRAINER 4711")
            trainer = d;
    QVERIFY(!trainer.id.isNull());
    m_devices->connect(trainer);
    QTRY_VERIFY(m_devices->canControl());
    QCOMPARE(m_devices->status(), text::connectedTo.arg("SIM TRAINER 4711"));
}

// BlueZ refuses the first connection; Qt reports it as UnknownError ("Unknown Error"). The rider
// reads the layer's text instead, and the next attempt connects.
void TstFakeBluez::failedConnectionReadsAsLayerText()
{
    loadScenario("flaky.json");
    BikeDevice trainer;
    waitForListed("SIM TRAINER 4711", trainer);
    QStringList history;
    QObject guard;
    QObject::connect(m_devices.get(), &BikeDevices::statusChanged, &guard, [&] { history << m_devices->status(); });
    m_devices->connect(trainer);
    QTRY_COMPARE(m_devices->status(), text::connectionFailed);
    QCOMPARE(m_devices->trainerName(), std::nullopt);
    m_devices->connect(trainer);
    QTRY_VERIFY2(m_devices->canControl(), qPrintable(m_devices->status()));
    for (const QString &status : std::as_const(history))
        QVERIFY2(!status.contains(QLatin1String("Error")), qPrintable(status));
}

void TstFakeBluez::powerMeterOnly()
{
    loadScenario("power-meter.json");
    QList<bool> controllable; // every change of canControl
    QObject guard;            // ends the connection with this function
    QObject::connect(m_devices.get(), &BikeDevices::canControlChanged, &guard,
                     [&] { controllable << m_devices->canControl(); });
    connectAndWait("SIM POWER 2024", [&] { return m_devices->cadence().has_value(); });
    QTRY_COMPARE(m_devices->watts(), std::optional<int>(210));
    QVERIFY(qAbs(*m_devices->cadence() - 90) <= 1);
    // The meter's services are read and its readings come in; the next tick, with its power
    // fresh, still finds nothing to control.
    m_devices->tick();
    QVERIFY(!m_devices->canControl());
    QCOMPARE(controllable, QList<bool>());
    m_devices->requestControl();
    QVERIFY(!m_devices->requestingControl());
    QVERIFY(controlPointWrites().isEmpty());
}

void TstFakeBluez::clickHandshakeAndShifts()
{
    loadScenario("click.json");
    QList<int> shifts;
    m_devices->onShift = [&](int s) { shifts << s; };
    auto forget = qScopeGuard([this] { m_devices->onShift = nullptr; });
    BikeDevice click;
    waitForListed(
        QStringLiteral("Click v2 L %1 · Click v2 L").arg(QtBleCentral::idForAddress("F1:00:00:00:0C:01")
                                                                 .toString(QUuid::WithoutBraces).toUpper().left(4)), click);
    QCOMPARE(click.role, DeviceRole::click);
    m_devices->connect(click);
    // The app listens to the pod's buttons and writes its handshake; the pod then sends its
    // button frames, in order (sent on a clock of the pod's own, they began while a loaded
    // machine was still connecting, and the first shifts were missed).
    QDBusInterface fake("org.bluez", "/fakebluez", "fakebluez.Control1", QDBusConnection::systemBus());
    const QString buttons = QStringLiteral("00000002-19ca-4651-86e5-fa29dcdd09d1");
    const auto listened = [&] {
        const QDBusReply<QString> state = fake.call("GetState", "click");
        return state.isValid()
            && QJsonDocument::fromJson(state.value().toUtf8()).object().value("notifying").toArray().contains(buttons);
    };
    // The pod's last write, as "<type> <bytes>".
    const auto handshake = [&] {
        QString write;
        for (const QJsonObject &e : logSinceStart())
            if (e["event"] == "write" && e["device"] == "click")
                write = e["type"].toString() + u' ' + e["bytes"].toString();
        return write;
    };
    QTRY_VERIFY(listened() && !handshake().isEmpty());
    QCOMPARE(handshake(), QString("command 526964654f6e0203"));
    for (const char *frame : {"2308a002", "2308a022", "2308a020", "2308a022"}) {
        const QDBusReply<bool> sent = fake.call("Notify", "click", buttons, QString::fromLatin1(frame));
        QVERIFY2(sent.isValid() && sent.value(), frame);
    }
    QTRY_VERIFY(shifts.size() >= 2);
    QCOMPARE(shifts.mid(0, 2), (QList<int>{1, -1}));
}

// A truncated Indoor Bike Data frame changes no reading; a loss of control permission (status
// 0xFF) ends the control with its text and keeps the trainer connected, read only. The trainer
// sends both once the app reads its frames and controls it, in that order.
void TstFakeBluez::faultsDuringControl()
{
    loadScenario("faults.json");
    connectAndWait("SIM TRAINER 4711", [&] { return m_devices->canControl() && m_devices->watts(); });
    bool wattsLost = false;
    QObject guard;   // ends the connection with this function
    QObject::connect(m_devices.get(), &BikeDevices::wattsChanged, &guard, [&] {
        wattsLost = wattsLost || !m_devices->watts();
    });
    m_devices->requestControl();
    QTRY_VERIFY(m_devices->controlling());
    rideAt(-400, true);
    QDBusInterface fake("org.bluez", "/fakebluez", "fakebluez.Control1", QDBusConnection::systemBus());
    const QDBusReply<bool> truncated = fake.call("Notify", "trainer", "2ad2", "4400");
    QVERIFY2(truncated.isValid() && truncated.value(), qPrintable(truncated.error().message()));
    const QDBusReply<bool> revoked = fake.call("Notify", "trainer", "2ada", "ff");
    QVERIFY2(revoked.isValid() && revoked.value(), qPrintable(revoked.error().message()));
    // The loss of control comes after the truncated frame: once it is read, so is the frame.
    QTRY_COMPARE(m_devices->controlStatus(), text::controlRevoked);
    QVERIFY(!m_devices->controlling());
    QVERIFY(m_devices->trainerName());
    QVERIFY(!wattsLost);
}

// A trainer already connected to this computer (here by a first central) is listed by the next
// scan through BlueZ's object tree, before any advertisement, with no signal strength.
void TstFakeBluez::retrievesConnectedTrainer()
{
    loadScenario("ride.json");
    connectAndWait("SIM TRAINER 4711", [&] { return m_devices->trainerName().has_value(); });
    BikeDevices second;
    QList<QList<BikeDevice>> lists;
    QObject::connect(&second, &BikeDevices::foundChanged, &second, [&] { lists << second.found(); });
    second.startScan();
    QTRY_VERIFY(!lists.isEmpty());
    QCOMPARE(lists.first().size(), 1);
    QCOMPARE(lists.first().first().name, QString("SIM TRAINER 4711"));
    QCOMPARE(lists.first().first().rssi, 0);
    second.stopScan();
}

void TstFakeBluez::adapterSwitchedOff()
{
    loadScenario("ride.json");
    connectAndWait("SIM HR 0815", [&] { return m_devices->heartRate().has_value(); });
    QDBusInterface adapter("org.bluez", "/org/bluez/hci0", "org.freedesktop.DBus.Properties",
                           QDBusConnection::systemBus());
    QDBusMessage reply = adapter.call("Set", "org.bluez.Adapter1", "Powered", QVariant::fromValue(QDBusVariant(false)));
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    QStringList history;
    QObject guard;
    QObject::connect(m_devices.get(), &BikeDevices::statusChanged, &guard, [&] { history << m_devices->status(); });
    QTRY_COMPARE(m_devices->status(), text::poweredOff);
    QCOMPARE(m_devices->heartName(), std::nullopt);
    QCOMPARE(m_devices->heartRate(), std::nullopt);
    QVERIFY(m_devices->found().isEmpty());
    reply = adapter.call("Set", "org.bluez.Adapter1", "Powered", QVariant::fromValue(QDBusVariant(true)));
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    BikeDevice strap;
    waitForListed("SIM HR 0815", strap);
    QVERIFY2(m_devices->status() == text::searching, qPrintable(history.join(" | ")));
}

QTEST_GUILESS_MAIN(TstFakeBluez)
#include "tst_fakebluez.moc"
