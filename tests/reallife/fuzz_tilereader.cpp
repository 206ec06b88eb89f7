// libFuzzer target for the vector tile reader, built with clang's ASan and UBSan. Any input
// either decodes or is refused with RealTileException; nothing else may escape, and decoded
// features keep their boxes around their points.
#include "reallife/TileReader.h"
#include "reallife/TrackMap.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const auto tile = pm::TileReader::encodedTile(bytes);
        for (const auto &f : tile.features)
            if (f.pathBegin > f.pathEnd || f.pathEnd > tile.pathEnds.size() || f.layer >= tile.layers.size())
                std::abort();
        (void)pm::TileReader::encodedFeatures(bytes);
    } catch (const pm::RealTileException &) {
    }
    try {
        // One result written over by input after input, as a caller decoding many tiles does.
        static pm::TileReader::EncodedTile reused;
        pm::TileReader::encodedTile(bytes, reused);
        for (const auto &f : reused.features)
            if (f.pathBegin > f.pathEnd || f.pathEnd > reused.pathEnds.size() || f.layer >= reused.layers.size())
                std::abort();
        if (!reused.pathEnds.empty() && reused.pathEnds.back() > reused.points.size())
            std::abort();
    } catch (const pm::RealTileException &) {
    }
    try {
        static const pm::TrackMap map(53.5626, 10.0075);
        const int zoom = size ? data[0] % 16 : 14;
        for (const auto &f : pm::TileReader::features(bytes, zoom, 8637 >> (14 - std::min(zoom, 14)), 5297 >> (14 - std::min(zoom, 14)), map)) {
            if (f.paths.empty() || f.kind < 1 || f.kind > 3)
                std::abort();
            for (const auto &path : f.paths)
                for (const auto &p : path)
                    if (p.x < f.lo.x || p.y < f.lo.y || p.x > f.hi.x || p.y > f.hi.y)
                        std::abort();
        }
    } catch (const pm::RealTileException &) {
    }
    return 0;
}
