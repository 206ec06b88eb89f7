/*
 * Checks BikeDevices end to end on an in-process Bluetooth central, from scanning and role choice
 * to readings, trainer control and disconnects. A test builds a Rig, scripts peers, and then
 * alternates two moves: settle() delivers the reports queued by the fakes, and run() advances the
 * clock tick by tick so that deadlines can pass. Assertions placed before a settle() see what a
 * call does at once, and those after it see the effect of the peer's answer. A peer has to be
 * listed by a scan before Rig::connect() can select it. The clock, the central and the status
 * history belong to one Rig, so tests share no state.
 */
#include "DeviceTestUtil.h"
#include "FakeBle.h"
#include "ManualClock.h"
#include "devices/BikeDevices.h"
#include "devices/DeviceTexts.h"

#include <QRandomGenerator>
#include <QTest>

using namespace pm::devices;
using namespace pm::devices::test;

// Lets BleState be stored in a test-data column. The macro has to stand outside every namespace
// and ahead of the addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(BleState)

namespace {

// BikeDevices on the in-process fakes with a manual clock; the timer is stepped by hand.
// The test clock steps in 1/16 s so that every time and every difference is exact.
constexpr double kTick = 0.0625;

// Member order matters: clock and central are declared ahead of devices because the initializer of
// devices calls platform(), which hands out the address of clock and a callback that uses central.
// That callback also captures this, so a Rig must stay where it was built.
struct Rig {
    ManualClock clock;
    // Belongs to the rig until makeCentral gives it a parent; from then on the parent deletes it.
    FakeCentral *central;
    BikeDevices devices;
    QStringList statuses;

    // The clock still reads 1000 while devices is built and jumps to 1024 before a test can act.
    explicit Rig(BleState initial = BleState::poweredOn)
        : central(new FakeCentral(initial)), devices(platform(initial))
    {
        clock.t = 1024.0;
        // Stores the text as it is at each signal, so tests can find a status that was replaced
        // before they could read it.
        QObject::connect(&devices, &BikeDevices::statusChanged, &devices, [this] { statuses << devices.status(); });
    }
    ~Rig()
    {
        // A central without a parent was never asked for, so nobody else would delete it. This
        // body runs before devices is destroyed, so a central that has a parent is left to that
        // parent.
        if (!central->parent())
            delete central;
    }

    BikeDevices::Platform platform(BleState initial)
    {
        BikeDevices::Platform p;
        // Hands over the rig's own central instead of making one, which lets tests script it
        // beforehand. setState() only queues its report, so the state becomes known at the next
        // settle(), not inside startScan().
        p.makeCentral = [this, initial](QObject *parent) -> BleCentral * {
            central->setParent(parent);
            central->setState(initial);
            return central;
        };
        p.clock = &clock;
        // Without a running timer, time-based work happens only where run() calls tick().
        // timerRunning() still tells whether ticks are wanted, which timerStopsWhenIdle reads.
        p.runTimer = false;
        return p;
    }

