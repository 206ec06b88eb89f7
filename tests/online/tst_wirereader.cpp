/*
 * Checks the JSON reader from three sides: which texts parse, how typed reads convert or refuse
 * members, and whether decimals agree with Qt's own reader. The typed tests parse a text into a
 * WireDocument, put a WireIn on its root and read members by name. A refused read shows in ok(),
 * not in the value returned. Qt's JSON classes act as the reference, both for texts this reader
 * accepts and for number values.
 */
#include "online/WireReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pm;

// QTest runs the private slots in turn; grammar_data is no test itself but feeds grammar, which
// runs once per row.
class TestWireReader : public QObject
{
    Q_OBJECT

private slots:
    // The grammar (RFC 8259, stricter than Qt's reader, which lets "1.", raw control characters
    // and unknown escapes pass); whatever this reader takes, Qt's takes too.
    void grammar_data()
    {
        // The names and types of both columns must match the QFETCH lines in grammar().
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("object") << QByteArray(R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})") << true;
        QTest::newRow("spaces") << QByteArray(" \t\r\n{ \"a\" : [ 1 , 2 ] } \n") << true;
        QTest::newRow("empty containers") << QByteArray(R"({"a":{},"b":[]})") << true;
        QTest::newRow("escapes") << QByteArray("{\"a\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\"}") << true;
        // Only the grammar counts here: a lone or negative zero, either case of e and a signed
        // exponent are fine, and the last number may exceed 2^53 because no value is read.
        QTest::newRow("numbers") << QByteArray(R"([0,-0,1.5,-2e3,3E+2,4e-2,123456789012345678])") << true;
        QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})") << false;
        QTest::newRow("leading zero") << QByteArray(R"([01])") << false;
        QTest::newRow("bare dot") << QByteArray(R"([1.])") << false;
        QTest::newRow("plus") << QByteArray(R"([+1])") << false;
        QTest::newRow("single quotes") << QByteArray(R"({'a':1})") << false;
        QTest::newRow("control character in string") << QByteArray("[\"a\tb\"]") << false;
        QTest::newRow("bad escape") << QByteArray("[\"\\x\"]") << false;
        QTest::newRow("short unicode escape") << QByteArray("[\"\\u12\"]") << false;
        QTest::newRow("unterminated") << QByteArray("{\"a\":\"b") << false;
        QTest::newRow("two values") << QByteArray(R"({} {})") << false;
        QTest::newRow("missing colon") << QByteArray(R"({"a" 1})") << false;
        QTest::newRow("NaN") << QByteArray(R"([NaN])") << false;
        QTest::newRow("truncated literal") << QByteArray(R"([tru])") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("invalid UTF-8") << QByteArray("[\"a\xff\"]") << false;
        // C0 AF would decode to 2F, the slash, which fits in one byte, so the longer form must be
        // refused.
        QTest::newRow("overlong UTF-8") << QByteArray("[\"\xc0\xaf\"]") << false;
        QTest::newRow("UTF-8") << QByteArray("[\"\xc3\xa9\xf0\x9f\x98\x80\"]") << true;
        // The brackets balance in both rows, so depth alone decides: together they pin the limit
        // at 64 levels.
        QTest::newRow("65 deep") << QByteArray(65, '[') + QByteArray(65, ']') << false;
        QTest::newRow("64 deep") << QByteArray(64, '[') + QByteArray(64, ']') << true;
    }
    void grammar()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(WireDocument::parse(text).has_value(), valid);
        if (!valid)
            return;
        QJsonParseError error;
        QJsonDocument::fromJson(text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    void typedReading()
    {
        // The member "k" appears twice to fix that the last one wins. "s" spells its characters as
        // escapes while "u" carries raw UTF-8.
        const QByteArray text = "{\"i\":42,\"w\":1.0,\"f\":1.5,\"big\":1e30,\"huge\":1e400,\"s\":\"caf\\u00e9 \\ud83d\\ude00\",\"u\":\"ü\","
                                R"("b":true,"n":null,"a":[1],"k":"x","k":"last"})";
        const auto doc = WireDocument::parse(text);
        QVERIFY(doc);
        {
            WireIn in(*doc, doc->root());
            QCOMPARE(in.requiredInt(QLatin1StringView("i")), 42);
            // 1.0 is written with a fraction but is a whole number, so it reads as an int; 1.5 is
            // refused further down.
            QCOMPARE(in.requiredInt(QLatin1StringView("w")), 1);
            QCOMPARE(in.requiredDouble(QLatin1StringView("f")), 1.5);
            QCOMPARE(in.requiredDouble(QLatin1StringView("big")), 1e30);
            QCOMPARE(in.requiredString(QLatin1StringView("s")), QStringLiteral("café 😀"));
            QCOMPARE(in.requiredString(QLatin1StringView("u")), QStringLiteral("ü"));
            QCOMPARE(in.requiredString(QLatin1StringView("k")), QStringLiteral("last"));
            QVERIFY(in.requiredBool(QLatin1StringView("b")));
            // An explicit null counts as absent for an optional read and leaves ok() true, while a
            // required read of the same member fails.
            QVERIFY(!in.optionalString(QLatin1StringView("n")));
            QVERIFY(!in.optionalBool(QLatin1StringView("missing")));
            QVERIFY(in.optionalArray(QLatin1StringView("a")));
            QVERIFY(in.ok());
        }
        // Each call gets a fresh WireIn, so the failure of one read can't be mistaken for that of
        // the next.
        const auto fails = [&](auto read) {
            WireIn in(*doc, doc->root());
            read(in);
            return !in.ok();
        };
        QVERIFY(fails([](WireIn &in) { in.requiredInt(QLatin1StringView("f")); }));
        // 1e30 is whole but far outside the range of int.
        QVERIFY(fails([](WireIn &in) { in.requiredInt(QLatin1StringView("big")); }));
        // 1e400 is valid JSON, so the document parses, but it is beyond the largest double (about
        // 1.8e308) and the read must fail.
        QVERIFY(fails([](WireIn &in) { in.requiredDouble(QLatin1StringView("huge")); }));
        QVERIFY(fails([](WireIn &in) { in.requiredString(QLatin1StringView("n")); }));
        QVERIFY(fails([](WireIn &in) { in.requiredString(QLatin1StringView("missing")); }));
        QVERIFY(fails([](WireIn &in) { in.requiredBool(QLatin1StringView("i")); }));
        // Optional excuses a missing member or a null, not a wrong type: "i" holds a number.
        QVERIFY(fails([](WireIn &in) { in.optionalString(QLatin1StringView("i")); }));
        QVERIFY(fails([](WireIn &in) { in.optionalArray(QLatin1StringView("s")); }));
    }

    void numbersReadAsQtReadsThem()
    {
        // Every decimal the fast path takes reads to the same double as the JSON layer of Qt.
        const char *texts[] = {"0.1", "1000.30", "9.5", "-120.55", "0.000123", "123456789.012345", "7e1",
                               "4102444800", "9007199254740993.5", "0.30000000000000004"};
        // The list includes 4102444800, too big for a signed 32-bit integer, and two numbers whose
        // digits taken as an integer exceed 2^53.
        for (const char *t : texts) {
            const QByteArray json = QByteArray("{\"v\":") + t + "}";
            const auto doc = WireDocument::parse(json);
            QVERIFY(doc);
            WireIn in(*doc, doc->root());
            QCOMPARE(in.requiredDouble(QLatin1StringView("v")), QJsonDocument::fromJson(json).object().value("v").toDouble());
        }
    }
};

// The guiless main needs no display. The include after it brings in the moc output, which a
// Q_OBJECT class declared in a .cpp file requires.
QTEST_GUILESS_MAIN(TestWireReader)
#include "tst_wirereader.moc"
