// The virtual player on its own: a table of nine operations that record what they are asked,
// voices whose audibility is their volume, and sample records of one or two channels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/engine/data/sndresource.h"
#include "sound/engine/mixing/sndrendererlink.h"
#include "sound/engine/mixing/sndvirtual.h"
#include "sound/engine/output/sndenginelinks.h"

namespace {

// Drives CVirtualPlayer without an engine behind it and checks which voices it makes audible
// within a fixed budget. The player calls the operations of kFunc with a FakeVoice pointer; they
// count the calls and answer from the fake's fields, so a test steers a voice by setting those
// fields. Voices rank by priority, then audibility, then age with the newest first, and a stereo
// sample costs two hardware voices. Add and SetParam only change the ranking; Synchro applies it,
// so tests call it before they look at the states.
struct FakeVoice {
    bool loop = true;
    bool refuse = false;
    uint32_t module = 0;
    int audibleCalls = 0;
    int virtualCalls = 0;
    bool ended = false;
};

// The entries are matched to the struct's members by position alone, so their order must follow
// the declaration: start, stop, set parameters, pause, resume, position, is playing, can resume,
// module.
const _SND_tdstVirtFunc kFunc = {
    [](void* pv, _tdstBlockResourceMem*, _SoundParam*, int32_t, int32_t, const ZORVFXCHAININFO&) -> intptr_t {
        auto* v = static_cast<FakeVoice*>(pv);
        ++v->audibleCalls;
        // 100 stands for a started voice and is handed back as the first argument of the later
        // calls; -1 refuses the start.
        return v->refuse ? -1 : 100;
    },
    [](intptr_t, void* pv, bool bEnd) {
        auto* v = static_cast<FakeVoice*>(pv);
        ++v->virtualCalls;
        // Once set, the flag stays set, so a later stop without bEnd cannot hide that the voice
        // was ended.
        v->ended = v->ended || bEnd;
    },
    [](intptr_t, void*, _SoundParam*, const ZORVFXCHAININFO&) { return true; },
    [](intptr_t, void*) {},
    [](intptr_t, void*) {},
    [](intptr_t, void*) { return 0.5f; },
    [](intptr_t, void*) { return true; },
    [](void* pv, _tdstBlockResourceMem*) { return static_cast<FakeVoice*>(pv)->loop; },
    [](_tdstBlockResourceMem*, void* pv) { return static_cast<FakeVoice*>(pv)->module; },
};

// Ranks voices by their plain volume, so a test can work out the order from the decibels it passes
// in.
SndReal VolumeAsAudibility(const _SoundParam* p) { return p->rVolume; }

// Volumes are decibels in 16.16 fixed point: -6 dB becomes -393216. Rounding keeps close values
// apart: -47.99 dB gives -3145073, which is 655 steps above -48 dB at -3145728.
_SoundParam Param(double db) {
    _SoundParam p{};
    p.rPitch = 0x10000;
    p.rVolume = static_cast<SndReal>(std::lround(db * 65536));
    p.ucPan = 64;
    return p;
}

class SndVirtualPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        SND_fn_vInstallEngineLinks();
        for (uint32_t c = 0; c < 2; ++c) {
            m_res[c] = {};
            m_res[c].ulKind = SND_E_RES_SAMPLE;
            m_res[c].aulKindWords[SND_C_SMPW_CHANNELS] = c + 1;
        }
        // The player holds pointers to the elements of m_voices, so the vector must not
        // reallocate. A test that adds more than 64 voices needs a larger reserve.
        m_voices.reserve(64);
    }
    // Gives a player with a single module of max voices. The audibility function is set after Init
    // and before the first Add, so that all the voices are ranked by the same measure.
    void Start(uint32_t max) {
        ASSERT_TRUE(m_player.Init(&kFunc, max));
        m_player.SetAudibilityFunction(VolumeAsAudibility);
    }
    // Voice, handle and test index stay in step because both vectors grow by one per call;
    // State(i) relies on that. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    int32_t Add(double db = 0, int32_t priority = 0, uint32_t channels = 1, int32_t quiet = 0, uint32_t module = 0) {
        m_voices.emplace_back();
        m_voices.back().module = module;
        _SoundParam p = Param(db);
        const int32_t h = m_player.Add(&m_res[channels - 1], &m_voices.back(), 1, &p, priority, quiet, ZORVFXCHAININFO());
        EXPECT_NE(h, -1);
        m_handles.push_back(h);
        return h;
    }
    int32_t State(size_t i) const { return m_player.GetState(m_handles[i]); }

    // The voices outlive the player, which ends those it still holds.
    _tdstBlockResourceMem m_res[2];
    std::vector<FakeVoice> m_voices;
    std::vector<int32_t> m_handles;
    // Declared last, hence destroyed first, while the voices and resources it points to still
    // exist.
    CVirtualPlayer m_player;
};