    // One call carries a whole exchange through, because flush() also delivers the reports that
    // its deliveries queue.
    void settle() { central->flush(); }
    // Steps the clock by `seconds` in ticks, delivering reports after each tick.
    void run(double seconds, const std::function<void()> &eachTick = {})
    {
        // Rounds up to whole ticks: 0.1 s is 1.6 ticks and becomes 2, so 0.125 s pass. The 1e-9
        // keeps a quotient that lands a hair above a whole number from costing an extra tick.
        const int ticks = int(std::ceil(seconds / kTick - 1e-9));
        for (int i = 0; i < ticks; ++i) {
            // The clock moves first, so eachTick already sees the new time. What eachTick queues
            // is delivered after tick(), so it is the following step's tick that can act on it.
            clock.t += kTick;
            if (eachTick)
                eachTick();
            devices.tick();
            settle();
        }
    }
    void scan()
    {
        // The first settle() delivers the central's state and lets the scan begin; the peers
        // advertise only after that.
        devices.startScan();
        settle();
        central->advertiseAll();
        settle();
    }
    // Looks the peer up by id in the current list. A peer that is not listed yields a default
    // entry, so scan before using the result to connect.
    BikeDevice listed(FakePeer *peer) const
    {
        for (const BikeDevice &d : devices.found())
            if (d.id == peer->identifier())
                return d;
        return {};
    }
    bool isListed(FakePeer *peer) const { return !listed(peer).id.isNull(); }
    void connect(FakePeer *peer)
    {
        // The settle() runs the connection and the discovery and subscriptions that follow it.
        // Tests that check the state in between call devices.connect() themselves.
        devices.connect(listed(peer));
        settle();
    }
};

// Builds an Indoor Bike Data report with speed, cadence and power, each little-endian. Speed
// counts 0.01 km/h and cadence half revolutions per minute: ibd(200) gives 44 00 10 0e b4 00 c8
// 00, where 0x0e10 is 3600 or 36 km/h, 0xb4 is 180 or 90 rpm, and 0xc8 is 200 W.
QByteArray ibd(int watts, int cadence = 90, int speedCentiKph = 3600)
{
    // These flags announce cadence and power. Speed is present because bit 0 is clear.
    QByteArray b = hex("44 00");
    b.append(char(speedCentiKph & 0xFF)).append(char(speedCentiKph >> 8));
    b.append(char((cadence * 2) & 0xFF)).append(char((cadence * 2) >> 8));
    b.append(char(watts & 0xFF)).append(char((watts >> 8) & 0xFF));
    return b;
}

// Scans, connects the trainer and lets it report a pedalling rider for one tick.
void connectPedalling(Rig &rig, FakePeer *trainer)
{
    // Report, delivery and tick come in this order because the tests expect canControl() to be
    // true only once a tick has followed a power report.
    rig.scan();
    rig.connect(trainer);
    trainer->notify(BleUuid::indoorBikeData, ibd(150));
    rig.settle();
    rig.run(kTick);
}

void takeControl(Rig &rig)
{
    // Does not check the outcome: the peer's scripted responses decide whether control is granted,
    // and refusedControl uses this same helper.
    rig.devices.requestControl();
    rig.settle();
}

// Builds a Cycling Power report with power, the running count of crank revolutions and the time of
// the last one in 1/1024 s. Cadence needs two reports: from revs 10 at 1024 to revs 11 at 2048 is
// one turn in one second, so 60 rpm.
QByteArray cps(int watts, int revs, int ticks)
{
    QByteArray b = hex("20 00");
    b.append(char(watts & 0xFF)).append(char(watts >> 8));
    b.append(char(revs & 0xFF)).append(char(revs >> 8));
    b.append(char(ticks & 0xFF)).append(char(ticks >> 8));
    return b;
}

// Gives lowercase digits without separators, the form the expected strings use, so a failed
// comparison shows readable packets.
QStringList hexList(const QList<QByteArray> &list)
{
    QStringList out;
    for (const QByteArray &b : list)
        out << QString::fromLatin1(b.toHex());
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// the table for the slot of the same name without that ending, which then runs once per row.
class TstBikeDevices : public QObject {
    Q_OBJECT
private slots:
    void startsQuietAndWaitsForPermission();
    void centralStates_data();
    void centralStates();
    void classification_data();
    void classification();
    void relistingRules();
    void retrievesConnectedDevices();
    void scanEndsAfterThirtySeconds();
    void connectDiscoverAndRead();
    void connectionDeadline();
    void connectionFailure_data();
    void connectionFailure();
    void staleness();
    void trainerDataWinsForTwoSeconds();
    void strapWinsOverRelayedHeartRate();
    void lossAndReconnect();
    void requestedDisconnectIsNotLoss();
    void serviceChecks_data();
    void serviceChecks();
    void typicalControlledRide();
    void refusedControl();
    void trainerStopsAnswering();
    void controlPointWriteFails();
    void controlLossKeepsItsReason_data();
    void controlLossKeepsItsReason();
    void scanFailure();
    void indicationsStop();
    void handOffAfterRelease();
    void handOffWhenReleaseTimesOut();
    void secondStrapReplacesFirst();
    void gearAcknowledgement();
    void powerMeterOnly();
    void clickShifts();
    void malformedNotifications();
    void bluetoothOffDuringRide();
    void timerStopsWhenIdle();
};

// Follows the first scan through its three stages: nothing created, a scan asked for while the
// state report is still queued, and the scan running once that report is delivered.
void TstBikeDevices::startsQuietAndWaitsForPermission()
{
    Rig rig;
    QCOMPARE(rig.devices.status(), text::scanPrompt);
    QCOMPARE(rig.devices.controlStatus(), text::readOnly);
    QVERIFY(!rig.central->parent());   // no central before the first scan
    rig.devices.startScan();
    QCOMPARE(rig.devices.status(), text::waitingPermission);
    QVERIFY(rig.devices.scanning());
    rig.settle();
    QCOMPARE(rig.devices.status(), text::searching);
    QVERIFY(rig.central->isScanning());
}

void TstBikeDevices::centralStates_data()
{
    QTest::addColumn<BleState>("state");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("scanning");
    // Of these states only the unknown one may still turn into a usable one without a new request,
    // so the scan stays open; the others end it.
    QTest::newRow("unknown") << BleState::unknown << text::waitingPermission << true;
    QTest::newRow("resetting") << BleState::resetting << text::restarting << false;
    QTest::newRow("unsupported") << BleState::unsupported << text::unavailable << false;
    QTest::newRow("unauthorized") << BleState::unauthorized << text::unauthorized << false;
    QTest::newRow("powered off") << BleState::poweredOff << text::poweredOff << false;
}

void TstBikeDevices::centralStates()
{
    QFETCH(BleState, state);
    QFETCH(QString, status);
    QFETCH(bool, scanning);
    Rig rig(state);
    rig.devices.startScan();
    rig.settle();
    QCOMPARE(rig.devices.status(), status);
    QCOMPARE(rig.devices.scanning(), scanning);
    // The last announced text has to match too, so the change was signalled and not just stored.
    QCOMPARE(rig.statuses.last(), status);
}

// Each row is one advertisement and the entry it should produce. Several rows hold two hints that
// disagree, so they fix which hint wins.
void TstBikeDevices::classification_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<QBluetoothUuid>>("services");
    QTest::addColumn<QByteArray>("manufacturer");
    QTest::addColumn<int>("rssi");
    QTest::addColumn<QString>("role");       // empty: not listed
    QTest::addColumn<QString>("listedName"); // "#" stands for the id's first four characters
    QTest::addColumn<int>("listedRssi");
    using L = QList<QBluetoothUuid>;
    // Offers both services, in the order heart rate then fitness machine; the trainer role wins
    // regardless.
    QTest::newRow("ftms and heart") << "Bike" << L{BleUuid::heartRate, BleUuid::fitnessMachine} << QByteArray() << -50 << "trainer" << "Bike" << -50;
    QTest::newRow("power only") << "Crank" << L{BleUuid::cyclingPower} << QByteArray() << -40 << "trainer" << "Crank" << -40;
    // The name is matched without regard to case, and is enough without any service.
    QTest::newRow("kickr by name") << "My KiCkR" << L{} << QByteArray() << -40 << "trainer" << "My KiCkR" << -40;
    QTest::newRow("tickr by name") << "TICKR 12" << L{} << QByteArray() << -40 << "heart" << "TICKR 12" << -40;
    // h613 counts only at the start of the name; the next row has it at the end and is not listed.
    QTest::newRow("h613 first") << "H6130 strap" << L{} << QByteArray() << -40 << "heart" << "H6130 strap" << -40;
    QTest::newRow("h613 later") << "strap h613" << L{} << QByteArray() << -40 << "" << "" << 0;
    // A speed-and-cadence service alone gives no role. serviceChecks therefore has to rely on a
    // name to get such a sensor listed.
    QTest::newRow("csc only") << "Cadence" << L{BleUuid::cyclingSpeedCadence} << QByteArray() << -40 << "" << "" << 0;
    // A signal strength of 127 is the Bluetooth value for a reading that is not available, and it
    // is listed as 0.
    QTest::newRow("unnamed trainer") << "" << L{BleUuid::fitnessMachine} << QByteArray() << 127 << "trainer" << "Trainer #" << 0;
    QTest::newRow("unnamed heart") << "" << L{BleUuid::heartRate} << QByteArray() << -70 << "heart" << "Heart #" << -70;
    // The third manufacturer byte selects the model in these rows: 0b is the left v2 pod, 0a the
    // right one and 09 the v1. A v2 entry ends with its side, even when the pod has a name of its
    // own.
    QTest::newRow("unnamed left pod") << "" << L{} << hex("4a 09 0b") << -60 << "click" << "Click v2 L # · Click v2 L" << -60;
    QTest::newRow("named right pod") << "Ardix Click" << L{} << hex("4a 09 0a") << -60 << "click" << "Ardix Click · Click v2 R" << -60;
    QTest::newRow("unnamed v1") << "" << L{} << hex("4a 09 09") << -60 << "click" << "Click v1 #" << -60;
    // Without manufacturer data the model is not known, so the name is listed with nothing added.
    QTest::newRow("click by service") << "click" << L{BleUuid::clickShortService} << QByteArray() << -60 << "click" << "click" << -60;
    // The fitness machine service outranks manufacturer data that would otherwise make this a
    // Click.
    QTest::newRow("hub is a trainer") << "Ardix Hub" << L{BleUuid::fitnessMachine} << hex("4a 09 09") << -60 << "trainer" << "Ardix Hub" << -60;
    QTest::newRow("nothing") << "Lamp" << L{} << QByteArray() << -40 << "" << "" << 0;
}

void TstBikeDevices::classification()
{
    QFETCH(QString, name);
    QFETCH(QList<QBluetoothUuid>, services);
    QFETCH(QByteArray, manufacturer);
    QFETCH(int, rssi);
    QFETCH(QString, role);
    QFETCH(QString, listedName);
    QFETCH(int, listedRssi);
    Rig rig;
    // The row's tag seeds the id, so an id belongs to its row and stays the same from run to run.
    auto *peer = new FakePeer(rig.central, idFor(QTest::currentDataTag()), name);
    rig.central->addPeer(peer);
    peer->advertisement.localName = name;
    peer->advertisement.services = services;
    peer->advertisement.manufacturerData = manufacturer;
    peer->rssi = rssi;
    rig.scan();
    // For rows that must not be listed, the list has to be empty; the name and signal columns are
    // unused.
    if (role.isEmpty()) {
        QVERIFY(rig.devices.found().isEmpty());
        return;
    }
    QCOMPARE(rig.devices.found().size(), 1);
    const BikeDevice d = rig.devices.found().first();
    QCOMPARE(roleRawValue(d.role), role);
    QCOMPARE(d.name, QString(listedName).replace("#", d.idText().left(4)));
    QCOMPARE(d.rssi, listedRssi);
}

// Walks one strap through changing advertisements while a second strap shows whether the order of
// the list holds.
void TstBikeDevices::relistingRules()
{
    Rig rig;
    FakePeer *strap = makeHeartStrap(rig.central, "Both");
    FakePeer *other = makeHeartStrap(rig.central, "Other");
    rig.scan();
    QCOMPARE(rig.devices.found().size(), 2);
    // Seen later as a trainer: replaced in place.
    strap->advertisement.services = {BleUuid::fitnessMachine};
    rig.central->advertise(strap);
    rig.settle();
    QCOMPARE(rig.devices.found()[0].role, DeviceRole::trainer);
    QCOMPARE(rig.devices.found()[1].name, QString("Other"));
    // Once a trainer, never listed as anything else in this scan.
    strap->advertisement.services = {BleUuid::heartRate};
    rig.central->advertise(strap);
    rig.settle();
    QCOMPARE(rig.devices.found()[0].role, DeviceRole::trainer);
    // A selected device is not listed again; a new scan keeps only the selected devices.
    rig.connect(other);
    // Needed before the rescan, because startScan() does nothing while a scan is running, as the
    // end of this test checks.
    rig.devices.stopScan();
    rig.scan();
    QCOMPARE(rig.devices.found().size(), 2);
    // Other was second before and is now first: it was the only entry kept, and the peer seen
    // again was added behind it.
    QCOMPARE(rig.devices.found()[0].name, QString("Other"));
    // startScan during a scan changes nothing.
    const int scans = rig.central->scanCount;
    rig.devices.startScan();
    QCOMPARE(rig.central->scanCount, scans);
}

// The peers do not advertise here, so the entry can come only from what the central reports as
// already connected. The name is then the peripheral's own, and with no advertisement there is no
// signal strength, hence 0.
void TstBikeDevices::retrievesConnectedDevices()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "Linked trainer");
    trainer->advertisement.localName.clear();   // connected devices do not advertise
    rig.central->alreadyConnected = {trainer};
    // Starts the scan directly, since Rig::scan() would also make the peer advertise.
    rig.devices.startScan();
    rig.settle();
    QCOMPARE(rig.devices.found().size(), 1);
    QCOMPARE(rig.devices.found()[0].name, QString("Linked trainer"));
    QCOMPARE(rig.devices.found()[0].rssi, 0);
    QCOMPARE(rig.devices.found()[0].role, DeviceRole::trainer);
}

