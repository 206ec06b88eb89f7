/*
 * Checks the club frames' keys, display texts, set memberships and computed geometry against fixed
 * values. Literal expectations cover a few chosen frames, and the last test compares the geometry
 * of all fourteen with a Python script held in a string: the script's JSON and the C++ result,
 * flattened by toJson(), must be equal element for element. The test class has no data members, so
 * no test function depends on another having run first.
 */
#include "kit/ClubBike.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace pm;

namespace {

// An independent recomputation of every frame's geometry, in single precision, from the
// frame tables as the bike model's authors wrote them down.
const char *kPythonGeometry = R"PY(
import json, struct
def f(x): return struct.unpack('f', struct.pack('f', x))[0]
rows = {
 'terraRace':    (0.214, 0.895, 0.815, 0.725, 0.611, 0.483, 0.351),
 'stahlmaschine':(0.203, 0.916, 0.825, 0.803, 0.591, 0.471, 0.339),
 'brff':         (0.202, 0.882, 0.81,  0.742, 0.615, 0.478, 0.351),
 'backroadAL':   (0.218, 0.912, 0.833, 0.704, 0.617, 0.491, 0.353),
 'retro':        (0.195, 0.925, 0.826, 0.823, 0.59,  0.47,  0.336),
 'falkner':      (0.202, 0.896, 0.815, 0.774, 0.605, 0.478, 0.343),
 'lavender':     (0.228, 0.935, 0.844, 0.752, 0.616, 0.496, 0.357),
 'muellrad':     (0.3,   1.01,  0.847, 0.786, 0.616, 0.508, 0.357),
 'ajcpt3':       (0.201, 0.892, 0.811, 0.791, 0.597, 0.465, 0.339),
 'vanyon':       (0.207, 0.909, 0.822, 0.737, 0.598, 0.471, 0.339),
 'huso':         (0.207, 0.895, 0.806, 0.734, 0.589, 0.465, 0.343),
 'kubikes':      (0.258, 0.984, 0.781, 0.552, 0.558, 0.44,  0.251),
 'ardixRide':    (0.208, 0.918, 0.78,  0.728, 0.608, 0.479, 0.339),
 'intec':        (0.21,  0.965, 0.838, 0.789, 0.615, 0.507, 0.347),
}
out = {}
for k, r in rows.items():
    gw, gh, ht, sj, fc, rz, R = (f(v) for v in r)
    A = f(0.246 if k == 'kubikes' else 0.28)
    B = f(0.923 if k == 'kubikes' else 0.975)
    C = f(0.181 if k == 'ardixRide' else 0.215)
    D = f(0.17 if k == 'retro' else 0.136 if k == 'kubikes' else 0.172)
    E = f(0.575) if k == 'kubikes' else f(f(2.0 * R) + f(0.026))
    F = f(0.062 if k in ('kubikes', 'muellrad') else 0.196)
    t = f(f(sj - A) / f(B - A))
    out[k] = [
        [0, R, rz], [0, R, f(f(0.055) - fc)], [0, A, f(0.055)],
        [0, f(B + f(0.101)), f(C - f(0.021))], [0, B, C],
        [gw, gh, f(f(f(0.226) - fc) - F)],
        D, f(0.106), R,
        [0, f(A + f(f(B - A) * t)), f(f(0.055) + f(f(C - f(0.055)) * t))],
        [0, ht, f(f(0.226) - fc)], [0, E, f(f(0.183) - fc)],
    ]
print(json.dumps(out))
)PY";

QJsonArray toJson(const FrameGeometry::Point &p) { return {double(p.x), double(p.y), double(p.z)}; }

// The order of the twelve entries is a contract with the script's out[k] list, because the arrays
// are compared by position. A value added here needs its counterpart at the same place there.
// Widening float to double is exact, so no difference is rounded away.
QJsonArray toJson(const FrameGeometry &g)
{
    return {toJson(g.rearAxle), toJson(g.frontAxle), toJson(g.bottomBracket), toJson(g.saddle),
            toJson(g.seatTop), toJson(g.grip), double(g.crankLength), double(g.pedalOffset),
            double(g.wheelRadius), toJson(g.seatJoint), toJson(g.headTop), toJson(g.headBottom)};
}

} // namespace

