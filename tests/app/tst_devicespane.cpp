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

class TestDevicesPane : public QObject
{
    Q_OBJECT

    static QVariantMap card(DevicesPane &pane, int i) { return pane.cards()->row(i); }
    static QVariantMap row(DevicesPane &pane, const QString &name)
    {
        for (int i = 0; i < pane.rows()->count(); ++i)
            if (pane.rows()->value(i, "name") == name)
                return pane.rows()->row(i);
        return {};
    }

private slots:
    void nothingConnected()
    {
        GameRig rig;
        DevicesPane &pane = *rig.game->devicesPane();
        QCOMPARE(pane.cards()->count(), 3);
        const QStringList titles{"TRAINER", "HEART RATE", "SHIFTER"};
        const QStringList symbols{"bicycle", "heart.fill", "plus.forwardslash.minus"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(card(pane, i).value("title").toString(), titles[i]);
            QCOMPARE(card(pane, i).value("symbol").toString(), symbols[i]);
            QCOMPARE(card(pane, i).value("name").toString(), QStringLiteral("Not connected"));
            QCOMPARE(card(pane, i).value("detail").toString(), QStringLiteral("–"));
            QCOMPARE(card(pane, i).value("active").toBool(), false);
        }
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
        strap->rssi = 0;
        QSignalSpy changed(&pane, &DevicesPane::changed);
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
        QCOMPARE(row(pane, "KICKR SIM").value("role").toString(), QStringLiteral("TRAINER"));
        QCOMPARE(row(pane, "KICKR SIM").value("rssi").toString(), QStringLiteral("-60 dBm"));
        QCOMPARE(row(pane, "HRM Pro").value("rssi").toString(), QString()); // no signal strength given
        QCOMPARE(row(pane, "KICKR SIM").value("button").toString(), QStringLiteral("Connect"));
        QVERIFY(row(pane, "KICKR SIM").value("accent").toBool());

        // A heart strap leaves the ride input alone.
        QCOMPARE(rig.game->sourceRaw(), QStringLiteral("Demo"));
        cards.take();
        pane.pressRow(row(pane, "HRM Pro").value("deviceId").toString());
        rig.settle();
        QCOMPARE(rig.game->sourceRaw(), QStringLiteral("Demo"));
        QCOMPARE(card(pane, 1).value("name").toString(), QStringLiteral("HRM Pro"));
        QCOMPARE(card(pane, 1).value("detail").toString(), QStringLiteral("–"));
        // Only the strap's row and card change; the list keeps its rows.
        QVERIFY(!rows.log.isEmpty());
        for (const QString &line : rows.take())
            QVERIFY2(line.startsWith("change 1 "), qPrintable(line));
        QCOMPARE(cards.take(), (QStringList{"change 1 name,active"}));
        strap->notify(BleUuid::heartRateMeasurement, QByteArray::fromHex("008c"));
        rig.settle();
        QCOMPARE(card(pane, 1).value("detail").toString(), QStringLiteral("140 bpm"));
        QCOMPARE(cards.take(), (QStringList{"change 1 detail"}));

        // While the trainer's connection is pending the row offers Cancel, not accented.
        trainer->neverConnects = true;
        pane.pressRow(row(pane, "KICKR SIM").value("deviceId").toString());
        QCOMPARE(rig.game->sourceRaw(), QStringLiteral("Bluetooth"));
        QCOMPARE(row(pane, "KICKR SIM").value("button").toString(), QStringLiteral("Cancel"));
        QVERIFY(!row(pane, "KICKR SIM").value("accent").toBool());
        pane.pressRow(row(pane, "KICKR SIM").value("deviceId").toString()); // Cancel lets the role go
        rig.settle();
        QCOMPARE(row(pane, "KICKR SIM").value("button").toString(), QStringLiteral("Connect"));

        trainer->neverConnects = false;
        pane.pressRow(row(pane, "KICKR SIM").value("deviceId").toString());
        rig.settle();
        QCOMPARE(card(pane, 0).value("name").toString(), QStringLiteral("KICKR SIM"));
        QVERIFY(card(pane, 0).value("active").toBool());
        QCOMPARE(card(pane, 0).value("detail").toString(), QStringLiteral("–   –"));
        QCOMPARE(row(pane, "KICKR SIM").value("button").toString(), QStringLiteral("Disconnect"));
        QVERIFY(!row(pane, "KICKR SIM").value("accent").toBool());

        trainer->notify(BleUuid::indoorBikeData, GameRig::ibd(215, 88));
        rig.settle();
        rig.run(0.2);
        QCOMPARE(card(pane, 0).value("detail").toString(), QStringLiteral("215 W   88 rpm"));
        QVERIFY(rig.devices().canControl());
        QCOMPARE(pane.controlText(), QStringLiteral("FTMS ready"));
        rig.devices().requestControl();
        rig.settle();
        QVERIFY(rig.devices().controlling());
        QCOMPARE(pane.controlText(), rig.devices().controlStatus());

        // Disconnect from the row.
        pane.pressRow(row(pane, "HRM Pro").value("deviceId").toString());
        rig.settle();
        QCOMPARE(card(pane, 1).value("name").toString(), QStringLiteral("Not connected"));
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
        QCOMPARE(card(pane, 2).value("name").toString(), QStringLiteral("Click"));
        QCOMPARE(card(pane, 2).value("detail").toString(), QStringLiteral("Press + or − to test"));
        rig.devices().onShift(+1); // what the Click session reports for a plus press
        QCOMPARE(card(pane, 2).value("detail").toString(), QStringLiteral("+  Harder"));
        rig.devices().onShift(-1);
        QCOMPARE(card(pane, 2).value("detail").toString(), QStringLiteral("−  Easier"));
    }
};

QTEST_GUILESS_MAIN(TestDevicesPane)
#include "tst_devicespane.moc"
