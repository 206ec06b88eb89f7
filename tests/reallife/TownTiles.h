/*
 * Lays out a town once from a route, then encodes it tile by tile on request. The constructor of
 * Town fills a feature list in map metres; vectorTile() projects those features into the tile
 * asked for, while heightTile() computes the ground from a formula alone. answer() turns a request
 * path into one of the two, and TownServer runs it on a second thread. The feature list stays
 * unchanged after construction, which is what lets both threads read it without a lock.
 */
#pragma once

#include "reallife/RealScenerySource.h"
#include "reallife/RealTrack.h"

#include "FakeElevationServer.h"
#include "TileWriter.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

// A made-up town around a route, served as vector and terrarium tiles: the route itself as a
// secondary road, side streets every 200 m, two rows of buildings on either side, woods and
// ponds farther out, on gently rolling ground. Each feature goes into the tile that holds its
// first point, so no feature is drawn twice.
namespace towntiles {

using namespace pm;

// Values are stored already encoded, so vectorTile() can compare them as bytes. A polygon lists
// each corner once; the close command joins the last to the first.
struct Feature {
    QByteArray layer;
    int type = 2; // 2 line, 3 polygon
    std::vector<std::pair<QByteArray, QByteArray>> tags; // key, encoded value
    std::vector<Double2> points; // map plane (x east, y north)
};

inline QByteArray text(const QByteArray &s) { return tilewriter::stringValue(s); }
inline QByteArray whole(std::uint64_t v) { return tilewriter::Message().number(5, v).bytes; }

class Town {
public:
    explicit Town(std::shared_ptr<const RealTrack> route) : m_route(std::move(route))
    {
        const RealTrack &r = *m_route;
        // Gives the map position and unit heading at distance s. The pose's z axis points south,
        // hence the minus signs. Dividing by the horizontal length keeps offsets in true metres on
        // a slope, and the 1e-9 floor avoids dividing by zero.
        const auto at = [&r](double s) {
            const RealTrack::Pose p = r.pose(s);
            Double2 dir{p.direction.x, -p.direction.z};
            const double n = std::max(std::hypot(dir.x, dir.y), 1e-9);
            dir = {dir.x / n, dir.y / n};
            return std::pair<Double2, Double2>{{p.position.x, -p.position.z}, dir};
        };
        const auto offset = [](Double2 p, Double2 dir, double along, double across) {
            // The heading turned clockwise: north (0, 1) gives east (1, 0), so positive across
            // lies to the right of the route.
            const Double2 right{dir.y, -dir.x};
            return Double2{p.x + dir.x * along + right.x * across, p.y + dir.y * along + right.y * across};
        };
        const auto box = [&](Double2 p, Double2 dir, double across, double length, double depth) {
            return std::vector<Double2>{offset(p, dir, -length / 2, across - depth / 2), offset(p, dir, length / 2, across - depth / 2),
                                        offset(p, dir, length / 2, across + depth / 2), offset(p, dir, -length / 2, across + depth / 2)};
        };
        // The road, in pieces of 250 m.
        for (double s = 0; s < r.length(); s += 250) {
            Feature f{"transportation", 2, {{"class", text("secondary")}}, {}};
            // A full piece has 26 points, 10 m apart, and ends on the point where the next begins,
            // so the road has no gap. The small tolerance keeps the end point in despite rounding.
            for (double t = s; t <= std::min(s + 250, r.length()) + 1e-9; t += 10)
                f.points.push_back(at(std::min(t, r.length())).first);
            m_features.push_back(std::move(f));
        }
        int k = 0;
        for (double s = 20; s < r.length(); s += 26, ++k) {
            const auto [p, dir] = at(s);
            // Stations lie 26 m apart, and every eighth becomes a side street 600 m long, so
            // streets are 208 m apart (at 20 m, 228 m and so on). Skipping the rest of the loop
            // keeps houses off the street.
            if (k % 8 == 0) {
                m_features.push_back({"transportation", 2, {{"class", text("residential")}},
                                      {offset(p, dir, 0, -300), offset(p, dir, 0, 300)}});
                continue;
            }
            for (int side : {-1, 1})
                for (int row = 0; row < 2; ++row) {
                    // On a straight route the front row covers 18.5 to 29.5 m from the centre line
                    // and the back row 43 to 57 m.
                    const double across = side * (row ? 50.0 : 24.0);
                    // Varies the heights from 6 to 26 m in steps of 4 without randomness: k = 1,
                    // front row, right side gives (3 + 0 + 1) % 6 = 4, so 22 m.
                    const std::uint64_t height = 6 + std::uint64_t((k * 3 + row * 2 + (side > 0)) % 6) * 4;
                    m_features.push_back({"building", 3, {{"render_height", whole(height)}},
                                          box(p, dir, across, 16, row ? 14 : 11)});
                }
            // Woods lie to the left, first at k = 4 (124 m), and ponds to the right, first at k =
            // 12 (332 m). Neither k is ever a multiple of 8, so the street branch doesn't swallow
            // them.
            if (k % 16 == 4)
                m_features.push_back({"landcover", 3, {{"class", text("wood")}}, box(p, dir, -160, 170, 110)});
            if (k % 24 == 12)
                m_features.push_back({"water", 3, {}, box(p, dir, 150, 120, 80)});
        }
    }

