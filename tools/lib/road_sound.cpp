/*
 * Compares a stereo recording of the game with the timed trace written beside it, and reports
 * measured figures and faults. ParseTrace turns the trace text into timed lines. Check sorts those
 * lines in one pass into plays, workouts, presses, movies and the like, then runs a series of
 * separate measurements that look up those times in the samples. Samples are interleaved left,
 * right, and all times are seconds from the start of the recording, so trace and recording must
 * share their zero. The helpers above Check turn samples into band levels per window, which is how
 * speech and music are told apart from what lies around them.
 */
#include "tools/lib/road_sound.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/lib/sound_measure.h"
#include "tools/lib/text_format.h"

namespace road_sound {

namespace {

// BandPower cuts the sound by this length and Mean turns times back into window numbers with it,
// so both must use the same value. At 48000 Hz a window is 480 frames.
constexpr double kWindow = 0.01;         // seconds of a level window
constexpr double kMinRiseDb = 6.0;       // a line over its bed, speech band
constexpr double kMaxMusicGap = 0.5;     // seconds without music at a phase change that keeps it
// 20 dB is a hundredth of the power.
constexpr double kMusicGoneDb = 20.0;    // the music's low band this far under its level before
constexpr double kMusicWatch = 5.0;     // seconds after a phase change watched for a hole
constexpr double kStereoShare = 0.9;     // of a workout's tenths of a second with left and right apart
constexpr double kDoubleStep = 0.2;      // footfalls closer than this are one step sounding twice
constexpr double kPressSeconds = 0.25;   // a press's click comes within this
constexpr int kFullScale = 32767;

// The detour through unsigned char matters: tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A second-order section (the textbook low and high pass), run in place.
struct Biquad {
    // Coefficients already divided by a0, which is why a0 itself is not kept.
    double b0, b1, b2, a1, a2;
    // The last two inputs and outputs. They tie a section to one signal fed in order; a second
    // signal needs a fresh copy.
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // Designs the section with a Q of 1/sqrt(2), the flattest pass band, 3 dB down at hz. For a
    // low pass at a quarter of the rate, cw is 0 and alpha 0.707, giving b0 = 0.293, b1 = 0.586,
    // a1 = 0, a2 = 0.172; the gain at 0 Hz is then 1.172 / 1.172 = 1.
    static Biquad Pass(bool high, double hz, double rate) {
        const double w = 2.0 * M_PI * hz / rate, cw = std::cos(w), alpha = std::sin(w) / (2.0 * M_SQRT1_2);
        const double a0 = 1.0 + alpha;
        Biquad q;
        if (high) {
            q.b0 = (1.0 + cw) / 2.0 / a0, q.b1 = -(1.0 + cw) / a0, q.b2 = q.b0;
        } else {
            q.b0 = (1.0 - cw) / 2.0 / a0, q.b1 = (1.0 - cw) / a0, q.b2 = q.b0;
        }
        q.a1 = -2.0 * cw / a0, q.a2 = (1.0 - alpha) / a0;
        return q;
    }
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value is overwritten first; the other order would put the newest sample in
        // both places.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Mean squares (full scale 1) of the middle of the channels, filtered, window by window.
std::vector<double> BandPower(const std::vector<int16_t>& stereo, uint32_t rate, double low, double high) {
    std::vector<Biquad> chain;
    // Two equal sections in a row double the slope to 24 dB an octave. A limit of 0 leaves that
    // side of the band open.
    if (low > 0) chain.insert(chain.end(), 2, Biquad::Pass(true, low, rate));
    if (high > 0) chain.insert(chain.end(), 2, Biquad::Pass(false, high, rate));
    // At least one frame, so that a very low rate does not divide by zero below.
    const size_t per = std::max<size_t>(1, static_cast<size_t>(kWindow * rate));
    const size_t frames = stereo.size() / 2;
    // Whole windows only; the frames left over at the end are not measured.
    std::vector<double> out(frames / per, 0.0);
    for (size_t i = 0; i < out.size() * per; ++i) {
        // Half the sum of the channels over 32768: 16384 in both gives 0.5. Sound of opposite sign
        // in the two channels cancels here.
        double v = (stereo[2 * i] + stereo[2 * i + 1]) / 65536.0;
        // The filters keep their state from window to window, so window borders add no steps of
        // their own.
        for (Biquad& q : chain) v = q.Run(v);
        out[i / per] += v * v / per;
    }
    return out;
}

// The mean of the windows from one time to another; -1 when the span holds none.
double Mean(const std::vector<double>& power, double from, double to) {
    // Times are rounded to the nearest window and clipped to the recording: 1.0 to 1.1 s takes
    // windows 100 to 109.
    const long a = std::max(0L, std::lround(from / kWindow)), b = std::min<long>(power.size(), std::lround(to / kWindow));
    if (b <= a) return -1;
    double sum = 0;
    for (long i = a; i < b; ++i) sum += power[static_cast<size_t>(i)];
    return sum / (b - a);
}

// The floor of 1e-12 makes silence -120 dB instead of minus infinity. The -1 that Mean and Median
// return for nothing measured lands there too.
double Db(double power) { return 10.0 * std::log10(std::max(power, 1e-12)); }

// Works on its own copy because nth_element reorders it. An even count gives the upper of the two
// middle values: 3 for {1, 2, 3, 4}.
double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Where sound starts out of digital silence, or stops into it, with a step (a click) up to a
// time: a run of silent samples next to a loud one, in either channel.
std::vector<double> SilenceSteps(const std::vector<int16_t>& stereo, uint32_t rate, double until) {
    // 400 is about -38 dBFS. Values between the two limits count neither as silence nor as a step,
    // but they do end a silent run, so a gradual rise passes.
    constexpr int kQuiet = 8, kLoud = 400;  // a sine that starts at a zero rises less in one sample
    constexpr size_t kRun = 32;
    std::vector<double> at;
    const size_t frames = std::min(stereo.size() / 2, static_cast<size_t>(until * rate));
    for (int c = 0; c < 2; ++c) {
        // Starting with a full run lets a loud very first sample count as a start.
        size_t quiet = kRun;  // silence before the start
        for (size_t i = 0; i < frames; ++i) {
            const int v = std::abs(static_cast<int>(stereo[2 * i + c]));
            if (v <= kQuiet) {
                ++quiet;
                continue;
            }
            bool step = v >= kLoud && quiet >= kRun;  // a start
            // A stop is seen from its last loud sample by looking ahead; the bound keeps the
            // look-ahead inside the range.
            if (v >= kLoud && i + kRun < frames) {     // a stop
                size_t k = 1;
                while (k <= kRun && std::abs(static_cast<int>(stereo[2 * (i + k) + c])) <= kQuiet) ++k;
                // k passes kRun only when all 32 samples after this one were quiet.
                step = step || k > kRun;
            }
            if (step && (at.empty() || static_cast<double>(i) / rate - at.back() > 0.01)) at.push_back(static_cast<double>(i) / rate);
            quiet = 0;
        }
    }
    std::sort(at.begin(), at.end());
    return at;
}

struct Play {
    double t;
    uint32_t id;
    // Points into the catalogue handed to Check, which must outlive the play.
    const Sound* sound;  // null when the catalogue does not know it
};

struct Span {
    double from, to;
    bool Holds(double t) const { return t >= from && t <= to; }
};

}  // namespace

bool ParseTrace(const std::string& text, std::vector<TraceLine>& out) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 4 || line[0] != '[') continue;
        char* end = nullptr;
        const double t = std::strtod(line.c_str() + 1, &end);
        // Tested left to right, so end[1] is read only after a "]" and at worst meets the
        // terminating zero.
        if (end == line.c_str() + 1 || end[0] != ']' || end[1] != ' ') continue;
        out.push_back({t, std::string(end + 2)});
    }
    return !out.empty();
}

