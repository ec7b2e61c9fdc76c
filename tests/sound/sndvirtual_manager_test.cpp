// The tool-voice manager with the virtual player: a voice whose output feeds a hardware stream
// tool waits unconnected until it is audible, keeps its path while virtual and comes back on it.
#include "tests/sound/sndvoices_support.h"

#include "sdk/ax/ax.h"

namespace {

using namespace sndvoices;

// Plays one looping voice at priority 0, fills the budget of its module with voices at priority 5,
// then stops those and expects the first voice back. Play only queues a voice; the change between
// audible and virtual happens in Mgr().Synchro(), so each state check follows such a call. The two
// tests differ in what a return means: a tool voice is reconnected on the path it kept, a hardware
// sample starts again from zero.
class SndVirtualManager : public SndVoicesTest {};

TEST_F(SndVirtualManager, AHardwareStreamVoiceIsConnectedOnlyWhileAudibleAndKeepsItsPath) {
    const SNDObjectHandle looping = ToolSample(1, 3200, 1, 32000, true);
    CVirtualPlayer& vp = Mgr().GetVirtualPlayer();
    ASSERT_EQ(vp.GetNbModules(), 2u) << "the renderer's modules, installed with the engine's configuration";
    // Module 1 counts the hardware streams. With a budget of zero the voice could never become
    // audible, so the test stops here in that case.
    const uint32_t streams = vp.GetModuleMax(1);
    ASSERT_GT(streams, 0u);

    _SoundParam p = Param(0, 64, true);
    const intptr_t h = Mgr().Play(Ref(looping), &p, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(h, SND_C_NO_VOICE) << Take();
    const VOICE* v = Mgr().GetVoice(Voice(h));
    ASSERT_EQ(v->stToolVoice.ulNbOutput, 1u);
    ASSERT_EQ(v->stToolVoice.ulNbHWStreamOutput, 1u);
    CPath* const path = v->stToolVoice.pPath;
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(v->stToolVoice.pOutput[0].hConnection, -1) << "not attached before it is audible";
    Mgr().Synchro();
    EXPECT_EQ(vp.GetState(v->hVirtualVoice), SND_E_VIRT_AUDIBLE);
    EXPECT_NE(v->stToolVoice.pOutput[0].hConnection, -1);
    EXPECT_EQ(vp.GetModuleUse(1), 1u);

    // More important voices take every hardware stream: the looping one goes virtual.
    std::vector<intptr_t> others;
    // Exactly as many rivals as there are streams, one stream for each, so nothing is left over
    // for the voice at priority 0.
    for (uint32_t i = 0; i < streams; ++i) {
        _SoundParam q = Param(0, 64, true);
        others.push_back(Mgr().Play(Ref(looping), &q, 5, 0, ZORVFXCHAININFO()));
        ASSERT_NE(others.back(), SND_C_NO_VOICE) << Take();
    }
    Mgr().Synchro();
    EXPECT_EQ(vp.GetState(v->hVirtualVoice), SND_E_VIRT_VIRTUAL);
    EXPECT_EQ(v->stToolVoice.pPath, path) << "its path kept, unheard";
    EXPECT_EQ(v->stToolVoice.pOutput[0].hConnection, -1);
    EXPECT_TRUE(Mgr().TestIsPlaying(Voice(h)));
    _SoundParam q = Param(-3, 64, true);
    EXPECT_TRUE(Mgr().SetParam(Voice(h), &q, ZORVFXCHAININFO())) << "a virtual voice takes its parameters";
    Pull(2);

    // Stopping frees the streams, but the waiting voice takes one back only at the Synchro that
    // follows.
    for (intptr_t o : others) Mgr().Stop(Voice(o));
    Mgr().Synchro();
    EXPECT_EQ(vp.GetState(v->hVirtualVoice), SND_E_VIRT_AUDIBLE);
    EXPECT_EQ(v->stToolVoice.pPath, path) << "reconnected, not rebuilt";
    EXPECT_NE(v->stToolVoice.pOutput[0].hConnection, -1);
    EXPECT_EQ(v->stToolVoice.eState, 1);
    Pull(2);
    EXPECT_TRUE(Mgr().TestIsPlaying(Voice(h)));
}

TEST_F(SndVirtualManager, AHardwareSamplePushedOutPlaysAgainFromItsStart) {
    const SNDObjectHandle looping = HardwareSample(1, true);
    CVirtualPlayer& vp = Mgr().GetVirtualPlayer();
    _SoundParam p = Param();
    const intptr_t h = Mgr().Play(Ref(looping), &p, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(h, SND_C_NO_VOICE);
    const int32_t hv = Mgr().GetVoice(Voice(h))->hVirtualVoice;
    Mgr().Synchro();
    ASSERT_EQ(vp.GetState(hv), SND_E_VIRT_AUDIBLE);
    std::vector<int16_t> frame(2 * AX_IN_SAMPLES_PER_FRAME);
    // Moves the position well past 0.05 s, so that a voice resuming where it left off could not
    // pass the final check, which allows less than 0.01 s.
    for (int f = 0; f < 40; ++f) AXHostMixFrame(frame.data());
    EXPECT_GT(Mgr().GetPos(Voice(h)), 0.05f);
    std::vector<intptr_t> others;
    for (uint32_t i = 0; i < vp.GetModuleMax(0); ++i) {
        _SoundParam q = Param();
        others.push_back(Mgr().Play(Ref(looping), &q, 5, 0, ZORVFXCHAININFO()));
    }
    Mgr().Synchro();
    EXPECT_EQ(vp.GetState(hv), SND_E_VIRT_VIRTUAL);
    // A virtual hardware sample has no position to report, and -1.0 says so.
    EXPECT_EQ(Mgr().GetPos(Voice(h)), -1.0f);
    for (intptr_t o : others) Mgr().Stop(Voice(o));
    Mgr().Synchro();
    ASSERT_EQ(vp.GetState(hv), SND_E_VIRT_AUDIBLE);
    EXPECT_LT(Mgr().GetPos(Voice(h)), 0.01f) << "from its start";
}

}  // namespace
