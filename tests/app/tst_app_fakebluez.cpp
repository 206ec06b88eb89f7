// A Bluetooth ERG ride of the whole session on the real Qt Bluetooth LE stack, against the
// stand-in bluetoothd of the shared tools folder. The stand-in runs in real time and logs every
// byte the trainer receives, with its arrival time. Skipped, with the reason, when the shared
// tools folder is absent.
#include "app/Game.h"
#include "app/DevicesPane.h"
#include "app/RideMessages.h"
#include "devices/BikeDevices.h"
#include "library/Library.h"
#include "support/BesideFiles.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace pm::app;
using namespace pm::devices;

namespace {

const QString trainerName = QStringLiteral("SIM TRAINER 4711");
// The trainer's notifications stop for good this many seconds after it first connects: enough
// for the spin-up and a few seconds of ERG riding before the power is lost.
constexpr double powerLossAt = 10.0;

struct ControlPointWrite
{
    double time = 0;
    QString bytes;
    QString result;
};

} // namespace

class TstAppFakeBluez : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void bluetoothErgRide();

private:
    QList<ControlPointWrite> controlPointWrites() const;

    QProcess m_bus;
    QTemporaryDir m_dir;
    QString m_log;
};

void TstAppFakeBluez::initTestCase()
{
    if (const QString missing = pm::test::fakeBluezMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QString scenario = pm::test::sharedPath("tools/fake-bluez/trainer-hr.json");
    QVERIFY(m_dir.isValid());

    // The tool's trainer and heart strap, with the trainer falling silent part-way through.
    QFile in(scenario);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
    QJsonArray devices = root["devices"].toArray();
    for (qsizetype i = 0; i < devices.size(); ++i) {
        QJsonObject device = devices[i].toObject();
        if (device["id"] == "trainer") {
            device["faults"] = QJsonArray{QJsonObject{{"at", powerLossAt}, {"type", "stop_notify"}}};
            devices[i] = device;
        }
    }
    root["devices"] = devices;
    const QString ride = m_dir.filePath("ride.json");
    QFile out(ride);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(root).toJson());
    out.close();

    m_log = m_dir.filePath("fake-bluez.jsonl");
    const QString failure = pm::test::startFakeBluez(m_bus, m_log, ride);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TstAppFakeBluez::cleanupTestCase()
{
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        m_bus.waitForFinished(pm::test::waitLimitMs);
    }
}

QList<ControlPointWrite> TstAppFakeBluez::controlPointWrites() const
{
    QList<ControlPointWrite> writes;
    QFile log(m_log);
    if (!log.open(QIODevice::ReadOnly))
        return writes;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QJsonObject e = QJsonDocument::fromJson(line).object();
        if (e["event"] == "write" && e["device"] == "trainer" && e["characteristic"] == "2ad9")
            writes << ControlPointWrite{e["time"].toDouble(), e["bytes"].toString(), e["result"].toString()};
    }
    return writes;
}