void TstBikeDevices::scanEndsAfterThirtySeconds()
{
    Rig rig;
    rig.devices.startScan();
    rig.settle();
    // Runs 479 ticks, which ends one tick short of the limit. The single tick further down reaches
    // exactly 30 s, and that already ends the scan.
    rig.run(30.0 - kTick);
    QVERIFY(rig.devices.scanning());
    rig.devices.startScan();   // does not extend the scan
    rig.run(kTick);
    QVERIFY(!rig.devices.scanning());
    QCOMPARE(rig.devices.status(), text::noDevices);

    // The same ending with one device listed gives a different text. Scanning takes no clock time,
    // so run(30.0) lands right on the limit.
    Rig listed;
    makeHeartStrap(listed.central, "Strap");
    listed.scan();
    listed.run(30.0);
    QCOMPARE(listed.devices.status(), text::scanComplete);
}

void TstBikeDevices::connectDiscoverAndRead()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "SIM TRAINER");
    rig.scan();
    // Calls devices directly so that the connecting state can be seen before the peer's answer is
    // delivered.
    rig.devices.connect(rig.listed(trainer));
    QCOMPARE(rig.devices.status(), text::connectingTo.arg("SIM TRAINER"));
    QVERIFY(rig.devices.connecting().contains(trainer->identifier()));
    rig.settle();
    QVERIFY(rig.devices.connecting().isEmpty());
    QCOMPARE(rig.devices.trainerName(), std::optional<QString>("SIM TRAINER"));
    QVERIFY(rig.statuses.contains(text::connectedTo.arg("SIM TRAINER")));
    QVERIFY(trainer->isNotifying(trainer->characteristic(BleUuid::indoorBikeData)));
    QVERIFY(trainer->isNotifying(trainer->characteristic(BleUuid::controlPoint)));
    QVERIFY(trainer->isNotifying(trainer->characteristic(BleUuid::machineStatus)));
    // Power measurements are subscribed on a trainer as well, so it can feed power over two
    // characteristics; trainerDataWinsForTwoSeconds covers which one counts.
    QVERIFY(trainer->isNotifying(trainer->characteristic(BleUuid::powerMeasurement)));
    QVERIFY(!rig.devices.canControl());   // no power yet
    // Spelled out in bytes, so this check of the parsed values does not lean on ibd().
    trainer->notify(BleUuid::indoorBikeData, hex("44 00 10 0e b4 00 c8 00"));
    rig.settle();
    QCOMPARE(rig.devices.watts(), std::optional<int>(200));
    QCOMPARE(rig.devices.cadence(), std::optional<int>(90));
    QCOMPARE(rig.devices.speedKPH(), std::optional<double>(36.0));
    QCOMPARE(rig.devices.animationRPM(), std::optional<double>(90.0));
    QCOMPARE(rig.devices.wattsVariant(), QVariant(200));
    // The reading is already published, but control is offered only after a tick has looked at it.
    rig.run(kTick);
    QVERIFY(rig.devices.canControl());
}