TEST_F(SndVirtualPlayer, TheMostAudibleAndThenTheNewestHoldTheBudget) {
    Start(32);
    // Voices 10 to 13 are at -6 dB and the other 36 at 0 dB. The 32 newest of those 36 fill the
    // budget, so 0 to 3 lose by age and 10 to 13 by volume.
    for (int i = 0; i < 40; ++i) Add(i >= 10 && i < 14 ? -6 : 0);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(State(i), SND_E_VIRT_WAITING) << "placed at the next Synchro";
    m_player.Synchro();
    EXPECT_EQ(m_player.GetUsedHwVoices(), 32u);
    for (int i = 0; i < 40; ++i) {
        const bool quieter = i >= 10 && i < 14;
        const bool oldest = i < 4;
        EXPECT_EQ(State(i), quieter || oldest ? SND_E_VIRT_VIRTUAL : SND_E_VIRT_AUDIBLE) << "voice " << i;
    }
    // Louder now: the voice goes ahead of the oldest audible one, which gives way.
    _SoundParam p = Param(0);
    // At 0 dB voice 10 keeps its age, so it ranks between 9 and 14. Of the 37 voices now at 0 dB
    // the five oldest, 0 to 4, are out, and voice 4 is the one that changes.
    EXPECT_TRUE(m_player.SetParam(m_handles[10], &p, ZORVFXCHAININFO()));
    m_player.Synchro();
    EXPECT_EQ(State(10), SND_E_VIRT_AUDIBLE);
    EXPECT_EQ(State(4), SND_E_VIRT_VIRTUAL);
    EXPECT_EQ(m_voices[4].virtualCalls, 1);
    // A looping voice can come back later, so it is stopped without the end flag.
    EXPECT_FALSE(m_voices[4].ended);
}

// New parameters move a voice back as well as ahead, and among equals the newer stays ahead.
TEST_F(SndVirtualPlayer, NewParametersMoveAVoiceEitherWay) {
    Start(1);
    Add(0);
    Add(-3);
    m_player.Synchro();
    ASSERT_EQ(State(0), SND_E_VIRT_AUDIBLE);
    const struct {
        double db;  // the first voice's new volume
        // Voice 1 stays at -3 dB throughout. At -6 voice 0 loses; at -3 they tie and the newer
        // voice 1 wins; at -2 voice 0 wins, and repeating -2 changes nothing; at -4 it loses
        // again.
        int audible;
    } cases[] = {{-6, 1}, {-3, 1}, {-2, 0}, {-2, 0}, {-4, 1}};
    for (const auto& c : cases) {
        _SoundParam p = Param(c.db);
        ASSERT_TRUE(m_player.SetParam(m_handles[0], &p, ZORVFXCHAININFO()));
        m_player.Synchro();
        EXPECT_EQ(State(c.audible), SND_E_VIRT_AUDIBLE) << c.db << " dB";
        EXPECT_EQ(State(1 - c.audible), SND_E_VIRT_VIRTUAL) << c.db << " dB";
    }
}

