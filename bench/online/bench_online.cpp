/*
 * Measures the path of an online room update from JSON text to rider poses in the world. A
 * generated update is decoded into an event, whose riders go to a pack that places them for a
 * given position and time. Separate benchmarks time the bare JSON parse and the placing alone, so
 * the cost of the full path can be split. The pack lives across iterations and gets a clock that
 * advances by a sixtieth of a second each time.
 */
#include "online/OnlineEvent.h"
#include "online/RiderPack.h"
#include "ride/RideWorld.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

namespace {

// A room update with `count` riders spread over the 130 m around the user.
QByteArray roomUpdate(int count, double shift)
{
    // The count is one higher than the list of riders, which leaves room for the user.
    QByteArray json = R"({"type":"state","count":)" + QByteArray::number(count + 1)
        + R"(,"green":false,"pace":8.5,"leader":"Ana","best":31.2,"last":0,"designs":true,"riders":[)";
    for (int i = 0; i < count; ++i) {
        if (i)
            json += ',';
        json += QStringLiteral(R"({"id":"rider-%1","name":"Rider %1","distance":%2,"speed":9.5,"watts":230,"rpm":88,)"
                               R"("bike":"retro","color":1193046,"green":false,"demo":false})")
                    .arg(i)
                    .arg(1000 - 8 + (i * 1.3) + shift, 0, 'f', 2)
                    .toUtf8();
    }
    return json + "]}";
}

void BM_DecodeAndPlace100(benchmark::State &state)
{
    const pm::RideWorld world(pm::RideWorld::Kind::dunes);
    // Sixteen updates are prepared in advance, shifted by 0.15 m each, so building text is not
    // timed and successive decodes see changed distances.
    QList<QByteArray> updates;
    for (int k = 0; k < 16; ++k)
        updates.append(roomUpdate(100, k * 0.15));
    pm::RiderPack pack;
    double now = 0;
    int k = 0;
    for (auto _ : state) {
        const auto event = pm::OnlineEvent::decode(updates[k++ % updates.size()]);
        // Throws if the decoded result holds something other than an event, so the generated text
        // has to stay valid.
        const auto &riders = std::get<pm::OnlineEvent>(event).state.riders;
        now += 1.0 / 60;
        // All 100 riders are decoded, but only the first 12 are placed.
        auto poses = pack.update(riders.mid(0, 12), world, 1000 + now * 9.5, now);
        benchmark::DoNotOptimize(poses);
    }
}
BENCHMARK(BM_DecodeAndPlace100)->Unit(benchmark::kMicrosecond);

// The JSON reader alone on the same update: the floor under the decoding above.
void BM_JsonReaderOnly100(benchmark::State &state)
{
    const QByteArray update = roomUpdate(100, 0);
    for (auto _ : state) {
        auto document = QJsonDocument::fromJson(update);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_JsonReaderOnly100)->Unit(benchmark::kMicrosecond);

void BM_PlaceOnly12(benchmark::State &state)
{
    const pm::RideWorld world(pm::RideWorld::Kind::dunes);
    // Copies the riders out, because the decoded event is a temporary that is gone after this
    // line.
    const auto riders = std::get<pm::OnlineEvent>(pm::OnlineEvent::decode(roomUpdate(12, 0))).state.riders;
    pm::RiderPack pack;
    double now = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        auto poses = pack.update(riders, world, 1000, now);
        benchmark::DoNotOptimize(poses);
    }
}
BENCHMARK(BM_PlaceOnly12)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