// The limit is inclusive: after 239 ticks the strap is still selected, and tick 240, at exactly 15
// s, gives up. Staleness differs, since a reading at exactly its limit is kept.
void TstBikeDevices::connectionDeadline()
{
    Rig rig;
    FakePeer *strap = makeHeartStrap(rig.central, "Sleepy");
    strap->neverConnects = true;
    rig.scan();
    rig.connect(strap);
    rig.run(15.0 - kTick);
    QVERIFY(rig.devices.selectedDevice(DeviceRole::heart));
    rig.run(kTick);
    QVERIFY(!rig.devices.selectedDevice(DeviceRole::heart));
    QVERIFY(rig.devices.connecting().isEmpty());
    QCOMPARE(rig.devices.status(), text::connectionTimedOut);
    // The pending attempt has to be cancelled at the central, or the strap could still connect
    // after its role was freed.
    QCOMPARE(strap->cancelCount, 1);
}

void TstBikeDevices::connectionFailure_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");
    QTest::newRow("with text") << "Peer went away" << "Peer went away";
    QTest::newRow("without text") << "" << text::connectionFailed;
}

// A failed attempt frees the role but keeps the list entry, so the user can try again without a
// new scan.
void TstBikeDevices::connectionFailure()
{
    QFETCH(QString, error);
    QFETCH(QString, status);
    Rig rig;
    FakePeer *strap = makeHeartStrap(rig.central, "Strap");
    strap->connectError = error;
    // An empty connectError means no failure at all, so the row without text needs this flag to
    // make the attempt fail.
    strap->failConnectWithoutError = error.isEmpty();
    rig.scan();
    rig.connect(strap);
    QCOMPARE(rig.devices.status(), status);
    QVERIFY(!rig.devices.selectedDevice(DeviceRole::heart));
    QCOMPARE(rig.devices.found().size(), 1);
    rig.connect(strap);   // the next attempt succeeds
    QCOMPARE(rig.devices.heartName(), std::optional<QString>("Strap"));
}

// Bike values live for 4 s and heart rate for 6 s, each counted from its last report. Both reports
// arrive at the same clock time, so one timeline covers both limits.
void TstBikeDevices::staleness()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "T");
    FakePeer *strap = makeHeartStrap(rig.central, "S");
    rig.scan();
    rig.connect(trainer);
    rig.connect(strap);
    trainer->notify(BleUuid::indoorBikeData, ibd(200));
    // With flags 00 the heart rate is a single byte, and 0x80 is 128.
    strap->notify(BleUuid::heartRateMeasurement, hex("00 80"));
    rig.settle();
    QCOMPARE(rig.devices.heartRate(), std::optional<int>(128));
    rig.run(4.0);
    QCOMPARE(rig.devices.watts(), std::optional<int>(200));   // exactly 4 s old: kept
    QCOMPARE(rig.devices.speedKPH(), std::optional<double>(36.0));
    rig.run(kTick);
    QCOMPARE(rig.devices.watts(), std::nullopt);
    QCOMPARE(rig.devices.cadence(), std::nullopt);
    QCOMPARE(rig.devices.animationRPM(), std::nullopt);
    QCOMPARE(rig.devices.speedKPH(), std::nullopt);
    QCOMPARE(rig.devices.heartRate(), std::optional<int>(128));
    // Adds 31 ticks to the 65 already run, which makes 96 ticks or exactly 6 s.
    rig.run(6.0 - 4.0 - kTick);
    QCOMPARE(rig.devices.heartRate(), std::optional<int>(128));   // 6 s: kept
    rig.run(kTick);
    QCOMPARE(rig.devices.heartRate(), std::nullopt);
    // A fresh value restores the reading; a strap reporting 0 clears it at once.
    strap->notify(BleUuid::heartRateMeasurement, hex("00 78"));
    rig.settle();
    QCOMPARE(rig.devices.heartRate(), std::optional<int>(120));
    strap->notify(BleUuid::heartRateMeasurement, hex("00 00"));
    rig.settle();
    QCOMPARE(rig.devices.heartRate(), std::nullopt);
    // The flags say that the strap can sense skin contact and has none, so the 72 in the second
    // byte is not published.
    strap->notify(BleUuid::heartRateMeasurement, hex("04 48"));   // contact lost
    rig.settle();
    QCOMPARE(rig.devices.heartRate(), std::nullopt);
}

// While the trainer's own bike data is fresh, its power measurements must not replace the
// published values, even when they arrive later.
void TstBikeDevices::trainerDataWinsForTwoSeconds()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "T");
    rig.scan();
    rig.connect(trainer);
    trainer->notify(BleUuid::indoorBikeData, ibd(250, 90));
    // Queued after the bike data, so a rule that let the latest report win would publish 300 here.
    trainer->notify(BleUuid::powerMeasurement, cps(300, 10, 1024));
    rig.settle();
    rig.run(1.0);
    trainer->notify(BleUuid::powerMeasurement, cps(300, 11, 2048));
    rig.settle();
    QCOMPARE(rig.devices.watts(), std::optional<int>(250));
    QCOMPARE(rig.devices.cadence(), std::optional<int>(90));
    // Brings the age to 2.5 s, past the two seconds of precedence but below the 4 s staleness
    // limit. The 250 W is therefore replaced by the newer source and has not simply expired.
    rig.run(1.5);
    // 2.5 s after the trainer's last power: the power meter feeds the values, and its counter
    // kept the sample of 1 s (one revolution per second since then is 60 rpm).
    trainer->notify(BleUuid::powerMeasurement, cps(300, 12, 3072));
    rig.settle();
    QCOMPARE(rig.devices.watts(), std::optional<int>(300));
    QCOMPARE(rig.devices.cadence(), std::optional<int>(60));
}

// Covers both ways a trainer can relay heart rate: through a heart-rate service of its own and
// inside its bike data.
void TstBikeDevices::strapWinsOverRelayedHeartRate()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "T");
    // Has to be added before connecting, since services and subscriptions are settled during the
    // connection.
    trainer->gattServices << BleUuid::heartRate;
    trainer->gattCharacteristics << BleCharacteristic{BleUuid::heartRate, BleUuid::heartRateMeasurement, BleProperty::notify};
    FakePeer *strap = makeHeartStrap(rig.central, "S");
    rig.scan();
    rig.connect(trainer);
    trainer->notify(BleUuid::heartRateMeasurement, hex("00 64"));
    rig.settle();
    QCOMPARE(rig.devices.heartRate(), std::optional<int>(100));
    rig.connect(strap);
    QCOMPARE(rig.devices.heartRate(), std::nullopt);   // a new strap starts without a reading
    strap->notify(BleUuid::heartRateMeasurement, hex("00 8c"));
    trainer->notify(BleUuid::heartRateMeasurement, hex("00 64"));
    // The flags leave out speed and announce power and heart rate: c8 00 is 200 W and 64 is 100
    // bpm. Both relayed values arrive after the strap's 140, so they would show if the latest
    // report won.
    trainer->notify(BleUuid::indoorBikeData, hex("41 02 c8 00 64"));   // relayed heart rate in IBD
    rig.settle();
    QCOMPARE(rig.devices.heartRate(), std::optional<int>(140));
}

