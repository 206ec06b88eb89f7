#include "sound/BikeOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace pm::sound {

namespace {

QAudioFormat outputFormat()
{
    QAudioFormat format;
    format.setSampleRate(int(BikeSound::sampleRate));
    format.setChannelCount(2);
    format.setChannelConfig(QAudioFormat::ChannelConfigStereo);
    format.setSampleFormat(QAudioFormat::Float);
    return format;
}

// About 60 ms of samples in the sink's buffer.
constexpr qsizetype sinkBufferBytes = 48000 * 2 * sizeof(float) * 60 / 1000;

} // namespace

// ---------------------------------------------------------------- render device

BikeRenderDevice::BikeRenderDevice(std::shared_ptr<BikeRender> render, QObject *parent)
    : QIODevice(parent), m_render(std::move(render))
{
}

qint64 BikeRenderDevice::bytesAvailable() const
{
    return qint64(maxFrames) * 2 * qint64(sizeof(float)) + QIODevice::bytesAvailable();
}

qint64 BikeRenderDevice::readData(char *data, qint64 maxSize)
{
    const int frames = int(std::min<qint64>(maxSize / qint64(2 * sizeof(float)), maxFrames));
    if (frames <= 0)
        return 0;
    float *buffers[2] = {m_left.data(), m_right.data()};
    if (m_render->render(frames, buffers, 2) != 0)
        return -1;
    float *out = reinterpret_cast<float *>(data);
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = m_left[std::size_t(i)];
        out[2 * i + 1] = m_right[std::size_t(i)];
    }
    return qint64(frames) * 2 * qint64(sizeof(float));
}

// ---------------------------------------------------------------- engine (output thread)

// What an output and its engine share: the owner's failure callback. The output lets go of it
// when it stops or goes away; the engine calls it under the same lock, so a failure never reaches
// an owner that has let go of its output (a device change while the session shuts down), and a
// stopped output is not built again.
class BikeOutputLink
{
public:
    explicit BikeOutputLink(std::function<void()> onFailure) : m_onFailure(std::move(onFailure)) {}

    void fail()
    {
        const std::lock_guard lock(m_mutex);
        if (m_onFailure)
            m_onFailure();
    }
    void drop()
    {
        const std::lock_guard lock(m_mutex);
        m_onFailure = nullptr;
    }
    bool dropped() const
    {
        const std::lock_guard lock(m_mutex);
        return !m_onFailure;
    }

private:
    mutable std::mutex m_mutex;
    std::function<void()> m_onFailure;
};

class BikeOutputEngine final : public QObject
{
public:
    BikeOutputEngine(std::shared_ptr<BikeRender> render, std::shared_ptr<BikeOutputLink> link)
        : m_render(std::move(render)), m_link(std::move(link))
    {
    }

    // Builds the sink on the default output and starts it.
    void start()
    {
        m_devices = new QMediaDevices(this);
        QObject::connect(m_devices, &QMediaDevices::audioOutputsChanged, this, [this] { restart(); });
        m_device = new BikeRenderDevice(m_render, this);
        m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        startSink();
    }

    // After a change of the outputs or a failed sink: a sink that still runs is left alone;
    // otherwise a new one is built on the default output around the same render state.
    void restart()
    {
        if (m_shutDown || !m_device)
            return;
        if (m_sink && m_sink->state() != QAudio::StoppedState)
            return;
        startSink();
    }

    void shutdown()
    {
        m_shutDown = true;
        if (m_sink) {
            m_sink->disconnect(this);
            m_sink->stop();
            delete m_sink;
            m_sink = nullptr;
        }
        deleteLater();
    }

private:
    // Nothing is reported or restarted once the output stopped or went away, or the application
    // is shutting down: the failure would be posted to an owner or an application that is being
    // destroyed.
    bool closing() const { return m_shutDown || m_link->dropped() || QCoreApplication::closingDown(); }

    void fail()
    {
        if (!closing())
            m_link->fail();
    }

    void startSink()
    {
        if (closing())
            return;
        if (m_sink) {
            m_sink->disconnect(this);
            delete m_sink;
            m_sink = nullptr;
        }
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        const QAudioFormat format = outputFormat();
        if (device.isNull() || !device.isFormatSupported(format)) {
            fail();
            return;
        }
        m_sink = new QAudioSink(device, format, this);
        m_sink->setBufferSize(sinkBufferBytes);
        QObject::connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && m_sink
                && (m_sink->error() == QAudio::IOError || m_sink->error() == QAudio::FatalError))
                QTimer::singleShot(0, this, [this] { restart(); });
        });
        m_sink->start(m_device);
        if (m_sink->error() != QAudio::NoError || m_sink->state() == QAudio::StoppedState)
            fail();
    }

    std::shared_ptr<BikeRender> m_render;
    std::shared_ptr<BikeOutputLink> m_link;
    QMediaDevices *m_devices = nullptr;
    BikeRenderDevice *m_device = nullptr;
    QAudioSink *m_sink = nullptr;
    bool m_shutDown = false;
};

// ---------------------------------------------------------------- output

QThread *BikeOutput::thread()
{
    // Made once; ended with the application.
    static QThread *queue = [] {
        auto *t = new QThread;
        t->setObjectName(QStringLiteral("pedalmoor.bike.output"));
        t->start(QThread::TimeCriticalPriority);
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QObject::connect(app, &QObject::destroyed, [t] {
                t->quit();
                t->wait();
                delete t;
            });
        }
        return t;
    }();
    return queue;
}

BikeOutput::BikeOutput() : m_render(std::make_shared<BikeRender>()) {}

std::shared_ptr<BikeOutput> BikeOutput::make() { return std::shared_ptr<BikeOutput>(new BikeOutput()); }

BikeOutput::~BikeOutput()
{
    if (m_link)
        m_link->drop();
    if (m_engine && !m_stopped) {
        BikeOutputEngine *engine = m_engine;
        QMetaObject::invokeMethod(engine, [engine] { engine->shutdown(); }, Qt::QueuedConnection);
    }
}

void BikeOutput::start(std::function<void()> onFailure)
{
    if (m_engine || m_stopped)
        return;
    m_link = std::make_shared<BikeOutputLink>(std::move(onFailure));
    auto *engine = new BikeOutputEngine(m_render, m_link);
    engine->moveToThread(thread());
    m_engine = engine;
    QMetaObject::invokeMethod(engine, [engine] { engine->start(); }, Qt::QueuedConnection);
}

void BikeOutput::send(const BikeSoundFrame &frame) { m_render->store(frame); }

void BikeOutput::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (m_link)
        m_link->drop();
    m_render->fadeOut();
    if (!m_engine)
        return;
    // The level glides to zero over the next callbacks; then the sink is shut down. The engine
    // holds the render state until then.
    BikeOutputEngine *engine = m_engine;
    QMetaObject::invokeMethod(
        engine, [engine] { QTimer::singleShot(shutdownDelayMs, engine, [engine] { engine->shutdown(); }); },
        Qt::QueuedConnection);
}

} // namespace pm::sound