// What the switch was handed by its last SetParam: the tracks' volumes and the chain's effect
// count; it then spoils the copy.
struct SeenBySwitch {
    uint32_t tracks = 0;
    std::vector<SndReal> volumes;
    uint32_t infos = 0;
};
// At namespace scope because the table holds plain function pointers: a lambda that captures
// locals would not convert to one.
SeenBySwitch s_seen;

// An audible voice's new parameters reach the switch as a copy of its own, whatever the voices'
// track counts and chains in turn: what it changes reaches neither the caller's blocks nor the
// voice's, and no earlier call's tracks or chain show through.
TEST_F(SndVirtualPlayer, TheSwitchGetsACopyOfEveryTrackAndTheChain) {
    _SND_tdstVirtFunc func = kFunc;
    func.pfnSetParam = [](intptr_t, void*, _SoundParam* p, const ZORVFXCHAININFO& c) {
        // The callback is not told how many blocks p points to, so the test puts the count in
        // s_seen.tracks before the call. With a count of zero it touches no block.
        s_seen.volumes.assign(s_seen.tracks, 0);
        for (uint32_t i = 0; i < s_seen.tracks; ++i) {
            s_seen.volumes[i] = p[i].rVolume;
            // If p were the caller's block or the voice's stored one, this -96 dB would show up in
            // the checks after the call.
            p[i].rVolume = -96 * 65536;
        }
        s_seen.infos = c.oInfos.Size();
        return true;
    };
    ASSERT_TRUE(m_player.Init(&func, 1));
    m_player.SetAudibilityFunction(VolumeAsAudibility);
    struct Case {
        uint32_t voice;  // index into the voices below
        double db;
        uint32_t infos;
    };
    // The cases visit the voices in the order 0, 1, 2, 1, 0, so the track counts run 1, 3, 2, 3, 1
    // and the chain lengths 2, 0, 1, 3, 0. Both shrink after growing, which is when leftovers of a
    // longer call would show.
    const uint32_t tracks[] = {1, 3, 2};
    const Case cases[] = {{0, -1, 2}, {1, -2, 0}, {2, -3, 1}, {1, -4, 3}, {0, -5, 0}};
    // Stays within the capacity reserved in SetUp, so the pointers given to Add remain valid.
    m_voices.resize(3);
    std::vector<int32_t> handles;
    for (uint32_t v = 0; v < 3; ++v) {
        std::vector<_SoundParam> p(tracks[v], Param(0));
        // All three use the mono record, so each needs one hardware voice whatever its number of
        // tracks.
        handles.push_back(m_player.Add(&m_res[0], &m_voices[v], tracks[v], p.data(), 0, 0, ZORVFXCHAININFO()));
        ASSERT_NE(handles.back(), -1);
    }
    for (const Case& c : cases) {
        // Only the voice asked about holds the one hardware voice.
        s_seen = {};
        // The voice under test goes to 0 dB and the two others to -20 dB, so the next Synchro
        // gives it the single hardware voice.
        for (uint32_t v = 0; v < 3; ++v) {
            std::vector<_SoundParam> p(tracks[v], Param(v == c.voice ? 0 : -20));
            ASSERT_TRUE(m_player.SetParam(handles[v], p.data(), ZORVFXCHAININFO()));
        }
        m_player.Synchro();
        ASSERT_EQ(m_player.GetState(handles[c.voice]), SND_E_VIRT_AUDIBLE) << "voice " << c.voice;

        std::vector<_SoundParam> p(tracks[c.voice]);
        // Each track is 1 dB below the one before, for example -2, -3 and -4 dB for the voice of
        // three tracks, so swapped or repeated tracks are noticed.
        for (uint32_t i = 0; i < p.size(); ++i) p[i] = Param(c.db - i);
        ZORVFXCHAININFO chain;
        for (uint32_t i = 0; i < c.infos; ++i) ASSERT_TRUE(chain.oInfos.PushBack(ZORVFXINFO()));
        // 99 is no case's chain length and the volumes start empty, so the checks fail if the
        // callback is never reached.
        s_seen = {tracks[c.voice], {}, 99};
        ASSERT_TRUE(m_player.SetParam(handles[c.voice], p.data(), chain));
        ASSERT_EQ(s_seen.volumes.size(), p.size());
        for (uint32_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(s_seen.volumes[i], Param(c.db - i).rVolume) << "voice " << c.voice << " track " << i;
            EXPECT_EQ(p[i].rVolume, Param(c.db - i).rVolume) << "the caller's block is left alone";
        }
        EXPECT_EQ(s_seen.infos, c.infos) << "voice " << c.voice;
        s_seen = {};
        // The voice keeps what it was given: still ahead of a voice at -10 dB on its loudest track.
        std::vector<_SoundParam> other(tracks[(c.voice + 1) % 3], Param(-10 - tracks[c.voice]));
        // The rival gets -10 dB less the tested voice's track count, for instance -13 dB against
        // three tracks. Had the spoiled -96 dB been stored, the tested voice would now lose its
        // place.
        ASSERT_TRUE(m_player.SetParam(handles[(c.voice + 1) % 3], other.data(), ZORVFXCHAININFO()));
        m_player.Synchro();
        EXPECT_EQ(m_player.GetState(handles[c.voice]), SND_E_VIRT_AUDIBLE) << "voice " << c.voice;
    }
    // func is local to this test while m_player belongs to the fixture, so no voice is left for
    // the player to end after func is gone.
    for (int32_t h : handles) m_player.Remove(h);
}