    const std::shared_ptr<const RealTrack> &route() const { return m_route; }
    int buildings() const
    {
        // Counts the whole town, not one tile. A 400 m route has 15 stations, two of them streets,
        // which leaves 13 with four buildings each: 52.
        return int(std::count_if(m_features.begin(), m_features.end(), [](const Feature &f) { return f.layer == "building"; }));
    }

    // The vector tile z/x/y.
    QByteArray vectorTile(int z, int x, int y) const
    {
        // A layer appears only once a feature lands in it, so a tile with no features comes out as
        // zero bytes.
        std::map<QByteArray, tilewriter::Layer> layers;
        for (const Feature &f : m_features) {
            std::vector<std::pair<std::int64_t, std::int64_t>> pts;
            for (const Double2 &p : f.points) {
                const GeoPoint g = m_route->map().geoPoint(p, 0);
                const auto [fx, fy] = RealTileID::mercator(z, g.latitude, g.longitude);
                // Position within the tile in units of 1/4096, the default extent of Layer: half a
                // tile across is 2048.
                pts.push_back({std::llround((fx - x) * 4096), std::llround((fy - y) * 4096)});
            }
            // Only the first point has to lie in 0 to 4095; later points may run past the edge and
            // are written as they are, not clipped.
            if (pts.empty() || pts.front().first < 0 || pts.front().first >= 4096 || pts.front().second < 0
                || pts.front().second >= 4096)
                continue;
            if (f.type == 3) {
                // Exterior rings turn clockwise on the tile (y down): positive area.
                double area = 0;
                // Sums twice the signed area, of which only the sign matters: (0,0), (4,0), (4,4),
                // (0,4) gives +32. Reversing puts another corner in front, so the tile check has
                // to come before this.
                for (size_t i = 0; i < pts.size(); ++i) {
                    const auto &a = pts[i], &b = pts[(i + 1) % pts.size()];
                    area += double(a.first) * double(b.second) - double(b.first) * double(a.second);
                }
                if (area < 0)
                    std::reverse(pts.begin(), pts.end());
            }
            tilewriter::Layer &layer = layers[f.layer];
            layer.name = f.layer;
            std::vector<std::uint64_t> tags;
            // Equal keys and values share one table entry, so two buildings of the same height
            // point to the same value.
            for (const auto &[key, value] : f.tags) {
                tags.push_back(indexOf(layer.keys, key));
                tags.push_back(indexOf(layer.values, value));
            }
            std::vector<std::uint64_t> geometry;
            // Geometry is stored as steps from the previous point, starting at (0, 0) for each
            // feature: (100, 100) then (110, 95) is written as 200, 200 and 20, 9.
            std::int64_t cx = 0, cy = 0;
            const auto move = [&](const std::pair<std::int64_t, std::int64_t> &p) {
                geometry.push_back(tilewriter::zig(p.first - cx));
                geometry.push_back(tilewriter::zig(p.second - cy));
                cx = p.first;
                cy = p.second;
            };
            geometry.push_back(tilewriter::command(1, 1));
            move(pts.front());
            // The first point belongs to the MoveTo, so a box of four corners has a LineTo count
            // of 3.
            geometry.push_back(tilewriter::command(2, pts.size() - 1));
            for (size_t i = 1; i < pts.size(); ++i)
                move(pts[i]);
            if (f.type == 3)
                geometry.push_back(tilewriter::command(7, 1));
            layer.features.push_back(tilewriter::feature(f.type, tags, geometry));
        }
        tilewriter::Message m;
        for (const auto &[name, layer] : layers)
            m.data(3, layer.bytes());
        return m.bytes;
    }

