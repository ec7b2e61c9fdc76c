/*
 * Measures 16-bit samples in decibels relative to full scale, finds clicks and fits level slopes.
 * The level functions clamp their range to the channel's end and give minus infinity for silence
 * or an empty range. Nothing is kept between calls.
 */
#include "tools/lib/sound_measure.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sound_measure {

namespace {
constexpr double kFull = 32768.0;
double Db(double ratio) { return ratio > 0 ? 20.0 * std::log10(ratio) : -std::numeric_limits<double>::infinity(); }
size_t End(const Channel& c, size_t from, size_t count) { return std::min(c.frames, from + count); }
}  // namespace

double PeakDb(const Channel& c, size_t from, size_t count) {
    int peak = 0;
    // Widening to int first lets -32768 become 32768, which is exactly 0 dB.
    for (size_t i = from; i < End(c, from, count); ++i) peak = std::max(peak, std::abs(static_cast<int>(c.At(i))));
    return Db(peak / kFull);
}

double RmsDb(const Channel& c, size_t from, size_t count) {
    const size_t end = End(c, from, count);
    if (end <= from) return Db(0);
    double sum = 0;
    for (size_t i = from; i < end; ++i) sum += static_cast<double>(c.At(i)) * c.At(i);
    return Db(std::sqrt(sum / static_cast<double>(end - from)) / kFull);
}

double ToneDb(const Channel& c, size_t from, size_t count, double rate, double hz) {
    const size_t end = End(c, from, count);
    if (end <= from + 1) return Db(0);
    const double pi = 3.14159265358979323846;
    const size_t n = end - from;
    const double w = 2 * pi * hz / rate;
    double re = 0, im = 0, weights = 0;
    for (size_t i = 0; i < n; ++i) {
        // A Hann window fades both ends of the range, so that a tone without a whole number of
        // periods in it leaks less into other frequencies.
        const double window = 0.5 - 0.5 * std::cos(2 * pi * (static_cast<double>(i) + 0.5) / static_cast<double>(n));
        const double x = window * c.At(from + i);
        re += x * std::cos(w * static_cast<double>(i));
        im -= x * std::sin(w * static_cast<double>(i));
        weights += window;
    }
    // A sine of amplitude A sums to about A / 2 times the window's weights, so doubling and
    // dividing by the weights gives A back: 16384 reads about -6 dB.
    return Db(2 * std::hypot(re, im) / weights / kFull);
}

std::vector<size_t> Seams(const Channel& c, double rate) {
    std::vector<size_t> seams;
    constexpr size_t kHistory = 64;
    const size_t gap = static_cast<size_t>(rate / 100);
    double sum = 0;  // squares of the last kHistory second differences
    std::vector<double> last(kHistory, 0.0);
    for (size_t i = 2; i < c.frames; ++i) {
        const double d = static_cast<double>(c.At(i)) - 2.0 * c.At(i - 1) + c.At(i - 2);
        const double rms = std::sqrt(std::max(0.0, sum) / kHistory);
        // The threshold rests on earlier samples alone, as d joins the sum afterwards. After
        // silence, a step from 0 to 300 gives d = 300, above 200, and is reported. Further hits
        // within 10 ms of it (480 samples at 48000 Hz) are dropped.
        if (std::fabs(d) > 6 * rms + 200 && (seams.empty() || i - seams.back() > gap)) seams.push_back(i);
        double& slot = last[i % kHistory];
        sum += d * d - slot;
        slot = d * d;
    }
    return seams;
}

double SlopeDbPerSecond(const std::vector<double>& seconds, const std::vector<double>& db) {
    const size_t n = std::min(seconds.size(), db.size());
    if (n < 2) return 0;
    double st = 0, sd = 0, stt = 0, std_ = 0;
    for (size_t i = 0; i < n; ++i) st += seconds[i], sd += db[i], stt += seconds[i] * seconds[i], std_ += seconds[i] * db[i];
    // Least-squares line: times 0, 1, 2 with levels 0, -6, -12 give den = 6 and a slope of -36 / 6
    // = -6. Equal times make den zero, and the result is 0.
    const double den = n * stt - st * st;
    return den != 0 ? (n * std_ - st * sd) / den : 0;
}

double StereoToneDb(const std::vector<int16_t>& stereo, unsigned channel, double from, double to, double hz, double rate) {
    // Starting at the channel's own sample with a stride of 2 picks one side of the interleaved
    // pairs.
    const Channel c{stereo.data() + channel, stereo.size() / 2, 2};
    return ToneDb(c, static_cast<size_t>(from * rate), static_cast<size_t>((to - from) * rate), rate, hz);
}

}  // namespace sound_measure
