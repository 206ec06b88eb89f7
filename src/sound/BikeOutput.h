#pragma once

#include "sound/BikePlayback.h"
#include "sound/BikeRender.h"

#include <QIODevice>

#include <array>
#include <memory>

class QThread;

namespace pm::sound {

// The render state read by the audio sink: each read is one render call, interleaving the two
// channel buffers into the sink's 32-bit float stereo stream. Never allocates after creation.
// Open it Unbuffered, so that QIODevice does not read ahead into a buffer of its own.
class BikeRenderDevice final : public QIODevice
{
    Q_OBJECT

public:
    // Sample frames per read at most.
    static constexpr int maxFrames = 4096;

    explicit BikeRenderDevice(std::shared_ptr<BikeRender> render, QObject *parent = nullptr);
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<BikeRender> m_render;
    std::array<float, maxFrames> m_left{};
    std::array<float, maxFrames> m_right{};
};

class BikeOutputEngine;
class BikeOutputLink;

// The one platform output: a QAudioSink at 48 000 Hz, 2 channels, 32-bit float, pulling from a
// BikeRenderDevice. The sink lives on the output thread "pedalmoor.bike.output", which starts,
// restarts and shuts it down and on which the sink pulls the samples.
class BikeOutput final : public BikePlayback, public std::enable_shared_from_this<BikeOutput>
{
public:
    // Time from stop to shutdown, while the level glides to zero.
    static constexpr int shutdownDelayMs = 60;

    static std::shared_ptr<BikeOutput> make();
    ~BikeOutput() override;

    void start(std::function<void()> onFailure) override;
    void send(const BikeSoundFrame &frame) override;
    void stop() override;

    const std::shared_ptr<BikeRender> &render() const { return m_render; }
    // The output thread, made once for the process.
    static QThread *thread();

private:
    BikeOutput();
    std::shared_ptr<BikeRender> m_render;
    std::shared_ptr<BikeOutputLink> m_link; // the failure callback, dropped on stop and destruction
    BikeOutputEngine *m_engine = nullptr; // lives on the output thread until its shutdown
    bool m_stopped = false;
};

} // namespace pm::sound
