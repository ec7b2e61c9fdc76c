/*
 * Makes the samples of a sound track, either synthesised as a jingle or spoken by the speech
 * program. DemoSpoken does not call DemoJingle itself: an empty result, with a note on the disc,
 * leaves the fallback to the caller. The two have rates of their own, so a caller must keep the
 * rate with the samples it chose.
 */
#include "tools/fctool/demo_tracks.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/demo_disc.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/speech_synth.h"

std::vector<int16_t> DemoJingle(int root) {
    const int steps[4] = {0, 4, 7, 12};
    const double noteSeconds = 0.25;
    // The last note starts at 3 * 0.25 = 0.75 s and lasts 0.85 s, which fills the 1.6 s (51200
    // samples) exactly.
    std::vector<int16_t> out(static_cast<size_t>(kJingleRate * 1.6), 0);
    std::vector<double> mix(out.size(), 0.0);
    for (int n = 0; n < 4; ++n) {
        const double hz = 440.0 * std::pow(2.0, (root + steps[n]) / 12.0);
        const size_t from = static_cast<size_t>(n * noteSeconds * kJingleRate);
        const double length = n == 3 ? 0.85 : 0.4;
        for (size_t i = 0; i < static_cast<size_t>(length * kJingleRate) && from + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / kJingleRate;
            // The 10 ms ramp starts each note from silence, which avoids a click.
            const double attack = std::min(1.0, t / 0.01), decay = std::exp(-t * (n == 3 ? 3.5 : 7.0));
            const double w = 2.0 * M_PI * hz * t;
            mix[from + i] += attack * decay * (std::sin(w) + 0.35 * std::sin(2 * w) + 0.15 * std::sin(3 * w));
        }
    }
    // Notes overlap and add up in `mix`, so the sum is clamped before it is narrowed to 16 bits.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i] * 6000.0, -32767.0, 32767.0)));
    return out;
}

std::vector<int16_t> DemoSpoken(DemoDisc& disc, const std::string& words, const std::string& what) {
    speech_synth::Options o;
    o.program = speech_synth::FindEspeak();
    if (o.program.empty()) {
        disc.Note(what + ": espeak-ng is missing; its track is a jingle");
        return {};
    }
    std::vector<std::vector<int16_t>> speech;
    std::vector<size_t> failed;
    std::string why;
    if (!speech_synth::Speak(o, {words}, speech, failed, why) || speech.empty() || speech[0].empty()) {
        disc.Note(what + ": the words were not spoken (" + why + "); its track is a jingle");
        return {};
    }
    // At the level of the coach's lines in the mix.
    const double gain = std::pow(10.0, demo_sound::kSpeechLevelDb / 20.0);
    for (int16_t& v : speech[0]) v = static_cast<int16_t>(std::lround(v * gain));
    return speech[0];
}
