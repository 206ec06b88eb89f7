// Decoding real vector tiles (the fixture corpus's real-world sets): pedalmoor's reader against
// @mapbox/vector-tile in node, both reading every layer, property and geometry of the same
// tiles, side by side in one run; and the scenery's own reading (kept layers, projected points).
// Each side reports the fastest of its passes, which holds up on a busy machine.
// PM_TILE_PASSES sets the number of timed passes of both sides (10 by default): the difference
// of the instruction counts of two runs with different pass counts, each side on its own
// (`perf stat -e instructions:u`, or valgrind --tool=cachegrind where the machine has no
// counters), gives the instructions of one pass.
#include "reallife/TileReader.h"
#include "reallife/TrackMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace pm;

namespace {

// The fastest pass of each side, in milliseconds, for the ratio line.
double oursMs = 0, oursFreshMs = 0, peerMs = 0;

int passes()
{
    const int n = qEnvironmentVariableIntValue("PM_TILE_PASSES");
    return n > 0 ? n : 10;
}

struct Tile {
    QString path;
    QByteArray bytes;
    int z = 0, x = 0, y = 0;
};

// The uncompressed real-world tiles our reader accepts (a few exceed its limits).
const std::vector<Tile> &tiles()
{
    static const std::vector<Tile> all = [] {
        std::vector<Tile> out;
        const QDir root(QStringLiteral(PM_NODE_MODULES_DIR "/@mapbox/mvt-fixtures/real-world"));
        for (const QString &set : {QStringLiteral("chicago"), QStringLiteral("sanfrancisco"), QStringLiteral("bangkok")}) {
            const QDir dir(root.filePath(set));
            for (const QString &name : dir.entryList({QStringLiteral("*.mvt")}, QDir::Files, QDir::Name)) {
                QFile f(dir.filePath(name));
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                Tile t{dir.filePath(name), f.readAll()};
                const QStringList zxy = QString(name).remove(QStringLiteral(".mvt")).split(QLatin1Char('-'));
                t.z = zxy.value(0).toInt();
                t.x = zxy.value(1).toInt();
                t.y = zxy.value(2).toInt();
                try {
                    TileReader::encodedTile(t.bytes);
                    out.push_back(std::move(t));
                } catch (const RealTileException &) {
                }
            }
        }
        return out;
    }();
    return all;
}

// Fastest of the passes over all tiles; `decode` decodes one tile and gives it back.
template <class Decode>
void decodePasses(benchmark::State &state, Decode decode, double &fastestMs)
{
    if (tiles().empty()) {
        state.SkipWithError("no real-world tiles (npm test peers not installed)");
        return;
    }
    std::size_t features = 0, points = 0, bytes = 0;
    for (auto _ : state) {
        double best = 1e300;
        for (int pass = 0; pass < passes(); ++pass) {
            features = points = bytes = 0;
            const auto start = std::chrono::steady_clock::now();
            for (const Tile &t : tiles()) {
                const TileReader::EncodedTile &decoded = decode(t.bytes);
                features += decoded.features.size();
                points += decoded.points.size();
                bytes += std::size_t(t.bytes.size());
            }
            benchmark::DoNotOptimize(points);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.SetIterationTime(best);
        fastestMs = best * 1e3;
    }
    state.counters["tiles"] = double(tiles().size());
    state.counters["features"] = double(features);
    state.counters["points"] = double(points);
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

// Tile after tile into one EncodedTile, whose lists keep their memory.
void tileDecodePedalmoor(benchmark::State &state)
{
    TileReader::EncodedTile tile;
    decodePasses(
        state,
        [&](const QByteArray &bytes) -> const TileReader::EncodedTile & {
            TileReader::encodedTile(bytes, tile);
            return tile;
        },
        oursMs);
}

// A new EncodedTile for every tile.
void tileDecodePedalmoorFresh(benchmark::State &state)
{
    TileReader::EncodedTile tile;
    decodePasses(
        state,
        [&](const QByteArray &bytes) -> const TileReader::EncodedTile & {
            tile = TileReader::encodedTile(bytes);
            return tile;
        },
        oursFreshMs);
}

// Node decodes the same files and times its own passes; the benchmark reports that time.
void tileDecodeMapbox(benchmark::State &state)
{
    if (tiles().empty()) {
        state.SkipWithError("no real-world tiles (npm test peers not installed)");
        return;
    }
    QStringList arguments{QStringLiteral(PM_BENCH_SOURCE_DIR "/vector_tile_decode.mjs"), QString::number(passes())};
    for (const Tile &t : tiles())
        arguments << t.path;
    for (auto _ : state) {
        QProcess node;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PM_NODE_MODULES"), QStringLiteral(PM_NODE_MODULES_DIR));
        node.setProcessEnvironment(env);
        node.start(QStringLiteral("node"), arguments);
        if (!node.waitForFinished(600000) || node.exitCode() != 0) {
            state.SkipWithError(("node failed: " + node.readAllStandardError().toStdString()).c_str());
            return;
        }
        const QJsonObject answer = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
        state.SetIterationTime(answer[QStringLiteral("bestNs")].toDouble() / 1e9);
        peerMs = answer[QStringLiteral("bestNs")].toDouble() / 1e6;
        state.counters["meanMs"] = answer[QStringLiteral("meanNs")].toDouble() / 1e6;
        state.counters["features"] = answer[QStringLiteral("features")].toDouble();
        state.counters["points"] = answer[QStringLiteral("points")].toDouble();
    }
    state.counters["tiles"] = double(tiles().size());
}

// The scenery's reading: kept layers and tags only, points projected into a route's plane.
void tileSceneryFeatures(benchmark::State &state)
{
    if (tiles().empty()) {
        state.SkipWithError("no real-world tiles (npm test peers not installed)");
        return;
    }
    const TrackMap map(41.88, -87.63);
    std::size_t features = 0;
    for (auto _ : state) {
        features = 0;
        for (const Tile &t : tiles())
            features += TileReader::features(t.bytes, t.z, t.x, t.y, map).size();
        benchmark::DoNotOptimize(features);
    }
    state.counters["features"] = double(features);
}

BENCHMARK(tileDecodePedalmoor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(tileDecodePedalmoorFresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(tileDecodeMapbox)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(tileSceneryFeatures)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double ours = oursMs, fresh = oursFreshMs, peer = peerMs;
    if (ours > 0 && peer > 0)
        std::printf("Decoding %d real tiles, fastest pass: @mapbox/vector-tile / pedalmoor = %.1f (pedalmoor %.2f ms, @mapbox/vector-tile %.2f ms)\n",
                    int(tiles().size()), peer / ours, ours, peer);
    if (fresh > 0 && peer > 0)
        std::printf("  with a new EncodedTile per tile: @mapbox/vector-tile / pedalmoor = %.1f (pedalmoor %.2f ms)\n",
                    peer / fresh, fresh);
    benchmark::Shutdown();
    return 0;
}
