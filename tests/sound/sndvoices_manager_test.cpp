// The tool-voice manager: its set-up, audio modes, voices and their lives, track volumes.
#include "tests/sound/sndvoices_support.h"

#include "sdk/ax/ax.h"
#include "sound/engine/data/sndtimer.h"
#include "sound/engine/mixing/sndadder.h"

namespace sndvoices_manager_test {

using namespace sndvoices;

namespace {

// Passed where TestIsPlaying takes a marker request; the calls that use it look only at the
// returned bool.
const CWaveMarkerParams kNoMarkers = {-1, nullptr};

class SndVoicesManager : public SndVoicesTest {};

TEST_F(SndVoicesManager, BeforeInitNothingPlaysAndTheAnswersAreTheFailureValues) {
    // The fixture hands over a running mixing side, so the sample is loaded first and the shutdown
    // after it brings the manager back to its state before Init.
    const SNDObjectHandle sample = ToolSample(1, 3200);
    SND_fn_vDesInitSxd();
    _SoundParam p = Param();
    EXPECT_EQ(Mgr().Play(Ref(sample), &p, 0, 0, ZORVFXCHAININFO()), SND_C_NO_VOICE);
    EXPECT_EQ(Mgr().GetNbVoices(), 0u);
    // GetPos has two failure values: -65536 while the manager is not initialised, and -1 once it
    // is but the handle names no voice. The last line of the test asks with the same null handle
    // to get the second.
    EXPECT_EQ(Mgr().GetPos(nullptr), -65536.0f);
    EXPECT_FALSE(Mgr().TestIsPlaying(nullptr));
    EXPECT_FALSE(Mgr().SetParam(nullptr, &p, ZORVFXCHAININFO()));
    // A start after a shutdown counts as a first one and returns 1. It also leaves the mixing side
    // running at the end, as the test found it.
    ASSERT_EQ(SND_fn_eInitSxd(nullptr), 1);
    EXPECT_EQ(Mgr().GetPos(nullptr), -1.0f) << "a null handle once initialised";
}

TEST_F(SndVoicesManager, ASecondInitIsRefusedAndTheFirstSetUpKept) {
    // Both pointers are taken before the second starts, so a start that rebuilt the renderer or
    // the master adder shows up as a changed address.
    CAudioRenderer* renderer = SndManager::Renderer();
    TAdder* adder = Mgr().GetMasterAdder();
    ASSERT_NE(renderer, nullptr);
    // Both layers refuse, each with its own value: the manager's Init answers -1 and the entry
    // point above it 0.
    EXPECT_EQ(Mgr().Init(SND_C_MIXER_FORMAT, nullptr), -1);
    EXPECT_EQ(SND_fn_eInitSxd(nullptr), 0);
    EXPECT_EQ(SndManager::Renderer(), renderer);
    EXPECT_EQ(Mgr().GetMasterAdder(), adder);
    EXPECT_TRUE(Mgr().IsInit());
}

TEST_F(SndVoicesManager, AudioModesSetThePositionFormat) {
    struct Case {
        int32_t mode;
        bool result;
        int32_t audioMode;
        _tdePositionFormat format;
    };
    // The rows run in order on one manager, so each starts from the mode the row before left. Mode
    // 3 is set again before the refused 2: the mode read afterwards is 1, which shows that a
    // refused mode falls back to 1 and does not keep the current one.
    const Case cases[] = {{3, true, 3, SND_E_POSITION_ANGLE},
                          {1, true, 1, SND_E_POSITION_PAN},
                          {3, true, 3, SND_E_POSITION_ANGLE},
                          {2, false, 1, SND_E_POSITION_PAN},
                          {0, false, 1, SND_E_POSITION_PAN}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mgr().SetAudioModeTool(c.mode), c.result) << c.mode;
        EXPECT_EQ(Mgr().GetAudioModeTool(), c.audioMode) << c.mode;
        EXPECT_EQ(Mgr().GetPositionFormatForTool(), c.format) << c.mode;
    }
}

TEST_F(SndVoicesManager, ARendererWithoutVoicesIsReported) {
    const SND_tdstRendererLink saved = SND_Renderer();
    // The link is copied whole and one function replaced, so the rest of the renderer keeps
    // answering as before.
    SND_tdstRendererLink link = saved;
    link.pfnGetMaxAudibleVoices = [](CAudioRenderer*) { return 0u; };
    SND_fn_vSetRendererLink(&link);
    EXPECT_EQ(Mgr().GetMaxAudibleVoices(), 0u);
    // The real link goes back before the checks, so that neither they nor the end of the test run
    // on the changed renderer.
    SND_fn_vSetRendererLink(&saved);
    EXPECT_EQ(Take(), "ERROR: Warning: an error occured in SND library -- Number of voices is set to \"0\" in your .ini file!\n");
    // The count is asked of the renderer again: the zero answered above was not kept.
    EXPECT_EQ(Mgr().GetMaxAudibleVoices(), 32u);
}

TEST_F(SndVoicesManager, TrackVolumesGrowWithinSixteenTracksAndKeepTheirArrayWhenNoRoom) {
    // The record is fetched once and stays the channel's through every growth below; its array is
    // read through it each time, since growing may move the array.
    _tdstMTTrackVolume* volumes = SND_fn_pstGetMTTrackVolume(kChannel);
    ASSERT_NE(volumes, nullptr);
    EXPECT_EQ(volumes->ulCount, 0u);
    // The array grows to the track's index plus one: track 1 on an empty array makes 2 entries,
    // and track 0, never set, reads 0.
    Mgr().ChangeTrackVolume(-3 * 65536, 0, _SND_tdeFadeType(0), 1, kChannel);
    ASSERT_EQ(volumes->ulCount, 2u);
    // Track 5 takes the count from 2 to 6. The volume of track 1 is carried over and the new
    // entries 2 to 4 are filled with 0.
    Mgr().ChangeTrackVolume(-7 * 65536, 0, _SND_tdeFadeType(0), 5, kChannel);
    ASSERT_EQ(volumes->ulCount, 6u);
    const SndReal grown[] = {0, -3 * 65536, 0, 0, 0, -7 * 65536};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(volumes->prVolumes[i], grown[i]) << i;
    struct Case {
        int32_t track;
        bool noRoom;
        const char* why;
    };
    // Tracks run from 0 to 15, so -1 and 16 are the nearest indices outside. Track 10 is a valid
    // one that would need 11 entries; it is turned away only because its allocation fails.
    const Case kept[] = {{-1, false, "no track"}, {16, false, "past the 16 tracks of a multitrack"}, {1000000, false, "far past"},
                         {10, true, "the array cannot grow"}};
    for (const Case& c : kept) {
        if (c.noRoom) ZorvExt::Memory::HostFailAllocationsAfter(0);
        Mgr().ChangeTrackVolume(-20 * 65536, 0, _SND_tdeFadeType(0), c.track, kChannel);
        // Ends the forced failure whichever row ran, before anything is checked.
        ZorvExt::Memory::HostFailAllocationsAfter(-1);
        EXPECT_EQ(volumes->ulCount, 6u) << c.why;
        for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(volumes->prVolumes[i], grown[i]) << c.why << " " << i;
    }
    // One message for the four rows: the failed growth reports it, and the indices out of range do
    // not.
    EXPECT_EQ(Count(Take(), "Cannot grow the track volumes."), 1);
    Mgr().ChangeTrackVolume(-9 * 65536, 0, _SND_tdeFadeType(0), 2, 99);
    EXPECT_EQ(volumes->ulCount, 6u) << "another channel";
}

TEST_F(SndVoicesManager, VoicesByKindOfResource) {
    const SNDObjectHandle silence = LoadResource(0x20000701, so::SilenceResource(0x20000701, 0.5f));
    const SNDObjectHandle sample = ToolSample(1, 3200);
    const SNDObjectHandle looping = ToolSample(2, 3200, 1, 32000, true);
    const SNDObjectHandle hardware = HardwareSample(1);
    struct Case {
        const SNDObjectHandle* res;
        int32_t byTools;
        int32_t type;
        bool path;
        bool withVirtualPlayer;
    };
    // The last row is the one voice not played by tools: it has no path and belongs to the virtual
    // player, while the three tool voices have no virtual voice.
    const Case cases[] = {{&silence, 1, 0, true, false},
                          {&sample, 1, 0, true, false},
                          {&looping, 1, 1, true, false},
                          {&hardware, 0, 0, false, true}};
    for (const Case& c : cases) {
        _SoundParam p = Param(-6, 20);
        const intptr_t h = Mgr().Play(Ref(*c.res), &p, 3, 0, ZORVFXCHAININFO());
        ASSERT_NE(h, SND_C_NO_VOICE) << Take();
        const VOICE* v = Mgr().GetVoice(Voice(h));
        EXPECT_EQ(v->bPlayedByTools, c.byTools);
        EXPECT_EQ(v->hVirtualVoice != -1, c.withVirtualPlayer);
        if (c.byTools) {
            EXPECT_EQ(v->stToolVoice.eType, c.type);
            EXPECT_EQ(v->stToolVoice.pPath != nullptr, c.path);
            EXPECT_EQ(v->stToolVoice.eState, 1) << "connected under the master adder at once";
        } else {
            // The virtual player counts the voice as soon as it is played, but hands out hardware
            // voices in Synchro, so the used count is read after that call.
            EXPECT_EQ(Mgr().GetVirtualPlayer().GetNbVoices(), 1u);
            Mgr().Synchro();
            EXPECT_EQ(Mgr().GetVirtualPlayer().GetUsedHwVoices(), 1u) << "audible within the budget";
            EXPECT_TRUE(Mgr().TestIsPlaying(Voice(h)));
        }
        // Stop frees the voice at once, so each row starts with an empty manager.
        Mgr().Stop(Voice(h));
        EXPECT_EQ(Mgr().GetNbVoices(), 0u);
    }
    // No Synchro has run since the last Stop, so the hardware voice was given back by Stop itself.
    EXPECT_EQ(Mgr().GetVirtualPlayer().GetNbVoices(), 0u);
    EXPECT_EQ(Mgr().GetVirtualPlayer().GetUsedHwVoices(), 0u);
}

TEST_F(SndVoicesManager, HardwareSamplesBeyondTheBudgetWaitOrEnd) {
    const SNDObjectHandle oneShot = HardwareSample(1);
    const SNDObjectHandle looping = HardwareSample(2, true);
    std::vector<intptr_t> voices;
    // Fills the budget of 32 exactly. The looping sound is the second voice, so the two oldest are
    // a one-shot and a loop, whose fates differ when they are pushed out.
    for (int i = 0; i < 32; ++i) {
        _SoundParam p = Param();
        voices.push_back(Mgr().Play(Ref(i == 1 ? looping : oneShot), &p, 0, 0, ZORVFXCHAININFO()));
        ASSERT_NE(voices.back(), SND_C_NO_VOICE);
    }
    Mgr().Synchro();
    EXPECT_EQ(Mgr().GetVirtualPlayer().GetUsedHwVoices(), 32u);
    // Two newer voices of the same priority push out the two oldest.
    _SoundParam p = Param();
    const intptr_t newer1 = Mgr().Play(Ref(oneShot), &p, 0, 0, ZORVFXCHAININFO());
    const intptr_t newer2 = Mgr().Play(Ref(oneShot), &p, 0, 0, ZORVFXCHAININFO());
    // 34 voices now ask for 32 places; the virtual player decides who loses in this call, not in
    // Play.
    Mgr().Synchro();
    EXPECT_EQ(Mgr().GetVirtualPlayer().GetUsedHwVoices(), 32u);
    EXPECT_FALSE(Mgr().TestIsPlaying(Voice(voices[0]))) << "a one-shot pushed out has ended";
    EXPECT_TRUE(Mgr().TestIsPlaying(Voice(voices[1]))) << "a looping sound waits, virtual";
    EXPECT_TRUE(Mgr().TestIsPlaying(Voice(newer1)));
    Mgr().Stop(Voice(newer1));
    Mgr().Stop(Voice(newer2));
    Mgr().Synchro();
    // Stopping the two newer voices leaves 30 in use, and the waiting loop makes 31. The one-shot
    // that was pushed out has ended and does not come back.
    EXPECT_EQ(Mgr().GetVirtualPlayer().GetUsedHwVoices(), 31u) << "the looping one took a voice freed";
    EXPECT_EQ(Mgr().GetVirtualPlayer().GetState(Mgr().GetVoice(Voice(voices[1]))->hVirtualVoice),
              SND_E_VIRT_AUDIBLE);
}

TEST_F(SndVoicesManager, AVoiceIsFreedOnlyByStopAnEndedTestOrAFalseSetParam) {
    const SNDObjectHandle sample = ToolSample(1, 1600);  // 50 ms
    auto play = [&] {
        _SoundParam p = Param();
        const intptr_t h = Mgr().Play(Ref(sample), &p, 0, 0, ZORVFXCHAININFO());
        EXPECT_NE(h, SND_C_NO_VOICE);
        return Voice(h);
    };
    void* v = play();
    _SoundParam p = Param(-12, 0);
    Mgr().Pause(v);
    Mgr().Resume(v);
    EXPECT_TRUE(Mgr().SetParam(v, &p, ZORVFXCHAININFO()));
    EXPECT_GE(Mgr().GetPos(v), 0.0f);
    EXPECT_TRUE(Mgr().TestIsPlaying(v, &kNoMarkers));
    EXPECT_EQ(Mgr().GetNbVoices(), 1u);
    Mgr().Stop(v);
    EXPECT_EQ(Mgr().GetNbVoices(), 0u);

    v = play();
    // Drives the output past the end of the 50 ms sample.
    Pull(8);
    EXPECT_EQ(Mgr().GetNbVoices(), 1u) << "done, but kept until asked";
    // The call that reports the end also frees the voice, so a handle is dead after its first
    // false answer.
    EXPECT_FALSE(Mgr().TestIsPlaying(v, &kNoMarkers));
    EXPECT_EQ(Mgr().GetNbVoices(), 0u);

    v = play();
    Pull(8);
    // SetParam does the same on an ended voice: its false means that the voice is gone.
    EXPECT_FALSE(Mgr().SetParam(v, &p, ZORVFXCHAININFO()));
    EXPECT_EQ(Mgr().GetNbVoices(), 0u);

    // The freed handle (its voice's successor made since), one that never was a voice and a
    // handle of another kind change nothing and are reported, each call on one line.
    void* const other = play();
    // Drops earlier reports, so that the counts in the loop hold only what the dead handles cause.
    Take();
    int notAVoice = 0;
    // The timer lives until the loop is over, so its handle is refused for its kind and not for
    // being dead.
    const SND_tdhTimer timer = SND_fn_hCreateTimer();
    for (void* dead : {v, static_cast<void*>(&notAVoice), reinterpret_cast<void*>(static_cast<intptr_t>(timer))}) {
        EXPECT_EQ(Mgr().GetPos(dead), -1.0f);
        EXPECT_FALSE(Mgr().TestIsPlaying(dead));
        EXPECT_FALSE(Mgr().SetParam(dead, &p, ZORVFXCHAININFO()));
        Mgr().Pause(dead);
        Mgr().Stop(dead);
        // Five calls, five reports: a call that stayed silent or reported twice would change the
        // count.
        EXPECT_EQ(Count(Take(), "names no live voice"), 5);
    }
    SND_fn_vDestroyTimer(timer);
    EXPECT_EQ(Mgr().GetNbVoices(), 1u);
    EXPECT_TRUE(Mgr().TestIsPlaying(other));
    const VOICE* survivor = Mgr().GetVoice(other);
    ASSERT_NE(survivor, nullptr);
    EXPECT_FALSE(survivor->stToolVoice.bPaused) << "not paused by the freed handle";
}

TEST_F(SndVoicesManager, ASetParamWithoutRoomKeepsTheVoiceAndItsOwner) {
    // A mono positioned sample feeds a hardware stream tool.
    const SNDObjectHandle sample = ToolSample(1, 32000);
    _SoundParam p = Param(0, 64, true);
    const intptr_t h = Mgr().Play(Ref(sample), &p, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(h, SND_C_NO_VOICE) << Take();
    const VOICE* v = Mgr().GetVoice(Voice(h));
    ASSERT_EQ(v->stToolVoice.ulNbHWStreamOutput, 1u);
    EXPECT_EQ(v->stToolVoice.eState, 2) << "waits for the virtual player";
    Mgr().Synchro();
    EXPECT_EQ(v->stToolVoice.eState, 1) << "made audible by the virtual player";
    // Empties the log, so the exact comparison below sees only the failed SetParam.
    Take();
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    _SoundParam q = Param(-20, 0, true);
    // False would tell the owner that the voice was freed, and it would drop a handle still in
    // use. So a failure for lack of memory answers true and is only reported.
    EXPECT_TRUE(Mgr().SetParam(Voice(h), &q, ZORVFXCHAININFO())) << "still playing, with its previous parameters";
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
    EXPECT_EQ(Mgr().GetNbVoices(), 1u);
    EXPECT_EQ(Take(), "ERROR: Sound Engine Fatal Error -- \n");
    // The same parameters go through once memory is back, so the failed attempt left the voice
    // usable.
    EXPECT_TRUE(Mgr().SetParam(Voice(h), &q, ZORVFXCHAININFO()));
}

TEST_F(SndVoicesManager, AVoiceOnAHardwareStreamEndsWhenItsStreamHasDrained) {
    const SNDObjectHandle sample = ToolSample(1, 1600);  // 50 ms, mono
    _SoundParam p = Param(0, 64, true);
    const intptr_t h = Mgr().Play(Ref(sample), &p, 0, 0, ZORVFXCHAININFO());
    ASSERT_NE(h, SND_C_NO_VOICE) << Take();
    const VOICE* v = Mgr().GetVoice(Voice(h));
    ASSERT_EQ(v->stToolVoice.ulNbHWStreamOutput, 1u);
    Mgr().Synchro();
    // Read before the loop, while the voice surely exists; TestIsPlaying frees it once it has
    // ended.
    void* const stream = reinterpret_cast<void*>(v->stToolVoice.pOutput[0].hConnection);
    bool heardDoneButDraining = false;
    bool ended = false;
    std::vector<int16_t> block(2 * 512), frame(2 * AX_IN_SAMPLES_PER_FRAME);
    for (int i = 0; i < 200 && !ended; ++i) {
        // Each pass moves both sides on: the renderer feeds the stream, then the mixer frames
        // consume it. Without the second step the stream would not drain.
        GetDataRenderer(block.data(), 512);
        for (int f = 0; f < 6; ++f) AXHostMixFrame(frame.data());
        // Path and status are read before TestIsPlaying, because that call may free the voice
        // behind v; the loop stops as soon as it has.
        const bool pathDone = v->stToolVoice.pPath && v->stToolVoice.pPath->IsDone();
        const int32_t status = SND_Renderer().pfnGetHWStreamToolStatus(stream);
        const bool playing = Mgr().TestIsPlaying(Voice(h));
        // While the path is done and the status is anything but 4, the voice must still count as
        // playing.
        if (pathDone && status != 4) {
            EXPECT_TRUE(playing) << "status " << status;
            heardDoneButDraining = heardDoneButDraining || playing;
        }
        ended = !playing;
    }
    // Shows that the check inside the loop really ran; a stream that drained together with its
    // path would have skipped it.
    EXPECT_TRUE(heardDoneButDraining);
    EXPECT_TRUE(ended);
    EXPECT_EQ(Mgr().GetNbVoices(), 0u);
}

}  // namespace

}  // namespace sndvoices_manager_test
