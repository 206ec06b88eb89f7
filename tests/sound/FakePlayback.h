#pragma once

#include "sound/BikePlayback.h"

#include <QList>

#include <memory>

namespace pm::sound::test {

// A stand-in output that records what BikeAudio asks of it.
class FakePlayback final : public BikePlayback
{
public:
    void start(std::function<void()> onFailure) override
    {
        ++starts;
        failure = std::move(onFailure);
    }
    void send(const BikeSoundFrame &frame) override { frames.append(frame); }
    void stop() override { ++stops; }

    int starts = 0;
    int stops = 0;
    QList<BikeSoundFrame> frames;
    std::function<void()> failure; // call to report a failed engine
};

// A factory that makes fake outputs and keeps them for inspection.
struct FakeOutputs
{
    QList<std::shared_ptr<FakePlayback>> made;

    MakeBikeOutput factory()
    {
        return [this] {
            auto out = std::make_shared<FakePlayback>();
            made.append(out);
            return std::shared_ptr<BikePlayback>(out);
        };
    }
    FakePlayback &last() { return *made.last(); }
};

} // namespace pm::sound::test