// Scan, connect, ride a built-in ERG workout, lose the power, finish: the session's files are
// written and the trainer ends released. Beside the library, what a killed save of an earlier
// run left goes, and every file of the rider's stays byte for byte.
void TstAppFakeBluez::bluetoothErgRide()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const pm::Library earlier = pm::Library::makeDefault();
    earlier.save(data.path());
    const pm::test::BesideFiles beside(data.path(), [&] {
        return pm::test::killedAtFileSizeLimit(64, [&] { earlier.save(data.path()); });
    });
    QVERIFY2(beside.failure().isEmpty(), qPrintable(beside.failure()));
    GameServices services;
    services.libraryFolder = data.path();
    Game game(std::move(services));
    game.startTimer();

    BikeDevices &devices = game.devices();
    devices.startScan();
    QString trainerId;
    auto listed = [&] {
        for (const BikeDevice &d : devices.found())
            if (d.name == trainerName)
                trainerId = d.idText();
        return !trainerId.isEmpty();
    };
    QTRY_VERIFY(listed());
    game.devicesPane()->pressRow(trainerId);
    QCOMPARE(game.sourceRaw(), QStringLiteral("Bluetooth"));
    QTRY_VERIFY2(devices.canControl(), qPrintable(devices.status()));

    game.setMode(pm::Mode::workout);
    QVERIFY(game.canStart());
    game.startRide();
    QVERIFY(!game.preview());
    QVERIFY(game.usesControl());
    QVERIFY(game.controls().spinningUp());

    // The start gate opens once the trainer holds the spin-up load and the cadence is steady.
    QTRY_VERIFY(devices.controlling());
    QTRY_VERIFY2(!game.controls().spinningUp(), qPrintable(game.controlLabel()));
    QCOMPARE(game.controlLabel(), QStringLiteral("ERG control"));
    QVERIFY2(!game.controls().paused(), qPrintable(game.messages().problemText()));
    const double elapsedAtOpen = game.ride().elapsed;
    QTRY_VERIFY(devices.controller.target
                    && devices.controller.target->kind == TrainerControl::Target::Kind::erg);

    // Power lost: the trainer falls silent, its signal check gives control back and the ride
    // pauses with the control status.
    QTRY_VERIFY(game.controls().paused());
    QVERIFY2(game.messages().problemText().startsWith(QStringLiteral("Control unavailable · ")), qPrintable(game.messages().problemText()));
    QVERIFY2(game.ride().elapsed > elapsedAtOpen + 2, "the ride ran between the gate and the power loss");

    // Finish: the result is recorded and the trainer released.
    game.finishRide();
    QVERIFY(game.hasResult());
    QVERIFY(!game.usesControl());
    QTRY_VERIFY2(!devices.controlling() && devices.controller.state != TrainerControl::State::releasing,
                 qPrintable(devices.controlStatus()));
    const QString id = game.result()->id.toString(QUuid::WithoutBraces).toUpper();
    QVERIFY2(QFile::exists(data.filePath("library.json")), qPrintable(game.messages().problemText()));
    QVERIFY2(QFile::exists(data.filePath(id + ".csv")), qPrintable(game.messages().problemText()));
    QVERIFY2(QFile::exists(data.filePath(id + ".fit")), qPrintable(game.messages().problemText()));
    QFile library(data.filePath("library.json"));
    QVERIFY(library.open(QIODevice::ReadOnly));
    QVERIFY(library.readAll().contains(id.toUtf8()));
    const QStringList wrong = beside.wrong({id + ".csv", id + ".fit"});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));

    // What the trainer received: request control, start, ERG targets, then the release.
    // The tool logs a write as it answers it; the release is the last.
    QTRY_VERIFY(!controlPointWrites().isEmpty() && controlPointWrites().last().bytes == "01");
    const QList<ControlPointWrite> writes = controlPointWrites();
    QStringList bytes;
    for (const ControlPointWrite &w : writes) {
        bytes << w.bytes;
        QVERIFY2(w.result == "ok", qPrintable(w.bytes + ": " + w.result));
    }
    const QString sent = bytes.join(' ');
    QVERIFY2(bytes.size() >= 6, qPrintable(sent));
    QCOMPARE(bytes.first(), QStringLiteral("00"));
    QVERIFY2(bytes.contains("07"), qPrintable(sent));
    QVERIFY2(bytes.indexOf("07") < bytes.indexOf(QRegularExpression("^05.*")), qPrintable(sent));
    QCOMPARE(bytes.mid(bytes.size() - 3), (QStringList{"11000070fe0000", "0801", "01"}));

    // Targets (power or simulation) before the release began. Their spacing, 0.4 s of the ride
    // loop's clock, is tested on the in-process fake with a manual clock: the times the trainer
    // logs are its arrivals, which D-Bus delivery on a busy machine bunches.
    const qsizetype releaseAt = bytes.size() - 3;
    int ergTargets = 0;
    for (qsizetype i = 0; i < releaseAt; ++i)
        ergTargets += bytes[i].startsWith("05");
    QVERIFY2(ergTargets >= 3, qPrintable(sent));

    devices.disconnectAll();
    QTRY_VERIFY(!devices.trainerName());
}

QTEST_GUILESS_MAIN(TstAppFakeBluez)
#include "tst_app_fakebluez.moc"
