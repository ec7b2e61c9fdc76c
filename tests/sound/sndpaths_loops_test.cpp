#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/sound/sndpaths_support.h"

namespace {

constexpr _SND_tdstToolFormat kOut = {SND_C_TOOL_DATA_S16, 2, 32000};

class SndPathsLoops : public SndPathsTest {
protected:
    LoopingPath* Loop(const SND_tdhToolResource& resource, _SoundParam* params = nullptr) {
        LoopingPath* path = nullptr;
        EXPECT_EQ(Create_LoopingPath(&path, kOut, resource, params, nullptr), 0);
        return Keep(path);
    }
    // Pulls the path's last tool for the frames, 512 at a time.
    static std::vector<int16_t> Play(LoopingPath& path, uint32_t frames, std::vector<int32_t>* statuses = nullptr) {
        std::vector<int16_t> out;
        for (uint32_t at = 0; at < frames; at += 512) {
            const Pulled p = PullFrames(*path.GetLastTool(0), 512, &out);
            if (statuses) statuses->push_back(p.status);
        }
        return out;
    }
};

// The largest jump of the left channel's second difference: a sine of 1000 Hz peaking at 16000
// moves by about 620; a gap or a click by thousands.
int LargestKink(const std::vector<int16_t>& stereo) {
    int worst = 0;
    for (size_t i = 2 * 2; i < stereo.size(); i += 2) {
        const int d = stereo[i] - 2 * stereo[i - 2] + stereo[i - 4];
        worst = std::max(worst, std::abs(d));
    }
    return worst;
}

// The left channel's level (dB below full scale) over each 0.05 s.
std::vector<double> Levels(const std::vector<int16_t>& stereo) {
    std::vector<double> levels;
    constexpr size_t kWindow = 1600;
    for (size_t at = 0; at + 2 * kWindow <= stereo.size(); at += 2 * kWindow) {
        double sum = 0;
        for (size_t i = 0; i < kWindow; ++i) sum += double(stereo[at + 2 * i]) * stereo[at + 2 * i];
        levels.push_back(10 * std::log10(sum / kWindow / (32768.0 * 32768.0) + 1e-12));
    }
    return levels;
}

TEST_F(SndPathsLoops, LoopedSamplesPlayOnWithoutASeam) {
    // A 1000 Hz tone: 0.25 s of attack, then a loop part of 0.5 s (500 whole periods), so that a
    // seamless loop is one unbroken sine.
    struct Case {
        const char* name;
        uint32_t compression;
        uint32_t channels;
        bool streamed;
        uint32_t head;
    } cases[] = {
        {"PCM in memory", 1, 1, false, 0},    {"IMA in memory", 3, 1, false, 0},  {"IMA stereo streamed", 3, 2, true, 0},
        {"Vorbis in memory", 4, 1, false, 0}, {"Vorbis streamed", 4, 2, true, 0}, {"PCM zero latency", 1, 1, true, 4000},
    };
    for (const Case& c : cases) {
        const sample_writer::Encoded e =
            sample_writer::EncodeSample(Sine(1000, 24000, c.channels), c.channels, 32000, c.compression, 8000);
        ASSERT_FALSE(e.bytes.empty()) << c.name;
        LoopingPath* path = Loop(Sample(e, c.compression, c.channels, c.streamed, c.head));
        ASSERT_NE(path, nullptr) << c.name;
        std::vector<int32_t> statuses;
        const std::vector<int16_t> out = Play(*path, 32000 * 2, &statuses);  // 2 s: three and a half passes of the loop part
        EXPECT_TRUE(path->IsInLoop()) << c.name;
        EXPECT_FALSE(path->IsDone()) << c.name;
        for (int32_t status : statuses)
            EXPECT_TRUE(status == SND_C_TOOL_DATA || status == SND_C_TOOL_END_APPROACHING) << c.name << " " << status;
        EXPECT_LT(LargestKink(out), 2000) << c.name;
        const std::vector<double> levels = Levels(out);
        const double expected = 20 * std::log10(16000.0 / 32768.0 / std::sqrt(2.0));
        for (size_t i = 1; i < levels.size(); ++i) EXPECT_NEAR(levels[i], expected, 0.5) << c.name << " window " << i;
    }
}

TEST_F(SndPathsLoops, PositionsCountFromTheStartOfTheAttack) {
    // 4 s at 32000 Hz, the loop point at 1.5 s.
    const sample_writer::Encoded e = sample_writer::EncodeSample(Sine(500, 128000), 1, 32000, 1, 48000);
    LoopingPath* path = Loop(Sample(e, 1, 1));
    ASSERT_NE(path, nullptr);
    EXPECT_FLOAT_EQ(path->GetAttackDuration(), 1.5f);
    Play(*path, 48000 + 16 * 512);
    ASSERT_TRUE(path->IsInLoop());
    const float oneShot = path->GetOneShotPath()->GetPos();
    EXPECT_FLOAT_EQ(path->GetPos(), oneShot + 1.5f);
    path->SetPos(3 * SND_C_REAL_ONE);
    // 0x30000 became 0x18000: 1.5 s into the loop part, heard a latency later.
    EXPECT_FLOAT_EQ(path->GetOneShotPath()->GetPos(), 1.5f - 0.25f);
    EXPECT_FLOAT_EQ(path->GetPos(), 2.75f);
    EXPECT_EQ(path->GetTransition()->GetPos(), -1.0f);
}

TEST_F(SndPathsLoops, ALoopPointAtTheStartNeverShiftsPositions) {
    const sample_writer::Encoded e = sample_writer::EncodeSample(Sine(500, 16000), 1, 32000, 1, 0);
    LoopingPath* path = Loop(Sample(e, 1, 1));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetAttackSourceFormat().ulDataSize, 0u);
    // 0.5 s: what is heard is what has been pulled less the latency (0.25 s), round the loop; just
    // after the loop has gone round in what is pulled, the end of the pass before.
    size_t pulled = 0;
    for (int pass = 0; pass < 4; ++pass) {
        pulled += Play(*path, 12000).size() / 2;
        EXPECT_NEAR(path->GetPos(), std::fmod(pulled / 32000.0 - 0.25, 0.5), 1e-4) << pass;
    }
    EXPECT_TRUE(path->IsInLoop());
}

