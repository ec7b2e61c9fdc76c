/*
 * Checks one-shot paths, which play a sample or a silence once, and the rule by which a path
 * counts as done. Create_OneShotPath either returns 0 with a path or returns -1 and leaves the
 * pointer null; where a refusal or a clamp is reported, Take collects the text. Playback is driven
 * by pulling blocks of 512 frames from the path's last tool until IsDone. Re-arming goes through
 * PreSetResource, which prepares a source, and then SetResource, which puts it to use. The last
 * test replaces the tools with a stub path to isolate IsDone.
 */
#include <gtest/gtest.h>

#include "tests/sound/sndpaths_support.h"

namespace sndpaths_paths_test {

namespace {

using SndPathsPaths = SndPathsTest;

constexpr _SND_tdstToolFormat kOut = {SND_C_TOOL_DATA_S16, 2, 32000};

TEST_F(SndPathsPaths, OnlySamplesAndSilencesMakeAOneShotPath) {
    for (uint32_t kind : {2u, 3u, 4u, 5u, 7u}) {
        // The kind is added to the id, so each round has its own resource: kind 2 gets 0x20000102.
        const SND_tdhToolResource resource = Resource(so::ContainerResource(0x20000100u + kind, kind, {}));
        OneShotPath* path = nullptr;
        _SoundParam params = Params();
        EXPECT_EQ(Create_OneShotPath(&path, {}, &kOut, resource, &params, nullptr), -1) << kind;
        EXPECT_EQ(path, nullptr) << kind;
    }
    OneShotPath* path = nullptr;
    // An empty resource handle is refused as well, with no parameters given.
    EXPECT_EQ(Create_OneShotPath(&path, {}, &kOut, SND_tdhToolResource(), nullptr, nullptr), -1);
}

TEST_F(SndPathsPaths, ASilenceCountsItsTimeAndIgnoresItsParameters) {
    const SND_tdhToolResource resource = Resource(so::SilenceResource(0x20000101u, 0.1f));
    OneShotPath* path = nullptr;
    // A volume of -20 dB and a pan of 0 would show in the gains if a silence applied them; both
    // sides still read 1.0 below.
    _SoundParam params = Params(1.0, -20.0, 0);
    ASSERT_EQ(Create_OneShotPath(&path, {}, &kOut, resource, &params, nullptr), 0);
    Keep(path);
    SndReal l = 0, r = 0;
    path->GetFinalVolume(l, r, 0);
    EXPECT_EQ(l, SND_C_REAL_ONE);
    EXPECT_EQ(r, SND_C_REAL_ONE);
    CTool* last = path->GetLastTool(0);
    ASSERT_NE(last, nullptr);
    // The count is capped at 20 in the loop below, so a path that never ends fails the size check
    // instead of hanging. At 32000 Hz, 0.1 s is 3200 frames, or 6.25 blocks of 512.
    std::vector<int32_t> statuses;
    while (!path->IsDone() && statuses.size() < 20) statuses.push_back(PullFrames(*last, 512).status);
    // 3200 frames: six blocks of silence, the end near in one of them, then the end.
    EXPECT_EQ(statuses.size(), 7u);
    EXPECT_EQ(statuses.back(), SND_C_TOOL_SILENT_END);
    // The position is -2 once the path has ended, as for a branch whose source is over.
    EXPECT_EQ(path->GetPos(), -2.0f);
}

TEST_F(SndPathsPaths, ASilenceOfNoFramesIsNotPlayed) {
    // 0.00001 s at 32000 Hz is 0.32 of a frame, which comes to no whole frame.
    const SND_tdhToolResource resource = Resource(so::SilenceResource(0x20000102u, 0.00001f));
    OneShotPath* path = nullptr;
    EXPECT_EQ(Create_OneShotPath(&path, {}, &kOut, resource, nullptr, nullptr), -1);
    EXPECT_EQ(path, nullptr);
}

TEST_F(SndPathsPaths, ASamplePlaysThroughItsChainOnce) {
    const sample_writer::Encoded pcm = sample_writer::EncodeSample(Sine(1000, 8000), 1, 32000, 1);
    const SND_tdhToolResource resource = Sample(pcm, 1, 1);
    OneShotPath* path = nullptr;
    _SoundParam params = Params(1.0, -6.0);
    ASSERT_EQ(Create_OneShotPath(&path, SourceOf(resource), &kOut, resource, &params, nullptr), 0);
    Keep(path);
    auto* sample = static_cast<OneShotSAMPLEPath*>(path);
    EXPECT_EQ(path->GetLastTool(0), sample->GetBranch()->GetEffectChain());
    // The limit of 40000 values lies well above the 16000 expected, so only a path that fails to
    // end can reach it.
    std::vector<int16_t> out;
    while (!path->IsDone() && out.size() < 40000) PullFrames(*path->GetLastTool(0), 512, &out);
    // Each mono frame becomes two values. The last block is short, 8000 being 15 blocks of 512 and
    // 320 frames more, and it must not be padded.
    EXPECT_EQ(out.size(), 2u * 8000u);
    int peak = 0;
    for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    // -6 dB is a factor of about 0.501, giving a peak near 8019, so the tolerance has to cover
    // more than fixed-point rounding.
    EXPECT_NEAR(peak, 16000 / 2, 200);  // -6 dB on both sides at the centre
}

TEST_F(SndPathsPaths, AStreamedSampleIsNeverPlayedFaster) {
    const sample_writer::Encoded pcm = sample_writer::EncodeSample(Sine(1000, 32000), 1, 32000, 1);
    const SND_tdhToolResource resource = Sample(pcm, 1, 1, true);
    OneShotPath* path = nullptr;
    // A pitch factor of 1.25 is above the 1.0 that a streamed sample may have.
    _SoundParam params = Params(1.25);
    Take();
    ASSERT_EQ(Create_OneShotPath(&path, SourceOf(resource), &kOut, resource, &params, nullptr), 0);
    Keep(path);
    char text[160];
    std::snprintf(text, sizeof text,
                  "Pitch factor cannot be greater than 1.0 for streamed resource 0x%x.\nPitch ratio will be clamp to 1.0)",
                  resource->ulId);
    EXPECT_EQ(Take(), Report(29, text));
    // The same parameters are reported again on a later update, not just at creation, and the
    // factor is clamped again.
    path->SetPublicSndParam(&params, 0);
    EXPECT_EQ(Take(), Report(29, text));
    // The shifter reads back 4096 for a factor of 1.0, so the clamp reached the tool and was not
    // merely announced.
    EXPECT_EQ(static_cast<OneShotSAMPLEPath*>(path)->GetBranch()->GetPitchShifter()->GetPitch(), 4096);
}

// The two resources hold the same samples but differ in storage, so the streamed source cannot
// simply be rewound and must be replaced by one in memory.
TEST_F(SndPathsPaths, ReArmingToAnotherStorageUsesThePreparedSource) {
    const sample_writer::Encoded pcm = sample_writer::EncodeSample(Sine(500, 4000), 1, 32000, 1);
    const SND_tdhToolResource streamed = Sample(pcm, 1, 1, true);
    const SND_tdhToolResource memory = Sample(pcm, 1, 1);
    OneShotPath* path = nullptr;
    ASSERT_EQ(Create_OneShotPath(&path, SourceOf(streamed), &kOut, streamed, nullptr, nullptr), 0);
    Keep(path);
    auto* sample = static_cast<OneShotSAMPLEPath*>(path);
    EXPECT_NE(dynamic_cast<SStream*>(sample->GetSource()), nullptr);
    ASSERT_TRUE(path->PreSetResource(SourceOf(memory), memory));
    // Fetched before SetResource, which takes the prepared source over and leaves GetNextSource
    // null.
    CSource* prepared = sample->GetNextSource();
    ASSERT_NE(prepared, nullptr);
    ASSERT_TRUE(path->SetResource(SourceOf(memory), memory));
    // The same pointer shows that the prepared source was moved into place, not built a second
    // time.
    EXPECT_EQ(sample->GetSource(), prepared);
    EXPECT_EQ(sample->GetNextSource(), nullptr);
    // The replaced source has given its stream back, so the swap does not use up one of the
    // limited streams.
    EXPECT_EQ(SStream::GetNbActiveStreams(), 0u);
    std::vector<int16_t> out;
    while (!path->IsDone() && out.size() < 40000) PullFrames(*path->GetLastTool(0), 512, &out);
    // The new source plays all its 4000 frames from the beginning, two values each.
    EXPECT_EQ(out.size(), 2u * 4000u);
}

TEST_F(SndPathsPaths, AStreamedSampleWithoutItsFileMakesNoPath) {
    // The sizes agree with each other, 4000 frames of 2 bytes making 8000, so only the absent file
    // can stop the path.
    so::SampleFormat format;
    format.dataBytes = 8000;
    format.frames = 4000;
    format.byteRate = 64000;
    const SND_tdhToolResource resource = Resource(so::ToolSampleResource(0x20000180u, 0x50000180u, format));
    OneShotPath* path = nullptr;
    Take();
    EXPECT_EQ(Create_OneShotPath(&path, SourceOf(resource), &kOut, resource, nullptr, nullptr), -1);
    EXPECT_EQ(path, nullptr);
    // Counted, not just searched for, so that the failure is reported once.
    EXPECT_EQ(Count(Take(), "50000180.bao cannot be read."), 1);
}

TEST_F(SndPathsPaths, ABadCompressionMakesNoPath) {
    const sample_writer::Encoded pcm = sample_writer::EncodeSample(Sine(500, 4000), 1, 32000, 1);
    // The data is encoded as PCM and only the declared compression is 2, so the refusal rests on
    // the type alone.
    const SND_tdhToolResource resource = Sample(pcm, 2, 1);
    OneShotPath* path = nullptr;
    Take();
    EXPECT_EQ(Create_OneShotPath(&path, SourceOf(resource), &kOut, resource, nullptr, nullptr), -1);
    EXPECT_EQ(Take(), Report(24, "compression type 2"));
}

// Two outputs whose last tools the test sets.
class TwoOutputs : public CPath {
public:
    // Declares two outputs to the base class, whose IsDone is what the test examines.
    TwoOutputs() : CPath(2) {}
    void Pause() const override {}
    void Resume() const override {}
    void SetPos(SndReal) override {}
    void StartFade(SndReal, _SND_tdeFadeType, SndReal, void (*)(void*), void*) override {}
    void InitFadeVolume(SndReal) override {}
    float GetPos() override { return -1.0f; }
    void GetFinalVolume(SndReal&, SndReal&, uint32_t) const override {}
    // The override that matters here: IsDone learns of each output's state through it. The index
    // must be below 2.
    CTool* GetLastTool(uint32_t i) const override { return tools[i]; }
    void SetPublicSndParam(_SoundParam*, uint32_t) override {}
    void SetUserEffectParams(const ZORVFXCHAININFO&, uint32_t) override {}
    void SetOccObstParams(const _SND_tdstOccObstParam*) override {}
    void GetFadeInfos(SND_tdstFadeInfo_*) override {}
    void SetFadeInfos(SND_tdstFadeInfo_*) override {}
    // Not owned by the path. A null entry is an output without a tool.
    CTool* tools[2] = {nullptr, nullptr};
};

TEST_F(SndPathsPaths, APathIsDoneAsSoonAsOneOutputIs) {
    ScriptedChild playing(1, 100000);
    TVirtualSample over;
    over.SetOutputFormat(kOut);
    over.SetInputFrequency(32000);
    // The sample lasts 100 frames, so the single pull of 512 below runs past its end and leaves
    // the tool done.
    _SND_tdstLoopSampleInfo info = {{0, 0, 100, 0}};
    ASSERT_EQ(over.SetLoopSampleInfo(info), 1);
    PullFrames(over, 512);
    ASSERT_TRUE(over.IsDone());
    // A null tool counts as not done, and one finished output is enough even when the other still
    // plays or has no tool.
    struct Case {
        CTool* first;
        CTool* second;
        bool done;
    } cases[] = {{nullptr, nullptr, false}, {&playing, nullptr, false}, {&playing, &over, true}, {nullptr, &over, true}};
    for (const Case& c : cases) {
        TwoOutputs path;
        path.tools[0] = c.first;
        path.tools[1] = c.second;
        EXPECT_EQ(path.IsDone(), c.done);
    }
    class NoOutputs : public TwoOutputs {
    public:
        // With the count at zero, the finished tool set below must not be consulted, and a path
        // without outputs is not done.
        NoOutputs() { m_ulNbOutputs = 0; }
    } none;
    none.tools[0] = &over;
    EXPECT_FALSE(none.IsDone());
}

}  // namespace

}  // namespace sndpaths_paths_test