// A loss clears the readings at once. No tick runs between the drop and the checks, so staleness
// cannot be what removed them.
void TstBikeDevices::lossAndReconnect()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "SIM TRAINER");
    rig.scan();
    rig.connect(trainer);
    trainer->notify(BleUuid::indoorBikeData, ibd(180));
    rig.settle();
    trainer->dropLink();
    rig.settle();
    QCOMPARE(rig.devices.status(), text::lost.arg("SIM TRAINER"));
    QCOMPARE(rig.devices.trainerName(), std::nullopt);
    QCOMPARE(rig.devices.watts(), std::nullopt);
    QVERIFY(!rig.devices.canControl());
    QCOMPARE(trainer->connectCount, 1);   // nothing reconnects by itself
    // Connects from the existing list entry, which outlives the loss; no new scan is needed.
    rig.connect(trainer);
    trainer->notify(BleUuid::indoorBikeData, ibd(190));
    rig.settle();
    QCOMPARE(rig.devices.watts(), std::optional<int>(190));
    QCOMPARE(rig.devices.status(), text::connectedTo.arg("SIM TRAINER"));
}

void TstBikeDevices::requestedDisconnectIsNotLoss()
{
    Rig rig;
    FakePeer *strap = makeHeartStrap(rig.central, "Strap");
    rig.scan();
    rig.connect(strap);
    // The peer's report of the closed link comes with the settle() below. It must count as the end
    // of a requested disconnect, not as a loss.
    rig.devices.releaseOrDisconnect(DeviceRole::heart);
    rig.settle();
    QCOMPARE(rig.devices.status(), text::disconnected.arg("Strap"));
    QVERIFY(!rig.statuses.contains(text::lost.arg("Strap")));
    // A stop of the scan leaves a connection text alone.
    rig.devices.connect(rig.listed(strap));
    rig.devices.stopScan();
    QCOMPARE(rig.devices.status(), text::connectingTo.arg("Strap"));
}

// In each row the peer is listed and connects, and is turned down only once its services are
// discovered or the discovery fails.
void TstBikeDevices::serviceChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");
    QTest::newRow("trainer with csc and heart only") << "csc-trainer" << text::noTrainingService;
    QTest::newRow("strap without 180D") << "empty-strap" << text::noCompatibleServices;
    // Keeps the services of a Click and adds the fitness machine one; that addition alone is
    // reason to refuse it as a Click.
    QTest::newRow("click on a trainer") << "click-ftms" << text::noClickService;
    QTest::newRow("click without its service") << "click-none" << text::noClickService;
    QTest::newRow("discovery error") << "error" << "GATT went wrong";
}

void TstBikeDevices::serviceChecks()
{
    QFETCH(QString, kind);
    QFETCH(QString, status);
    Rig rig;
    FakePeer *peer = nullptr;
    DeviceRole role = DeviceRole::trainer;
    if (kind == "csc-trainer") {
        // The name gets this sensor listed as a trainer, because its speed-and-cadence service
        // would not. Heart rate is added to show that the two together still do not make a
        // trainer.
        peer = makeSpeedCadence(rig.central, "KICKR CSC");
        peer->gattServices << BleUuid::heartRate;
    } else if (kind == "empty-strap") {
        peer = makeHeartStrap(rig.central, "Strap");
        // Replaces the whole service list, leaving only the battery service, so nothing useful for
        // the role remains.
        peer->gattServices = {BleUuid::of(0x180F)};
        role = DeviceRole::heart;
    } else if (kind.startsWith("click")) {
        peer = makeClick(rig.central, ClickModel::v1, "Ardix Click");
        if (kind == "click-ftms")
            peer->gattServices << BleUuid::fitnessMachine;
        else
            peer->gattServices = {BleUuid::of(0x180A)};
        role = DeviceRole::click;
    } else {
        peer = makeHeartStrap(rig.central, "Strap");
        peer->serviceError = "GATT went wrong";
        role = DeviceRole::heart;
    }
    rig.scan();
    rig.connect(peer);
    QCOMPARE(rig.devices.status(), status);
    // A refused peer must give its role back and have its link closed exactly once, or it would
    // block the next choice.
    QVERIFY(!rig.devices.selectedDevice(role));
    QCOMPARE(peer->cancelCount, 1);
}

// The ride session's loop, reduced to what the trainer sees: a target every 0.4 s.
void TstBikeDevices::typicalControlledRide()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "SIM TRAINER");
    rig.scan();
    rig.connect(trainer);
    QStringList controlTexts;
    // Attached once the trainer is connected, so the first text recorded is the one caused by the
    // request for control.
    QObject::connect(&rig.devices, &BikeDevices::controlStatusChanged, &rig.devices,
                     [&] { controlTexts << rig.devices.controlStatus(); });
    auto pedal = [&] { trainer->notify(BleUuid::indoorBikeData, ibd(150)); };
    pedal();
    rig.settle();
    rig.run(kTick);
    QVERIFY(rig.devices.canControl());
    rig.devices.requestControl();
    // True only until the trainer's answer is delivered by the next settle().
    QVERIFY(rig.devices.requestingControl());
    rig.settle();
    QVERIFY(rig.devices.controlling());
    // Far below the clock's start of 1024, so the first tick already sends a target.
    double lastTarget = -1;
    rig.run(6.0, [&] {
        pedal();
        // With ticks of 0.0625 s the condition first holds after 7 ticks, so targets are in fact
        // 0.4375 s apart.
        if (rig.clock.t - lastTarget >= 0.4) {
            rig.devices.controller.setTarget(200, false, false, rig.clock.t);
            rig.devices.pushControl();
            lastTarget = rig.clock.t;
        }
    });
    QCOMPARE(rig.devices.controlStatus(), text::ergMode.arg(200));
    rig.devices.releaseOrDisconnect(DeviceRole::trainer);
    QCOMPARE(rig.devices.controlStatus(), text::releasing);
    QVERIFY(rig.devices.trainerName());   // stays connected while releasing
    // Delivers the answers to the release. The two ticks that follow let the disconnect complete.
    rig.settle();
    rig.run(0.1);
    QCOMPARE(rig.devices.trainerName(), std::nullopt);
    QCOMPARE(rig.devices.status(), text::disconnected.arg("SIM TRAINER"));
    QCOMPARE(rig.devices.controlStatus(), text::readOnly);
    // Request control, start, then a simulation packet whose grade 70 fe is 0xfe70, or −400 in
    // units of 0.01 %. This is the unloaded state that power is raised from.
    QStringList expected{"00", "07", "11000070fe0000"};
    // The target of 200 W is reached in steps of 20: 55, 75 and so on up to 195. A further step
    // would give 215, so the last packet is capped at 200, which is 05c800.
    for (int w = 55; w < 200; w += 20)
        expected << QString::fromLatin1(TrainerControl::packet(TrainerControl::Command::set(TrainerControl::Target::erg(w))).toHex());
    // Release runs the other way: unload first, then stop (0801), then reset (01).
    expected << "05c800" << "11000070fe0000" << "0801" << "01";
    QCOMPARE(hexList(trainer->controlPointWrites), expected);
    QCOMPARE(controlTexts.first(), text::requestingControl);
    QCOMPARE(controlTexts[1], text::trainerReady);
    QVERIFY(controlTexts.contains(text::simulationMode));
    QVERIFY(controlTexts.contains("ERG · 55 W"));
    // Nothing may be shown between releasing and read only, so the rest of the history is compared
    // as a whole.
    QCOMPARE(controlTexts.mid(controlTexts.indexOf(text::releasing)), (QStringList{text::releasing, text::readOnly}));
}

