/*
 * Pairs a loopback tile server with a scenery source whose clock and sleep belong to the test. The
 * server looks at its members on each request, so a test may change png, pbf or special between
 * requests. source() returns a source that points at this server through hosts(). Its sleeps only
 * note the pause and move t forward, so waiting takes no real time and can be checked afterwards.
 */
#pragma once

#include "reallife/RealScenerySource.h"
#include "reallife/RealTrackError.h"

#include "FakeElevationServer.h"
#include "TileWriter.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

using namespace pm;

// The "rgb" terrarium tile terrarium_tiles.mjs writes with pngjs; empty when node fails.
inline QByteArray terrariumTile()
{
    // The directory vanishes when the function returns, so the picture is read into memory first.
    QTemporaryDir dir;
    if (pm::test::runNode(pm::test::sourcePath(QStringLiteral("tests/reallife/terrarium_tiles.mjs")), {dir.path()}) != 0)
        return {};
    QFile f(dir.filePath(QStringLiteral("rgb.png")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A tile server on 127.0.0.1: TileJSON at "/planet", vector tiles under "/planet/…pbf" and
// terrarium tiles under "/elevation-tiles-prod/terrarium/…png"; `special` answers first.
struct TileFixture {
    QByteArray png;
    // One "water" layer with a single point: a MoveTo for one point, then 2, 2, the zigzag form of
    // (1, 1).
    QByteArray pbf = tilewriter::tile({tilewriter::Layer{"water", {}, {}, {tilewriter::feature(1, {}, {tilewriter::command(1, 1), 2, 2})}}});
    std::function<QByteArray(const FakeElevationServer::Request &)> special;
    std::unique_ptr<FakeElevationServer> server;
    double t = 1000; // the source's wall clock
    std::vector<double> sleeps;

    TileFixture()
    {
        // The handler keeps a pointer to this fixture, so the fixture must stay where it was
        // built.
        server = std::make_unique<FakeElevationServer>([this](const FakeElevationServer::Request &r, int) {
            // A null array from special means "not mine" and falls through to the standard
            // answers; an empty but non-null one is passed on and leaves the connection hanging.
            if (special)
                if (QByteArray reply = special(r); !reply.isNull())
                    return reply;
            // The port is known only once the server listens, so the address is put in when the
            // request comes.
            if (r.target == "/planet")
                return FakeElevationServer::ok("{\"tiles\":[\"" + origin().toUtf8() + "/planet/{z}/{x}/{y}.pbf\"],\"maxzoom\":14}");
            if (r.target.endsWith(".pbf"))
                return FakeElevationServer::ok(pbf);
            if (r.target.startsWith("/elevation-tiles-prod/terrarium/"))
                return FakeElevationServer::ok(png);
            return FakeElevationServer::status(404);
        });
    }
    QString origin() const { return server->origin().toString(); }
    SceneryHosts hosts(int idleMs = 7000) const
    {
        SceneryHosts h;
        h.vectorOrigin = server->origin();
        h.terrainOrigin = server->origin();
        h.requestTimeoutMs = idleMs;
        h.resourceTimeoutMs = 10000;
        return h;
    }
    RealScenerySource source(int idleMs = 7000)
    {
        // Both callbacks point back into the fixture, which therefore has to outlive the source.
        return RealScenerySource(
            hosts(idleMs), [this] { return t; },
            [this](double s, const std::atomic<bool> *cancelled) {
                // Noted before the cancel check, so a cancelled pause still appears in the list,
                // while t stays as it was.
                sleeps.push_back(s);
                if (cancelled && cancelled->load())
                    throw TrackCancelledException();
                t += s;
            });
    }
    int requests() const { return int(server->requests().size()); }
};

