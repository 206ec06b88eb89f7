// The synthesis core: the road, drivetrain and freehub voices and the mixer, rendered to
// buffers from scripted inputs.
#include "BikeSoundScript.h"
#include "sound/BikeSound.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace pm::sound;
using pm::RoadSurface;

Q_DECLARE_METATYPE(pm::sound::HubVoice)

namespace {

// True when every sample is finite and either zero or a normal number.
bool clean(const std::vector<float> &samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float x) {
        const int c = std::fpclassify(x);
        return c == FP_ZERO || c == FP_NORMAL;
    });
}

double rms(const std::vector<float> &s, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

float peak(const std::vector<float> &s)
{
    float p = 0;
    for (float x : s)
        p = std::max(p, std::abs(x));
    return p;
}

// The inverse of the mixer's soft limiter.
double unlimit(float y) { return double(y) / std::sqrt(1 - 1.2 * double(y) * y); }

// Engagements of a freehub over n samples at a steady rate.
int clicks(FreehubSound &hub, HubVoice voice, double rps, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i) {
        hub.next(voice, rps);
        if (hub.tail == hub.tailLength - 1)
            ++count;
    }
    return count;
}

BikeSoundFrame riding(double speed, double rpm)
{
    BikeSoundFrame f;
    f.speed = speed;
    f.airSpeed = speed;
    f.rpm = rpm;
    f.load = 0.5;
    f.tread = 0.55;
    return f;
}

} // namespace

class TestSoundSynth : public QObject
{
    Q_OBJECT

private slots:
    void silentAtStandstillAndAfterStopping();
    void freehubClickRates_data();
    void freehubClickRates();
    void freehubEchoAndTail();
    void freehubIgnoresBadRates();
    void freehubFollowsWheelSpeedThroughMixer();
    void soloPlaysOnlyTheHub();
    void linkClicksFollowCadence();
    void shiftIsTwoStageClack_data();
    void shiftIsTwoStageClack();
    void shiftsInSoloFramesAreSilent();
    void brakeHiss();
    void roadSeamsFrontThenRear();
    void roadLimitsAndRates();
    void duckingAndFades();
    void peaksStayUnderTheLimiter();
    void nonFiniteInputsKeepTheLastGoodValue();
    void deterministic();
};

void TestSoundSynth::silentAtStandstillAndAfterStopping()
{
    // Standing still from the start: nothing at all, with the mix switched on.
    script::Script still{{0, BikeSoundFrame{}}};
    const script::Render r0 = script::render(still, 2);
    QCOMPARE(peak(r0.left), 0.0f);
    QCOMPARE(peak(r0.right), 0.0f);

    // A ride with shifts, braking and coasting that comes to a stop: after the glides and the
    // ringing have run out the output is exact zero again, and nothing on the way is subnormal.
    script::Script ride = script::ridingMinute();
    script::Step stop{62, BikeSoundFrame{}};
    stop.frame.shiftID = 2;
    ride.push_back(stop);
    const script::Render r = script::render(ride, 90);
    QVERIFY(clean(r.left));
    QVERIFY(clean(r.right));
    QVERIFY(rms(r.left, 6 * 48000, 54 * 48000) > 0.005);
    const std::vector<float> tail(r.left.end() - 48000, r.left.end());
    QCOMPARE(peak(tail), 0.0f);
}

void TestSoundSynth::freehubClickRates_data()
{
    QTest::addColumn<HubVoice>("voice");
    QTest::addColumn<double>("rps");
    QTest::addColumn<int>("perTurn");
    QTest::newRow("stock 1 turn/s") << HubVoice::stock << 1.0 << 24;
    QTest::newRow("stock 5 turns/s") << HubVoice::stock << 5.0 << 24;
    QTest::newRow("chris king 3") << HubVoice::chrisKing << 3.0 << 72;
    QTest::newRow("dt swiss 4.5") << HubVoice::dtSwiss << 4.5 << 36;
    QTest::newRow("hope 2") << HubVoice::hope << 2.0 << 108;
    QTest::newRow("hope 40 (one per sample at most)") << HubVoice::hope << 40.0 << 108;
    QTest::newRow("phil wood 7") << HubVoice::philWood << 7.0 << 40;
    QTest::newRow("capped at 40 turns/s") << HubVoice::stock << 100.0 << 24;
    QTest::newRow("onyx is silent") << HubVoice::onyx << 5.0 << 0;
}