void TstBikeDevices::refusedControl()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "T");
    // Answers the control request, op 0x00, with result 0x05, which in FTMS means that control is
    // not permitted.
    trainer->responses[0x00] = 0x05;
    connectPedalling(rig, trainer);
    takeControl(rig);
    QCOMPARE(rig.devices.controlStatus(), text::controlDenied);
    QVERIFY(!rig.devices.controlling());
    QVERIFY(!rig.devices.requestingControl());
    QVERIFY(rig.devices.trainerName());   // still connected, read only
    // After a refusal nothing more may be written, so the request stays the only packet.
    QCOMPARE(hexList(trainer->controlPointWrites), QStringList{"00"});
}

void TstBikeDevices::trainerStopsAnswering()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "T");
    // The control request is still answered; only the start, op 0x07, stays open.
    trainer->responses[0x07] = FakePeer::kSilent;
    connectPedalling(rig, trainer);
    auto pedal = [&] { trainer->notify(BleUuid::indoorBikeData, ibd(150)); };
    takeControl(rig);
    rig.devices.controller.setTarget(-400, true, false, rig.clock.t);
    rig.devices.pushControl();
    // Pedalling and the target are renewed on each tick, so neither can go stale within these 4 s
    // and the missing answer is the only fault. At exactly 4 s the trainer is still kept.
    rig.run(4.0, [&] {
        pedal();
        rig.devices.controller.setTarget(-400, true, false, rig.clock.t);
    });
    QVERIFY(rig.devices.trainerName());
    rig.run(kTick, pedal);   // more than 4 s after the start was written
    QCOMPARE(rig.devices.status(), text::noResponse);
    QCOMPARE(rig.devices.controlStatus(), text::noResponse);
    QCOMPARE(rig.devices.trainerName(), std::nullopt);
    QCOMPARE(trainer->cancelCount, 1);
}

void TstBikeDevices::controlPointWriteFails()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "T");
    trainer->controlPointWriteError = "ATT error 0xFD";
    connectPedalling(rig, trainer);
    takeControl(rig);
    // The peer's own error text shows only in passing before the general one replaces it, so it is
    // looked up in the history.
    QVERIFY(rig.statuses.contains("ATT error 0xFD"));
    QCOMPARE(rig.devices.status(), text::writeFailed);
    QCOMPARE(rig.devices.controlStatus(), text::writeFailed);
    QCOMPARE(rig.devices.trainerName(), std::nullopt);
}

// Whatever took control away stays the control status while the devices tick on, so the ride
// can show it; asking for control again or connecting a trainer moves on from it.
void TstBikeDevices::controlLossKeepsItsReason_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("stillConnected");
    QTest::newRow("no response") << "silent" << text::noResponse << false;
    QTest::newRow("write fails") << "write" << text::writeFailed << false;
    QTest::newRow("indications stop") << "indications" << text::controlInterrupted << false;
    QTest::newRow("link lost") << "link" << text::lost.arg("T") << false;
    // The only fault here that leaves the link up: the trainer keeps reporting values and can be
    // asked for control again without reconnecting.
    QTest::newRow("control revoked") << "revoked" << text::controlRevoked << true;
    QTest::newRow("emergency stop") << "safety" << text::trainerStoppedReconnect << false;
}

void TstBikeDevices::controlLossKeepsItsReason()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    QFETCH(bool, stillConnected);
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "T");
    auto pedal = [&] { trainer->notify(BleUuid::indoorBikeData, ibd(150)); };
    connectPedalling(rig, trainer);
    takeControl(rig);
    QVERIFY(rig.devices.controlling());
    // The first two faults act only when a control-point packet is written later, which the loop
    // below brings about. The others queue a report that the settle() after them delivers. Status
    // FF says control was taken away, and 03 is a stop by the safety key.
    if (fault == "silent")
        trainer->responses[0x07] = FakePeer::kSilent;
    else if (fault == "write")
        trainer->controlPointWriteError = "ATT error 0xFD";
    else if (fault == "indications")
        trainer->stopIndications(BleUuid::controlPoint);
    else if (fault == "link")
        trainer->dropLink();
    else if (fault == "revoked")
        trainer->sendStatus(hex("FF"));
    else if (fault == "safety")
        trainer->sendStatus(hex("03"));
    rig.settle();
    // Five seconds are enough for the 4 s answer limit to pass in the silent case. Targets keep
    // being pushed throughout, and they must neither regain control nor overwrite the reason.
    rig.run(5.0, [&] {
        pedal();
        rig.devices.controller.setTarget(-400, true, false, rig.clock.t);
        rig.devices.pushControl();
    });
    QVERIFY(!rig.devices.controlling());
    QCOMPARE(rig.devices.trainerName().has_value(), stillConnected);
    QCOMPARE(rig.devices.controlStatus(), reason);

    // Connecting the trainer again starts read only; a new request replaces that.
    trainer->responses.clear();
    // Both scripted faults have to be gone before control is requested again, or the new request
    // would run into the same failure.
    trainer->controlPointWriteError.clear();
    if (!stillConnected) {
        rig.connect(trainer);
        QCOMPARE(rig.devices.controlStatus(), text::readOnly);
        // Readings do not survive the reconnect, so a new power report and a tick are needed
        // before control is offered.
        pedal();
        rig.settle();
        rig.run(kTick);
    }
    QVERIFY(rig.devices.canControl());
    rig.devices.requestControl();
    QCOMPARE(rig.devices.controlStatus(), text::requestingControl);
    rig.settle();
    QVERIFY(rig.devices.controlling());
}

