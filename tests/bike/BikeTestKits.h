/*
 * Builds rider kits for the bike tests and measures the meshes made from them. One group of
 * helpers turns a frame and a few design keys into a kit, gathers a fixed set of such kits and
 * feeds it, frame by frame, into a Qt Test data table. The other group reads a finished mesh:
 * whether its vertices are usable, which joints they hang on and how many carry a given colour.
 * The helpers share no state.
 */
#pragma once

#include "kit/ClubBike.h"
#include "kit/RiderKit.h"
#include "geometry/WorldMesh.h"

#include <QString>
#include <QTest>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace bike_test {

struct NamedKit
{
    QString name;
    pm::RiderKit kit;
};

// With no keys the design stays unset, which is not the same as an empty design. The factory flag
// sets paint and wheels together.
inline pm::RiderKit kitFor(pm::ClubBike frame, std::initializer_list<std::pair<const char *, const char *>> keys,
                           bool factory = true)
{
    pm::RiderKit k;
    k.clubBike = frame;
    k.factoryPaint = factory;
    k.factoryWheels = factory;
    if (keys.size() > 0) {
        pm::RiderKit::Design d;
        for (const auto &[key, value] : keys)
            d.insert(QString::fromUtf8(key), QString::fromUtf8(value));
        k.design = d;
    }
    return k;
}

// The small table of kits every frame is built with.
inline std::vector<NamedKit> kitTable(pm::ClubBike f)
{
    std::vector<NamedKit> kits;
    // Names and values go through fromUtf8 because some, such as the cassette "13s · 10–46", are
    // not plain ASCII.
    auto add = [&](const char *name, pm::RiderKit k) { kits.push_back({QString::fromUtf8(name), std::move(k)}); };
    add("no design", kitFor(f, {}, false));
    add("factory", kitFor(f, {}, true));
    add("dura-ace drop bars", kitFor(f, {{"groupset", "Shimano Dura-Ace Di2"}, {"bars", "Compact"}, {"pedals", "Look Keo"}, {"brakes", "Disc"}}));
    add("sram flat bars", kitFor(f, {{"groupset", "SRAM RED AXS"}, {"bars", "Flat"}, {"pedals", "Shimano SPD"}, {"brakes", "Rim"}}));
    add("campagnolo bullhorn", kitFor(f, {{"groupset", "Campagnolo Super Record"}, {"bars", "Bullhorn"}, {"pedals", "Wahoo Speedplay"}, {"fork", "Suspension"}, {"seatpost", "Suspension"}}));
    add("grx flat pedals", kitFor(f, {{"groupset", "Shimano GRX"}, {"pedals", "Race Face Chester"}, {"bag", "Frame bag"}, {"lights", "Front and rear"}, {"cassette", "13s · 10–46"}}));
    add("spd-sl bags and bottles", kitFor(f, {{"groupset", "Sugino 75"}, {"pedals", "Shimano SPD-SL"}, {"bag", "Panniers"}, {"guards", "Full"}, {"bottles", "Two"}, {"computer", "Wahoo ELEMNT"}}));
    add("pattern and texts", kitFor(f, {{"framePattern", "Stripes"}, {"frameAccent", "#FF0000"}, {"frameName", "ZEPHYR"}, {"decalStyle", "Italic"}, {"frameLogo", "Peak"}, {"topTubeName", "ANNA"}, {"fork", "Curved steel"}, {"seatpost", "Dropper"}}));
    // The frame kind is no design key, so it is set on the finished kit before the kit joins the
    // table.
    pm::RiderKit chrono = kitFor(f, {{"framePattern", "Fade"}, {"seatpost", "Aero"}, {"fork", "Aero blade"}, {"decalStyle", "Blank"}, {"logoColor", "#00FF00"}});
    chrono.bike = pm::RiderKit::Frame::chrono;
    add("chrono blank", chrono);
    return kits;
}

// A "kit" column with every kit of the table on each of the 14 club frames.
inline void addKitRows()
{
    QTest::addColumn<pm::RiderKit>("kit");
    for (pm::ClubBike f : pm::ClubBike::allCases())
        for (const NamedKit &k : kitTable(f))
            QTest::newRow(qPrintable(f.key() + QLatin1String(": ") + k.name)) << k.kit;
}

// Every vertex finite, every normal non-zero.
inline bool meshIsSound(const pm::WorldMesh &mesh, QString *why = nullptr)
{
    // Stops at the first bad vertex and describes it in why, if given. The last check wants whole
    // triangles, three vertices each; when that one fails, why stays untouched. An empty mesh
    // passes.
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const auto &v = mesh.vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            if (why)
                *why = QStringLiteral("vertex %1 not finite").arg(i);
            return false;
        }
        if (v.normal[0] == 0 && v.normal[1] == 0 && v.normal[2] == 0) {
            if (why)
                *why = QStringLiteral("vertex %1 zero normal").arg(i);
            return false;
        }
    }
    return mesh.vertices.size() % 3 == 0;
}

// Looks at the vertices from "from" up to, but not including, "to", which is cut to the mesh's
// size. A start at or past the end gives an empty set.
inline std::set<int> joints(const pm::WorldMesh &mesh, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    std::set<int> s;
    for (std::size_t i = from; i < std::min(to, mesh.vertices.size()); ++i)
        s.insert(mesh.vertices[i].joint);
    return s;
}

// Counts vertices, not triangles, with exactly this colour: a box of 6 faces with 2 triangles each
// counts 36.
inline std::size_t countColour(const pm::WorldMesh &mesh, std::uint32_t rgb)
{
    std::size_t n = 0;
    for (const auto &v : mesh.vertices)
        n += v.rgb == rgb;
    return n;
}

} // namespace bike_test
