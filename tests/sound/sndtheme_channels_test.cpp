// Theme requests on theme channels: the parts announced at each imminent point, the theme that
// takes over at an effective point (through the outro, or synchronised with track fades), queued
// and replaced themes, positions, stops and pauses, and the requests ending with their themes.
#include "sound/engine/runtime/sndthemechannel.h"
#include "tests/sound/sndtheme_support.h"

namespace sndtheme {
namespace {

class SndThemeChannels : public SndThemeTest {
protected:
    void SetUp() override {
        SndThemeTest::SetUp();
        for (uint32_t n = 1; n <= 9; ++n) Part(n);
    }
    // Theme n of the parts (ids), loaded, and a play event n of it on the channel voice.
    SNDObjectHandle Theme(uint32_t n, const std::vector<uint32_t>& parts, uint32_t outro = so::kNone, uint32_t loopStart = 0,
                          uint32_t loopCount = 1, uint32_t transition = 0) {
        so::Theme t;
        for (uint32_t p : parts) t.parts.push_back({0x20000000 | p});
        t.outroId = outro == so::kNone ? so::kNone : 0x20000000 | outro;
        t.loopStart = loopStart;
        t.loopCount = loopCount;
        t.transition = transition;
        return ThemeOf(n, t);
    }
    SNDObjectHandle ThemeOf(uint32_t n, const so::Theme& t) {
        Res(n, so::ThemeResource(0x20000000 | n, t));
        so::Event e = NoFade(so::PlayEvent(n, 0x20000000 | n));
        e.words[13] = 1;
        e.words[15] = 1;  // theme requests on one object and type share a channel
        return Event(n, e);
    }
    static CThemeChannel* Channel() {
        const auto* p = g_pThemeManager->GetChannels().GetHeadNode();
        return p ? p->data : nullptr;
    }
    static int Channels() { return g_pThemeManager->GetChannels().GetCount(); }
    static void Imminent() { CThemeManager::ImminentTransitionCallBack(Channel()); }
    static void Effective() { CThemeManager::EffectiveTransitionCallBack(Channel()); }
    // The transition voices made (the fake voices of the first parts).
    static int TransitionVoices() {
        return static_cast<int>(std::count_if(s_voices.begin(), s_voices.end(), [](const FakeVoice& v) { return v.stops == 0; }));
    }
    static bool Playing(int32_t request) { return SND_fn_bIsSoundRequestPlaying(request); }
    static CTheme* ThemeOfRequest(int32_t request) {
        return reinterpret_cast<CTheme*>(SND_fn_pGetVoiceSlotSnd(GetAsso(request)->hPlay)->hPlayer);
    }
};

// A theme alone: each imminent point announces the next part of its list, then the outro once;
// the next one ends the channel while the voice plays its last part out.
TEST_F(SndThemeChannels, AThemeAloneAnnouncesItsPartsTheOutroOnceThenEnds) {
    const struct {
        const char* what;
        std::vector<uint32_t> parts;
        uint32_t outro, loopStart, loopCount;
        int imminents;
        std::vector<uint32_t> announced;
        bool ends;
    } cases[] = {
        {"parts then the outro", {1, 2}, 3, 0, 1, 3, {2, 3}, true},
        {"two passes from the loop start", {1, 2, 3}, so::kNone, 1, 2, 5, {2, 3, 2, 3}, true},
        {"for ever from the loop start", {1, 2, 3}, 4, 1, 0, 6, {2, 3, 2, 3, 2, 3}, false},
    };
    uint32_t n = 20;
    for (const auto& c : cases) {
        const SNDObjectHandle e = Theme(++n, c.parts, c.outro, c.loopStart, c.loopCount);
        s_announced.clear();
        const int32_t request = Send(Object(n), e);
        ASSERT_NE(request, -1) << c.what;
        EXPECT_EQ(s_voices.back().resourceId & 0xFFFF, c.parts[0]) << c.what;
        EXPECT_EQ(Channel()->GetState(), CThemeChannel::E_PLAYING) << c.what;
        for (int i = 0; i < c.imminents; ++i) {
            const size_t before = s_announced.size();
            Imminent();
            if (s_announced.size() > before) Effective();  // a change is heard only when a part follows
        }
        EXPECT_EQ(s_announced, c.announced) << c.what;
        EXPECT_EQ(Channel()->GetState(), c.ends ? CThemeChannel::E_ENDED : CThemeChannel::E_PLAYING) << c.what;
        SND_fn_vSynchroSound();
        EXPECT_TRUE(Playing(request)) << c.what << ": the voice plays its last part out";
        EndPlaying();
        EXPECT_FALSE(Playing(request)) << c.what;
        EXPECT_EQ(Channels(), 0) << c.what << ": the theme that lost its voice is gone, and its channel";
    }
}

// Transition 0 on a theme with an outro: the outro, then the queued theme's first part; the first
// request ends once the change is heard.
TEST_F(SndThemeChannels, AQueuedThemeFollowsTheOutroAndTheFirstRequestEndsWhenTheChangeIsHeard) {
    const SNDObjectHandle a = Theme(20, {1, 2}, 3), b = Theme(21, {4, 5});
    const int32_t first = Send(Object(1), a);
    const int32_t second = Send(Object(1), b);
    ASSERT_NE(second, -1);
    EXPECT_EQ(TransitionVoices(), 1) << "one voice for the channel";
    EXPECT_TRUE(s_announced.empty()) << "heard from the next boundary only";
    Imminent();
    Effective();
    Imminent();
    EXPECT_EQ(s_announced, (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(Channel()->GetCurrentTheme(), ThemeOfRequest(second));
    SND_fn_vSynchroSound();
    EXPECT_TRUE(Playing(first)) << "the outro is still heard";
    Effective();
    EXPECT_EQ(Channel()->GetPlayingTheme(), ThemeOfRequest(second));
    SND_fn_vSynchroSound();
    EXPECT_FALSE(Playing(first));
    EXPECT_TRUE(Playing(second));
    EXPECT_EQ(Channel()->GetNbFinishedThemes(), 0);
}

// Transition 3: the masked tracks (0 and 2 of 3) fade out before the part's end, at once with the
// at-once flag; the queued theme goes on at the next list position; the tracks fade back in (the
// unmasked one at once) when the change is heard.
TEST_F(SndThemeChannels, ASynchronisedChangeFadesTheMaskedTracks) {
    for (uint32_t n = 11; n <= 16; ++n) MultiTrackPart(n);
    const struct {
        const char* what;
        bool atOnce;
        float queuedAt, synchroAt;  // voice positions when the second theme is queued, then at an update
        size_t fadesQueued, fadesBefore, fadesAnnounced;  // fade-outs after the queue, an update, the announcement
        double duration;  // of the fade-outs
    } cases[] = {
        {"at once", true, 0.5f, 0.5f, 2, 2, 2, 0.5},
        {"in time before the end", false, 0.25f, 0.6f, 0, 2, 2, 0.4},
        {"after the next part is announced", false, 0.5f, 0.5f, 0, 0, 2, 0.5},
    };
    uint32_t n = 20;
    for (const auto& c : cases) {
        so::Theme t;
        t.parts = {{0x2000000B}, {0x2000000C}, {0x2000000D}};
        t.transition = 3;
        t.trackMask = 5;
        t.fadeOut = 0.5;
        t.fadeIn = 0.25;
        t.fadeOutAtOnce = c.atOnce;
        const SNDObjectHandle a = ThemeOf(++n, t);
        t.parts = {{0x2000000E}, {0x2000000F}, {0x20000010}};
        const SNDObjectHandle b = ThemeOf(++n, t);
        s_fades.clear();
        s_announced.clear();
        s_startPosition = c.queuedAt;
        const int32_t first = Send(Object(n), a);
        Send(Object(n), b);
        EXPECT_EQ(s_fades.size(), c.fadesQueued) << c.what;
        s_voices.back().position = c.synchroAt;
        SND_fn_vSynchroSound();
        EXPECT_EQ(s_fades.size(), c.fadesBefore) << c.what;
        Imminent();
        SND_fn_vSynchroSound();
        ASSERT_EQ(s_fades.size(), c.fadesAnnounced) << c.what;
        EXPECT_EQ(s_announced, std::vector<uint32_t>{15}) << c.what << ": the next list position";
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(s_fades[i].rVolume, SND_C_VOLUME_MIN_DB) << c.what;
            EXPECT_EQ(s_fades[i].lTrack, static_cast<int32_t>(2 * i)) << c.what;
            EXPECT_EQ(s_fades[i].lChannel, 7) << c.what;
            EXPECT_NEAR(s_fades[i].rDuration, Db(c.duration), 2) << c.what;
        }
        Effective();
        ASSERT_EQ(s_fades.size(), 5u) << c.what;
        for (int32_t track = 0; track < 3; ++track) {
            const Fade& f = s_fades[2 + track];
            EXPECT_EQ(f.rVolume, 0) << c.what;
            EXPECT_EQ(f.lTrack, track) << c.what;
            EXPECT_EQ(f.rDuration, track == 1 ? 0 : Db(0.25)) << c.what;
        }
        SND_fn_vSynchroSound();
        EXPECT_FALSE(Playing(first)) << c.what;
        EXPECT_EQ(Channel()->GetPosTheme(Channel()->GetPlayingTheme()), 1.0f + c.synchroAt) << c.what << ": from part 1's start";
        SND_fn_vStopSoundRequest(first + 1);
        EXPECT_EQ(Channels(), 0) << c.what;
    }
}

// A third theme queued before the second started replaces it: the second is stopped and its
// request ends at its next update.
TEST_F(SndThemeChannels, AThirdThemeQueuedReplacesTheSecond) {
    const SNDObjectHandle a = Theme(20, {1, 2}), b = Theme(21, {4}), c = Theme(22, {5});
    Send(Object(1), a);
    const int32_t second = Send(Object(1), b);
    const int32_t third = Send(Object(1), c);
    EXPECT_EQ(ThemeOfRequest(second)->GetPos(), -2.0f);
    SND_fn_vSynchroSound();
    EXPECT_FALSE(Playing(second));
    EXPECT_TRUE(Playing(third));
    Imminent();
    EXPECT_EQ(s_announced, std::vector<uint32_t>{5});
}

// The position of the heard theme: its part's start plus the voice's position, never past the
// part's length.
TEST_F(SndThemeChannels, ThePositionNeverPassesThePartsEnd) {
    s_lengths[1] = 2.0f;
    const int32_t request = Send(Object(1), Theme(20, {1, 2, 3}));
    const intptr_t slot = GetAsso(request)->hPlay;
    const struct {
        float voice;
        int effectives;
        float pos;
    } cases[] = {{0.5f, 0, 0.5f}, {5.0f, 0, 2.0f}, {0.25f, 1, 2.25f}, {3.0f, 1, 4.0f}};
    for (const auto& c : cases) {
        for (int i = 0; i < c.effectives; ++i) {
            Imminent();
            Effective();
        }
        s_voices[0].position = c.voice;
        EXPECT_EQ(SND_fn_fGetPosSnd(slot), c.pos) << c.voice;
    }
}

TEST_F(SndThemeChannels, StoppingOneThemeOfAChannelStopsTheVoiceAndBoth) {
    const int32_t first = Send(Object(1), Theme(20, {1, 2}));
    const int32_t second = Send(Object(1), Theme(21, {4}));
    SND_fn_vStopSoundRequest(second);
    EXPECT_EQ(s_voices[0].stops, 1);
    EXPECT_FALSE(Playing(second));
    SND_fn_vSynchroSound();
    EXPECT_FALSE(Playing(first));
    EXPECT_EQ(Channels(), 0);
}

TEST_F(SndThemeChannels, PausingAThemePausesItsChannel) {
    const int32_t first = Send(Object(1), Theme(20, {1, 2}));
    const int32_t second = Send(Object(1), Theme(21, {4}));
    PauseAsso(GetAsso(second));
    EXPECT_EQ(s_voices[0].pauses, 1) << "the queued theme's pause holds the channel";
    ResumeAsso(GetAsso(second));
    SND_fn_vSynchroSound();
    EXPECT_EQ(s_voices[0].resumes, 1);
    PauseAsso(GetAsso(first));
    EXPECT_EQ(s_voices[0].pauses, 2);
}

// Every entry must be loaded (code 8 and no voice when one is not); the outro need not be. (A
// request's own check of the event's objects refuses such themes first: the resource player is
// asked directly.)
TEST_F(SndThemeChannels, APartNotLoadedRefusesThePlayAnUnloadedOutroDoesNot) {
    Theme(20, {1, 40});
    Theme(21, {1, 2}, 40);
    const auto play = [](uint32_t n) {
        _SoundParam param{};
        param.alSwitchValue[31] = SND_C_THEME_NO_PART;
        return SND_fn_lPlaySnd(Ref(n), -1, &param, 0, 0, nullptr, *SND_Sxd().pstNoFXChain);
    };
    Take();
    EXPECT_EQ(play(20), SND_C_NO_VOICE_SND);
    EXPECT_EQ(Take(), Report(8, "One or more parts of Theme is not loaded."));
    EXPECT_EQ(TransitionVoices(), 0);
    EXPECT_EQ(Channels(), 0);
    const intptr_t voice = play(21);
    EXPECT_NE(voice, SND_C_NO_VOICE_SND);
    EXPECT_EQ(TransitionVoices(), 1);
    SND_fn_vStopSnd(voice);
    EXPECT_EQ(Channels(), 0);
}

// Themes on different objects, or without the channel-voice flag, get channels of their own.
TEST_F(SndThemeChannels, ThemesShareAChannelOnlyOnOneObjectWithTheFlag) {
    const SNDObjectHandle a = Theme(20, {1}), b = Theme(21, {2});
    Send(Object(1), a);
    Send(Object(2), b);
    EXPECT_EQ(Channels(), 2);
    Send(Object(1), b);
    EXPECT_EQ(Channels(), 2);
    EXPECT_EQ(TransitionVoices(), 2);
}

// A part unloaded while its theme plays: the record goes with the unload, and the channel's voice
// may be reading it (or the next part's) already, so the channel stops first, reported; an unload
// of a resource that none of its themes names leaves it alone.
TEST_F(SndThemeChannels, APartUnloadedWhileItsThemePlaysStopsTheChannelFirst) {
    const int32_t request = Send(Object(1), Theme(20, {1, 2, 3}, 4));
    Take();
    SND_UnloadAtomicObject(0x20000009);
    EXPECT_EQ(s_voices[0].stops, 0);
    EXPECT_EQ(Take(), "");
    SND_UnloadAtomicObject(0x20000004);
    EXPECT_EQ(s_voices[0].stops, 1) << "an outro counts";
    EXPECT_EQ(Take(), Report(8, "WARNING: Resource 0x20000004 needed to be stopped because an unload needs to be done. The gamedata "
                                "should be modified so that never happens again."));
    SND_fn_vSynchroSound();
    EXPECT_FALSE(Playing(request));
    EXPECT_EQ(Channels(), 0);
}

// When the channel's voice has ended, every theme on it ends (a queued one could never be heard)
// and a later request on the same object starts a channel of its own, from its first part.
TEST_F(SndThemeChannels, WhenTheVoiceEndsEveryThemeOfTheChannelEnds) {
    const int32_t first = Send(Object(1), Theme(20, {1, 2}, so::kNone, 0, 1, 3));
    const int32_t second = Send(Object(1), Theme(21, {4}));
    EndPlaying();
    EXPECT_FALSE(Playing(first));
    SND_fn_vSynchroSound();
    EXPECT_FALSE(Playing(second));
    EXPECT_EQ(Channels(), 0);
    const int32_t third = Send(Object(1), Theme(22, {5, 6}, so::kNone, 0, 1, 3));
    EXPECT_TRUE(Playing(third));
    EXPECT_EQ(s_voices.back().resourceId & 0xFFFF, 5u);
    Send(Object(1), Theme(23, {7}));
    Imminent();
    EXPECT_EQ(s_announced, std::vector<uint32_t>{7});
}

// At start-up the manager hands its two transition callbacks to the mixing side.
TEST_F(SndThemeChannels, TheManagerGivesItsCallbacksToTheMixingSide) {
    static void (*s_pfnImminent)(void*) = nullptr;
    static void (*s_pfnEffective)(void*) = nullptr;
    SND_tdstSxdLink link = SND_Sxd();
    link.stTransition.pfnSetImminentCallback = [](void (*pfn)(void*)) { s_pfnImminent = pfn; };
    link.stTransition.pfnSetEffectiveCallback = [](void (*pfn)(void*)) { s_pfnEffective = pfn; };
    SND_fn_vSetSxdLink(&link);
    SND_fn_vInitTheme();
    EXPECT_EQ(s_pfnImminent, &CThemeManager::ImminentTransitionCallBack);
    EXPECT_EQ(s_pfnEffective, &CThemeManager::EffectiveTransitionCallBack);
    // A callback for a channel the manager does not hold does nothing.
    int notAChannel = 0;
    CThemeManager::ImminentTransitionCallBack(&notAChannel);
    CThemeManager::EffectiveTransitionCallBack(nullptr);
    EXPECT_EQ(Channels(), 0);
}

// Wave markers asked for a theme that no channel holds: reported, nothing else changes.
TEST_F(SndThemeChannels, WaveMarkersOfAThemeWithoutItsChannelAreReported) {
    const int32_t request = Send(Object(1), Theme(20, {1, 2}));
    CTheme* stray = ZorvExt::Memory::New<CTheme>(Ref(20));
    const CWaveMarkerParams markers{1, nullptr};
    Take();
    EXPECT_FALSE(g_pThemeManager->GetWaveMarkerOccurenceList(stray, markers));
    EXPECT_EQ(Take(), Report(0, "Theme channel not found."));
    EXPECT_EQ(Channels(), 1);
    EXPECT_TRUE(Playing(request));
    ZorvExt::Memory::Delete(stray);
    EXPECT_TRUE(g_pThemeManager->GetWaveMarkerOccurenceList(ThemeOfRequest(request), markers));
    EXPECT_EQ(Take(), "");
}

}  // namespace
}  // namespace sndtheme