// A scan that fails ends with the failure's text and is not started again by itself.
void TstBikeDevices::scanFailure()
{
    Rig rig;
    FakePeer *strap = makeHeartStrap(rig.central, "Strap");
    rig.scan();
    rig.connect(strap);
    QCOMPARE(rig.central->scanCount, 1);
    // Queued like other reports, so the scan ends during the settle() below.
    rig.central->failScan(text::scanStalled);
    rig.settle();
    // Sixteen ticks give a restart the chance to happen; scanCount staying at 1 shows that none
    // did.
    rig.run(1.0);
    QCOMPARE(rig.devices.status(), text::scanStalled);
    QVERIFY(!rig.devices.scanning());
    QCOMPARE(rig.central->scanCount, 1);
    QVERIFY(rig.devices.heartName());   // the connected strap stays
}

void TstBikeDevices::indicationsStop()
{
    // While idle: only canControl drops.
    Rig idle;
    FakePeer *t1 = makeTrainer(idle.central, "T");
    connectPedalling(idle, t1);
    QVERIFY(idle.devices.canControl());
    t1->stopIndications(BleUuid::controlPoint);
    idle.settle();
    // Checked without a tick: the offer of control goes as soon as the report is delivered.
    QVERIFY(!idle.devices.canControl());
    QVERIFY(idle.devices.trainerName());
    // Under control: the trainer is disconnected.
    Rig busy;
    FakePeer *t2 = makeTrainer(busy.central, "T");
    connectPedalling(busy, t2);
    takeControl(busy);
    QVERIFY(busy.devices.controlling());
    t2->stopIndications(BleUuid::controlPoint);
    busy.settle();
    QCOMPARE(busy.devices.status(), text::controlInterrupted);
    QCOMPARE(busy.devices.trainerName(), std::nullopt);
}

void TstBikeDevices::handOffAfterRelease()
{
    Rig rig;
    FakePeer *first = makeTrainer(rig.central, "First");
    FakePeer *second = makeTrainer(rig.central, "Second");
    connectPedalling(rig, first);
    auto pedal = [&] { first->notify(BleUuid::indoorBikeData, ibd(150)); };
    takeControl(rig);
    // Gives the trainer a target before the hand-off, so the release starts from active control.
    rig.devices.controller.setTarget(-400, true, false, rig.clock.t);
    rig.devices.pushControl();
    rig.settle();
    // The new trainer has to wait. Until the first one has been released, it is neither contacted
    // nor shown as the selected trainer.
    rig.devices.connect(rig.listed(second));
    QCOMPARE(rig.devices.controlStatus(), text::releasing);
    QCOMPARE(second->connectCount, 0);
    QVERIFY(rig.devices.trainerName());
    rig.settle();
    rig.run(0.1, pedal);
    QCOMPARE(second->connectCount, 1);
    QCOMPARE(rig.devices.trainerName(), std::optional<QString>("Second"));
    QCOMPARE(first->cancelCount, 1);
    // Looks only at the end of the packets, stop then reset, so the check does not depend on how
    // far the ramp had come.
    QCOMPARE(hexList(first->controlPointWrites).mid(hexList(first->controlPointWrites).size() - 2), (QStringList{"0801", "01"}));
}

void TstBikeDevices::handOffWhenReleaseTimesOut()
{
    Rig rig;
    FakePeer *first = makeTrainer(rig.central, "First");
    FakePeer *second = makeTrainer(rig.central, "Second");
    // Leaves the stop, op 0x08, unanswered, so the release cannot complete.
    first->responses[0x08] = FakePeer::kSilent;
    connectPedalling(rig, first);
    auto pedal = [&] { first->notify(BleUuid::indoorBikeData, ibd(150)); };
    takeControl(rig);
    rig.devices.controller.setTarget(-400, true, false, rig.clock.t);
    rig.devices.pushControl();
    rig.settle();
    rig.devices.connect(rig.listed(second));
    rig.settle();
    // Rounds up to 50 ticks, or 3.125 s, by which time the release has been given up. The waiting
    // hand-off is dropped with it, so no trainer is selected and the second one is never
    // contacted.
    rig.run(3.1, pedal);
    QCOMPARE(rig.devices.status(), text::releaseTimedOut);
    QCOMPARE(rig.devices.trainerName(), std::nullopt);
    QCOMPARE(second->connectCount, 0);
}

void TstBikeDevices::secondStrapReplacesFirst()
{
    Rig rig;
    FakePeer *a = makeHeartStrap(rig.central, "A");
    FakePeer *b = makeHeartStrap(rig.central, "B");
    rig.scan();
    rig.connect(a);
    rig.statuses.clear();
    // Not followed by settle(): a strap has no control to release, so the swap happens within this
    // call, with the old one reported before the new one.
    rig.devices.connect(rig.listed(b));
    QCOMPARE(rig.statuses, (QStringList{text::disconnected.arg("A"), text::connectingTo.arg("B")}));
    QCOMPARE(a->cancelCount, 1);
}

// Checks that the time from a shift to the trainer's answer is reported once, in milliseconds.
void TstBikeDevices::gearAcknowledgement()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "T");
    rig.scan();
    rig.connect(trainer);
    QList<int> acks;
    rig.devices.onGearResponse = [&](int ms) { acks << ms; };
    auto pedal = [&] { trainer->notify(BleUuid::indoorBikeData, ibd(150)); };
    pedal();
    rig.settle();
    rig.run(kTick);
    takeControl(rig);
    // Gives the start and the unloaded grade time to be written and answered, so the shift below
    // is the only change outstanding.
    rig.run(1.0, [&] {
        pedal();
        rig.devices.controller.setTarget(-400, true, false, rig.clock.t);
    });
    // A manual shift to grade −300 (one ramp step away from the unload).
    const auto target = TrainerControl::Target::simulation(-300);
    rig.devices.shiftSent = BikeDevices::ShiftSent{rig.clock.t, target};
    rig.devices.controller.setTarget(-300, true, true, rig.clock.t);
    rig.devices.pushControl();
    // Nothing was delivered since the push, so the answer arrives after the clock has moved one
    // tick. That is 62.5 ms, reported as 62.
    rig.run(kTick, pedal);
    QCOMPARE(acks.size(), 1);
    QCOMPARE(acks[0], 62);   // answered at the next tick, 0.0625 s later
    // Cleared by the answer, so later answers cannot acknowledge the same shift again.
    QVERIFY(!rig.devices.shiftSent);
}

// A power meter takes the trainer role and supplies readings but has no control to offer.
void TstBikeDevices::powerMeterOnly()
{
    Rig rig;
    FakePeer *meter = makePowerMeter(rig.central, "SIM POWER");
    rig.scan();
    QCOMPARE(rig.listed(meter).role, DeviceRole::trainer);
    rig.connect(meter);
    QCOMPARE(rig.devices.trainerName(), std::optional<QString>("SIM POWER"));
    meter->notify(BleUuid::powerMeasurement, cps(150, 1, 723));
    rig.settle();
    rig.run(0.7);
    // One turn in 723 units of 1/1024 s is 61440 / 723 = 84.98, so 85 rpm. The sensor's own time
    // counts here, not the 0.75 s that the rig's clock moved.
    meter->notify(BleUuid::powerMeasurement, cps(160, 2, 1446));
    rig.settle();
    QCOMPARE(rig.devices.watts(), std::optional<int>(160));
    QCOMPARE(rig.devices.cadence(), std::optional<int>(85));
    rig.run(kTick);
    QVERIFY(!rig.devices.canControl());
    rig.devices.requestControl();
    // The request is dropped without any state change, and nothing is written to the meter.
    QVERIFY(!rig.devices.requestingControl());
    QVERIFY(meter->controlPointWrites.isEmpty());
}

