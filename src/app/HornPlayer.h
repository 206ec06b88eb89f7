#pragma once

#include "app/Horn.h"

#include <QByteArray>
#include <functional>
#include <memory>

// The horn of passing cars: plays the synthesised horn through the audio output.
namespace pm::app {

// One loaded sound that plays 16-bit mono PCM. A Qt implementation and test fakes.
class HornSound
{
public:
    virtual ~HornSound() = default;
    // Plays the samples from their start (a sound already playing starts over).
    virtual void play(const QByteArray &pcm, int sampleRate) = 0;
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;
};

// False when the process runs under a test harness or a continuous-integration run
// (environment variable CI or PEDALMOOR_TEST set): nothing is played then.
bool audioOutputAllowed();

// The session's horn. The sound is made on first use; with output not allowed (a preview-only
// session, a test or CI run) no sound is ever made and honks are only counted.
class HornPlayer final : public Horn
{
public:
    using MakeSound = std::function<std::unique_ptr<HornSound>()>;

    // An empty factory plays through the default audio device (QAudioSink).
    explicit HornPlayer(bool outputAllowed, MakeSound makeSound = {});
    ~HornPlayer() override;

    // Plays the horn from its start unless it is already playing.
    void honk() override;
    // Stops the sound when one is loaded.
    void stop() override;

    bool outputAllowed() const { return m_allowed; }
    // A sound has been made (the horn was played at least once).
    bool loaded() const { return m_sound != nullptr; }
    bool playing() const { return m_sound && m_sound->isPlaying(); }

    // The horn's samples as little-endian 16-bit PCM, the payload of the horn's WAV file.
    static QByteArray pcm();

private:
    bool m_allowed;
    MakeSound m_make;
    std::unique_ptr<HornSound> m_sound;
};

// The audio-device implementation (QAudioSink on the default output).
std::unique_ptr<HornSound> makeSystemHornSound();

} // namespace pm::app
