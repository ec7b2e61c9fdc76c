// The audio renderer: its pull into two planes, its one child, the one renderer, its answers,
// and the hardware stream tools' rings and statuses.
#include <gtest/gtest.h>

#include <vector>

#include "sound/engine/output/sndhwstream.h"
#include "tests/sound/sndgraph_support.h"
#include "tests/sound/sndoutput_support.h"

namespace sndoutput_renderer_test {

using namespace sndoutput;
using sndgraph::ScriptedTool;

namespace {

// Drives the fixture's renderer from both ends: scripted tools stand in for the mixing graph, and
// the tests read back what lands in the output planes or the stream rings. For the mix, a stereo
// tool is attached with AddChild and GetData pulls one block of 512 frames through it. Hardware
// streams are made from a source and a sample record, then reached by handle through the renderer
// or directly by tool pointer. Only one renderer can exist at a time, so the format test runs
// without the fixture.
class SndOutputRenderer : public Output {};

// A pull of one block into planes filled with 0x1234 beforehand.
std::vector<int16_t> Planes(RConsoleFamily& r) {
    // Left takes samples 0 to 511 and right 512 to 1023. The fill is neither silence nor a value
    // the scripted ramp gives, so a sample the pull leaves unwritten fails the comparison.
    std::vector<int16_t> out(1024, 0x1234);
    r.GetData(out.data(), 512);
    return out;
}

TEST_F(SndOutputRenderer, ThePullFillsTwoPlanesByTheMasterToolsStatus) {
    EXPECT_EQ(Planes(*Renderer()), std::vector<int16_t>(1024, 0)) << "no child";
    ScriptedTool master(sndgraph::kStereo);
    // The sign tells the plane and the size tells the frame: frame 5 is 105 on the left and -105
    // on the right, so swapped planes or shifted frames show up.
    master.sample = [](uint64_t i, uint32_t c) { return static_cast<int16_t>(c ? -100 - static_cast<int>(i) : 100 + i); };
    ASSERT_EQ(Renderer()->AddChild(&master), 0);
    // Both the status and the delivered count decide what sounds. Data with 100 frames gives 100
    // of sound and 412 zeros, while the silent statuses give zeros even when they deliver 512 or
    // 300 frames.
    const struct {
        int32_t status;
        int32_t deliver;
        uint32_t sounding;  // frames of sound in each plane
    } cases[] = {
        {SND_C_TOOL_DATA, 100, 100},          {SND_C_TOOL_END_OF_DATA, 512, 512}, {SND_C_TOOL_NOT_READY, 0, 0},
        {SND_C_TOOL_SILENCE, 512, 0},         {SND_C_TOOL_FINISHED, 0, 0},        {SND_C_TOOL_ERROR, 0, 0},
        {SND_C_TOOL_SILENT_END, 300, 0},
    };
    for (const auto& c : cases) {
        master.status = c.status;
        master.deliver = c.deliver;
        // Restarts the ramp, so frame 0 is 100 again in each case.
        master.position = 0;
        const std::vector<int16_t> out = Planes(*Renderer());
        for (uint32_t k = 0; k < 512; ++k) {
            const bool sound = k < c.sounding;
            ASSERT_EQ(out[k], sound ? 100 + static_cast<int>(k) : 0) << c.status << " left " << k;
            ASSERT_EQ(out[512 + k], sound ? -100 - static_cast<int>(k) : 0) << c.status << " right " << k;
        }
    }
    // The tool is a local, so it is detached before it goes out of scope.
    Renderer()->RemoveChild(0);
}

TEST_F(SndOutputRenderer, OneChildIdZeroAndOneRenderer) {
    ScriptedTool master(sndgraph::kStereo), mono(sndgraph::kMono), other(sndgraph::kStereo);
    // Tried while the place is still free, so the refusal is for the channel count; the stereo
    // tool refused below finds the place taken.
    EXPECT_EQ(Renderer()->AddChild(&mono), -1);
    EXPECT_EQ(Renderer()->AddChild(&master), 0);
    EXPECT_EQ(Renderer()->AddChild(&other), -1);
    // Id 1 was not given out: nothing is removed, and the child is still there for the next call
    // to remove.
    EXPECT_EQ(Renderer()->RemoveChild(1), 0);
    EXPECT_EQ(Renderer()->RemoveChild(0), 1);
    EXPECT_EQ(Renderer()->RemoveChild(0), 0);
    CAudioRenderer* second = nullptr;
    EXPECT_EQ(Create_RConsoleFamily(&second, SND_C_MIXER_FORMAT, nullptr), -1);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(Renderer()->SetOutputFormat(SND_C_MIXER_FORMAT), 0);
    EXPECT_EQ(SND_fn_pGetRenderer(), Renderer());
}

TEST(SndOutputRendererMaking, OnlyTheMixersFormatMakesARenderer) {
    // Each row differs in a single field from 1, 2, 32000, so one wrong field is enough for a
    // refusal.
    const _SND_tdstToolFormat refused[] = {{1, 1, 32000}, {3, 2, 32000}, {1, 2, 48000}, {0, 2, 32000}};
    for (const auto& f : refused) {
        CAudioRenderer* r = nullptr;
        EXPECT_EQ(Create_RConsoleFamily(&r, f, nullptr), -1) << f.ulDataType << " " << f.ulChannels << " " << f.ulFrequency;
        EXPECT_EQ(SND_fn_pGetRenderer(), nullptr);
    }
}

TEST_F(SndOutputRenderer, AnswersTheManagersQuestions) {
    RConsoleFamily& r = *Renderer();
    EXPECT_EQ(r.GetLatency(), 16384);
    EXPECT_EQ(r.GetMaxLatency(), 16384);
    EXPECT_EQ(r.GetMaxAudibleVoices(), 32u);
    _tdstHwModuleInfo* modules = nullptr;
    uint32_t count = 0;
    r.GetHwModuleInfo(&modules, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(modules[0].ulMaxVoices, 32u);
    EXPECT_EQ(modules[1].ulMaxVoices, 4u);
    const int32_t angles[] = {0, 2, 2, 5, 5, 0};
    for (int s = 0; s < 6; ++s) EXPECT_EQ(r.GetSpeakerBusAngle(static_cast<_tdeSpeaker>(s)), angles[s]) << s;
    EXPECT_TRUE(r.IsHWOccObstSupported());
    EXPECT_FALSE(r.IsHWUserEffectsSupported());
    EXPECT_TRUE(r.IsHWStreamToolSupported());
    EXPECT_EQ(r.GetHwModuleIdHWStreamTool(), 1u);
    EXPECT_EQ(r.GetAudioModeForTool(), SND_E_AUDIO_STEREO);
    EXPECT_EQ(r.GetPositionFormatForRenderer(), SND_E_POSITION_PAN);
    EXPECT_FALSE(r.IsAudioModeHWSupported(SND_E_AUDIO_2));
    EXPECT_FALSE(r.SetAudioModeHW(SND_E_AUDIO_MONO)) << "the console is stereo";
    // Taking surround changes the position format and the tool mode, so the stereo answers have to
    // be checked before this call.
    EXPECT_TRUE(r.SetAudioModeHW(SND_E_AUDIO_SURROUND));
    EXPECT_EQ(r.GetPositionFormatForRenderer(), SND_E_POSITION_PAN_SURROUND);
    EXPECT_EQ(r.GetAudioModeForTool(), SND_E_AUDIO_SURROUND);
    EXPECT_EQ(r.TestASyncLoadResBinary(nullptr), 3);
}

// A stereo stream tool over a scripted source.
struct Stream {
    ScriptedTool source{sndgraph::kStereo};
    HwRecord res{Mono(1000)};
    void* handle = nullptr;
    CHWStreamToolCommon* tool = nullptr;
    explicit Stream(RConsoleFamily& r) {
        // Left runs from 1 to 30000 and right from -1 to -30000. The modulo keeps both within 16
        // bits, and no value is zero, so sound can't be mistaken for silence.
        source.sample = [](uint64_t i, uint32_t c) { return static_cast<int16_t>(c ? -1 - static_cast<int>(i % 30000) : 1 + i % 30000); };
        ZORVFXCHAININFO chain;
        // The tool pulls from this object's own source, so a Stream must stay in place for as long
        // as its tool is processed.
        handle = r.GetNewHWStreamTool(&source, res.res, 0, 0, Param(), chain);
        tool = r.GetHWStreamTool(handle);
    }
};

TEST_F(SndOutputRenderer, AStereoStreamWritesEachHalfABlockAtATimeAndWrapsAfterEight) {
    Stream s(*Renderer());
    ASSERT_NE(s.tool, nullptr);
    NVoice* v = s.tool->GetVoice();
    ASSERT_TRUE(v->IsPair());
    const uint32_t start = v->GetStartAddress();
    const auto* ring = static_cast<const int16_t*>(OSPhysicalToCached(start));
    _SND_tdstToolBufferSample request{};
    for (uint32_t block = 0; block < 9; ++block) {
        // Addresses count bytes: 512 samples of 2 bytes move the address by 1024 in each half.
        // Block 8 is back at the start and overwrites block 0.
        EXPECT_EQ(s.tool->GetHWWriteAddress(), start + (block % 8) * 1024) << block;
        // The order matters: the request first gets the tool's buffer, the source fills it, and
        // only then can the copy split it into the two halves of the ring.
        s.tool->SetToolDataBuffer(request);
        uint32_t count = 0;
        s.source.GetDataSample(&request, &count, nullptr);
        ASSERT_TRUE(s.tool->CopyToolDataBufferInHWBuffer());
        const uint32_t at = (block % 8) * 512;
        for (uint32_t k = 0; k < 512; k += 97) {
            ASSERT_EQ(ring[at + k], 1 + static_cast<int>((block * 512 + k) % 30000)) << block << " " << k;
            // The right half begins 4096 samples in, which is 8 blocks of 512.
            ASSERT_EQ(ring[4096 + at + k], -1 - static_cast<int>((block * 512 + k) % 30000)) << block << " " << k;
        }
    }
    EXPECT_EQ(s.tool->GetHWWriteAddress(), start + 1024);
    EXPECT_TRUE(Renderer()->RemoveHWStreamTool(s.handle));
    EXPECT_FALSE(Renderer()->RemoveHWStreamTool(s.handle));
}

TEST_F(SndOutputRenderer, AStreamEndingOnItsFirstBlockStartsAtOnceAndStopsRoundTheRing) {
    Stream s(*Renderer());
    ASSERT_NE(s.tool, nullptr);
    EXPECT_EQ(s.tool->GetStatus(), SND_E_HWSTREAM_PREPARED);
    EXPECT_TRUE(s.tool->GetVoice()->IsPaused());
    // The source ends with 100 of the 512 frames asked for, so the end falls inside the first
    // block.
    s.source.status = SND_C_TOOL_END_OF_DATA;
    s.source.deliver = 100;
    ASSERT_TRUE(s.tool->Process());
    EXPECT_EQ(s.tool->GetStatus(), SND_E_HWSTREAM_ENDING);
    EXPECT_FALSE(s.tool->GetVoice()->IsPaused()) << "started on its first block";
    EXPECT_EQ(s.source.pulls, 1);
    // A stereo block is 2048 bytes over both halves. The position is three blocks on after a
    // single pull, so two of them did not come from the source.
    EXPECT_EQ(s.tool->GetWritePos(), 3u * 2048);
    int calls = 0;
    // The voice moves on only as the mix runs, so mixing and processing alternate. The limit of
    // 200 ends the loop if the stream never stops.
    while (s.tool->GetStatus() != SND_E_HWSTREAM_STOPPED && calls < 200) {
        Mix(4);
        ASSERT_TRUE(s.tool->Process());
        ++calls;
    }
    EXPECT_EQ(s.tool->GetStatus(), SND_E_HWSTREAM_STOPPED);
    EXPECT_EQ(s.source.pulls, 1) << "an ending stream pulls nothing more";
    // Stopped once the voice has played the block with the end (the first 1024 bytes of each
    // half), and soon after.
    const uint32_t played = s.tool->GetVoice()->GetCurrentAddress() - s.tool->GetVoice()->GetStartAddress();
    EXPECT_GE(played, 1024u);
    // Three blocks of 1024 bytes in one half match the write position above, so the voice stops
    // before it runs past what was written.
    EXPECT_LT(played, 3u * 1024);
    EXPECT_LT(calls, 60);
}

TEST_F(SndOutputRenderer, ARemovedStreamToolsHandleNamesNotTheToolMadeAfter) {
    Stream old(*Renderer());
    ASSERT_NE(old.tool, nullptr);
    ASSERT_TRUE(Renderer()->RemoveHWStreamTool(old.handle));
    Stream now(*Renderer());
    ASSERT_NE(now.tool, nullptr);
    ASSERT_NE(now.handle, old.handle);
    // Empties the log, so the count below covers just the four calls made with the old handle.
    Take();
    _SoundParam p = Param();
    ZORVFXCHAININFO chain;
    EXPECT_FALSE(Renderer()->SetParamHWStreamTool(old.handle, &p, chain));
    EXPECT_FALSE(Renderer()->UpdateResHWStreamTool(old.handle, now.res.res));
    // A stale handle reads as stopped, the same answer as for a stream that has ended; only the
    // logged message tells them apart.
    EXPECT_EQ(Renderer()->GetHWStreamToolStatus(old.handle), SND_E_HWSTREAM_STOPPED);
    EXPECT_FALSE(Renderer()->RemoveHWStreamTool(old.handle));
    EXPECT_EQ(Count(Take(), "names no live stream tool"), 4);
    EXPECT_EQ(Renderer()->GetNbHWStreamTools(), 1u);
    EXPECT_EQ(now.tool->GetStatus(), SND_E_HWSTREAM_PREPARED) << "untouched";
    EXPECT_TRUE(Renderer()->RemoveHWStreamTool(now.handle));
}

TEST_F(SndOutputRenderer, StreamToolsAreRefusedWithoutSourceOrVoice) {
    ScriptedTool source(sndgraph::kStereo);
    ZORVFXCHAININFO chain;
    EXPECT_EQ(Renderer()->GetNewHWStreamTool(nullptr, nullptr, 0, 0, Param(), chain), nullptr);
    EXPECT_NE(Take().find("Invalid Pointer"), std::string::npos);
    HwRecord res(Mono(1000));
    std::vector<void*> tools;
    for (int i = 0; i < 6; ++i) tools.push_back(Renderer()->GetNewHWStreamTool(&source, res.res, 0, 0, Param(), chain));
    // Four hardware streams configured, each stereo stream on a voice of its own.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tools[i] != nullptr, i < 4) << i;
    // The two refused requests neither count as tools nor push out an earlier one.
    EXPECT_EQ(Renderer()->GetNbHWStreamTools(), 4u);
}

}  // namespace

}  // namespace sndoutput_renderer_test
