// Renders the scripted riding minute of the bike sound to a 16-bit stereo WAV file at 48 kHz.
//   pm_bikesound_render <out.wav> [seconds] [hub voice name]
#include "BikeSoundScript.h"

#include <charconv>
#include <cstdio>
#include <string_view>

int main(int argc, char **argv)
{
    using namespace pm::sound;
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s <out.wav> [seconds] [hub voice]\n", argv[0]);
        return 2;
    }
    double seconds = 60;
    if (argc >= 3) {
        const std::string_view text(argv[2]);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        // The whole argument must parse, so "60s" is refused. The range test is written as a
        // negated "inside" check because NaN, which from_chars accepts, fails both comparisons and
        // is thus refused too.
        if (error != std::errc() || end != text.data() + text.size() || !(seconds > 0 && seconds <= 3600)) {
            std::fprintf(stderr, "seconds must be a number within 0 … 3600\n");
            return 2;
        }
    }
    HubVoice hub = HubVoice::stock;
    if (argc == 4) {
        const auto voice = hubVoiceFromRawValue(QString::fromLocal8Bit(argv[3]));
        if (!voice) {
            std::fprintf(stderr, "unknown hub voice: %s\n", argv[3]);
            return 2;
        }
        hub = *voice;
    }
    // The full ride is held in memory before the output file is opened, so a bad path shows up
    // only after rendering. At 8 bytes a frame, 3600 seconds take about 1.4 GB.
    const script::Render r = script::render(script::ridingMinute(hub), seconds);
    if (!script::writeWav(argv[1], r)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