TEST_F(SndVirtualPlayer, AStereoVoiceNeedsTwoAndALaterMonoOneTakesTheLastVoice) {
    Start(3);
    Add(0, 2);
    Add(0, 2);
    Add(0, 1, 2);  // stereo
    Add(0, 0);     // later, less important, mono
    // The two mono voices of priority 2 take two of the three. The stereo one finds a single voice
    // left and is passed over, but the search goes on and the mono voice of priority 0 fits.
    m_player.Synchro();
    EXPECT_EQ(State(0), SND_E_VIRT_AUDIBLE);
    EXPECT_EQ(State(1), SND_E_VIRT_AUDIBLE);
    EXPECT_EQ(State(2), SND_E_VIRT_VIRTUAL);
    EXPECT_EQ(State(3), SND_E_VIRT_AUDIBLE);
    EXPECT_EQ(m_player.GetUsedHwVoices(), 3u);
    m_player.Remove(m_handles[0]);
    // One mono and the stereo voice now use all three, so the least important mono voice gives
    // way.
    m_player.Synchro();
    EXPECT_EQ(State(2), SND_E_VIRT_AUDIBLE) << "two free once the first mono voice is gone";
    EXPECT_EQ(State(3), SND_E_VIRT_VIRTUAL);
}

TEST_F(SndVirtualPlayer, AQuietVoiceGoesVirtualOnlyWhenItAllowsIt) {
    struct Case {
        double db;
        int32_t quiet;
        int32_t state;
    };
    // The limit itself counts as quiet: -48 dB goes virtual and -47.99 dB does not. With the flag
    // at 0 even -96 dB keeps its hardware voice. The budget of 32 is far from full, so lack of
    // room plays no part.
    const Case cases[] = {{-48.0, 1, SND_E_VIRT_VIRTUAL},
                          {-47.99, 1, SND_E_VIRT_AUDIBLE},
                          {-60.0, 1, SND_E_VIRT_VIRTUAL},
                          {-48.0, 0, SND_E_VIRT_AUDIBLE},
                          {-96.0, 0, SND_E_VIRT_AUDIBLE}};
    Start(32);
    for (const Case& c : cases) Add(c.db, 0, 1, c.quiet);
    m_player.Synchro();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(State(i), cases[i].state) << cases[i].db << " dB, quiet flag " << cases[i].quiet;
    EXPECT_EQ(m_player.GetUsedHwVoices(), 3u);
}