void TstBikeDevices::clickShifts()
{
    Rig rig;
    FakePeer *click = makeClick(rig.central, ClickModel::left);
    QList<int> shifts;
    rig.devices.onShift = [&](int s) { shifts << s; };
    rig.scan();
    rig.connect(click);
    QVERIFY(rig.devices.clickName());
    QCOMPARE(rig.devices.status(), text::clickPressToTest);
    // The session opens with exactly one write, made while connecting.
    QCOMPARE(click->writes.size(), 1);
    QCOMPARE(click->writes[0].second, hex("52 69 64 65 4f 6e 02 03"));
    click->notify(BleUuid::click(2), hex("23 08 a0 02"));   // plus
    click->notify(BleUuid::click(4), hex("23 08 a0 22"));   // released
    click->notify(BleUuid::click(4), hex("23 08 a0 20"));   // minus
    rig.settle();
    // Three reports give two shifts, because the release in the middle does not count. The reports
    // arrive on two different characteristics and feed the same session.
    QCOMPARE(shifts, (QList<int>{1, -1}));
    QCOMPARE(rig.devices.status(), text::clickReadyMinus);
    rig.devices.releaseOrDisconnect(DeviceRole::click);
    // The session is gone as soon as the call returns, without waiting for the link to report that
    // it closed.
    QCOMPARE(rig.devices.clickSession(), nullptr);
    QCOMPARE(rig.devices.clickName(), std::nullopt);
}

// Short, oversized and garbage notifications never crash and never publish a value they do not
// carry; random bytes never publish a value outside its range.
void TstBikeDevices::malformedNotifications()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "T");
    FakePeer *strap = makeHeartStrap(rig.central, "S");
    rig.scan();
    rig.connect(trainer);
    rig.connect(strap);
    int published = 0;
    // Taking the four signals in one list works because they have the same pointer type; a signal
    // with other arguments would not fit.
    for (auto signal : {&BikeDevices::wattsChanged, &BikeDevices::cadenceChanged, &BikeDevices::speedKPHChanged,
                        &BikeDevices::heartRateChanged})
        QObject::connect(&rig.devices, signal, &rig.devices, [&] { ++published; });
    // Reports cut off at different places, then two complete ones with unusable values: 88 13 is
    // 5000 W, one above the highest power accepted, and ff ff is a speed that must not be
    // published.
    const QList<QByteArray> bad{QByteArray(), hex("44"), hex("44 00"), hex("44 00 10"), hex("44 00 10 0e b4"),
                                hex("41 00 88 13"), hex("00 00 ff ff")};
    for (const QByteArray &b : bad)
        trainer->notify(BleUuid::indoorBikeData, b);
    // The last packet is complete but carries 5000 W again, and a first crank sample cannot give a
    // cadence yet.
    for (const QByteArray &b : {QByteArray(), hex("20"), hex("20 00 96"), hex("20 00 88 13 01 00 00 04")})
        trainer->notify(BleUuid::powerMeasurement, b);
    trainer->notify(BleUuid::machineStatus, QByteArray());
    trainer->notify(BleUuid::controlPoint, hex("80"));
    rig.settle();
    QCOMPARE(published, 0);
    QCOMPARE(rig.devices.watts(), std::nullopt);
    // Bad data is dropped without costing the connection.
    QVERIFY(rig.devices.trainerName());

    // The fixed seed makes every run send the same bytes, so a failure can be repeated.
    QRandomGenerator rng(42);
    const QList<QBluetoothUuid> targets{BleUuid::indoorBikeData, BleUuid::powerMeasurement, BleUuid::controlPoint,
                                        BleUuid::machineStatus};
    for (int i = 0; i < 3000; ++i) {
        // The upper bound is exclusive: every tenth packet has up to 599 bytes, the others up to
        // 23, and empty ones occur.
        QByteArray b(int(rng.bounded(i % 10 == 0 ? 600 : 24)), '\0');
        for (char &c : b)
            c = char(rng.bounded(256));
        trainer->notify(targets[i % 4], b);
        strap->notify(BleUuid::heartRateMeasurement, b);
        // Delivering in each round ties a bad value to the packet that caused it. The clock stands
        // still here, so no reading disappears through age.
        rig.settle();
        const auto w = rig.devices.watts();
        const auto c = rig.devices.cadence();
        const auto h = rig.devices.heartRate();
        QVERIFY(!w || (*w >= 0 && *w <= 4999));
        QVERIFY(!c || (*c >= 0 && *c <= 300));
        QVERIFY(!h || (*h >= 1 && *h <= 254));
    }
}

void TstBikeDevices::bluetoothOffDuringRide()
{
    Rig rig;
    FakePeer *trainer = makeTrainer(rig.central, "T");
    FakePeer *strap = makeHeartStrap(rig.central, "S");
    rig.scan();
    rig.connect(trainer);
    rig.connect(strap);
    trainer->notify(BleUuid::indoorBikeData, ibd(150));
    rig.settle();
    rig.central->setState(BleState::poweredOff);
    rig.settle();
    QCOMPARE(rig.devices.status(), text::poweredOff);
    QVERIFY(!rig.devices.selectedDevice(DeviceRole::trainer));
    QVERIFY(!rig.devices.selectedDevice(DeviceRole::heart));
    QCOMPARE(rig.devices.watts(), std::nullopt);
    // The list is emptied as well, so choosing a device again takes a new scan.
    QVERIFY(rig.devices.found().isEmpty());
    QCOMPARE(trainer->cancelCount, 0);   // the central cannot be used in that state
}

void TstBikeDevices::timerStopsWhenIdle()
{
    Rig rig;
    FakePeer *strap = makeHeartStrap(rig.central, "S");
    rig.scan();
    QVERIFY(rig.devices.timerRunning());
    rig.connect(strap);
    rig.devices.stopScan();
    // Ending the scan is not enough to stop the timer; the tick looks at both reasons for running,
    // a scan and a selected role.
    rig.run(kTick);
    QVERIFY(rig.devices.timerRunning());   // a role is selected
    rig.devices.releaseOrDisconnect(DeviceRole::heart);
    // With neither reason left, this tick is the last one wanted.
    rig.run(kTick);
    QVERIFY(!rig.devices.timerRunning());
}

// Runs the tests with a core application and no GUI. The include below it is needed because a
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstBikeDevices)
#include "tst_bikedevices.moc"
