// fctool sound host and sound probe: voices played from a script are found by the probe on their
// side, at their level, on the remote they were sent to; a low-pass and a reverb tail as set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/ax/ax.h"
#include "tests/support/test_support.h"
#include "tools/lib/sound_measure.h"
#include "tools/lib/sound_script.h"
#include "tools/lib/wav_reader.h"

namespace {

// The probe's lines "file F rate R channels C frames N ...", "tone HZ CH at T DB", "rms CH at T
// DB", "channel CH peak P rms R" and "seams CH count N T...".
struct Probe {
    std::map<std::string, std::vector<std::pair<double, double>>> series;  // "tone 1000 0", "rms 1" -> (t, dB)
    // The single figure for a whole channel from its "channel" line, apart from the timed "rms CH"
    // entries kept in series.
    std::map<unsigned, double> rms;
    std::map<unsigned, std::vector<double>> seams;
    unsigned channels = 0;
    double rate = 0;
    size_t frames = 0;

    // The levels of a series from `from` to `to` seconds.
    std::vector<double> Levels(const std::string& key, double from, double to) const {
        // A key the probe never printed gives an empty list rather than an error. ExpectAll and
        // ExpectAllBelow turn that into a failure, so a mistyped key cannot pass unnoticed. Both
        // ends of the time span are included.
        std::vector<double> out;
        auto it = series.find(key);
        if (it == series.end()) return out;
        for (const auto& [t, db] : it->second)
            if (t >= from && t <= to) out.push_back(db);
        return out;
    }
};

// Runs the probe and sorts its lines by their first word; lines of other kinds are skipped. A
// failed run is recorded with EXPECT, so the caller still gets a Probe, with whatever lines could
// be read and zeros elsewhere.
Probe RunProbe(const std::string& wav, const std::string& tones) {
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " sound probe " + wav + " " + tones);
    EXPECT_EQ(r.status, 0) << r.err;
    Probe p;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "file") {
            std::string path, w;
            in >> path >> w >> p.rate >> w >> p.channels >> w >> p.frames;
        } else if (kind == "tone" || kind == "rms") {
            // The frequency stays text so that the series key repeats the probe's own spelling of
            // it.
            std::string hz, at;
            unsigned ch = 0;
            double t = 0, db = 0;
            if (kind == "tone") in >> hz;
            in >> ch >> at >> t;
            // Read as a word and converted by strtod, which accepts forms such as "-inf" that
            // reading straight into a double would reject.
            std::string value;
            in >> value;
            db = std::strtod(value.c_str(), nullptr);
            // Builds the key that Levels looks up: a tone of 1000 Hz on channel 1 becomes "tone
            // 1000 1", and the overall level of the same channel becomes "rms 1".
            p.series[kind + (kind == "tone" ? " " + hz : "") + " " + std::to_string(ch)].push_back({t, db});
        } else if (kind == "channel") {
            unsigned ch = 0;
            std::string w, peak, rms;
            in >> ch >> w >> peak >> w >> rms;
            p.rms[ch] = std::strtod(rms.c_str(), nullptr);
        } else if (kind == "seams") {
            unsigned ch = 0;
            std::string w;
            size_t count = 0;
            in >> ch >> w >> count;
            // The count is read only to step past it; the times are taken until the line runs out.
            // A channel gets an entry only when at least one time follows.
            for (double t; in >> t;) p.seams[ch].push_back(t);
        }
    }
    return p;
}

class SoundHost : public ::testing::Test {
protected:
    // Writes the script as s.txt in the test's own folder and runs the tool on it. A second call
    // in the same test would replace the first script, and the name s.txt is what the tool's
    // messages show.
    CommandResult Host(const std::string& script, const std::string& args) {
        m_dir.Write("s.txt", script);
        return RunCommand(std::string(FC_FCTOOL) + " sound host " + (m_dir / "s.txt") + " " + args);
    }
    TempDir m_dir;
};