TEST_F(SndVirtualPlayer, AVoicePushedOutThatCannotResumeIsStoppedAndFinished) {
    Start(1);
    Add(0, 0);
    // Read through the table's can-resume operation; false means the voice cannot be continued
    // once it has been stopped.
    m_voices[0].loop = false;
    m_player.Synchro();
    ASSERT_EQ(State(0), SND_E_VIRT_AUDIBLE);
    Add(0, 5);
    m_player.Synchro();
    EXPECT_EQ(State(0), SND_E_VIRT_FINISHED);
    EXPECT_TRUE(m_voices[0].ended) << "stopped with the end flag";
    EXPECT_EQ(State(1), SND_E_VIRT_AUDIBLE);
    // This call has a side effect: it deletes the finished voice, so the FINISHED state must be
    // checked before it and the count and the -1 state after it.
    EXPECT_FALSE(m_player.TestIsPlaying(m_handles[0]));
    EXPECT_EQ(m_player.GetNbVoices(), 1u) << "the finished voice is deleted when asked";
    EXPECT_EQ(m_player.GetState(m_handles[0]), -1);
}

TEST_F(SndVirtualPlayer, APausedVirtualVoiceWaitsUntilResumed) {
    Start(1);
    Add(0, 1);
    Add(0, 0);
    m_player.Synchro();
    ASSERT_EQ(State(1), SND_E_VIRT_VIRTUAL);
    m_player.Pause(m_handles[1]);
    m_player.Remove(m_handles[0]);
    // Remove gives the hardware voice back at once, without waiting for Synchro.
    EXPECT_EQ(m_player.GetUsedHwVoices(), 0u);
    m_player.Synchro();
    EXPECT_EQ(State(1), SND_E_VIRT_VIRTUAL) << "room free, but paused";
    EXPECT_EQ(m_player.GetPos(m_handles[1]), -1.0f);
    EXPECT_TRUE(m_player.TestIsPlaying(m_handles[1]));
    m_player.Resume(m_handles[1]);
    m_player.Synchro();
    EXPECT_EQ(State(1), SND_E_VIRT_AUDIBLE);
    // 0.5 is the position the fake reports; a virtual voice gives -1.0 without a position of its
    // own.
    EXPECT_EQ(m_player.GetPos(m_handles[1]), 0.5f);
}

TEST_F(SndVirtualPlayer, SequenceNumbersAreRebasedAndTheOrderAmongEqualsHolds) {
    Start(2);
    // Four voices starting two short of the limit push the counter over it. Were it simply
    // restarted, the last two would look oldest and lose the two hardware voices.
    m_player.SetNextSequence(SND_C_VIRT_SEQ_LIMIT - 2);
    for (int i = 0; i < 4; ++i) Add();
    m_player.Synchro();
    EXPECT_EQ(State(0), SND_E_VIRT_VIRTUAL);
    EXPECT_EQ(State(1), SND_E_VIRT_VIRTUAL);
    EXPECT_EQ(State(2), SND_E_VIRT_AUDIBLE) << "the newest win after the rebase too";
    EXPECT_EQ(State(3), SND_E_VIRT_AUDIBLE);
}

TEST_F(SndVirtualPlayer, ARefusedVoiceIsFinishedAndItsRequestEnds) {
    Start(4);
    Add();
    // Setting it after Add is early enough, because the start operation is called from Synchro.
    m_voices[0].refuse = true;
    m_player.Synchro();
    EXPECT_EQ(State(0), SND_E_VIRT_FINISHED);
    EXPECT_FALSE(m_player.TestIsPlaying(m_handles[0]));
    EXPECT_EQ(m_player.GetNbVoices(), 0u);
    EXPECT_EQ(m_player.GetUsedHwVoices(), 0u);
}

