#pragma once

#include "app/Game.h"
#include "app/Clock.h"
#include "devices/BikeDevices.h"
#include "devices/FakeBle.h"
#include "reallife/RealScenery.h"

#include <QByteArray>
#include <cmath>
#include <functional>

namespace pm::app::test {

using pm::devices::test::FakeCentral;
using pm::devices::test::FakePeer;

// The session's maker of its Bluetooth central: a powered-on fake, also handed to `made` when
// given (the session makes it on first use).
inline std::function<pm::devices::BleCentral *(QObject *)> fakeCentral(FakeCentral **made = nullptr)
{
    return [made](QObject *parent) -> pm::devices::BleCentral * {
        auto *central = new FakeCentral();
        central->setParent(parent);
        central->setState(pm::devices::BleState::poweredOn);
        if (made)
            *made = central;
        return central;
    };
}

// Scenery whose builds deliver nothing: no test reaches the real tile hosts.
inline std::unique_ptr<pm::RealScenery> noScenery()
{
    return std::make_unique<pm::RealScenery>([] {
        return [](const pm::RealTrack &, int, double, const std::atomic<bool> *) {
            return std::optional<pm::RealScenerySnapshot>();
        };
    });
}

// A ride session on a manual clock with the in-process fake Bluetooth central. `run` steps the
// clock in 1/60 s ticks, runs the devices' 20 Hz housekeeping every third tick, delivers the
// fake peers' reports and runs the ride loop.
struct GameRig
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0);
    // The rig owns the fake until the session makes its central (a rig whose `adjust` makes its
    // own never hands it over), then the session's devices own it.
    std::unique_ptr<FakeCentral> unclaimed = std::make_unique<FakeCentral>();
    FakeCentral *central = unclaimed.get();
    std::unique_ptr<Game> game;
    int step = 0;

    explicit GameRig(std::function<void(GameServices &)> adjust = {})
    {
        GameServices services;
        services.clock = clock;
        services.runDeviceTimer = false;
        services.scenery = noScenery();
        services.makeCentral = [this](QObject *parent) -> pm::devices::BleCentral * {
            (void)unclaimed.release();
            central->setParent(parent);
            central->setState(pm::devices::BleState::poweredOn);
            return central;
        };
        if (adjust)
            adjust(services);
        game = std::make_unique<Game>(std::move(services));
    }
    ~GameRig()
    {
        game.reset();
    }

    pm::devices::BikeDevices &devices() { return game->devices(); }
    void settle() { central->flush(); }
    void scan()
    {
        devices().startScan();
        settle();
        central->advertiseAll();
        settle();
    }
    pm::devices::BikeDevice listed(FakePeer *peer)
    {
        for (const auto &d : devices().found())
            if (d.id == peer->identifier())
                return d;
        return {};
    }
    void connect(FakePeer *peer)
    {
        devices().connect(listed(peer));
        settle();
    }
    void run(double seconds, const std::function<void()> &eachTick = {})
    {
        const int ticks = int(std::ceil(seconds * 60 - 1e-9));
        for (int i = 0; i < ticks; ++i) {
            clock->advance(1.0 / 60);
            if (eachTick)
                eachTick();
            if (++step % 3 == 0)
                devices().tick();
            settle();
            game->tick();
        }
    }

    // An Indoor Bike Data notification with speed, cadence and power.
    static QByteArray ibd(int watts, int cadence = 90, int speedCentiKph = 3000)
    {
        QByteArray b = QByteArray::fromHex("4400");
        b.append(char(speedCentiKph & 0xFF)).append(char(speedCentiKph >> 8));
        b.append(char((cadence * 2) & 0xFF)).append(char((cadence * 2) >> 8));
        b.append(char(watts & 0xFF)).append(char((watts >> 8) & 0xFF));
        return b;
    }
};

} // namespace pm::app::test