    // A terrarium tile of rolling ground, 2 to 22 m high, continuous across tiles.
    static QByteArray heightTile(int z, int x, int y)
    {
        QImage image(256, 256, QImage::Format_RGB888);
        // Brings pixels of any zoom to those of zoom 12, so a place keeps its height whichever
        // zoom is asked for; at zoom 14 the factor is 0.25.
        const double scale = std::ldexp(1.0, 12 - z);
        for (int j = 0; j < 256; ++j)
            for (int i = 0; i < 256; ++i) {
                // Counting pixels from the world's corner rather than the tile's makes
                // neighbouring tiles meet without a step.
                const double gx = (x * 256.0 + i) * scale, gy = (y * 256.0 + j) * scale;
                const double h = 12 + 10 * std::sin(gx / 9.0) * std::cos(gy / 11.0);
                // Terrarium colours hold the height plus 32768 as r * 256 + g + b / 256. For 12.5
                // m, v is 32780.5 and the pixel is (128, 12, 128).
                const double v = h + 32768;
                const int r = int(v / 256), g = int(v) % 256, b = int((v - std::floor(v)) * 256);
                image.setPixel(i, j, qRgb(r, g, b));
            }
        // PNG is lossless, which matters because a change of 1 in red would shift the height by
        // 256 m.
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return out;
    }

    // Answers a tile server request: TileJSON at "/planet", vector tiles under "/planet/…pbf",
    // terrarium tiles under "/elevation-tiles-prod/terrarium/…png"; empty for anything else.
    QByteArray answer(const FakeElevationServer::Request &r, const QString &origin) const
    {
        if (r.target == "/planet")
            return FakeElevationServer::ok("{\"tiles\":[\"" + origin.toUtf8() + "/planet/{z}/{x}/{y}.pbf\"],\"maxzoom\":14}");
        static const QRegularExpression tile(QStringLiteral("^/(planet|elevation-tiles-prod/terrarium)/(\\d+)/(\\d+)/(\\d+)\\.(pbf|png)$"));
        const auto m = tile.match(QString::fromLatin1(r.target));
        // A path that doesn't match gets a 404, since an empty reply would leave the client
        // waiting. For a match, the extension alone chooses between vector and height tile.
        if (!m.hasMatch())
            return FakeElevationServer::status(404);
        const int z = m.captured(2).toInt(), x = m.captured(3).toInt(), y = m.captured(4).toInt();
        return FakeElevationServer::ok(m.captured(5) == QLatin1String("pbf") ? vectorTile(z, x, y) : heightTile(z, x, y));
    }

private:
    // Finds the item or appends it. Entries are never moved, so indexes already written into tags
    // stay right.
    static std::uint64_t indexOf(std::vector<QByteArray> &list, const QByteArray &item)
    {
        const auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end())
            return std::uint64_t(it - list.begin());
        list.push_back(item);
        return list.size() - 1;
    }

    std::shared_ptr<const RealTrack> m_route;
    std::vector<Feature> m_features;
};

// A tile server for a town on 127.0.0.1, answering on a thread of its own, so that it keeps
// answering while the test's main thread is busy (rendering, or waiting for a build).
struct TownServer {
    Town town;
    QThread thread;
    QObject anchor; // lives on `thread`
    std::unique_ptr<FakeElevationServer> server;
    QUrl origin;

    explicit TownServer(std::shared_ptr<const RealTrack> route) : town(std::move(route))
    {
        // Must come before the blocking call below: with anchor still on the calling thread, that
        // call would wait for itself.
        anchor.moveToThread(&thread);
        thread.start();
        // The server is created on the thread that will run its sockets. Blocking until it is done
        // means origin is set when the constructor returns.
        QMetaObject::invokeMethod(&anchor, [this] {
            server = std::make_unique<FakeElevationServer>([this](const FakeElevationServer::Request &r, int) {
                return town.answer(r, origin.toString());
            });
            origin = server->origin();
        }, Qt::BlockingQueuedConnection);
    }
    ~TownServer()
    {
        // The server is destroyed on its own thread while that thread's event loop still runs.
        // Only then may the loop quit, and wait() is needed because a QThread must not be
        // destroyed while running.
        QMetaObject::invokeMethod(&anchor, [this] { server.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    SceneryHosts hosts() const
    {
        SceneryHosts h;
        h.vectorOrigin = origin;
        h.terrainOrigin = origin;
        return h;
    }
};

} // namespace towntiles
