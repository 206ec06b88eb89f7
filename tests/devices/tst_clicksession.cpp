/*
 * Tests the Click controller code from the advertisement up to a running session. Tables of raw
 * bytes first check the stateless steps: telling the model, recognising a controller, choosing the
 * handshake, and reading varints and button messages. The session tests then drive a ClickSession
 * against a fake central and peer, in the order connect, discover, hand over characteristics,
 * flush, start, receive. They judge it by the shifts and status texts its two callbacks collect
 * and by the writes the peer records.
 */
#include "DeviceTestUtil.h"
#include "FakeBle.h"
#include "devices/ClickSession.h"
#include "devices/DeviceTexts.h"

#include <QTest>

using namespace pm::devices;
using namespace pm::devices::test;

// Lets ClickModel travel through QTest's data columns and QFETCH; it has to stand before the first
// use of the type as a column.
Q_DECLARE_METATYPE(ClickModel)

class TstClickSession : public QObject {
    Q_OBJECT
private slots:
    void detect_data();
    void detect();
    void recognise_data();
    void recognise();
    void handshake_data();
    void handshake();
    void decode_data();
    void decode();
    void varint_data();
    void varint();
    void session_data();
    void session();
    void sessionThroughTrainer();
    void sessionWithoutChannels();
    void stoppedSessionIgnoresEverything();
};

// The company bytes 4a 09 must match before the third byte counts: 4b 09 0b gives unknown although
// 0b means left. Without a third byte the name decides, in any case of letters, but it must
// contain "ardix" as well as a side.
void TstClickSession::detect_data()
{
    QTest::addColumn<QByteArray>("manufacturer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<ClickModel>("model");
    QTest::newRow("v1 byte") << hex("4a 09 09 01") << "" << ClickModel::v1;
    QTest::newRow("left byte") << hex("4a 09 0b") << "" << ClickModel::left;
    QTest::newRow("right byte") << hex("4a 09 0a 00") << "" << ClickModel::right;
    QTest::newRow("other byte, name without side") << hex("4a 09 07") << "Ardix Click" << ClickModel::unknown;
    QTest::newRow("other company") << hex("4b 09 0b") << "" << ClickModel::unknown;
    QTest::newRow("no model byte, name left") << hex("4a 09") << "ARDIX CLICK Left" << ClickModel::left;
    QTest::newRow("name right") << QByteArray() << "ardix click right" << ClickModel::right;
    // When the name holds both sides, left wins.
    QTest::newRow("name both sides") << QByteArray() << "Ardix Click left right" << ClickModel::left;
    QTest::newRow("right without ardix") << QByteArray() << "Click right" << ClickModel::unknown;
    QTest::newRow("nothing") << QByteArray() << "" << ClickModel::unknown;
}

void TstClickSession::detect()
{
    QFETCH(QByteArray, manufacturer);
    QFETCH(QString, name);
    QFETCH(ClickModel, model);
    QCOMPARE(detectClickModel(manufacturer, name), model);
}

// Exclusions outrank positive signs: an advertised fitness machine or power service, or a hub or
// KICKR name, rejects a device even when its manufacturer bytes hold a valid Click model.
void TstClickSession::recognise_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<QBluetoothUuid>>("services");
    QTest::addColumn<QByteArray>("manufacturer");
    QTest::addColumn<bool>("click");
    const QList<QBluetoothUuid> none;
    QTest::newRow("model byte") << "" << none << hex("4a 09 09") << true;
    QTest::newRow("advertises FTMS") << "Ardix Click" << QList<QBluetoothUuid>{BleUuid::fitnessMachine} << hex("4a 09 09") << false;
    QTest::newRow("advertises power") << "" << QList<QBluetoothUuid>{BleUuid::cyclingPower} << hex("4a 09 0a") << false;
    QTest::newRow("ardix hub any case") << "ARDIX Hub click" << none << hex("4a 09 09") << false;
    QTest::newRow("kickr") << "KICKR click" << none << hex("4a 09 09") << false;
    QTest::newRow("wahoo") << "Wahoo click" << none << QByteArray() << false;
    QTest::newRow("ardix click name") << "Ardix Click" << none << QByteArray() << true;
    QTest::newRow("click with service") << "My Click" << QList<QBluetoothUuid>{BleUuid::clickShortService} << QByteArray() << true;
    QTest::newRow("click with long service") << "click" << QList<QBluetoothUuid>{BleUuid::clickService} << QByteArray() << true;
    // The bare word "click" is too weak alone; the two rows above show that the short or the long
    // Click service makes it enough.
    QTest::newRow("click alone") << "click" << none << QByteArray() << false;
    QTest::newRow("plain device") << "Garden sensor" << none << QByteArray() << false;
}