void CountEnd(void* pv) { ++*static_cast<int*>(pv); }

TEST_F(SndPathsLoops, AFadeOnALoopChangesNothing) {
    const sample_writer::Encoded e = sample_writer::EncodeSample(Sine(500, 16000), 1, 32000, 1, 4000);
    LoopingPath* path = Loop(Sample(e, 1, 1));
    ASSERT_NE(path, nullptr);
    int ends = 0;
    path->StartFade(SND_C_REAL_ONE / 10, SND_E_FADE_LINEAR, -96 * SND_C_REAL_ONE, CountEnd, &ends);
    const std::vector<int16_t> out = Play(*path, 32000);
    EXPECT_EQ(ends, 0);
    SND_tdstFadeInfo_ fade;
    static_cast<OneShotSAMPLEPath*>(path->GetOneShotPath())->GetFadeInfos(&fade);
    EXPECT_EQ(fade.bRunning, 0);
    EXPECT_GT(*std::max_element(out.end() - 1000, out.end()), 15000);
}

TEST_F(SndPathsLoops, ALoopPointOutsideTheDataMakesNoPath) {
    const sample_writer::Encoded e = sample_writer::EncodeSample(Sine(500, 1000), 1, 32000, 1, 500);
    const SND_tdhToolResource resource = Sample(e, 1, 1, false, 0, 32000, 5000);
    LoopingPath* path = nullptr;
    Take();
    EXPECT_EQ(Create_LoopingPath(&path, kOut, resource, nullptr, nullptr), -1);
    EXPECT_EQ(path, nullptr);
    char text[96];
    std::snprintf(text, sizeof text, "Loop point of resource 0x%x lies outside its data.", resource->ulId);
    EXPECT_EQ(Take(), Report(13, text));
}

TEST_F(SndPathsLoops, ALoopPartThatCannotStartAgainEndsTheLoop) {
    // The streamed loop part's stream is refused at the re-arm (no stream left): the loop ends
    // once the part that played is over, with the message, and the transition tool is never
    // handed a missing tool.
    const sample_writer::Encoded e = sample_writer::EncodeSample(Sine(1000, 8000, 1), 1, 32000, 1, 2000);
    LoopingPath* path = Loop(Sample(e, 1, 1, true));
    ASSERT_NE(path, nullptr);
    SND_fn_vSetNumberOfStreams(0);
    Take();
    std::vector<int32_t> statuses;
    const std::vector<int16_t> out = Play(*path, 32000, &statuses);
    EXPECT_TRUE(path->IsDone());
    EXPECT_EQ(path->GetTransition()->GetChild(), nullptr);
    EXPECT_EQ(path->GetOneShotPath()->GetLastTool(0), nullptr);
    EXPECT_EQ(out.size(), 2u * 2000u);  // the attack only
    EXPECT_EQ(statuses.back(), SND_C_TOOL_FINISHED);
    EXPECT_EQ(Count(Take(), "Too Many Streaming ::SStream"), 1);
}

TEST_F(SndPathsLoops, AStreamedLoopNeverWaitsOnTheDisc) {
    // The loop part's stream opens inside the pull; its reads go to the stream service. With the
    // disc held, the pull answers at once without data and the loop goes on once the reads land.
    const sample_writer::Encoded e = sample_writer::EncodeSample(Sine(1000, 24000, 2), 2, 32000, 3, 8000);
    LoopingPath* path = Loop(Sample(e, 3, 2, true));
    ASSERT_NE(path, nullptr);
    Play(*path, 8000 + 4096);
    DVDHostSetReadSpeed(1.0e6, nullptr);
    std::vector<int32_t> statuses;
    Play(*path, 32000, &statuses);
    EXPECT_NE(std::count(statuses.begin(), statuses.end(), SND_C_TOOL_NOT_READY), 0);
    DVDHostSetReadSpeed(0.0, nullptr);
    OSHostAdvanceTime(OSSecondsToTicks(10));
    statuses.clear();
    const std::vector<int16_t> out = Play(*path, 32000, &statuses);
    EXPECT_FALSE(path->IsDone());
    EXPECT_NE(statuses.back(), SND_C_TOOL_NOT_READY);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 15000);
}

}  // namespace
