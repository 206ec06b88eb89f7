#pragma once

#include "sound/BikeSoundFrame.h"

#include <functional>
#include <memory>

namespace pm::sound {

// The project's audio-output interface for the bike sound: start playing, replace the frame the
// render side reads, fade out and shut down. `BikeAudio` holds its output only through this, so
// tests put a fake in its place.
class BikePlayback
{
public:
    virtual ~BikePlayback() = default;
    // Starts playing and returns at once. onFailure may run on any thread, at most once per
    // failure, while the output lives.
    virtual void start(std::function<void()> onFailure) = 0;
    // Replaces the frame the render side reads (under the frame lock).
    virtual void send(const BikeSoundFrame &frame) = 0;
    // Fades out and shuts down shortly after; never restarted.
    virtual void stop() = 0;
};

using MakeBikeOutput = std::function<std::shared_ptr<BikePlayback>()>;

} // namespace pm::sound
