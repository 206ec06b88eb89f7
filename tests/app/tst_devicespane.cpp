/*
 * Drives the devices pane against simulated Bluetooth peers, with no window or real radio. Peers
 * made on the rig's central advertise, connect and send readings, and the tests read the outcome
 * from the pane's cards, rows and labels. The pane offers its data twice, as value lists and as
 * row models for delegates, and the tests hold the two against each other. Work queued by a scan,
 * connection or notification has to be settled on the rig before its result is checked.
 */
#include "GameRig.h"
#include "app/DevicesPane.h"
#include "base/RowListModel.h"
#include "devices/FakeBle.h"
#include "support/RowSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

using namespace pm::app;
using namespace pm::app::test;
using namespace pm::devices;
using namespace pm::devices::test;

// Keeps no state between tests: each one builds its own GameRig. Cards are addressed by fixed
// position (0 trainer, 1 heart rate, 2 shifter), rows by device name.
class TestDevicesPane : public QObject
{
    Q_OBJECT

    static DeviceCard card(DevicesPane &pane, int i) { return pane.cardValues().value(i); }
    // Returns a copy of the first row with this name. An unknown name gives a default row, so a
    // missing device shows up as a failed comparison in the caller.
    static DeviceRow row(DevicesPane &pane, const QString &name)
    {
        for (const DeviceRow &r : pane.rowValues())
            if (r.name == name)
                return r;
        return {};
    }
    // What a delegate reads: every row of the model holds its value's properties, by name.
    static void compareModels(DevicesPane &pane)
    {
        // The counts are compared first because a failed QCOMPARE returns from this helper, which
        // keeps the indexing below within both lists. It returns only from here, so the calling
        // test still runs on.
        QCOMPARE(pane.cards()->count(), pane.cardValues().size());
        for (int i = 0; i < pane.cards()->count(); ++i) {
            const DeviceCard &c = pane.cardValues()[i];
            // Comparing whole maps also catches a property that the model lacks or has in excess,
            // not just a wrong value.
            QCOMPARE(pane.cards()->row(i), (QVariantMap{{"title", c.title}, {"symbol", c.symbol}, {"name", c.name},
                                                        {"detail", c.detail}, {"active", c.active}}));
        }
        QCOMPARE(pane.rows()->count(), pane.rowValues().size());
        for (int i = 0; i < pane.rows()->count(); ++i) {
            const DeviceRow &r = pane.rowValues()[i];
            QCOMPARE(pane.rows()->row(i),
                     (QVariantMap{{"deviceId", r.deviceId}, {"role", r.role}, {"name", r.name}, {"rssi", r.rssi},
                                  {"button", r.button}, {"accent", r.accent}, {"selected", r.selected}}));
        }
    }

private slots:
    void nothingConnected()
    {
        GameRig rig;
        DevicesPane &pane = *rig.game->devicesPane();
        QCOMPARE(pane.cardValues(),
                 (QList<DeviceCard>{{"TRAINER", "bicycle", "Not connected", "–", false},
                                    {"HEART RATE", "heart.fill", "Not connected", "–", false},
                                    {"SHIFTER", "plus.forwardslash.minus", "Not connected", "–", false}}));
        compareModels(pane);
        QCOMPARE(pane.status(), rig.devices().status());
        QCOMPARE(pane.controlText(), QStringLiteral("Read only"));
        QCOMPARE(pane.scanLabel(), QStringLiteral("Scan Bluetooth"));
        QCOMPARE(pane.rows()->count(), 0);
    }