void TestSoundSynth::freehubClickRates()
{
    QFETCH(HubVoice, voice);
    QFETCH(double, rps);
    QFETCH(int, perTurn);
    QCOMPARE(engagements(voice), perTurn);
    FreehubSound hub = FreehubSound::make(48000);
    const int n = clicks(hub, voice, rps, 2 * 48000);
    const double expected = 2 * std::min(rps, 40.0) * perTurn;
    QVERIFY2(std::abs(n - expected) <= 1, qPrintable(QStringLiteral("%1 clicks, expected %2").arg(n).arg(expected)));
    if (perTurn == 0) {
        FreehubSound quiet = FreehubSound::make(48000);
        for (int i = 0; i < 48000; ++i)
            QCOMPARE(quiet.next(voice, rps), 0.0f);
    }
}

void TestSoundSynth::freehubEchoAndTail()
{
    // Stock at 1 turn/s: an echo 0.36 ms (about 17 samples, ±23 %) after each click, then
    // silence from 60 ms after the click until the next one.
    FreehubSound hub = FreehubSound::make(48000);
    int echoes = 0;
    std::vector<float> out;
    for (int i = 0; i < 48000; ++i) {
        out.push_back(hub.next(HubVoice::stock, 1.0));
        if (hub.tail == hub.tailLength - 1) {
            QVERIFY2(hub.secondIn >= 13 && hub.secondIn <= 21, qPrintable(QString::number(hub.secondIn)));
            ++echoes;
        }
    }
    QCOMPARE(echoes, 24);
    QVERIFY(peak(out) > 0.01f);
    QVERIFY(peak(out) < 1 / std::sqrt(1.3f));
    QCOMPARE(hub.tailLength, 2880);
    // Between two clicks 1/24 s apart (2000 samples), the last 2000 − 2880 … none: the tail
    // outlasts the gap at 1 turn/s; at 0.25 turn/s the gap is 8000 samples and the hub rests.
    FreehubSound slow = FreehubSound::make(48000);
    int silentRun = 0, longest = 0;
    for (int i = 0; i < 4 * 48000; ++i) {
        const float y = slow.next(HubVoice::stock, 0.25);
        silentRun = y == 0 ? silentRun + 1 : 0;
        longest = std::max(longest, silentRun);
    }
    QVERIFY2(longest >= 8000 - 2880 - 2, qPrintable(QString::number(longest)));

    // Onyx after stock: the last clicks ring out within 60 ms, then nothing.
    for (int i = 0; i < 2880; ++i)
        hub.next(HubVoice::onyx, 1.0);
    for (int i = 0; i < 48000; ++i)
        QCOMPARE(hub.next(HubVoice::onyx, 1.0), 0.0f);

    // Alternate hope clicks are softer: the mean click of odd engagements is 0.78 of the even.
    // (Read through the echo level, which is the click amplitude times a jitter of mean 1.)
    FreehubSound hope = FreehubSound::make(48000);
    double odd = 0, even = 0;
    int nOdd = 0, nEven = 0;
    double lastTurns = 0;
    for (int i = 0; i < 10 * 48000; ++i) {
        lastTurns = hope.turns;
        hope.next(HubVoice::hope, 3.0);
        if (hope.tail == hope.tailLength - 1) {
            double u = lastTurns + 3.0 / 48000;
            const long l = long(std::floor(108 * u));
            (l % 2 ? odd : even) += hope.second;
            (l % 2 ? nOdd : nEven) += 1;
        }
    }
    const double ratio = (odd / nOdd) / (even / nEven);
    QVERIFY2(std::abs(ratio - 0.78) < 0.03, qPrintable(QString::number(ratio)));
}

