// fctool sound music on the demo disc: the traces of the load at bar 64 and of the change at bar
// 128, skips and the cool-down style from given frames, the options refused, and the music it
// writes beating every 0.46875 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/random.h"
#include "sound/game/musicmgr.h"
#include "tests/support/test_support.h"
#include "tools/lib/wav_reader.h"

namespace {

const std::string kMusic = std::string(FC_FCTOOL) + " sound music --disc ";

// What the run printed: the frames of the beat lines and of the bar lines, and the ">> " trace
// lines. A trace is printed during its frame's update, before that frame's beat line: a trace of a
// bar's frame has that bar's line next.
struct Output {
    std::vector<long> beats, bars;
    std::vector<std::string> traces;
    std::vector<int> barsBefore;  // bar lines before the trace
    std::vector<int> barNext;     // the number of the bar whose line comes next, 0 when a beat's comes
};

Output Parse(const std::string& out) {
    Output run;
    std::istringstream in(out);
    size_t pending = 0;  // traces waiting for the next beat line
    for (std::string line; std::getline(in, line);) {
        long frame = 0;
        char kind[16] = {};
        if (line.compare(0, 6, "frame ") == 0 && std::sscanf(line.c_str(), "frame %ld beat%15s", &frame, kind) >= 1) {
            run.beats.push_back(frame);
            const bool bar = std::string(kind) == "bar";
            if (bar) run.bars.push_back(frame);
            for (; pending < run.traces.size(); ++pending)
                run.barNext.push_back(bar ? static_cast<int>(run.bars.size()) : 0);
        }
        const size_t at = line.find(">> ");
        if (at != std::string::npos) {
            run.traces.push_back(line.substr(at));
            run.barsBefore.push_back(static_cast<int>(run.bars.size()));
        }
    }
    run.barNext.resize(run.traces.size(), 0);
    return run;
}

// The title of a slot of the play list drawn from the state, after the lists of the styles before.
std::string SlotTitle(unsigned int state, const std::vector<unsigned int>& styles, unsigned int slot) {
    FM_giXn_1 = state;
    for (const unsigned int style : styles) CSongMgr::CreatePlayList(style);
    return CQVZMusicMgr::szGetSongTitle(styles.back(), CSongMgr::m_uiPlayList[slot]);
}

TEST(WorkoutMusicTool, MusicLoadsTheNextSongAtBar64AndPlaysItAtBar128) {
    const CommandResult r = RunCommand(kMusic + DemoDiscPath() + " --frames 14500 --state 77");
    ASSERT_EQ(r.status, 0) << r.err;
    const Output run = Parse(r.out);
    ASSERT_FALSE(run.beats.empty());
    EXPECT_EQ(run.beats[0], 28);
    EXPECT_EQ(run.bars.size(), 128u);
    ASSERT_EQ(run.traces.size(), 2u) << r.out.substr(0, 4000);
    EXPECT_EQ(run.traces[0], ">> Loading song " + SlotTitle(77, {1}, 1));
    EXPECT_EQ(run.barNext[0], 64);
    EXPECT_EQ(run.traces[1], ">> Playing song " + SlotTitle(77, {1}, 1));
    EXPECT_EQ(run.barNext[1], 128);
    EXPECT_NE(r.out.find("LoadLine 1 PlayLine 0\n"), std::string::npos);
    EXPECT_EQ(r.out.find("loading failed"), std::string::npos);
    EXPECT_EQ(r.out.find("not found"), std::string::npos);
}

TEST(WorkoutMusicTool, MusicSkipsAndSwitchesToTheCoolDownAtTheirFrames) {
    const CommandResult r =
        RunCommand(kMusic + DemoDiscPath() + " --frames 1500 --state 77 --skip 300:previous --cooldown 900");
    ASSERT_EQ(r.status, 0) << r.err;
    const Output run = Parse(r.out);
    ASSERT_EQ(run.traces.size(), 4u) << r.out.substr(0, 4000);
    EXPECT_EQ(run.traces[0], ">> Loading song " + SlotTitle(77, {1}, 31));
    EXPECT_EQ(run.traces[1], ">> Playing song " + SlotTitle(77, {1}, 31));
    EXPECT_EQ(run.barNext[1] - run.barsBefore[0], 2) << "on the second bar after the skip";
    EXPECT_EQ(run.traces[2], ">> Loading song " + SlotTitle(77, {1, 2}, 0));
    EXPECT_EQ(run.traces[3], ">> Playing song " + SlotTitle(77, {1, 2}, 0));
}

TEST(WorkoutMusicTool, MusicRefusesBadOptions) {
    for (const char* bad : {"--frames 0", "--frames x", "--skip 0", "--skip 10:next", "--state 0x40000000",
                            "--cooldown", "--style", "extra"}) {
        const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " sound music " + bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("usage: fctool sound music"), std::string::npos) << bad;
    }
    const CommandResult r = RunCommand(std::string(FC_FCTOOL) + " sound music --style 3");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Invalid Sylte Idx"), std::string::npos) << r.err;
}

// Onsets (a rise of 6 dB over 10 ms) of the music written: the songs strike on every beat and
// between beats, so each lies a whole number of half beats from the first, and the half beat fitted
// to them over about 19 s is 0.46875 / 2 s.
TEST(WorkoutMusicTool, TheMusicWrittenBeatsEvery0_46875Seconds) {
    TempDir dir;
    const std::string wav = dir / "music.wav";
    const CommandResult r = RunCommand(kMusic + DemoDiscPath() + " --frames 1260 --state 77 --wav " + wav);
    ASSERT_EQ(r.status, 0) << r.err;
    WavSound sound;
    std::string error;
    ASSERT_TRUE(ReadWavFile(wav, sound, error)) << error;
    ASSERT_EQ(sound.rate, 32000u);
    const size_t window = sound.rate / 100;
    std::vector<double> levels;
    for (size_t at = 0; (at + window) * sound.channels <= sound.samples.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += std::pow(sound.samples[i * sound.channels], 2);
        levels.push_back(10 * std::log10(sum / window / (32768.0 * 32768.0) + 1e-12));
    }
    ASSERT_GT(levels.size(), 2000u);
    std::vector<double> onsets;
    for (size_t i = 200; i < levels.size(); ++i)
        if (levels[i] - levels[i - 1] > 6 && (onsets.empty() || i * 0.01 - onsets.back() > 0.2))
            onsets.push_back(i * 0.01);
    ASSERT_GT(onsets.size(), 30u);
    const double half = 0.46875 / 2;
    std::vector<double> steps;
    for (const double t : onsets) {
        steps.push_back(std::round((t - onsets[0]) / half));
        EXPECT_NEAR(t - onsets[0], steps.back() * half, 0.02) << "an onset at " << t << " s off the half beats";
    }
    double meanStep = 0, meanTime = 0;
    for (size_t i = 0; i < onsets.size(); ++i) {
        meanStep += steps[i] / onsets.size();
        meanTime += onsets[i] / onsets.size();
    }
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < onsets.size(); ++i) {
        covariance += (steps[i] - meanStep) * (onsets[i] - meanTime);
        variance += (steps[i] - meanStep) * (steps[i] - meanStep);
    }
    EXPECT_NEAR(2 * covariance / variance, 0.46875, 0.001) << "the beat fitted";
    EXPECT_GT(onsets.back() - onsets[0], 15.0);
}

}  // namespace