// Qt Test runs each private slot as a test, except that a name ending in _data fills the table for
// the slot without that suffix.
class TestClubBike : public QObject {
    Q_OBJECT
private slots:
    void keys()
    {
        QCOMPARE(ClubBike::allCases().size(), size_t(14));
        // Each key must lead back to its own frame, so this also fails if two frames share a key.
        for (ClubBike f : ClubBike::allCases())
            QCOMPARE(ClubBike::fromKey(f.key()), std::optional(f));
        QCOMPARE(ClubBike(ClubBike::backroadAL).key(), QStringLiteral("backroadAL"));
        // Lookup is exact: a capital first letter, an empty key, a lower-case r and a trailing
        // space each give an empty optional instead of a near match.
        QVERIFY(!ClubBike::fromKey(u"Falkner"));
        QVERIFY(!ClubBike::fromKey(u""));
        QVERIFY(!ClubBike::fromKey(u"terrarace"));
        QVERIFY(!ClubBike::fromKey(u"terraRace "));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<uint>("paint");
        QTest::newRow("terraRace") << "terraRace" << "Orbea Terra Race" << QString::fromUtf8("Orbea \u00B7 Terra Race") << 0x8246BFu;
        QTest::newRow("muellrad") << "muellrad" << QString::fromUtf8("M\u00FCllrad") << QString::fromUtf8("Brother \u00B7 Kepler") << 0x22584Cu;
        QTest::newRow("ajcpt3") << "ajcpt3" << "AJCPT3" << QString::fromUtf8("Suicycle \u00B7 AJCPT3 by J. Falkner") << 0x183A68u;
        QTest::newRow("backroadAL") << "backroadAL" << "Hollis Brandt" << QString::fromUtf8("ROSE \u00B7 Backroad AL") << 0xB5C687u;
        QTest::newRow("intec") << "intec" << "INTEC F010 Randonneur" << QString::fromUtf8("INTEC \u00B7 F010 Randonneur") << 0xB71668u;
    }
    void texts()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(uint, paint);
        const auto f = ClubBike::fromKey(key);
        // QVERIFY leaves the function on failure, so the optional is dereferenced below only when
        // it holds a frame.
        QVERIFY(f);
        QCOMPARE(f->title(), title);
        QCOMPARE(f->subtitle(), subtitle);
        QCOMPARE(f->stockPaint(), paint);
        // With no frame chosen, the paint is the same value as terraRace's in the table above.
        QCOMPARE(ClubBike::stockPaint(std::nullopt), 0x8246BFu);
    }

    void frameSets()
    {
        QStringList crank, accessory, classic;
        for (ClubBike f : ClubBike::allCases()) {
            if (f.isSpecialCrankFrame())
                crank << f.key();
            if (f.isSpecialAccessoryFrame())
                accessory << f.key();
            if (f.isClassicSet())
                classic << f.key();
        }
        QCOMPARE(crank, QStringList({"muellrad", "kubikes", "ardixRide"}));
        QCOMPARE(accessory, QStringList({"muellrad", "kubikes"}));
        QCOMPARE(classic.size(), 7);
        // The order of classicSet() is part of what is promised, so its keys are compared as a
        // list; for the isClassicSet() flag above only the count of seven is fixed.
        QStringList order;
        for (ClubBike f : ClubBike::classicSet())
            order << f.key();
        QCOMPARE(order, QStringList({"retro", "ajcpt3", "stahlmaschine", "lavender", "muellrad", "intec", "falkner"}));
        QCOMPARE(ClubBike(ClubBike::kubikes).tubeThickness(), 0.066f);
        QCOMPARE(ClubBike(ClubBike::retro).tubeThickness(), 0.025f);
    }

    void terraRaceGeometry()
    {
        const FrameGeometry g = ClubBike(ClubBike::terraRace).frameGeometry();
        // An absolute tolerance is needed because the coordinates are sums of rounded floats:
        // 0.975f + 0.101f need not equal the literal 1.076f in its last bit.
        const auto near = [](FrameGeometry::Point p, float x, float y, float z) {
            return qAbs(p.x - x) < 1e-6f && qAbs(p.y - y) < 1e-6f && qAbs(p.z - z) < 1e-6f;
        };
        // The expected numbers follow from the terraRace row of the script. The front axle's z is
        // 0.055 - 0.611 = -0.556, the grip's z is 0.226 - 0.611 - 0.196 = -0.581, and the lower
        // head point's y is 2 * 0.351 + 0.026 = 0.728.
        QVERIFY(near(g.rearAxle, 0, 0.351f, 0.483f));
        QVERIFY(near(g.frontAxle, 0, 0.351f, -0.556f));
        QVERIFY(near(g.bottomBracket, 0, 0.28f, 0.055f));
        QVERIFY(near(g.saddle, 0, 1.076f, 0.194f));
        QVERIFY(near(g.seatTop, 0, 0.975f, 0.215f));
        QVERIFY(near(g.grip, 0.214f, 0.895f, -0.581f));
        QCOMPARE(g.crankLength, 0.172f);
        QCOMPARE(g.pedalOffset, 0.106f);
        QVERIFY(near(g.headTop, 0, 0.815f, -0.385f));
        QVERIFY(near(g.headBottom, 0, 0.728f, -0.428f));
        // The seat joint lies on the straight line from bottom bracket to seat top, at the height
        // the frame table gives. Here t = 0.445 / 0.695, about 0.640, so z is 0.055 + 0.16 *
        // 0.640, about 0.1574.
        const float t = (0.725f - 0.28f) / (0.975f - 0.28f);
        QVERIFY(near(g.seatJoint, 0, 0.725f, 0.055f + 0.16f * t));
        QVERIFY(qAbs(g.seatJoint.z - 0.1574f) < 1e-4f);
    }

    void exceptions()
    {
        const FrameGeometry k = ClubBike(ClubBike::kubikes).frameGeometry();
        QCOMPARE(k.wheelRadius, 0.251f);
        QCOMPARE(k.bottomBracket.y, 0.246f);
        QCOMPARE(k.seatTop.y, 0.923f);
        QCOMPARE(k.crankLength, 0.136f);
        QCOMPARE(k.headBottom.y, 0.575f);
        // Both z values start from 0.226 minus the same table entry, so their difference leaves
        // just the grip offset: 0.062 for kubikes and muellrad, 0.196 for the other frames.
        QVERIFY(qAbs((k.headTop.z - k.grip.z) - 0.062f) < 1e-6f);
        const FrameGeometry a = ClubBike(ClubBike::ardixRide).frameGeometry();
        QCOMPARE(a.seatTop.z, 0.181f);
        QVERIFY(qAbs(a.saddle.z - 0.16f) < 1e-6f);
        QCOMPARE(ClubBike(ClubBike::retro).frameGeometry().crankLength, 0.17f);
        const FrameGeometry m = ClubBike(ClubBike::muellrad).frameGeometry();
        QCOMPARE(m.grip.x, 0.3f);
        QVERIFY(qAbs((m.headTop.z - m.grip.z) - 0.062f) < 1e-6f);
        for (ClubBike f : ClubBike::allCases()) {
            const FrameGeometry g = f.frameGeometry();
            // QCOMPARE's tolerance for floats is relative and vanishes against 0.0f, so these
            // points must lie exactly in the middle plane. The grip is left out because it alone
            // sits to one side.
            for (auto p : {g.rearAxle, g.frontAxle, g.bottomBracket, g.saddle, g.seatTop,
                           g.seatJoint, g.headTop, g.headBottom})
                QCOMPARE(p.x, 0.0f);
            QVERIFY(g.grip.x > 0);
        }
    }

    // All fourteen frames, bit for bit, against a separate single-precision computation.
    void allFramesIndependently()
    {
        // Debian's own interpreter: it has zoneinfo with the system time zone data.
        const QString python = QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable()
            ? QStringLiteral("/usr/bin/python3") : QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QProcess p;
        p.start(python, {"-c", QString::fromUtf8(kPythonGeometry)});
        QVERIFY(p.waitForFinished(pm::test::waitLimitMs));
        // A script that fails would otherwise show up only as missing JSON further down.
        QCOMPARE(p.exitCode(), 0);
        const QJsonObject expected = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        QCOMPARE(expected.size(), 14);
        for (ClubBike f : ClubBike::allCases()) {
            // A key the script does not know yields an empty array here, which then fails the
            // comparison instead of being passed over.
            const QJsonArray want = expected.value(f.key()).toArray();
            const QJsonArray got = toJson(f.frameGeometry());
            // This comparison has no tolerance. It holds only if the C++ code rounds to float at
            // the same steps as the script's f() calls, so even reordering a sum in
            // frameGeometry() can break it.
            if (want != got)
                QFAIL(qPrintable(f.key() + ": " + QJsonDocument(got).toJson(QJsonDocument::Compact)
                                 + " != " + QJsonDocument(want).toJson(QJsonDocument::Compact)));
        }
    }
};

QTEST_GUILESS_MAIN(TestClubBike)
#include "tst_clubbike.moc"
