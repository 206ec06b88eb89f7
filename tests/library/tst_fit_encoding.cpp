/*
 * Checks the byte-level encoder under the ride export. appendValue() writes a single value,
 * RecordBuffer puts messages together and writes a definition ahead of the first message of a
 * kind, and fileData() wraps the result in a header and checksums; their output is compared with
 * bytes written out by hand. Coordinate conversion and the CRC are tested on their own, and the
 * last test has the FIT SDK decode a small file as an independent reader.
 */
#include "library/fit/ActivityFIT.h"

#include "FitPeer.h"

#include <QJsonArray>
#include <QTest>

using namespace pm;
using namespace pm::ActivityFIT;

// Lets a Value travel inside a QVariant, which is how Qt Test keeps the table columns that QFETCH
// reads.
Q_DECLARE_METATYPE(pm::ActivityFIT::Value)

namespace {

// The CRC as the format defines it, bit by bit.
std::uint16_t bitwiseCrc(const QByteArray &bytes)
{
    // The register starts at 0 and shifts right, low bit first; 0xA001 is the polynomial 0x8005
    // with its bits reversed. The cast below matters where char is signed: a byte from 0x80 up
    // would otherwise be sign-extended and disturb the high half.
    std::uint16_t crc = 0;
    for (char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

QByteArray hex(const char *h) { return QByteArray::fromHex(h); }

} // namespace

class TestFitEncoding : public QObject
{
    Q_OBJECT

private slots:
    void crcMatchesDefinition()
    {
        QCOMPARE(crc16(QByteArray("123456789")), std::uint16_t(0xBB3D));  // CRC-16/ARC check value
        QByteArray data;
        // 7919 is odd, so 256 consecutive steps give each byte value once and 1000 steps cover
        // them all.
        for (int i = 0; i < 1000; ++i)
            data.append(static_cast<char>((i * 7919) & 0xFF));
        QCOMPARE(crc16(data), bitwiseCrc(data));
        const std::uint16_t c = crc16(data);
        // The low byte goes first. In that order the CRC over data plus its own CRC is 0, which
        // lets a reader check a file in one pass.
        data.append(static_cast<char>(c & 0xFF));
        data.append(static_cast<char>(c >> 8));
        QCOMPARE(crc16(data), std::uint16_t(0));
    }

    void emptyFile()
    {
        const QByteArray file = fileData({});
        // 14 header bytes and a 2-byte file CRC. The header holds its own length (0E), versions, a
        // data size of 0 and the letters .FIT, followed by its own CRC.
        QCOMPARE(file.size(), 16);
        QCOMPARE(file.left(12), hex("0E20E752000000002E464954"));
        QCOMPARE(crc16(file.left(12)),
                 std::uint16_t(std::uint8_t(file[12]) | (std::uint8_t(file[13]) << 8)));
        // The header ends in its own CRC, so a CRC run over all 14 bytes is 0, as in the test
        // above.
        QCOMPARE(file.mid(14), hex("0000"));
    }

    void values_data()
    {
        // Bytes are little-endian: 513 is 0x0201 and gives 01 02. A number outside its type's
        // range, or an absent one, becomes the type's no-value code: FF for u8, FFFF for u16,
        // 0x7FFF for s16, which is written FF 7F. The u8 value 255 is in range but cannot be told
        // from that code.
        QTest::addColumn<Value>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("baseType");
        QTest::newRow("option 26") << Value::option(26) << hex("1A") << 0x00;
        QTest::newRow("u8 7") << Value::u8(7) << hex("07") << 0x02;
        QTest::newRow("u8 255") << Value::u8(255) << hex("FF") << 0x02;
        QTest::newRow("u8 300") << Value::u8(300) << hex("FF") << 0x02;
        QTest::newRow("u8 -1") << Value::u8(-1) << hex("FF") << 0x02;
        QTest::newRow("u8 absent") << Value::u8(std::nullopt) << hex("FF") << 0x02;
        QTest::newRow("u16 513") << Value::u16(513) << hex("0102") << 0x84;
        QTest::newRow("u16 -1") << Value::u16(-1) << hex("FFFF") << 0x84;
        QTest::newRow("u16 65536") << Value::u16(65536) << hex("FFFF") << 0x84;
        QTest::newRow("s16 -32768") << Value::s16(-32768) << hex("0080") << 0x83;
        QTest::newRow("s16 -2") << Value::s16(-2) << hex("FEFF") << 0x83;
        QTest::newRow("s16 40000") << Value::s16(40000) << hex("FF7F") << 0x83;
        QTest::newRow("u32 2^32") << Value::u32(4294967296LL) << hex("FFFFFFFF") << 0x86;
        QTest::newRow("u32 0x01020304") << Value::u32(0x01020304) << hex("04030201") << 0x86;
        // Written as a subtraction because 2147483648 does not fit an int.
        QTest::newRow("s32 -2^31") << Value::s32(-2147483647 - 1) << hex("00000080") << 0x85;
        QTest::newRow("serial") << Value::serial(0xDEADBEEF) << hex("EFBEADDE") << 0x8C;
        QTest::newRow("text abc") << Value::textValue("abc") << hex("61626300") << 0x07;
    }

    void values()
    {
        QFETCH(Value, value);
        QFETCH(QByteArray, bytes);
        QFETCH(int, baseType);
        QByteArray out;
        appendValue(out, value);
        QCOMPARE(out.toHex(), bytes.toHex());
        // The size has to match the bytes written, because the definition message announces it to
        // the reader.
        QCOMPARE(value.size(), int(bytes.size()));
        QCOMPARE(int(value.baseType()), baseType);
    }

    void definitionAndLocalNumbers()
    {
        RecordBuffer buffer;
        const Fields record = {{253, Value::u32(10)}, {7, Value::u16(250)}};
        buffer.appendMessage(Message::record, record);
        buffer.appendMessage(Message::record, {{253, Value::u32(11)}, {7, Value::u16(251)}});
        buffer.appendMessage(Message::lap, {{0, Value::option(9)}, {1, Value::textValue("ab")}});
        // A definition is 0x40 plus the local number, a reserved byte, the byte order, the message
        // number, the field count, then number, size and base type per field: FD0486 is field 253,
        // 4 bytes, type 0x86. Data messages carry only the local number and the values, so the
        // second record needs no new definition.
        const QByteArray expected =
            hex("40" "00" "00" "1400" "02" "FD0486" "070284")   // record definition, local 0
            + hex("00" "0A000000" "FA00")                      // record data
            + hex("00" "0B000000" "FB00")
            + hex("41" "00" "00" "1300" "02" "000100" "010307") // lap definition, local 1
            + hex("01" "09" "616200");
        QCOMPARE(buffer.bytes().toHex(), expected.toHex());
        QCOMPARE(buffer.localNumber(Message::record), 0);
        QCOMPARE(buffer.localNumber(Message::lap), 1);
        // A message kind that was not written has no local number.
        QCOMPARE(buffer.localNumber(Message::session), -1);
    }

    void messageNumbers()
    {
        for (int n = 0; n < 256; ++n) {
            const auto m = messageFromNumber(n);
            const bool known = n == 0 || n == 18 || n == 19 || n == 20 || n == 21 || n == 34;
            QCOMPARE(m.has_value(), known);
            if (m)
                QCOMPARE(int(*m), n);
        }
    }

    void positions_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("alt");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("sLat");
        QTest::addColumn<int>("sLon");
        QTest::addColumn<int>("code");
        // Degrees become semicircles, so 90 gives 2^30. 180 would give 2^31, one more than an int
        // holds, and wraps to -2^31, the same meridian as -180. Altitude is (metres + 500) × 5:
        // 9000 m gives 47500.
        QTest::newRow("corner") << 90.0 << 180.0 << 9000.0 << true << 1073741824 << int(-2147483647 - 1) << 47500;
        QTest::newRow("west") << -90.0 << -180.0 << 0.0 << true << -1073741824 << int(-2147483647 - 1) << 2500;
        QTest::newRow("origin") << 0.0 << 0.0 << -500.0 << true << 0 << 0 << 0;
        QTest::newRow("half up") << 0.0 << 0.0 << -499.9 << true << 0 << 0 << 1;  // 0.5 → 1
        QTest::newRow("zurich") << 47.3769 << 8.5417 << 408.0 << true << 565228434 << 101906450 << 4540;
        QTest::newRow("too high") << 0.0 << 0.0 << 9000.5 << false << 0 << 0 << 0;
        QTest::newRow("lat out") << 90.0001 << 0.0 << 0.0 << false << 0 << 0 << 0;
        QTest::newRow("lon out") << 0.0 << -180.0001 << 0.0 << false << 0 << 0 << 0;
        QTest::newRow("nan") << qQNaN() << 0.0 << 0.0 << false << 0 << 0 << 0;
        QTest::newRow("nan alt") << 0.0 << 0.0 << qQNaN() << false << 0 << 0 << 0;
    }

    void positions()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, alt);
        QFETCH(bool, ok);
        const auto p = position(lat, lon, alt);
        QCOMPARE(p.has_value(), ok);
        if (!ok)
            return;
        QFETCH(int, sLat);
        QFETCH(int, sLon);
        QFETCH(int, code);
        QCOMPARE(p->latitude, sLat);
        QCOMPARE(p->longitude, sLon);
        QCOMPARE(p->altitude, code);
    }

    void helperFields()
    {
        const Fields ev = eventFields(1000, 4);
        QCOMPARE(ev.size(), std::size_t(5));
        QCOMPARE(int(ev[0].first), 253);
        QCOMPARE(ev[0].second, Value::u32(1000));
        QCOMPARE(ev[2].second, Value::option(4));
        QCOMPARE(int(ev[4].first), 4);
        // Fields are numbered upwards from the given start.
        const Fields nf = numberedFields(14, {Value::u16(1), Value::u8(2)});
        QCOMPARE(int(nf[0].first), 14);
        QCOMPARE(int(nf[1].first), 15);
    }

    // The SDK decodes what the encoder writes, value for value, including the invalid values.
    void sdkDecodesRecords()
    {
        RecordBuffer buffer;
        buffer.appendMessage(Message::fileID,
                             {{0, Value::option(4)}, {1, Value::u16(255)}, {2, Value::u16(1)},
                              {3, Value::serial(0x12345678)}, {4, Value::u32(1000000000)},
                              {8, Value::textValue("pedalmoor")}});
        // The middle record keeps its heart rate field with the no-value code, so all three share
        // one layout; the decoder then leaves the field out.
        for (int i = 0; i < 3; ++i)
            buffer.appendMessage(Message::record,
                                 {{253, Value::u32(1000000000 + i)}, {3, Value::u8(i == 1 ? std::nullopt : std::optional<std::int64_t>(120 + i))},
                                  {7, Value::u16(200 + i)}, {9, Value::s16(-150)}});
        QString problem;
        const QJsonObject doc = pm::test::decodeFit(fileData(buffer.bytes()), &problem);
        if (doc.isEmpty())
            QFAIL(qPrintable(problem));
        QVERIFY(doc["integrity"].toBool());
        QCOMPARE(doc["errors"].toArray().size(), 0);
        const QJsonObject m = doc["messages"].toObject();
        const QJsonObject fid = m["fileIdMesgs"].toArray().at(0).toObject();
        QCOMPARE(fid["serialNumber"].toInteger(), 0x12345678);
        QCOMPARE(fid["productName"].toString(), QString("pedalmoor"));
        QCOMPARE(fid["manufacturer"].toInt(), 255);
        const QJsonArray recs = m["recordMesgs"].toArray();
        QCOMPARE(recs.size(), 3);
        QCOMPARE(recs[0].toObject()["heartRate"].toInt(), 120);
        QVERIFY(!recs[1].toObject().contains("heartRate"));
        QCOMPARE(recs[2].toObject()["power"].toInt(), 202);
        QCOMPARE(recs[2].toObject()["grade"].toInt(), -150);
        QCOMPARE(recs[2].toObject()["timestamp"].toInteger(), 1000000002);
    }
};

QTEST_GUILESS_MAIN(TestFitEncoding)
#include "tst_fit_encoding.moc"
