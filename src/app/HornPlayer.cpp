/*
 * Sounds the horn through the default audio output. honk() counts the request, makes the HornSound
 * on first need and hands it the horn's samples as bytes, which the system sound feeds to an audio
 * sink from memory. When output is not allowed, requests are only counted.
 */
#include "app/HornPlayer.h"

#include "scene/TrafficHorn.h"
#include "sound/BikeAudio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace pm::app {

bool audioOutputAllowed() { return !pm::sound::BikeAudio::outputSuppressed(); }

namespace {

// Plays the samples once through the default output device.
class SystemHornSound final : public HornSound
{
public:
    void play(const QByteArray &pcm, int sampleRate) override
    {
        // The old sink must be gone before the bytes it reads are replaced.
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return;
        // The sink goes on reading after play() returns, so the bytes and the buffer over them are
        // kept as members.
        m_data = pcm;
        m_buffer = std::make_unique<QBuffer>(&m_data);
        m_buffer->open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(), [this](QAudio::State state) {
            if (state == QAudio::IdleState && m_sink)
                m_sink->stop(); // the last sample has been played
        });
        m_sink->start(m_buffer.get());
    }
    bool isPlaying() const override
    {
        return m_sink && m_sink->state() == QAudio::ActiveState;
    }
    void stop() override
    {
        if (m_sink)
            m_sink->stop();
        // The sink goes before the buffer it reads from.
        m_sink.reset();
        m_buffer.reset();
    }
    ~SystemHornSound() override { stop(); }

private:
    QByteArray m_data;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace

std::unique_ptr<HornSound> makeSystemHornSound() { return std::make_unique<SystemHornSound>(); }

HornPlayer::HornPlayer(bool outputAllowed, MakeSound makeSound)
    : m_allowed(outputAllowed), m_make(makeSound ? std::move(makeSound) : MakeSound(&makeSystemHornSound))
{
}

HornPlayer::~HornPlayer() = default;

QByteArray HornPlayer::pcm()
{
    const std::vector<std::int16_t> &samples = pm::TrafficHorn::samples();
    QByteArray out;
    out.reserve(int(samples.size() * 2));
    for (const std::int16_t s : samples) {
        // Splits each sample low byte first: -2 becomes 0xFFFE and is stored as 0xFE, 0xFF.
        const auto u = std::uint16_t(s);
        out.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return out;
}

void HornPlayer::honk()
{
    ++honks;
    if (!m_allowed)
        return;
    if (!m_sound)
        m_sound = m_make();
    // A honk during a sounding horn is counted but does not restart it.
    if (!m_sound || m_sound->isPlaying())
        return;
    // Converted on the first honk that gets this far, then shared by all players.
    static const QByteArray samples = pcm();
    m_sound->play(samples, pm::TrafficHorn::sampleRate);
}

void HornPlayer::stop()
{
    ++stops;
    if (m_sound)
        m_sound->stop();
}

} // namespace pm::app