TEST_F(SndVirtualPlayer, ModuleTablesAreRefusedWhileVoicesExistOrWithBadSizes) {
    Start(8);
    const _tdstHwModuleInfo two[2] = {{8}, {1}};
    Add();
    EXPECT_FALSE(m_player.SetHwModuleInfo(two, 2, 8)) << "a voice is held";
    EXPECT_EQ(m_player.GetNbModules(), 1u);
    m_player.Remove(m_handles[0]);
    // With no voice held, the size and the pointer are the reason for the refusal: first a count
    // of zero, then a null table.
    EXPECT_FALSE(m_player.SetHwModuleInfo(two, 0, 8));
    EXPECT_FALSE(m_player.SetHwModuleInfo(nullptr, 2, 8));
    EXPECT_EQ(m_player.GetNbModules(), 1u);
    EXPECT_EQ(m_player.GetModuleMax(0), 8u) << "the old table kept";
    EXPECT_TRUE(m_player.SetHwModuleInfo(two, 2, 8));
    EXPECT_EQ(m_player.GetModuleMax(1), 1u);
}

TEST_F(SndVirtualPlayer, EachModuleHasItsOwnBudgetAndAnUnknownModuleCountsAgainstTheFirst) {
    const _tdstHwModuleInfo two[2] = {{8}, {1}};
    ASSERT_TRUE(m_player.Init(&kFunc, 8, two, 2));
    m_player.SetAudibilityFunction(VolumeAsAudibility);
    // The three voices share module 1 with its budget of one, so two stay virtual although module
    // 0 has eight free.
    for (int i = 0; i < 3; ++i) Add(0, 0, 1, 0, 1);
    m_player.Synchro();
    EXPECT_EQ(m_player.GetModuleUse(1), 1u);
    EXPECT_EQ(m_player.GetUsedHwVoices(), 1u);
    // The same FakeVoice objects go to a second player below, so this one must let go of them
    // first.
    for (int32_t h : m_handles) m_player.Remove(h);
    m_handles.clear();

    // Before the renderer's modules: module 1 has no entry and counts against module 0.
    CVirtualPlayer one;
    ASSERT_TRUE(one.Init(&kFunc, 4));
    std::vector<int32_t> handles;
    // These voices still answer module 1, while this player's table has just the entry for module
    // 0.
    for (FakeVoice& v : m_voices) {
        _SoundParam p = Param(0);
        handles.push_back(one.Add(&m_res[0], &v, 1, &p, 0, 0, ZORVFXCHAININFO()));
    }
    one.Synchro();
    EXPECT_EQ(one.GetModuleUse(0), 3u);
    for (int32_t h : handles) EXPECT_EQ(one.GetState(h), SND_E_VIRT_AUDIBLE);
    one.DesInit();
}

TEST_F(SndVirtualPlayer, InitNeedsTheFirstEightOperations) {
    _SND_tdstVirtFunc noTest = kFunc;
    noTest.pfnTestIsPlaying = nullptr;
    EXPECT_FALSE(m_player.Init(&noTest, 4));
    _SND_tdstVirtFunc noModule = kFunc;
    noModule.pfnGetHwModuleId = nullptr;
    ASSERT_TRUE(m_player.Init(&noModule, 4));
    FakeVoice v;
    // The voice would answer module 1, but without the ninth operation it is not asked and counts
    // in module 0.
    v.module = 1;
    _SoundParam p = Param(0);
    const int32_t h = m_player.Add(&m_res[1], &v, 1, &p, 0, 0, ZORVFXCHAININFO());
    m_player.Synchro();
    EXPECT_EQ(m_player.GetModuleUse(0), 2u) << "a stereo sample in module 0";
    // v is a local, so the player must drop it before the test returns.
    m_player.Remove(h);
}

}  // namespace
