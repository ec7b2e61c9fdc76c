// fctool sound probe: what a WAV file holds, measured (levels, tones per window, seams).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fctool/command.h"
#include "tools/lib/sound_measure.h"
#include "tools/lib/tool_files.h"
#include "tools/lib/wav_reader.h"

namespace cmd_sound_probe {

namespace {

// Measures a WAV file and prints the figures channel by channel: peak and RMS of the whole, RMS
// for each window, the level of each requested tone for each window, then the seams. Arguments are
// checked completely before the file is touched. The samples stay interleaved in one buffer, and
// each channel is a view into it with a start and a stride. Times are printed in seconds from the
// start of the file.
int Usage() {
    std::fprintf(stderr, "usage: fctool sound probe FILE.wav [--tone HZ]... [--window MS]\n");
    return 2;
}

// Writes out only on success. The test !(v > 0) also refuses NaN, for which every comparison is
// false, and infinity fails against max.
bool ParsePositive(const char* s, double max, double& out) {
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end == s || *end || !(v > 0) || v > max) return false;
    out = v;
    return true;
}

int RunSoundProbe(int argc, char** argv) {
    const char* path = nullptr;
    std::vector<double> tones;
    double windowMs = 100;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--tone") || !std::strcmp(argv[i], "--window")) {
            // The third character tells the two options apart: t in --tone, w in --window.
            const bool tone = argv[i][2] == 't';
            double v = 0;
            // The index moves on before either test, so argv[i - 1] in the message is the option
            // itself, whether its value is missing or bad.
            if (++i >= argc || !ParsePositive(argv[i], tone ? 1e6 : 1e7, v)) {
                std::fprintf(stderr, "fctool sound probe: %s takes a number above 0\n", argv[i - 1]);
                return 2;
            }
            if (tone)
                tones.push_back(v);
            else
                windowMs = v;
        } else if (!path && argv[i][0] != '-') {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    if (!path) return Usage();
    if (!CheckToolFileOrSay("sound probe", path)) return kToolFileRefused;
    WavSound wav;
    std::string error;
    if (!ReadWavFile(path, wav, error)) {
        std::fprintf(stderr, "fctool sound probe: %s\n", error.c_str());
        return 1;
    }
    const size_t frames = wav.Frames();
    std::printf("file %s rate %u channels %u frames %zu seconds %.3f\n", path, wav.rate, wav.channels, frames,
                static_cast<double>(frames) / wav.rate);
    // Rounds to whole frames and keeps at least one, since a window of 0 would leave the loops
    // below stuck. 100 ms at 32000 Hz gives 3200 frames; 0.01 ms gives 0.32, which rounds to 0 and
    // becomes 1. The next line prints the length really used.
    const size_t window = std::max<size_t>(1, static_cast<size_t>(windowMs * wav.rate / 1000 + 0.5));
    std::printf("window %.3f ms\n", 1000.0 * static_cast<double>(window) / wav.rate);
    for (unsigned ch = 0; ch < wav.channels; ++ch) {
        // In a stereo file channel 1 starts at sample 1 and steps by 2, reading samples 1, 3, 5
        // and so on.
        const sound_measure::Channel c{wav.samples.data() + ch, frames, wav.channels};
        std::printf("channel %u peak %.2f rms %.2f\n", ch, sound_measure::PeakDb(c, 0, frames),
                    sound_measure::RmsDb(c, 0, frames));
        // The last window may start less than a window before the end: 250 frames in windows of
        // 100 start at 0, 100 and 200.
        for (size_t at = 0; at < frames; at += window)
            std::printf("rms %u at %.3f %.2f\n", ch, static_cast<double>(at) / wav.rate,
                        sound_measure::RmsDb(c, at, window));
        for (double hz : tones)
            for (size_t at = 0; at < frames; at += window)
                std::printf("tone %g %u at %.3f %.2f\n", hz, ch, static_cast<double>(at) / wav.rate,
                            sound_measure::ToneDb(c, at, window, wav.rate, hz));
        const std::vector<size_t> seams = sound_measure::Seams(c, wav.rate);
        std::printf("seams %u count %zu", ch, seams.size());
        // The count above covers all seams, but only the first 20 positions are listed.
        for (size_t i = 0; i < seams.size() && i < 20; ++i)
            std::printf(" %.4f", static_cast<double>(seams[i]) / wav.rate);
        std::printf("\n");
    }
    return 0;
}

}  // namespace

FCTOOL_COMMAND(sound_probe, "sound probe",
               "FILE.wav [--tone HZ]... [--window MS]   levels of a WAV file: peak and RMS per channel (dBFS), "
               "each tone's level per window, seams",
               RunSoundProbe);

}  // namespace cmd_sound_probe
