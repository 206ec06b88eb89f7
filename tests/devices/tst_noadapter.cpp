// Without any Bluetooth stack (no system bus, no adapter) the central reports the text for an
// unavailable adapter and nothing crashes.
#include "devices/BikeDevices.h"
#include "devices/DeviceTexts.h"

#include <QTest>

using namespace pm::devices;

class TstNoAdapter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/pedalmoor-no-bus"); }
    void reportsUnavailable()
    {
        BikeDevices devices;
        QCOMPARE(devices.status(), text::scanPrompt);
        devices.startScan();
        QCOMPARE(devices.status(), text::waitingPermission);
        QTRY_COMPARE(devices.status(), text::unavailable);
        QVERIFY(!devices.scanning());
        devices.stopScan();
        devices.disconnectAll();
        devices.requestControl();
        QCOMPARE(devices.controlStatus(), text::readOnly);
    }
};

QTEST_GUILESS_MAIN(TstNoAdapter)
#include "tst_noadapter.moc"