void TstClickSession::recognise()
{
    QFETCH(QString, name);
    QFETCH(QList<QBluetoothUuid>, services);
    QFETCH(QByteArray, manufacturer);
    QFETCH(bool, click);
    BleAdvertisement adv;
    adv.localName = name;
    adv.services = services;
    adv.manufacturerData = manufacturer;
    QCOMPARE(isClickController(name, services, adv), click);
}

void TstClickSession::handshake_data()
{
    QTest::addColumn<ClickModel>("model");
    QTest::addColumn<QByteArray>("bytes");
    // Left gets two extra bytes, 02 03, after the six that the other models share.
    QTest::newRow("left") << ClickModel::left << hex("52 69 64 65 4f 6e 02 03");
    QTest::newRow("right") << ClickModel::right << hex("52 69 64 65 4f 6e");
    QTest::newRow("v1") << ClickModel::v1 << hex("52 69 64 65 4f 6e");
    QTest::newRow("unknown") << ClickModel::unknown << hex("52 69 64 65 4f 6e");
}

void TstClickSession::handshake()
{
    QFETCH(ClickModel, model);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ClickSession::writeHandshake(model), bytes);
}

// A run of messages for one model; each result is a step or "x" for no result.
void TstClickSession::decode_data()
{
    // The first byte is the message type, 37 for v1 and 23 for a pod; protobuf-style fields
    // follow, each key being field number times 8 plus wire type. So 08 is field 1 as a varint and
    // 10 is field 2 as a varint.
    QTest::addColumn<ClickModel>("model");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QStringList>("results");
    // In v1 messages 0 means pressed, field 1 being plus and field 2 minus. Message one (0, 1)
    // steps +1, the same again is a hold and gives 0, (1, 1) is the release and gives 0, and (1,
    // 0) steps -1.
    QTest::newRow("v1 press, hold, release, minus")
        << ClickModel::v1 << QList<QByteArray>{hex("37 08 00 10 01"), hex("37 08 00 10 01"), hex("37 08 01 10 01"), hex("37 08 01 10 00")}
        << QStringList{"1", "0", "0", "-1"};
    QTest::newRow("v1 no fields") << ClickModel::v1 << QList<QByteArray>{hex("37")} << QStringList{"x"};
    // An absent field counts as 0, hence pressed, as long as the other one is present; with
    // neither field the message gives no result.
    QTest::newRow("v1 field 2 absent means minus down") << ClickModel::v1 << QList<QByteArray>{hex("37 08 01")} << QStringList{"-1"};
    // Both buttons down cancel to 0, which is still a valid result and not an "x".
    QTest::newRow("v1 both down") << ClickModel::v1 << QList<QByteArray>{hex("37 08 00 10 00")} << QStringList{"0"};
    QTest::newRow("v1 value 2") << ClickModel::v1 << QList<QByteArray>{hex("37 08 02 10 01")} << QStringList{"x"};
    QTest::newRow("v1 message from pod") << ClickModel::left << QList<QByteArray>{hex("37 08 00 10 01")} << QStringList{"x"};
    QTest::newRow("pod message from v1") << ClickModel::v1 << QList<QByteArray>{hex("23 08 ff 9f 00")} << QStringList{"x"};
    QTest::newRow("only field 3") << ClickModel::v1 << QList<QByteArray>{hex("37 18 01")} << QStringList{"x"};
    // Covers each skippable wire type around the two real fields: varint (18), length-delimited
    // (2a), fixed32 (1d) and fixed64 (21). Fields 1 and 2 are still found as 0 and 1, so plus is
    // down.
    QTest::newRow("unknown fields skipped")
        << ClickModel::v1 << QList<QByteArray>{hex("37 18 05 08 00 2a 02 aa bb 10 01 1d 01 02 03 04 21 01 02 03 04 05 06 07 08")}
        << QStringList{"1"};
    QTest::newRow("repeated field 1") << ClickModel::v1 << QList<QByteArray>{hex("37 08 00 08 00")} << QStringList{"x"};
    QTest::newRow("field 1 length-delimited") << ClickModel::v1 << QList<QByteArray>{hex("37 0a 01 00")} << QStringList{"x"};
    QTest::newRow("key zero") << ClickModel::v1 << QList<QByteArray>{hex("37 00 00")} << QStringList{"x"};
    QTest::newRow("six-byte varint") << ClickModel::v1 << QList<QByteArray>{hex("37 08 80 80 80 80 80 00")} << QStringList{"x"};
    // 1b is field 3 with wire type 3, a group start. It voids the whole message, although field 1
    // was already read.
    QTest::newRow("group wire type") << ClickModel::v1 << QList<QByteArray>{hex("37 08 00 1b")} << QStringList{"x"};
    QTest::newRow("skip past end") << ClickModel::v1 << QList<QByteArray>{hex("37 08 00 2a 05 01")} << QStringList{"x"};
    // The length is a well-formed varint of 4294967295, so the refusal must come from comparing it
    // with the bytes left, without the position overflowing.
    QTest::newRow("huge skip length") << ClickModel::v1 << QList<QByteArray>{hex("37 08 00 2a ff ff ff ff 0f")} << QStringList{"x"};
    QTest::newRow("fixed64 short") << ClickModel::v1 << QList<QByteArray>{hex("37 08 00 19 01 02")} << QStringList{"x"};
    QTest::newRow("other type") << ClickModel::v1 << QList<QByteArray>{hex("19 08 00")} << QStringList{"x"};
    QTest::newRow("empty") << ClickModel::v1 << QList<QByteArray>{QByteArray()} << QStringList{"x"};
    // Pod masks: a clear bit means pressed. 0x1000 plus, 0x100 minus, 0x20 minus but not on left.
    // 0x1f7f… let the mask be varint encoded: 0x0120 = a0 02 (plus down), 0x1100 = 80 22 (0x20 clear).
    QTest::newRow("pod plus") << ClickModel::right << QList<QByteArray>{hex("23 08 a0 02"), hex("23 08 a0 02")} << QStringList{"1", "0"};
    // 80 22 is 0x1100: the 0x1000 and 0x100 bits are set, so those are released, and only the
    // clear 0x20 bit makes this a minus. The left pod gives 0 for the same bytes.
    QTest::newRow("right pod 0x20 minus") << ClickModel::right << QList<QByteArray>{hex("23 08 80 22")} << QStringList{"-1"};
    QTest::newRow("unknown pod 0x20 minus") << ClickModel::unknown << QList<QByteArray>{hex("23 08 80 22")} << QStringList{"-1"};
    QTest::newRow("left pod 0x20 not minus") << ClickModel::left << QList<QByteArray>{hex("23 08 80 22")} << QStringList{"0"};
    // a0 20 is 0x1020, where 0x100 is the clear bit; that one means minus on the left pod too.
    QTest::newRow("left pod 0x100 minus") << ClickModel::left << QList<QByteArray>{hex("23 08 a0 20")} << QStringList{"-1"};
    QTest::newRow("pod all released") << ClickModel::right << QList<QByteArray>{hex("23 08 a0 22")} << QStringList{"0"};
    QTest::newRow("pod no field 1") << ClickModel::right << QList<QByteArray>{hex("23 10 01")} << QStringList{"x"};
    QTest::newRow("pod field 2 skipped") << ClickModel::right << QList<QByteArray>{hex("23 08 a0 02 10 05")} << QStringList{"1"};
}