    void scanConnectAndReadings()
    {
        GameRig rig;
        DevicesPane &pane = *rig.game->devicesPane();
        FakePeer *trainer = makeTrainer(rig.central, "KICKR SIM");
        FakePeer *strap = makeHeartStrap(rig.central, "HRM Pro");
        // With zero here the row's signal text must be empty, while the trainer's reads "-60 dBm".
        strap->rssi = 0;
        QSignalSpy changed(&pane, &DevicesPane::changed);
        // Both recorders must exist before the scan starts, or the row insertions would go
        // unrecorded. Each take() also empties the log, so later checks see only newer signals.
        pm::test::RowSignals rows(*pane.rows()), cards(*pane.cards());
        pane.toggleScan();
        rig.settle();
        QVERIFY(pane.scanning());
        QCOMPARE(pane.scanLabel(), QStringLiteral("Stop scan"));
        rig.central->advertiseAll();
        rig.settle();
        QVERIFY(changed.count() > 0);
        QCOMPARE(pane.rows()->count(), 2);
        QCOMPARE(rows.take(), (QStringList{"insert 0", "insert 1"}));
        QCOMPARE(rows.column("name"), (QVariantList{"KICKR SIM", "HRM Pro"}));
        QCOMPARE(row(pane, "KICKR SIM").role, QStringLiteral("TRAINER"));
        QCOMPARE(row(pane, "HRM Pro").role, QStringLiteral("HEART"));
        QCOMPARE(row(pane, "KICKR SIM").rssi, QStringLiteral("-60 dBm"));
        QCOMPARE(row(pane, "HRM Pro").rssi, QString()); // no signal strength given
        QCOMPARE(row(pane, "KICKR SIM").button, QStringLiteral("Connect"));
        QVERIFY(row(pane, "KICKR SIM").accent);

        // A heart strap leaves the ride input alone.
        QCOMPARE(rig.game->sourceRaw(), QStringLiteral("Demo"));
        // Discards earlier card signals so that the exact comparison after connecting covers this
        // connection alone.
        cards.take();
        pane.pressRow(row(pane, "HRM Pro").deviceId);
        rig.settle();
        QCOMPARE(rig.game->sourceRaw(), QStringLiteral("Demo"));
        QCOMPARE(card(pane, 1).name, QStringLiteral("HRM Pro"));
        QCOMPARE(card(pane, 1).detail, QStringLiteral("–"));
        // Only the strap's row and card change; the list keeps its rows.
        QVERIFY(!rows.log.isEmpty());
        // Row 1 is the strap, the second row inserted. Only the prefix is checked, so the fields
        // that change and the number of signals are left open.
        for (const QString &line : rows.take())
            QVERIFY2(line.startsWith("change 1 "), qPrintable(line));
        // The detail is not among the changed fields: it was a dash before connecting and stays
        // one until a reading arrives.
        QCOMPARE(cards.take(), (QStringList{"change 1 name,active"}));
        // The first byte holds the flags, where 0 means a one-byte heart rate; the second, hex 8c,
        // is 140.
        strap->notify(BleUuid::heartRateMeasurement, QByteArray::fromHex("008c"));
        rig.settle();
        QCOMPARE(card(pane, 1).detail, QStringLiteral("140 bpm"));
        QCOMPARE(cards.take(), (QStringList{"change 1 detail"}));

        // While the trainer's connection is pending the row offers Cancel, not accented.
        trainer->neverConnects = true;
        pane.pressRow(row(pane, "KICKR SIM").deviceId);
        // Nothing is settled between the press and these checks, so the switch from Demo to
        // Bluetooth and the Cancel button must both take effect within pressRow.
        QCOMPARE(rig.game->sourceRaw(), QStringLiteral("Bluetooth"));
        QCOMPARE(row(pane, "KICKR SIM").button, QStringLiteral("Cancel"));
        QVERIFY(!row(pane, "KICKR SIM").accent);
        pane.pressRow(row(pane, "KICKR SIM").deviceId); // Cancel lets the role go
        rig.settle();
        QCOMPARE(row(pane, "KICKR SIM").button, QStringLiteral("Connect"));

        // Must be lifted before the next press, or the connection would stay pending again.
        trainer->neverConnects = false;
        pane.pressRow(row(pane, "KICKR SIM").deviceId);
        rig.settle();
        QCOMPARE(card(pane, 0).name, QStringLiteral("KICKR SIM"));
        QVERIFY(card(pane, 0).active);
        // Connected but without readings: one dash for power and one for cadence, which become
        // "215 W   88 rpm" below.
        QCOMPARE(card(pane, 0).detail, QStringLiteral("–   –"));
        QCOMPARE(row(pane, "KICKR SIM").button, QStringLiteral("Disconnect"));
        QVERIFY(!row(pane, "KICKR SIM").accent);

        trainer->notify(BleUuid::indoorBikeData, GameRig::ibd(215, 88));
        rig.settle();
        rig.run(0.2);
        QCOMPARE(card(pane, 0).detail, QStringLiteral("215 W   88 rpm"));
        // Repeated here because the comparison in nothingConnected has no rows to go through.
        compareModels(pane);
        QVERIFY(rig.devices().canControl());
        // The control text has three stages: "Read only" without a trainer, "FTMS ready" once
        // control can be requested, and the devices' own status while control is held.
        QCOMPARE(pane.controlText(), QStringLiteral("FTMS ready"));
        rig.devices().requestControl();
        rig.settle();
        QVERIFY(rig.devices().controlling());
        QCOMPARE(pane.controlText(), rig.devices().controlStatus());

        // Disconnect from the row.
        pane.pressRow(row(pane, "HRM Pro").deviceId);
        rig.settle();
        QCOMPARE(card(pane, 1).name, QStringLiteral("Not connected"));
        pane.toggleScan();
        QVERIFY(!pane.scanning());
    }

    void shifterCardShowsClickStatus()
    {
        GameRig rig;
        DevicesPane &pane = *rig.game->devicesPane();
        FakePeer *click = makeClick(rig.central, ClickModel::v1, "Click");
        rig.scan();
        rig.connect(click);
        QCOMPARE(card(pane, 2).name, QStringLiteral("Click"));
        QCOMPARE(row(pane, "Click").role, QStringLiteral("CLICK"));
        QCOMPARE(card(pane, 2).detail, QStringLiteral("Press + or − to test"));
        // Calling the handler directly skips the peer, and nothing is settled afterwards, so the
        // card has to follow each shift at once.
        rig.devices().onShift(+1); // what the Click session reports for a plus press
        QCOMPARE(card(pane, 2).detail, QStringLiteral("+  Harder"));
        rig.devices().onShift(-1);
        QCOMPARE(card(pane, 2).detail, QStringLiteral("−  Easier"));
    }
};

// Runs on a QCoreApplication, so these tests need no display; code that creates windows would not
// work here. The moc include below is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestDevicesPane)
#include "tst_devicespane.moc"