// Needs a praising word and no word that takes it back. Words are found inside longer ones as
// well, so "Great, nothing to fix" fails on the "not" in "nothing".
bool Praises(const std::string& text) {
    const std::string t = Lower(text);
    bool praise = false;
    for (const char* word : {"great", "fantastic", "perfect", "excellent", "well done", "good"}) praise = praise || Has(t, word);
    for (const char* word : {"not", "again", "almost", "wrong", "slow down"}) praise = praise && !Has(t, word);
    return praise;
}

// Returns a bit set in the form of the trace's equipment sets: step 1, weights 2, ball 4. "Take
// the ball and the step" gives 5.
int EquipmentNamed(const std::string& text) {
    const std::string t = Lower(text);
    return (Has(t, "step") ? 1 : 0) | (Has(t, "weight") ? 2 : 0) | (Has(t, "ball") ? 4 : 0);
}

// Measurements go to the figures whether good or bad; the faults receive what breaks a limit. The
// trace must be in time order, since workouts are paired and coach lines compared with their
// neighbours as they come.
Report Check(const std::vector<int16_t>& stereo, uint32_t rate, const std::vector<TraceLine>& trace,
             const Catalogue& sounds) {
    Report r;
    const double seconds = rate ? static_cast<double>(stereo.size() / 2) / rate : 0;
    r.figures.push_back(FormatText("sound: %.1f s, trace: %zu timed lines", seconds, trace.size()));

    // What the trace tells: plays, workouts, presses, movies.
    std::vector<Play> plays;
    std::vector<Span> workouts;
    std::vector<std::pair<double, std::string>> presses, movies, coolDowns, equipment, stoppedDead;
    // -1 means no workout is open, and no end of the intro seen yet.
    double workoutStart = -1, introEnd = -1;
    for (const TraceLine& l : trace) {
        unsigned id = 0;
        // The first branch that fits takes the line, so the order of the tests decides where a
        // line matching two of them goes.
        if (std::sscanf(l.text.c_str(), "Event: 0x%x", &id) == 1) {
            const auto it = sounds.find(id);
            // A sound the catalogue does not know still counts as a play, but the checks by name
            // or voice pass over it.
            plays.push_back({l.seconds, id, it == sounds.end() ? nullptr : &it->second});
        } else if (Has(l.text, "Change State: Unknown -> GS_WORKOUT_INTRO")) {
            workoutStart = l.seconds;
        } else if (Has(l.text, "Change State:") && Has(l.text, "-> GS_MENUS") && workoutStart >= 0) {
            // Closes the open workout; a return to the menus with none open is ignored by the test
            // above.
            workouts.push_back({workoutStart, l.seconds});
            workoutStart = -1;
        } else if (Has(l.text, "-> GS_WORKOUT_COOLDOWN")) {
            coolDowns.push_back({l.seconds, l.text});
        } else if (l.text.rfind("Input: ", 0) == 0 && Has(l.text, ": click ")) {
            presses.push_back({l.seconds, l.text.substr(7)});
        } else if (l.text.rfind("Equipment: ", 0) == 0) {
            equipment.push_back({l.seconds, l.text});
        } else if (Has(l.text, "needed to be stopped because")) {
            stoppedDead.push_back({l.seconds, l.text});
        } else if (Has(l.text, "data/intro/") && Has(l.text, " BLOCK: ")) {
            movies.push_back({l.seconds, l.text.substr(0, l.text.find(" BLOCK: "))});
        } else if (Has(l.text, "App state:") && Has(l.text, "-> APP_STATE_MENULOADSCR_INIT0") && introEnd < 0) {
            // The first time only, as later passes through this state do not belong to the intro.
            introEnd = l.seconds;
        }
    }
    // A workout still open when the trace ends runs to the end of the recording.
    if (workoutStart >= 0) workouts.push_back({workoutStart, seconds});
    auto inWorkout = [&](double t) {
        for (const Span& s : workouts)
            if (s.Holds(t)) return true;
        return false;
    };
    // Holds only plays with a known sound, so the checks below use v.sound without testing it for
    // null.
    std::vector<Play> voices;
    for (const Play& p : plays)
        if (p.sound && p.sound->voice) voices.push_back(p);
    r.figures.push_back(FormatText("plays: %zu, coach lines: %zu, workouts: %zu", plays.size(), voices.size(), workouts.size()));

    // Full scale.
    int peaks[2] = {0, 0};
    size_t full = 0;
    for (size_t i = 0; i < stereo.size(); ++i) {
        // Taken as int, so -32768 becomes 32768 and counts as full scale too.
        const int v = std::abs(static_cast<int>(stereo[i]));
        peaks[i % 2] = std::max(peaks[i % 2], v);
        if (v >= kFullScale) ++full;
    }
    // The least peak of 1 keeps the logarithm finite; a silent channel reads -90.3 dBFS.
    r.figures.push_back(FormatText("peak: left %.2f dBFS, right %.2f dBFS; samples at full scale: %zu",
                               20 * std::log10(std::max(peaks[0], 1) / 32768.0), 20 * std::log10(std::max(peaks[1], 1) / 32768.0),
                               full));
    if (full) r.faults.push_back(FormatText("%zu samples at full scale", full));

    // Left and right apart, by tenths of a second.
    const size_t tenth = rate / 10;
    // A rate under 10 gives 0 here, which switches the loop below off.
    size_t apartIn = 0, tenthsIn = 0, apartOut = 0, tenthsOut = 0;
    for (size_t w = 0; tenth && (w + 1) * tenth * 2 <= stereo.size(); ++w) {
        bool apart = false;
        // One differing sample is enough to call the tenth stereo.
        for (size_t i = w * tenth; i < (w + 1) * tenth && !apart; ++i) apart = stereo[2 * i] != stereo[2 * i + 1];
        // The middle of the tenth decides where it belongs: tenth 25 is judged at 2.55 s.
        const bool in = inWorkout((w + 0.5) * 0.1);
        (in ? tenthsIn : tenthsOut) += 1;
        (in ? apartIn : apartOut) += apart;
    }
    r.figures.push_back(FormatText("stereo: left and right apart in %.1f %% of the workouts' tenths of a second, %.1f %% of the rest",
                               tenthsIn ? 100.0 * apartIn / tenthsIn : 0.0, tenthsOut ? 100.0 * apartOut / tenthsOut : 0.0));
    // Of 600 tenths in workouts, at least 540 must have the channels apart.
    if (tenthsIn && apartIn < kStereoShare * tenthsIn) r.faults.push_back("the workouts' sound is not stereo");

    // Every workout line over its bed in the speech band.
    const std::vector<double> band = BandPower(stereo, rate, 300, 3400);
    double riseSum = 0, riseMin = 1e9;
    int lines = 0;
    for (size_t i = 0; i < voices.size(); ++i) {
        const Play& v = voices[i];
        if (!inWorkout(v.t)) continue;
        // Very short phrases are stretched to 0.4 s, so the measurement, which skips the first 0.1
        // s, still spans 0.3 s.
        const double phrase = std::max(v.sound->phraseSeconds, 0.4);
        const double line = Mean(band, v.t + 0.1, v.t + phrase);
        // The bed: the median tenth of the three seconds before, away from every line (of the
        // eight seconds before when lines follow each other closely).
        std::vector<double> bed;
        // The longer span is tried only when the shorter one yields fewer than three clear tenths,
        // and it starts the bed afresh.
        for (const double span : {3.0, 8.0}) {
            bed.clear();
            for (double a = v.t - span; a + 0.1 <= v.t - 0.05; a += 0.1) {
                // A tenth is dropped when it begins before the recording or touches any line, with
                // 0.05 s of margin before and 0.3 s after. A line at 5.0 s lasting 2.0 s rules out
                // whatever overlaps 4.95 to 7.3 s.
                bool clear = a >= 0;
                for (const Play& o : voices)
                    clear = clear && !(a + 0.1 > o.t - 0.05 && a < o.t + o.sound->lineSeconds + 0.3);
                if (clear) bed.push_back(Mean(band, a, a + 0.1));
            }
            if (bed.size() >= 3) break;
        }
        // Without a bed, or with the line past the end of the recording, there is a figure but no
        // fault.
        if (bed.size() < 3 || line < 0) {
            r.figures.push_back(FormatText("line %.2f s %s: no bed to measure against", v.t, v.sound->name.c_str()));
            continue;
        }
        // A difference in dB is a ratio of powers: four times the bed's power is 6.02 dB and just
        // passes.
        const double rise = Db(line) - Db(Median(bed));
        ++lines;
        riseSum += rise;
        riseMin = std::min(riseMin, rise);
        if (rise < kMinRiseDb)
            r.faults.push_back(FormatText("line %.2f s %s rises %+.1f dB over its bed (speech band)", v.t, v.sound->name.c_str(), rise));
    }
    if (lines)
        r.figures.push_back(FormatText("workout lines: %d, speech band over the bed: mean %+.1f dB, least %+.1f dB", lines,
                                   riseSum / lines, riseMin));

    // No two lines started in one frame.
    int together = 0;
    // Only neighbours are compared, which suffices in time order. Three lines at once count as
    // two.
    for (size_t i = 1; i < voices.size(); ++i)
        if (std::fabs(voices[i].t - voices[i - 1].t) < 0.001) {
            ++together;
            r.faults.push_back(FormatText("two lines in one frame at %.2f s: %s and %s", voices[i].t,
                                      voices[i - 1].sound->name.c_str(), voices[i].sound->name.c_str()));
        }
    r.figures.push_back(FormatText("lines started in the frame of another: %d", together));

    // The streak line and the equipment line.
    int streak = 0, told = 0;
    for (const Play& v : voices) {
        if (v.sound->name.rfind("S_ConvError_", 0) != 0) continue;
        ++streak;
        if (!Praises(v.sound->text))
            r.faults.push_back(FormatText("streak line %.2f s %s does not praise: \"%s\"", v.t, v.sound->name.c_str(), v.sound->text.c_str()));
    }
    for (const auto& e : equipment) {
        int before = 0, after = 0;
        if (std::sscanf(e.second.c_str(), "Equipment: set %d -> %d", &before, &after) != 2) continue;
        // The equipment's line is the next line said, within the second.
        for (const Play& v : voices) {
            // The first line inside the window settles the matter: if it is not an equipment line,
            // the search ends without looking further.
            if (v.t < e.first - 0.001 || v.t > e.first + 1.0) continue;
            if (v.sound->name.rfind("S_ConvEquip", 0) != 0) break;
            ++told;
            const int named = EquipmentNamed(v.sound->text);
            // Each piece added must be named, and no piece that is in neither set may be. For 1 ->
            // 3 the added piece is 2: "weights" passes, "weights and step" passes, "ball" is a
            // fault. When pieces are only taken away, nothing has to be named.
            if ((named & (after & ~before)) != (after & ~before) || (named & ~(before | after)))
                r.faults.push_back(FormatText("equipment line %.2f s %s \"%s\" for the sets %d -> %d", v.t, v.sound->name.c_str(),
                                          v.sound->text.c_str(), before, after));
            break;
        }
    }
    r.figures.push_back(FormatText("streak lines: %d, equipment lines: %d (of %zu changes)", streak, told, equipment.size()));

    // One click a press of the menus.
    int pressed = 0;
    for (const auto& press : presses) {
        if (inWorkout(press.first)) continue;
        ++pressed;
        int clicks = 0;
        for (const Play& p : plays)
            if (p.t >= press.first && p.t <= press.first + kPressSeconds && p.sound &&
                (p.sound->name == "MENU_click" || p.sound->name == "BS_click"))
                ++clicks;
        // A press without a click is as much a fault as one with two.
        if (clicks != 1) r.faults.push_back(FormatText("%d clicks for the press at %.2f s (%s)", clicks, press.first, press.second.c_str()));
    }
    r.figures.push_back(FormatText("menu presses: %d", pressed));

    // Footfalls once a step.
    double last = -1;
    int footfalls = 0, doubled = 0;
    for (const Play& p : plays) {
        if (!p.sound || p.sound->name != "FOL_Footstep") continue;
        ++footfalls;
        if (last >= 0 && p.t - last < kDoubleStep) ++doubled;
        // Moves on even after a doubled one, so each footfall is held against the one just before:
        // 1.0, 1.15 and 1.3 s make two doubled.
        last = p.t;
    }
    r.figures.push_back(FormatText("footfalls: %d, of them %d within %.1f s of the one before", footfalls, doubled, kDoubleStep));
    if (doubled) r.faults.push_back(FormatText("%d footfalls sound twice", doubled));

    // The music through the cool-down: its low band never drops away for long.
    const std::vector<double> low = BandPower(stereo, rate, 35, 150);
    for (const auto& c : coolDowns) {
        std::vector<double> before;
        // The usual level is the median of about a hundred tenths before the change, so a few loud
        // or quiet ones hardly move it.
        for (double a = c.first - 10.0; a + 0.1 <= c.first; a += 0.1) before.push_back(Mean(low, a, a + 0.1));
        const double reference = Median(before);
        double run = 0, longest = 0;
        for (double a = c.first; a + 0.1 <= std::min(seconds, c.first + kMusicWatch); a += 0.1) {
            // Any tenth back above the limit starts the hole anew. With the music at -30 dB
            // before, a tenth under -50 dB counts as gone.
            run = Db(Mean(low, a, a + 0.1)) < Db(reference) - kMusicGoneDb ? run + 0.1 : 0;
            longest = std::max(longest, run);
        }
        r.figures.push_back(FormatText("cool-down at %.2f s: longest hole in the music %.1f s", c.first, longest));
        // Five missing tenths in a row still pass; six are a fault.
        if (longest > kMaxMusicGap) r.faults.push_back(FormatText("the music stops for %.1f s at the cool-down (%.2f s)", longest, c.first));
    }
    for (const auto& s : stoppedDead) r.faults.push_back(FormatText("a sound stopped dead at %.2f s: %s", s.first, s.second.c_str()));

    // Clicks: the intro's sound, and the lines cut short.
    const sound_measure::Channel left{stereo.data(), stereo.size() / 2, 2}, right{stereo.data() + 1, stereo.size() / 2, 2};
    std::vector<size_t> seams = sound_measure::Seams(left, rate), seamsRight = sound_measure::Seams(right, rate);
    seams.insert(seams.end(), seamsRight.begin(), seamsRight.end());
    auto seamsIn = [&](double from, double to) {
        int n = 0;
        // Seams are positions in frames, hence the times multiplied by the rate. A click in both
        // channels counts twice, so the result only serves to tell none from some.
        for (size_t s : seams) n += s >= from * rate && s < to * rate;
        return n;
    };
    if (introEnd > 0) {
        const std::vector<double> steps = SilenceSteps(stereo, rate, introEnd);
        std::string at;
        for (double t : steps) at += FormatText(" %.3f", t);
        r.figures.push_back(FormatText("intro (0 to %.2f s): %zu sounds starting or stopping with a step%s", introEnd,
                                   steps.size(), at.c_str()));
        if (!steps.empty()) r.faults.push_back(FormatText("%zu clicks in the intro's sound:%s", steps.size(), at.c_str()));
    }
    // A line replaced while it speaks (its silent tail aside).
    for (size_t i = 0; i + 1 < voices.size(); ++i) {
        const double cut = voices[i + 1].t;
        // The next line came after the phrase was over, so nothing audible was cut.
        if (cut >= voices[i].t + voices[i].sound->phraseSeconds) continue;
        // For a line at 10.0 s with a 2.0 s phrase and the next at 11.5 s, seams are sought from
        // 11.48 to 11.65 s.
        const int n = seamsIn(cut - 0.02, cut + 0.15);
        if (n) r.faults.push_back(FormatText("line %.2f s %s cut at %.2f s with a click", voices[i].t, voices[i].sound->name.c_str(), cut));
    }

    // Movies: each sounds.
    for (size_t i = 0; i < movies.size(); ++i) {
        // Listens to at most two seconds, leaving out the first 0.2 s and stopping early at the
        // next movie or at the end of the intro.
        const double from = movies[i].first + 0.2;
        double to = i + 1 < movies.size() ? std::min(movies[i + 1].first, from + 2.0) : from + 2.0;
        // Applies to movies of the intro only; without an end of the intro, introEnd is -1 and
        // this never holds.
        if (movies[i].first < introEnd) to = std::min(to, introEnd);
        if (to - from < 0.3) continue;  // skipped at once
        const std::vector<double>::size_type a = static_cast<size_t>(from * rate), b = static_cast<size_t>(std::max(from, to) * rate);
        int peak = 0;
        // Frame numbers are doubled to reach samples, so the peak covers both channels.
        for (size_t k = 2 * a; k < 2 * b && k < stereo.size(); ++k) peak = std::max(peak, std::abs(static_cast<int>(stereo[k])));
        r.figures.push_back(FormatText("movie %s at %.2f s: peak %.1f dBFS", movies[i].second.c_str(), movies[i].first,
                                   20 * std::log10(std::max(peak, 1) / 32768.0)));
        // Only pure digital silence is a fault; a single sample of 1 is enough to pass.
        if (peak == 0) r.faults.push_back(FormatText("the movie %s at %.2f s is silent", movies[i].second.c_str(), movies[i].first));
    }
    return r;
}

}  // namespace road_sound