void TstClickSession::decode()
{
    QFETCH(ClickModel, model);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QStringList, results);
    // One state for the whole run, because a step is reported only when a button goes down. With
    // fresh state per message, the held v1 press would count as 1 twice.
    ClickButtons buttons;
    buttons.model = model;
    QStringList got;
    for (const QByteArray &m : messages) {
        const auto r = ClickSession::decode(m, buttons);
        // Keeps "no result" apart from a result of 0, which would look alike if the optional were
        // read with a default.
        got << (r ? QString::number(*r) : QStringLiteral("x"));
    }
    QCOMPARE(got, results);
}

void TstClickSession::varint_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("value");   // -1: fails
    QTest::newRow("one byte") << hex("05") << qint64(5);
    // Seven bits per byte, lowest first: 0x2c + (2 << 7) = 44 + 256 = 300.
    QTest::newRow("two bytes") << hex("ac 02") << qint64(300);
    QTest::newRow("max") << hex("ff ff ff ff 0f") << qint64(0xFFFFFFFF);
    // Four bytes give 28 bits, leaving room for four more in a 32-bit value. 0f fills them; 10
    // would set bit 32.
    QTest::newRow("fifth byte too big") << hex("ff ff ff ff 10") << qint64(-1);
    QTest::newRow("runs out") << hex("80 80") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void TstClickSession::varint()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, value);
    qsizetype pos = 0;
    const auto v = readVarint(bytes, pos);
    // Compared as qint64 so that the failure mark -1 cannot be confused with the largest value,
    // 0xFFFFFFFF.
    QCOMPARE(v ? qint64(*v) : qint64(-1), value);
}

