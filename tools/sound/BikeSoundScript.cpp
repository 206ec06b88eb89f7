/*
 * Turns a timed list of frames into stereo samples and stores them as a WAV file. The renderer
 * looks up the frame in force once per block, feeds it to its own new mixer and pulls the block's
 * samples; the writer then converts the finished buffers to integers.
 */
#include "BikeSoundScript.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace pm::sound::script {

// Each step that is due overwrites the one before, so of two neighbours with the same time the
// later entry wins. The scan ends at the first step beyond t; an empty script gives the default
// frame.
BikeSoundFrame frameAt(const Script &script, double t)
{
    BikeSoundFrame f;
    for (const Step &s : script) {
        if (s.at > t)
            break;
        f = s.frame;
    }
    return f;
}

Render render(const Script &script, double seconds, const std::function<void(const BikeSound &)> &eachCallback)
{
    Render out;
    const auto total = std::size_t(std::max(0.0, std::round(seconds * BikeSound::sampleRate)));
    out.left.resize(total);
    out.right.resize(total);
    BikeSound sound;
    for (std::size_t i = 0; i < total; i += callbackFrames) {
        // Looked up at the block's start only, so a step at 4.003 s takes effect in the block at
        // 4.01 s.
        sound.update(frameAt(script, double(i) / BikeSound::sampleRate));
        const std::size_t end = std::min(total, i + callbackFrames);
        for (std::size_t k = i; k < end; ++k) {
            const auto [l, r] = sound.next();
            out.left[k] = l;
            out.right[k] = r;
        }
        if (eachCallback)
            eachCallback(sound);
    }
    return out;
}

Script ridingMinute(HubVoice hub)
{
    Script s;
    BikeSoundFrame f;
    f.hub = hub;
    f.tread = 0.55;
    s.push_back({0, f}); // standstill
    for (int i = 1; i <= 15; ++i) { // pedalling away, 90 rpm
        f.speed = 0.6 * i;
        f.airSpeed = f.speed;
        f.rpm = 90;
        f.load = 0.5;
        s.push_back({4 + i * 1.0, f});
    }
    f.shiftID = 1; f.harder = true;
    s.push_back({12, f});
    f.shiftID = 2; f.harder = false;
    s.push_back({16, f});
    f.rpm = 0; f.load = 0; // coasting: the freehub ticks
    // Wheel turns per second for a radius of 0.34: the loop left speed at 9, which gives about
    // 4.2.
    f.freewheelRPS = f.speed / (2 * 3.14159265358979 * 0.34);
    s.push_back({20, f});
    f.speed = 7; f.airSpeed = 7;
    f.freewheelRPS = f.speed / (2 * 3.14159265358979 * 0.34);
    s.push_back({30, f});
    f.brake = 0.8; f.speed = 5; f.airSpeed = 5;
    f.freewheelRPS = f.speed / (2 * 3.14159265358979 * 0.34);
    s.push_back({35, f});
    f.brake = 0; f.speed = 8; f.airSpeed = 9; f.rpm = 85; f.load = 0.7; f.freewheelRPS = 0;
    f.surface = RoadSurface::hardpack; f.wet = 0.6;
    s.push_back({40, f});
    f.speaking = true;
    s.push_back({45, f});
    f.speaking = false;
    s.push_back({50, f});
    // Drops every value carried from step to step, so the hub and the shift count must be set
    // again.
    f = BikeSoundFrame{};
    f.hub = hub;
    f.shiftID = 2;
    s.push_back({55, f}); // stopped
    return s;
}

namespace {

void put16(std::FILE *file, std::uint16_t v)
{
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, file);
}

void put32(std::FILE *file, std::uint32_t v)
{
    put16(file, std::uint16_t(v & 0xffff));
    put16(file, std::uint16_t(v >> 16));
}

std::int16_t pcm(float x)
{
    // NaN and both infinities become silence; finite overshoot is clamped, since it would not fit
    // 16 bits.
    const float c = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
    return static_cast<std::int16_t>(std::lround(c * 32767.0f));
}

} // namespace

bool writeWav(const char *path, const Render &render)
{
    std::FILE *file = std::fopen(path, "wb");
    if (!file)
        return false;
    const auto bytes = std::uint32_t(render.frames() * 4);
    std::fwrite("RIFF", 1, 4, file);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    put32(file, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(file, 16);
    put16(file, 1); // PCM
    put16(file, 2);
    put32(file, 48000);
    put32(file, 48000 * 4);
    put16(file, 4);
    put16(file, 16);
    std::fwrite("data", 1, 4, file);
    put32(file, bytes);
    for (std::size_t i = 0; i < render.frames(); ++i) {
        put16(file, std::uint16_t(pcm(render.left[i])));
        put16(file, std::uint16_t(pcm(render.right[i])));
    }
    // Read before fclose, which ends the stream; fclose also flushes, so its result counts too.
    const bool ok = std::ferror(file) == 0;
    return std::fclose(file) == 0 && ok;
}

} // namespace pm::sound::script
