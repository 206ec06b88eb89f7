// Every failure the Qt Bluetooth stack can report reads as one of the layer's own texts, never as
// Qt's description ("Unknown Error").
#include "devices/DeviceTexts.h"
#include "devices/QtBleCentral.h"

#include <QMetaEnum>
#include <QSet>
#include <QTest>

using namespace pm::devices;

namespace {

// The layer's texts a Bluetooth failure may read as.
const QSet<QString> &layerTexts()
{
    // Built on the first call and shared by the three instantiations below. A new text returned by
    // describeError has to be listed here too, or the walk over the enumerators fails for it.
    static const QSet<QString> set{
        text::connectionFailed, text::deviceNotFound, text::connectionRefused, text::linkFailed,
        text::remoteClosed, text::accessRefused, text::unavailable, text::unauthorized, text::poweredOff,
        text::scanStalled, text::scanUnsupported, text::scanFailed, text::deviceNotReady,
        text::deviceWriteRefused, text::notificationsFailed, text::valuesUnreadable, text::deviceError};
    return set;
}

// Walks the enumerators through Qt's meta-object data, so a value added by a newer Qt is tested
// without editing this file; E must be registered with Q_ENUM for that. A failing QVERIFY returns
// from this function only, so the caller still goes on to the next enum.
template <typename E>
void checkEveryValue()
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    // An enum without keys would skip the loop and pass with nothing tested.
    QVERIFY(meta.keyCount() > 1);
    for (int i = 0; i < meta.keyCount(); ++i) {
        // The cast to E picks the describeError overload. The walk includes NoError, so that value
        // needs a layer text as well.
        const QString described = describeError(E(meta.value(i)));
        QVERIFY2(layerTexts().contains(described), meta.key(i));
        // Case-sensitive, and it applies to the layer's own texts too: one containing "Error"
        // fails here although it is in the set.
        QVERIFY2(!described.contains(QLatin1String("Error")), meta.key(i));
    }
}

} // namespace

class TstBleErrors : public QObject {
    Q_OBJECT
private slots:
    void everyValueHasALayerText()
    {
        checkEveryValue<QLowEnergyController::Error>();
        checkEveryValue<QBluetoothDeviceDiscoveryAgent::Error>();
        checkEveryValue<QLowEnergyService::ServiceError>();
    }

    // Pins the exact text for chosen values, since two layer texts swapped by mistake would still
    // pass the set check. The three enum types cannot share one column, so describeError runs
    // while the rows are built and the columns hold strings.
    void texts_data()
    {
        QTest::addColumn<QString>("described");
        QTest::addColumn<QString>("expected");
        using C = QLowEnergyController;
        using A = QBluetoothDeviceDiscoveryAgent;
        using S = QLowEnergyService;
        // UnknownError reads differently for each operation: connectionFailed here, scanFailed for
        // a scan, deviceError for a service.
        QTest::newRow("connect: unknown") << describeError(C::UnknownError) << text::connectionFailed;
        QTest::newRow("connect: no such device") << describeError(C::UnknownRemoteDeviceError) << text::deviceNotFound;
        QTest::newRow("connect: refused") << describeError(C::ConnectionError) << text::connectionRefused;
        QTest::newRow("connect: link") << describeError(C::NetworkError) << text::linkFailed;
        QTest::newRow("connect: closed by the device") << describeError(C::RemoteHostClosedError) << text::remoteClosed;
        QTest::newRow("connect: not authorized") << describeError(C::AuthorizationError) << text::accessRefused;
        QTest::newRow("connect: no adapter") << describeError(C::InvalidBluetoothAdapterError) << text::unavailable;
        QTest::newRow("connect: permissions") << describeError(C::MissingPermissionsError) << text::unauthorized;
        QTest::newRow("scan: powered off") << describeError(A::PoweredOffError) << text::poweredOff;
        QTest::newRow("scan: input/output") << describeError(A::InputOutputError) << text::scanStalled;
        QTest::newRow("scan: no adapter") << describeError(A::InvalidBluetoothAdapterError) << text::unavailable;
        QTest::newRow("scan: no LE scanning") << describeError(A::UnsupportedDiscoveryMethod) << text::scanUnsupported;
        QTest::newRow("scan: permissions") << describeError(A::MissingPermissionsError) << text::unauthorized;
        QTest::newRow("scan: unknown") << describeError(A::UnknownError) << text::scanFailed;
        QTest::newRow("service: not ready") << describeError(S::OperationError) << text::deviceNotReady;
        QTest::newRow("service: write") << describeError(S::CharacteristicWriteError) << text::deviceWriteRefused;
        QTest::newRow("service: subscription") << describeError(S::DescriptorWriteError) << text::notificationsFailed;
        QTest::newRow("service: read") << describeError(S::CharacteristicReadError) << text::valuesUnreadable;
        QTest::newRow("service: unknown") << describeError(S::UnknownError) << text::deviceError;
    }
    void texts()
    {
        QFETCH(QString, described);
        QFETCH(QString, expected);
        QCOMPARE(described, expected);
    }
};

QTEST_GUILESS_MAIN(TstBleErrors)
#include "tst_bleerrors.moc"