void TstClickSession::session_data()
{
    QTest::addColumn<ClickModel>("model");
    QTest::addColumn<QByteArray>("press");
    QTest::addColumn<QString>("readyText");
    QTest::newRow("v1") << ClickModel::v1 << hex("37 08 00 10 01") << text::clickReadyMinus;
    QTest::newRow("left") << ClickModel::left << hex("23 08 a0 02") << text::clickReadyMinus;
    QTest::newRow("right") << ClickModel::right << hex("23 08 a0 02") << text::clickReadyB;
    // With the model unknown, the type of the message settles the ready text: 23 reads as the
    // right pod, 37 as v1.
    QTest::newRow("unknown pod message") << ClickModel::unknown << hex("23 08 a0 02") << text::clickReadyB;
    QTest::newRow("unknown v1 message") << ClickModel::unknown << hex("37 08 00 10 01") << text::clickReadyMinus;
}

// Channels → subscriptions → handshake → first press → pause notice → wake again.
void TstClickSession::session()
{
    QFETCH(ClickModel, model);
    QFETCH(QByteArray, press);
    QFETCH(QString, readyText);
    FakeCentral central;
    FakePeer *peer = makeClick(&central, model);
    central.connectPeripheral(peer);
    peer->discoverServices({});
    central.flush();
    QStringList statuses;
    QList<int> shifts;
    // The callbacks capture the lists by reference, so the lists are declared first and outlive
    // the session.
    ClickSession session(peer, model, [&](int s) { shifts << s; }, [&](const QString &t) { statuses << t; });
    QList<BleCharacteristic> chars;
    // The fake peer also carries a characteristic of another service; the session gets only the
    // Click's own.
    for (const BleCharacteristic &c : peer->gattCharacteristics)
        if (c.service == BleUuid::clickService)
            chars << c;
    session.didDiscoverCharacteristics(chars);
    QVERIFY(!session.started());   // subscriptions not yet on
    // Two of the three channels are subscribed to; the remaining one, characteristic 3, takes the
    // handshake.
    QCOMPARE(session.subscriptions().size(), 2);
    central.flush();
    session.start();
    QVERIFY(session.started());
    QCOMPARE(peer->writes.size(), 1);
    QCOMPARE(peer->writes[0].first, BleUuid::click(3));
    QCOMPARE(peer->writes[0].second, ClickSession::writeHandshake(model));
    QCOMPARE(peer->writesWithResponse[0], false);
    session.start();   // a second start writes nothing
    QCOMPARE(peer->writes.size(), 1);

    const BleCharacteristic sub = session.subscriptions()[0];
    const BleCharacteristic other = peer->characteristic(BleUuid::click(3));
    // The same press on the write channel must be dropped, or the later shift count would be 2.
    session.receive(other, press);   // not a subscription
    QVERIFY(shifts.isEmpty());
    // ff 03 asks for activation, the first press then brings the ready text and the single shift,
    // and ff 05 reports the pause. The closing ff 03 asks for activation again, and receiving()
    // stays false because no press has followed it.
    session.receive(sub, hex("ff 03"));
    session.receive(sub, press);
    session.receive(sub, press);     // held: no repeat
    session.receive(sub, hex("ff 05"));
    session.receive(sub, hex("ff 03"));
    QCOMPARE(shifts, QList<int>{1});
    QCOMPARE(statuses, (QStringList{text::clickPressToTest, text::clickActivate, readyText, text::clickPaused,
                                    text::clickActivate}));
    QVERIFY(!session.receiving());
}