void TestSoundSynth::freehubIgnoresBadRates()
{
    for (double rps : {0.0, -3.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        FreehubSound hub = FreehubSound::make(48000);
        for (int i = 0; i < 4800; ++i)
            QCOMPARE(hub.next(HubVoice::stock, rps), 0.0f);
        QCOMPARE(hub.turns, 0.0);
    }
    // A rate outside 8000 … 384000 is 48000; resonators above 0.43 of the rate move down.
    QCOMPARE(FreehubSound::make(4000).rate, 48000.0);
    QCOMPARE(FreehubSound::make(500000).rate, 48000.0);
    FreehubSound low = FreehubSound::make(8000);
    low.select(HubVoice::hope);
    const double k = std::exp(-1000 / (0.44 * 8000));
    QVERIFY(std::abs(low.cosine[3] - k * std::cos(2 * M_PI * 0.43)) < 1e-12);
}

void TestSoundSynth::freehubFollowsWheelSpeedThroughMixer()
{
    // The mixer's hub clicks at engagements × rps, and its rate jumps from standstill (no glide)
    // but glides between two moving rates.
    BikeSound sound;
    BikeSoundFrame f;
    f.hub = HubVoice::dtSwiss;
    f.freewheelRPS = 4;
    sound.update(f);
    QCOMPARE(sound.rps, 4.0);
    int n = 0;
    for (int i = 0; i < 48000; ++i) {
        sound.next();
        n += sound.hub.tail == sound.hub.tailLength - 1;
    }
    QVERIFY(std::abs(n - 144) <= 1);
    f.freewheelRPS = 8;
    sound.update(f);
    QCOMPARE(sound.rps, 4.0);
    sound.next();
    QVERIFY(sound.rps > 4.0 && sound.rps < 4.01);
    n = 0;
    for (int i = 0; i < 48000; ++i) {
        sound.next();
        n += sound.hub.tail == sound.hub.tailLength - 1;
    }
    // 8 turns/s × 36, less what the 21 ms glide from 4 costs (about 6 clicks).
    QVERIFY2(n >= 278 && n <= 288, qPrintable(QString::number(n)));
    f.freewheelRPS = 0;
    sound.update(f);
    QCOMPARE(sound.rps, 0.0);
}

void TestSoundSynth::soloPlaysOnlyTheHub()
{
    BikeSound sound;
    BikeSoundFrame f = riding(9, 0);
    f.solo = true;
    f.freewheelRPS = 6;
    f.brake = 1;
    sound.update(f);
    const double seam = sound.road.seamAhead;
    int sounding = 0;
    for (int i = 0; i < 48000; ++i) {
        const auto [l, r] = sound.next();
        if (r != 0) {
            ++sounding;
            QVERIFY(std::abs(unlimit(l) - 0.91 * unlimit(r)) < 1e-5 * std::abs(unlimit(r)) + 1e-7);
        }
    }
    QVERIFY(sounding > 1000);
    QCOMPARE(sound.road.seamAhead, seam);
    QCOMPARE(sound.chain.crank, 0.0);
    QCOMPARE(sound.speed, 0.0);
    QCOMPARE(sound.brake, 0.0);
}

void TestSoundSynth::linkClicksFollowCadence()
{
    // 90 rpm on 50 teeth: 75 link clicks a second; 28 teeth: 42.
    for (const auto &[teeth, expected] : {std::pair{50.0, 75}, std::pair{28.0, 42}}) {
        DrivetrainSound chain;
        int flips = 0;
        bool last = chain.alternate;
        for (int i = 0; i < 4 * 48000; ++i) {
            chain.next(90, teeth, 0.5, 0);
            flips += chain.alternate != last;
            last = chain.alternate;
        }
        QVERIFY2(std::abs(flips - 4 * expected) <= 8, qPrintable(QString::number(flips)));
    }
    // At rpm 0 the crank stands, nothing clicks and nothing sounds.
    DrivetrainSound still;
    for (int i = 0; i < 48000; ++i)
        QCOMPARE(still.next(0, 50, 1, 0), 0.0f);
    QCOMPARE(still.crank, 0.0);
}

void TestSoundSynth::shiftIsTwoStageClack_data()
{
    QTest::addColumn<bool>("harder");
    QTest::addColumn<int>("landing");
    QTest::newRow("harder lands after 46 ms") << true << 2208;
    QTest::newRow("easier lands after 79 ms") << false << 3792;
}

void TestSoundSynth::shiftIsTwoStageClack()
{
    QFETCH(bool, harder);
    QFETCH(int, landing);
    // Standing cranks, so only the shift sounds: a clack at once, and the chain landing later.
    DrivetrainSound chain;
    chain.shift(harder);
    std::vector<float> y;
    for (int i = 0; i < landing + 4800; ++i)
        y.push_back(chain.next(0, 50, 0.5, 0));
    QVERIFY(peak(std::vector<float>(y.begin(), y.begin() + 200)) > 0.05f);
    const std::size_t at = std::size_t(landing - 1); // the call on which the countdown ends
    const double before = rms(y, at - 100, at);
    const double after = rms(y, at, at + 100);
    QVERIFY2(after > 5 * before, qPrintable(QStringLiteral("%1 vs %2").arg(after).arg(before)));
    // The landing adds its rasp (0.12 harder, 0.145 easier) on the call the countdown ends.
    DrivetrainSound exact;
    exact.shift(harder);
    for (int i = 0; i < landing - 1; ++i)
        exact.next(0, 50, 0.5, 0);
    const double raspBefore = exact.rasp;
    exact.next(0, 50, 0.5, 0);
    QCOMPARE(exact.shifting, 0);
    QVERIFY(std::abs(exact.rasp - 0.9988 * (raspBefore + (harder ? 0.12 : 0.145))) < 1e-15);
    // A second shift before the landing restarts the countdown.
    DrivetrainSound twice;
    twice.shift(true);
    for (int i = 0; i < 1000; ++i)
        twice.next(0, 50, 0, 0);
    twice.shift(harder);
    QCOMPARE(twice.shifting, landing);
}

void TestSoundSynth::shiftsInSoloFramesAreSilent()
{
    BikeSound sound;
    BikeSoundFrame f;
    f.solo = true;
    f.shiftID = 3;
    sound.update(f);
    QCOMPARE(sound.shiftID, 3u);
    QCOMPARE(sound.chain.shifting, 0);
    f.solo = false;
    f.shiftID = 4;
    f.harder = true;
    sound.update(f);
    QCOMPARE(sound.chain.shifting, DrivetrainSound::harderLanding);
    sound.update(f); // the same counter again: no new shift
    sound.next();
    QCOMPARE(sound.chain.shifting, DrivetrainSound::harderLanding - 1);
}

void TestSoundSynth::brakeHiss()
{
    // With the cranks still, braking alone makes a hiss that grows with the brake.
    double previous = 0;
    for (double brake : {0.0, 0.3, 1.0}) {
        DrivetrainSound chain;
        std::vector<float> y;
        for (int i = 0; i < 48000; ++i)
            y.push_back(chain.next(0, 50, 0, brake));
        const double level = rms(y, 0, y.size());
        if (brake == 0)
            QCOMPARE(level, 0.0);
        else
            QVERIFY(level > previous * 1.5 && level > 0.001);
        previous = level;
    }
    // Through the mixer: a rolling bike that brakes is louder on the drivetrain voice.
    auto drivetrainOnly = [](double brake) {
        BikeSoundFrame f = riding(6, 0);
        f.brake = brake;
        f.mix.hub = f.mix.tyres = f.mix.wind = 0;
        script::Render r = script::render({{0, f}}, 1.5);
        return rms(r.right, 48000, r.frames());
    };
    QVERIFY(drivetrainOnly(1) > 2 * drivetrainOnly(0) + 1e-4);
}

void TestSoundSynth::roadSeamsFrontThenRear()
{
    auto hits = [](RoadSurface surface, std::vector<double> *impacts) {
        RoadSound road = RoadSound::make(48000);
        std::vector<double> at;
        double distance = 0;
        bool rear = road.rear;
        const double v = 10;
        for (int i = 0; i < 6 * 48000; ++i) {
            road.next(surface, v, v, 0, 0);
            distance += v / 48000;
            if (road.rear != rear) {
                at.push_back(distance);
                if (impacts && road.rear)
                    impacts->push_back(road.impact);
            }
            rear = road.rear;
        }
        return at;
    };
    std::vector<double> paved, loose;
    const std::vector<double> at = hits(RoadSurface::paved, &paved);
    hits(RoadSurface::loose, &loose);
    QVERIFY(at.size() >= 4);
    const double m = 10.0 / 48000;
    QVERIFY(std::abs(at[0] - 8.1) <= m);
    QVERIFY(std::abs(at[1] - at[0] - 1.03) <= m);
    QVERIFY(at[2] - at[1] >= 10 - m && at[2] - at[1] <= 24 + m);
    QVERIFY(std::abs(at[3] - at[2] - 1.03) <= m);
    // On loose ground seams strike at 0.2 of their paved strength.
    QVERIFY(!paved.empty() && paved.size() == loose.size());
    for (std::size_t i = 0; i < paved.size(); ++i)
        QVERIFY(std::abs(loose[i] / paved[i] - 0.2) < 1e-6);
}

void TestSoundSynth::roadLimitsAndRates()
{
    // At standstill both voices are zero and the road does not advance.
    RoadSound still = RoadSound::make(48000);
    for (int i = 0; i < 48000; ++i) {
        const auto [r, w] = still.next(RoadSurface::loose, 0, 0, 1, 1);
        QCOMPARE(r, 0.0f);
        QCOMPARE(w, 0.0f);
    }
    QCOMPARE(still.seamAhead, 8.1);
    QCOMPARE(still.stoneAhead, 0.1);

    // 100 m/s rides as 65, 120 m/s of air blows as 90, a bad speed stands still.
    auto run = [](double speed, double air) {
        RoadSound road = RoadSound::make(48000);
        std::vector<float> out;
        for (int i = 0; i < 24000; ++i) {
            const auto [r, w] = road.next(RoadSurface::hardpack, speed, air, 0.5, 0.5);
            out.push_back(r);
            out.push_back(w);
        }
        return out;
    };
    QVERIFY(run(100, 120) == run(65, 90));
    QVERIFY(run(std::numeric_limits<double>::quiet_NaN(), 0) == run(0, 0));
    QVERIFY(run(-4, -4) == run(0, 0));
    // Neither voice reaches ±0.5, however fast.
    for (float x : run(65, 90))
        QVERIFY(std::abs(x) < 0.5f);
    // Rates outside 8000 … 384000 count as 48000.
    QCOMPARE(RoadSound::make(4000).dt, 1.0 / 48000);
    QCOMPARE(RoadSound::make(500000).dt, 1.0 / 48000);
    QCOMPARE(RoadSound::make(std::numeric_limits<double>::quiet_NaN()).dt, 1.0 / 48000);
}

void TestSoundSynth::duckingAndFades()
{
    BikeSound sound;
    BikeSoundFrame f = riding(8, 90);
    sound.update(f);
    for (int i = 0; i < 48000; ++i)
        sound.next();
    QVERIFY(std::abs(sound.level - f.mix.master) < 1e-6);
    // Speech: 0.18 of the level within about 50 ms, back over about a second.
    f.speaking = true;
    sound.update(f);
    for (int i = 0; i < 2400; ++i)
        sound.next();
    QVERIFY(sound.duck < 0.21);
    for (int i = 0; i < 2400; ++i)
        sound.next();
    QVERIFY(sound.duck < 0.182 && sound.duck >= 0.18);
    f.speaking = false;
    sound.update(f);
    for (int i = 0; i < 4800; ++i)
        sound.next();
    QVERIFY(sound.duck < 0.9);
    for (int i = 0; i < 43200; ++i)
        sound.next();
    QVERIFY(sound.duck > 0.99);
    // Switching the mix off (or a master of 0) fades to exact silence; the voices run on.
    for (bool off : {true, false}) {
        BikeSound s = sound;
        BikeSoundFrame g = f;
        if (off)
            g.mix.enabled = false;
        else
            g.mix.master = 0;
        s.update(g);
        const double crank = s.chain.crank;
        for (int i = 0; i < 9600; ++i)
            s.next();
        for (int i = 0; i < 4800; ++i) {
            const auto [l, r] = s.next();
            QCOMPARE(l, 0.0f);
            QCOMPARE(r, 0.0f);
        }
        QVERIFY(s.chain.crank != crank);
    }
}

void TestSoundSynth::peaksStayUnderTheLimiter()
{
    // Everything at once, as loud as the mix goes, shifting every 50 ms.
    script::Script loud;
    BikeSoundFrame f = riding(100, 300);
    f.airSpeed = 120;
    f.load = 1;
    f.brake = 1;
    f.wet = 1;
    f.tread = 1;
    f.surface = RoadSurface::loose;
    f.hub = HubVoice::hope;
    f.freewheelRPS = 40;
    f.mix = BikeMix{true, true, 1, 1, 1, 1, 1};
    for (int i = 0; i < 100; ++i) {
        f.shiftID = std::uint32_t(i);
        f.harder = i % 2 == 0;
        loud.push_back({i * 0.05, f});
    }
    const script::Render r = script::render(loud, 5);
    QVERIFY(peak(r.left) < BikeSound::limiterPeak);
    QVERIFY(peak(r.right) < BikeSound::limiterPeak);
    QVERIFY(peak(r.right) > 0.3f);
    QVERIFY(clean(r.left) && clean(r.right));
    // The riding minute with every voice.
    for (HubVoice v : allHubVoices()) {
        const script::Render m = script::render(script::ridingMinute(v), 60);
        QVERIFY(peak(m.left) < BikeSound::limiterPeak && peak(m.right) < BikeSound::limiterPeak);
        QVERIFY(clean(m.left) && clean(m.right));
    }
}

void TestSoundSynth::nonFiniteInputsKeepTheLastGoodValue()
{
    BikeSound sound;
    BikeSoundFrame f = riding(8, 90);
    sound.update(f);
    for (int i = 0; i < 4800; ++i)
        sound.next();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    BikeSoundFrame bad = f;
    bad.speed = nan;
    bad.rpm = std::numeric_limits<double>::infinity();
    bad.freewheelRPS = nan;
    bad.mix.master = nan;
    sound.update(bad);
    QCOMPARE(sound.frame.speed, 8.0);
    QCOMPARE(sound.frame.rpm, 90.0);
    QCOMPARE(sound.master, f.mix.master);
    for (int i = 0; i < 48000; ++i) {
        const auto [l, r] = sound.next();
        QVERIFY(std::isfinite(l) && std::isfinite(r));
    }
}

void TestSoundSynth::deterministic()
{
    const script::Render a = script::render(script::ridingMinute(HubVoice::chrisKing), 30);
    const script::Render b = script::render(script::ridingMinute(HubVoice::chrisKing), 30);
    QVERIFY(a.left == b.left && a.right == b.right);
    const script::Render c = script::render(script::ridingMinute(HubVoice::philWood), 30);
    QVERIFY(a.left != c.left);
}

QTEST_APPLESS_MAIN(TestSoundSynth)
#include "tst_soundsynth.moc"