// ASSERT leaves only this helper, so the calling test goes on to its next check. The list must
// hold something, since a loop over nothing would pass.
void ExpectAll(const std::vector<double>& levels, double want, double tolerance, const std::string& what) {
    ASSERT_FALSE(levels.empty()) << what;
    for (double db : levels) EXPECT_NEAR(db, want, tolerance) << what;
}
void ExpectAllBelow(const std::vector<double>& levels, double limit, const std::string& what) {
    ASSERT_FALSE(levels.empty()) << what;
    for (double db : levels) EXPECT_LT(db, limit) << what;
}

TEST_F(SoundHost, EachVoiceIsFoundOnItsSideAtItsLevelAndTheRemotesOnlyInItsFile) {
    const CommandResult r = Host(
        "# three voices\n"
        "at 0 voice 0 tone 1000 2 pcm mix=1,0\n"
        "at 0 voice 1 tone 1000 0.5 adpcm loop ratio=1.5 mix=0,0.5\n"
        "at 0 voice 2 tone 500 2 pcm remote=0 mix=0.5,0.5\n"
        "run 2\n",
        "--wav " + (m_dir / "tv.wav") + " --remote-wav 0:" + (m_dir / "r0.wav") + " --remote-wav 1:" + (m_dir / "r1.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Voice 1 holds a 1000 Hz tone played at ratio 1.5, so it is looked for at 1000 * 1.5 = 1500
    // Hz. The 500 Hz tone belongs to the remote's voice and is measured here only to show that it
    // is absent.
    const Probe tv = RunProbe(m_dir / "tv.wav", "--tone 1000 --tone 1500 --tone 500");
    EXPECT_EQ(tv.rate, 32000);
    EXPECT_EQ(tv.channels, 2u);
    // A gain of 0.5 is 20 * log10(0.5), about -6.02 dB, against 0 dB for a gain of 1.
    const double half = 20 * std::log10(0.5);
    // The span from 0.1 to 1.8 s keeps clear of the start and the end of the two-second run.
    ExpectAll(tv.Levels("tone 1000 0", 0.1, 1.8), 0.0, 0.05, "PCM on the left");
    ExpectAll(tv.Levels("tone 1500 1", 0.1, 1.8), half, 0.2, "ADPCM at 1.5 on the right");
    ExpectAllBelow(tv.Levels("tone 1500 0", 0.1, 1.8), -70, "no ADPCM on the left");
    ExpectAllBelow(tv.Levels("tone 1000 1", 0.1, 1.8), -70, "no PCM on the right");
    ExpectAllBelow(tv.Levels("tone 500 0", 0.1, 1.8), -70, "no remote voice on the television");
    ExpectAllBelow(tv.Levels("tone 500 1", 0.1, 1.8), -70, "no remote voice on the television");
    // The loop of whole periods joins without a seam.
    for (double t : tv.seams.at(1)) EXPECT_LT(t, 0.05) << "a seam on the right";

    const Probe r0 = RunProbe(m_dir / "r0.wav", "--tone 500 --tone 1000 --tone 1500");
    EXPECT_EQ(r0.rate, 6000);
    EXPECT_EQ(r0.channels, 1u);
    ExpectAll(r0.Levels("tone 500 0", 0.2, 1.8), half, 0.5, "the remote's voice on remote 0");
    ExpectAllBelow(r0.Levels("tone 1000 0", 0.2, 1.8), -40, "no television voice on the remote");
    // Remote 1 heard nothing.
    WavSound r1;
    std::string error;
    ASSERT_TRUE(ReadWavFile(m_dir / "r1.wav", r1, error)) << error;
    // A remote that no voice was sent to still gets a file as long as the other remote's.
    EXPECT_EQ(r1.Frames(), r0.frames);
    // Silence is checked as exact zeros, sample by sample, not as a low level. ASSERT stops at the
    // first sample that differs instead of reporting thousands.
    for (s16 v : r1.samples) ASSERT_EQ(v, 0);
}

// Voice 0 plays only on the left. Voice 1 has mix=0,0 and auxa=0.5, so it is heard only through
// the reverb, whose six numbers are time, pre-delay, coloration, damping, mix and crosstalk.
TEST_F(SoundHost, ALowPassedToneAndAReverbTailAsSet) {
    const CommandResult r = Host(
        "at 0 voice 0 tone 4000 1 pcm lpf=1000 mix=1,0\n"
        "at 0 reverb 1.0 0.02 0.5 0 1 0\n"
        "at 0 voice 1 tone 700 0.5 pcm mix=0,0 auxa=0.5\n"
        "run 2.5\n",
        "--wav " + (m_dir / "tv.wav"));
    ASSERT_EQ(r.status, 0) << r.err;
    const Probe tv = RunProbe(m_dir / "tv.wav", "--tone 4000 --window 10");
    // The expected level is worked out from the coefficients AXGetLpfCoefs gives for the same
    // corner, so the test follows the library's rounding and not an ideal 1000 Hz filter.
    u16 a0 = 0, b0 = 0;
    AXGetLpfCoefs(1000, &a0, &b0);
    // The tone's angle per sample at 32000 Hz: 2 * pi * 4000 / 32000 = pi / 4.
    const double w = 2 * 3.14159265358979323846 * 4000 / 32000;
    // The gain of a one-pole filter y[n] = a0 * x[n] + b0 * y[n-1] at angle w is a0 / |1 - b0 *
    // e^(-jw)|; hypot takes the size of that denominator from its real and imaginary parts.
    // Dividing by 32768 turns the fixed-point coefficients into fractions.
    const double response =
        20 * std::log10((a0 / 32768.0) / std::hypot(1 - b0 / 32768.0 * std::cos(w), b0 / 32768.0 * std::sin(w)));
    ExpectAll(tv.Levels("tone 4000 0", 0.1, 0.85), response, 0.1, "the low-passed tone");
    // The right side holds only the reverb: after the tone it falls 60 dB a second.
    const auto& rms = tv.series.at("rms 1");
    // The slope is fitted from 0.7 s, after the 0.5 s tone and the 20 ms pre-delay have passed, so
    // only the dying tail is measured. A reverb time of 1.0 s means a fall of 60 dB in one second.
    std::vector<double> t, db;
    for (const auto& [at, level] : rms)
        if (at >= 0.7 && at <= 2.0) t.push_back(at), db.push_back(level);
    EXPECT_NEAR(sound_measure::SlopeDbPerSecond(t, db), -60.0, 12.0);
    // Nothing before the pre-delay (20 ms), then the reverb.
    ExpectAllBelow(tv.Levels("rms 1", 0.0, 0.015), -90, "before the pre-delay");
    // The two spans end 5 ms before and begin 5 ms after the pre-delay, so levels right at its
    // edge are not judged.
    const std::vector<double> after = tv.Levels("rms 1", 0.025, 0.035);
    ASSERT_FALSE(after.empty());
    EXPECT_GT(after[0], -30.0);
}

TEST(SoundScript, BadLinesAreNamedWithFileAndLine) {
    // Several cases sit just past a limit: voice 96 where 95 is the last, remote 4 where 3 is the
    // last, and a length of 0 where it must be above 0.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"voice 0 tone 1000 1 pcm", "expected 'at SECONDS voice|stop|reverb ...' or 'run SECONDS'"},
        {"at x voice 0 tone 1000 1 pcm", "expected 'at SECONDS voice|stop|reverb ...' or 'run SECONDS'"},
        {"at 0 voice 96 tone 1000 1 pcm", "'voice' takes N tone HZ SECONDS pcm|adpcm [options] with N from 0 to 95"},
        {"at 0 voice 0 tone 1000 1 mp3", "'voice' takes N tone HZ SECONDS pcm|adpcm [options] with N from 0 to 95"},
        {"at 0 voice 0 tone 20000 1 pcm", "the tone's frequency lies between 0 and 16000 Hz"},
        {"at 0 voice 0 tone 1000 0 pcm", "the tone lasts from above 0 to 60 seconds"},
        {"at 0 voice 0 tone 1000 1 pcm mix=2", "mix= takes L,R gains from 0 to 1.99"},
        {"at 0 voice 0 tone 1000 1 pcm remote=4", "remote= takes a remote from 0 to 3"},
        {"at 0 voice 0 tone 1000 1 pcm lpf=0", "lpf= takes a corner from 1 to 16000 Hz"},
        {"at 0 voice 0 tone 1000 1 pcm ratio=x", "ratio= takes a number, not 'x'"},
        {"at 0 voice 0 tone 1000 1 pcm echo", "unknown voice option 'echo' (loop, ratio=, mix=, lpf=, auxa=, remote=)"},
        {"at 0 stop", "'stop' takes a voice from 0 to 95"},
        {"at 0 reverb 1 2 3", "'reverb' takes TIME PREDELAY COLORATION DAMPING MIX CROSSTALK, or off"},
        {"at 0 reverb 1 0 0 0 1 x", "'reverb' takes six numbers, not 'x'"},
        {"at 0 sing", "unknown instruction 'sing' (voice, stop, reverb)"},
        {"run 0", "'run' takes seconds from above 0 to 3600"},
    };
    for (const auto& c : cases) {
        sound_script::Script script;
        std::string error;
        EXPECT_FALSE(sound_script::Parse(std::string("# one\n") + c.line + "\nrun 1\n", "s.txt", script, error)) << c.line;
        EXPECT_EQ(error, std::string("s.txt:2: ") + c.message) << c.line;
    }
    sound_script::Script script;
    std::string error;
    // A missing run line belongs to the script as a whole, so the message carries the file name
    // without a line number.
    EXPECT_FALSE(sound_script::Parse("at 0 stop 1\n", "s.txt", script, error));
    EXPECT_EQ(error, "s.txt: no 'run SECONDS' line");
}

TEST(SoundScript, EventsComeByTimeWithTheirOptions) {
    sound_script::Script script;
    std::string error;
    // The stop at 0.5 s is written first but must come last, and the two events at 0.25 s keep the
    // order they were written in. An event may also follow the run line, and a comment may end a
    // line.
    ASSERT_TRUE(sound_script::Parse("at 0.5 stop 3\nrun 2 # end\nat 0.25 voice 3 tone 440 1 adpcm loop ratio=0.5 "
                                    "mix=0.25,1 lpf=2000 auxa=0.5 remote=2\nat 0.25 reverb off\n",
                                    "s.txt", script, error))
        << error;
    EXPECT_EQ(script.seconds, 2.0);
    ASSERT_EQ(script.events.size(), 3u);
    const sound_script::Event& v = script.events[0];
    EXPECT_EQ(v.kind, sound_script::Event::VOICE);
    // Event times are counted in samples at 32000 Hz: 0.25 s is 8000, and the stop at 0.5 s is
    // 16000.
    EXPECT_EQ(v.at, 8000u);
    EXPECT_EQ(v.voice, 3);
    EXPECT_TRUE(v.adpcm && v.loop);
    EXPECT_EQ(v.ratio, 0.5);
    EXPECT_EQ(v.gainL, 0.25);
    EXPECT_EQ(v.gainR, 1.0);
    EXPECT_EQ(v.lpf, 2000);
    EXPECT_EQ(v.auxA, 0.5);
    EXPECT_EQ(v.remote, 2);
    EXPECT_EQ(script.events[1].kind, sound_script::Event::REVERB_OFF);
    EXPECT_EQ(script.events[2].kind, sound_script::Event::STOP);
    EXPECT_EQ(script.events[2].at, 16000u);
}

TEST_F(SoundHost, ABadScriptStopsTheToolWithItsLine) {
    const CommandResult r = Host("# one\nat 0 sing\nrun 1\n", "--wav " + (m_dir / "x.wav"));
    EXPECT_EQ(r.status, 2);
    // The message names the script by the path given on the command line, with the line counted
    // from 1.
    EXPECT_EQ(r.err, "fctool sound host: " + (m_dir / "s.txt") + ":2: unknown instruction 'sing' (voice, stop, reverb)\n");
}

}  // namespace