void TstClickSession::sessionThroughTrainer()
{
    FakeCentral central;
    FakePeer *peer = makeClick(&central, ClickModel::v1);
    peer->gattServices << BleUuid::fitnessMachine;
    central.connectPeripheral(peer);
    peer->discoverServices({});
    central.flush();
    QStringList statuses;
    ClickSession session(peer, ClickModel::v1, [](int) {}, [&](const QString &t) { statuses << t; });
    // The first three characteristics are the full Click set, so only the fitness machine service
    // added above can be what turns the session away.
    session.didDiscoverCharacteristics(peer->gattCharacteristics.mid(0, 3));
    QCOMPARE(statuses, QStringList{text::clickThroughTrainer});
    QVERIFY(session.subscriptions().isEmpty());
}

// Three deliveries to one session, of which two must report: a missing channel and an unusable
// writer. The foreign service in between has to stay silent, so the list holds the same text
// exactly twice.
void TstClickSession::sessionWithoutChannels()
{
    FakeCentral central;
    FakePeer *peer = makeClick(&central, ClickModel::right);
    central.connectPeripheral(peer);
    central.flush();
    QStringList statuses;
    ClickSession session(peer, ClickModel::right, [](int) {}, [&](const QString &t) { statuses << t; });
    // Characteristic 4 missing.
    session.didDiscoverCharacteristics(peer->gattCharacteristics.mid(0, 2));
    // A service that is not the Click's: nothing at all.
    session.didDiscoverCharacteristics(peer->gattCharacteristics.mid(3, 1));
    // Writer that cannot be written.
    auto chars = peer->gattCharacteristics.mid(0, 3);
    // Changes a copy of the list; the peer's own characteristic keeps its properties.
    chars[1].properties = BleProperty::read;
    session.didDiscoverCharacteristics(chars);
    QCOMPARE(statuses, (QStringList{text::clickChannelsUnavailable, text::clickChannelsUnavailable}));
}

void TstClickSession::stoppedSessionIgnoresEverything()
{
    FakeCentral central;
    FakePeer *peer = makeClick(&central, ClickModel::v1);
    central.connectPeripheral(peer);
    central.flush();
    QStringList statuses;
    ClickSession session(peer, ClickModel::v1, [](int) {}, [&](const QString &t) { statuses << t; });
    // Stopped before anything arrives. The full channel set and the start() that follow would
    // otherwise lead to a status text and a handshake write, so both lists staying empty shows
    // that stop() is final.
    session.stop();
    session.didDiscoverCharacteristics(peer->gattCharacteristics.mid(0, 3));
    session.start();
    QVERIFY(statuses.isEmpty());
    QVERIFY(peer->writes.isEmpty());
}

QTEST_MAIN(TstClickSession)
#include "tst_clicksession.moc"
