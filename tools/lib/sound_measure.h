// Measurements of recorded sound, shared by `fctool sound probe` and the tests: levels, the
// level of one tone and the seams (clicks) in a channel. Levels are in dB below full scale: a
// full-scale square wave has an RMS of 0 dB, a full-scale sine an RMS of -3.01 dB and a tone
// level of 0 dB. Silence gives -infinity.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound_measure {

// One channel of interleaved samples.
struct Channel {
    const int16_t* samples;
    size_t frames;
    unsigned stride = 1;  // channels of the interleaving
    int16_t At(size_t i) const { return samples[i * stride]; }
};

double PeakDb(const Channel& c, size_t from, size_t count);
double RmsDb(const Channel& c, size_t from, size_t count);
// The amplitude of a sine of `hz` in the span (Hann window, Goertzel's sum at that frequency).
double ToneDb(const Channel& c, size_t from, size_t count, double rate, double hz);
// ToneDb in one channel of an interleaved stereo recording, from one time to another (seconds).
double StereoToneDb(const std::vector<int16_t>& stereo, unsigned channel, double from, double to, double hz,
                    double rate = 32000);
// Frames where the signal jumps: its second difference far above that of the 64 frames before
// (or above 200 out of silence). Seams closer than 10 ms count once.
std::vector<size_t> Seams(const Channel& c, double rate);
// The slope of a level curve in dB a second (least squares over the points (t, dB) given).
double SlopeDbPerSecond(const std::vector<double>& seconds, const std::vector<double>& db);

}  // namespace sound_measure
