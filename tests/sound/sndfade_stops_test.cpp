// Stopping, pausing and resuming requests, and the stops forced by unloading.
#include <cstdio>

#include "tests/sound/sndfade_support.h"

namespace sndfade {
namespace {

// Checks how requests end or are held: stops at once or with a fade, pause counts, group stops
// with exceptions, and stops forced by unloading. Each test sends requests on fake voices and acts
// on them. Where the effect belongs to the update, it moves fixed time on and calls
// SND_fn_vSynchroSound before it looks at the request and at its voice's counters. Warnings are
// collected as text, which Take returns.
class SndFadeStopsTest : public SndFadeTest {};

TEST_F(SndFadeStopsTest, AStopWithoutFadeDestroysAtOnceAndAnUnknownIdDoesNothing) {
    const SNDObjectHandle play = Silence(1);
    const int32_t a = Send(Object(1), play);
    const int32_t b = Send(Object(2), play);
    // Held before the stop, so the voice's counters can still be read once the request is gone.
    FakeVoice& v = VoiceOf(a);
    SND_fn_vStopSoundRequest(a);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 0);
    EXPECT_EQ(v.stops, 1);
    EXPECT_EQ(Requests(), 1);
    // The list starts with the id just destroyed and ends with one not handed out yet. Request b
    // is the control: it must go on playing, unpaused.
    for (const int32_t unknown : {a, -1, 0, b + 100}) {
        SND_fn_vStopSoundRequest(unknown);
        fn_vStopSoundRequestWithFade(unknown, 1.0f, 0);
        if (ASSOCIATION_DESCRIPTION_* p = GetAsso(unknown)) PauseAsso(p);
    }
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(b), 1);
    EXPECT_EQ(VoiceOf(b).pauses, 0);
}

TEST_F(SndFadeStopsTest, AFadeOutIsOnlyEverShortenedFromTheLevelReached) {
    const SNDObjectHandle play = Silence(1);
    const int32_t a = Send(Object(1), play);
    fn_vStopSoundRequestWithFade(a, 4.0f, SND_E_FADE_LINEAR);
    Seconds(1.0);
    SND_fn_vSynchroSound();
    const SndReal before = VoiceOf(a).last.rVolume;
    // The curve is read at the fraction still to run: after 1 s of 4 that is 1 - 0.25 = 0.75.
    EXPECT_EQ(before, fn_rGetVolFadeAttenuation(Real(0.75), SND_E_FADE_LINEAR));
    // Longer than what is left: unchanged.
    fn_vStopSoundRequestWithFade(a, 5.0f, SND_E_FADE_LINEAR);
    // 3 s were left and 5 were asked for, so neither the duration nor the offset may change.
    EXPECT_EQ(GetAsso(a)->stFadeOut.rDuration, Real(4.0));
    EXPECT_EQ(GetAsso(a)->stFadeOut.rTimeOffset, 0);
    // 1 s from here: the same level, three quarters of the course still ahead, over 0.75 s.
    fn_vStopSoundRequestWithFade(a, 1.0f, SND_E_FADE_LINEAR);
    // The fraction already run is kept: a quarter of the new 1 s counts as done, which leaves 0.75
    // s. Hence the request still plays after 0.74 s and is gone after 0.76 s.
    EXPECT_EQ(GetAsso(a)->stFadeOut.rDuration, Real(1.0));
    SND_fn_vSynchroSound();
    // Two raw units of leeway for rounding when the position is carried over to the new duration.
    EXPECT_NEAR(VoiceOf(a).last.rVolume, before, 2);
    Seconds(0.74);
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 1);
    Seconds(0.02);
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 0);
}

TEST_F(SndFadeStopsTest, PauseCountsHoldUntilTheLastResumeAndTheNextUpdateResumes) {
    const SNDObjectHandle play = Silence(1);
    // The same counts must hold for a pause of one request and for a pause of all. Each pass sends
    // a new request and stops it at the end, so the voice counters start from zero again.
    for (const bool all : {false, true}) {
        const int32_t a = Send(Object(1), play);
        const auto pause = [&] { all ? SND_fn_vPauseAllSoundObjectTypes() : PauseAsso(GetAsso(a)); };
        const auto resume = [&] { all ? SND_fn_vResumeAllSoundObjectTypes() : ResumeAsso(GetAsso(a)); };
        pause();
        pause();
        resume();
        SND_fn_vSynchroSound();
        // Two pauses less one resume leave a count of 1.
        EXPECT_EQ(GetAsso(a)->lPauseCount, 1) << all;
        EXPECT_EQ(VoiceOf(a).pauses, 1);
        // The update has run, but a paused request sends no parameters to its voice.
        EXPECT_EQ(VoiceOf(a).setParams, 0);
        EXPECT_EQ(VoiceOf(a).resumes, 0);
        resume();
        EXPECT_EQ(VoiceOf(a).resumes, 0);  // at the next update
        SND_fn_vSynchroSound();
        EXPECT_EQ(VoiceOf(a).resumes, 1);
        EXPECT_EQ(VoiceOf(a).setParams, 1);
        // Resuming what is not paused does nothing.
        resume();
        SND_fn_vSynchroSound();
        // The surplus resume must not take the count below zero. At -1, the next pause would only
        // bring it back to 0 and the request would play on.
        EXPECT_EQ(GetAsso(a)->lPauseCount, 0);
        EXPECT_EQ(VoiceOf(a).resumes, 1);
        SND_fn_vStopSoundRequest(a);
    }
}

TEST_F(SndFadeStopsTest, StopsByObjectTypeAndEventSkipTheExceptions) {
    const SNDObjectHandle one = Silence(1), two = Silence(2);
    void* other = SND_fn_hAddSoundObjectType(nullptr, nullptr);
    const int32_t a = Send(Object(1), one);
    const int32_t b = Send(Object(1), two);
    const int32_t c = Send(Object(1), one);
    const int32_t d = Send(Object(2), one);
    const int32_t e = SND_fn_lSendSoundRequest(Object(1), other, one, 0, 0.0f, 0, 4095);
    // Object, type and event must all match. a and c do; b differs by event, d by object and e by
    // type, so those three go on.
    StopSoundEventWithFade(Object(1), m_type, one.GetIndex(), 0, 0);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a) + SND_fn_bIsSoundRequestPlaying(c), 0);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(b) + SND_fn_bIsSoundRequestPlaying(d) + SND_fn_bIsSoundRequestPlaying(e), 3);
    const int32_t f = Send(Object(1), one);
    const int32_t except[] = {f};
    // b and f both match the object and the type; f is spared because its id is in the list.
    StopAllSoundWithFade(Object(1), m_type, 0, 0, except, 1);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(b), 0);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(f), 1);
    // The count decides, not the pointer: with a count of 0 the array is not consulted, and f is
    // to be stopped although its id is in it.
    EXPECT_EQ(IsAssoToStop(GetAsso(f), except, 0), 1);
    // Takes the type's requests on both objects, d and f, and leaves e, which belongs to the other
    // type.
    fn_vKillAllSoundObjectsWithFade(m_type, 0.0f, 0, nullptr, 0);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(d) + SND_fn_bIsSoundRequestPlaying(f), 0);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(e), 1);
    // Every type, with a fade: they end when it does.
    fn_vKillAllSoundObjectTypesWithFade(0.5f, 0, nullptr, 0);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(e), 1);
    // Exactly the fade's length: a fade that has just reached its end already counts as ended.
    Seconds(0.5);
    SND_fn_vSynchroSound();
    EXPECT_EQ(Requests(), 0);
}

TEST_F(SndFadeStopsTest, UnloadingAnEventStopsEachOfItsRequestsWithAWarning) {
    const SNDObjectHandle one = Silence(1), two = Silence(2);
    const int32_t a = Send(Object(1), one);
    const int32_t b = Send(Object(2), one);
    const int32_t c = Send(Object(2), two);
    // Empties the collected text, so the counts below come from the two unloads alone.
    Take();
    SND_fn_vStopEventBeforeUnloadSound(two);
    SND_fn_vStopEventBeforeUnloadSound(one);
    const std::string text = Take();
    char warning[160];
    std::snprintf(warning, sizeof(warning),
                  "WARNING: Event 0x%x needed to be stopped because it is being unloaded. The gamedata should be modified "
                  "so that never happens again.",
                  SND_fn_ulGetEditorIdFromSoundEventHandle(one));
    // Event one had two requests and event two had one. That makes two warnings with this id and
    // three in all.
    EXPECT_EQ(Count(text, warning), 2) << text;
    EXPECT_EQ(Count(text, "WARNING"), 3);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a) + SND_fn_bIsSoundRequestPlaying(b) + SND_fn_bIsSoundRequestPlaying(c), 0);
    // After the unload the type must not go on holding the id of an event that is gone.
    EXPECT_EQ(SND_fn_pFindSoundObjectType(m_type)->second.m_ulLastEventEditorId, 0xFFFFFFFFu);
}

TEST_F(SndFadeStopsTest, UnloadingAnAtomicObjectStopsTheRequestsThatUseIt) {
    const SNDObjectHandle one = Silence(1), two = Silence(2);
    // The first two ids name the resource that event one plays, the last names the event object
    // itself. Either must stop a and leave b.
    const struct {
        int32_t quiet;
        uint32_t id;
    } cases[] = {{0, 0x20000001}, {1, 0x20000001}, {0, 0x10000001}};
    for (const auto& c : cases) {
        const int32_t a = Send(Object(1), one);
        const int32_t b = Send(Object(1), two);
        Take();
        SND_StopOnAtomicUnload(c.id, c.quiet);
        char warning[256];
        std::snprintf(warning, sizeof(warning),
                      "WARNING: Atomic Event Object 0x%08x (editor id = 0x%08x) needed to be stopped because atomic object "
                      "0x%8x is being unloaded.\nThe gamedata should be modified so that never happens again.",
                      0x10000001u, SND_fn_ulGetEditorIdFromSoundEventHandle(one), c.id);
        // The quiet flag drops only the warning; the request is stopped just the same.
        EXPECT_EQ(Take(), c.quiet ? "" : Report(8, warning)) << c.id;
        EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 0);
        EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(b), 1);
        // Stops the survivor, so the next case starts without requests from this one.
        SND_fn_vStopSoundRequest(b);
    }
}

// Sound data: a sample or multitrack in memory is stopped by its data, a streamed one by the head it
// keeps in memory (its streamed data is never loaded, so never unloaded); the rest go on.
TEST_F(SndFadeStopsTest, UnloadingSoundDataStopsTheSamplesAndMultiTracksThatReadIt) {
    const uint32_t dataA = 0x30000011, head = 0x30000012, dataB = 0x30000014, other = 0x30000015;
    const uint32_t streamed = 0x50000012, streamedBare = 0x50000013;
    // Only these four are loaded. The two streamed ids are left out, as their data does not sit in
    // memory.
    for (uint32_t id : {dataA, head, dataB, other}) Load(id, so::Bao(so::kSoundDataKind, so::ToneBody(440, 0.01)));
    auto ref = [](uint32_t id) { return SND_fn_pGetBinSndData(id, nullptr).GetIndex(); };
    // The resources' references as their loaders take them (the unload releases them).
    const struct {
        uint32_t kind, data, companion;
    } resources[] = {{SND_E_RES_SAMPLE, dataA, 0},
                     {SND_E_RES_SAMPLE, streamed, head},
                     {SND_E_RES_SAMPLE, streamedBare, 0},
                     {SND_E_RES_MULTITRACK, dataB, 0}};
    std::vector<SNDObjectHandle> events;
    for (uint32_t n = 1; n <= 4; ++n) {
        events.push_back(Silence(n));
        _tdstBlockResourceMem* r = Resource(n);
        r->ulKind = resources[n - 1].kind;
        r->aulKindWords[SND_C_RESW_SNDDATA] = ref(resources[n - 1].data);
        // A companion of 0 means none: neither the word nor its flag is written then, as for
        // streamedBare.
        if (resources[n - 1].companion) {
            r->aulKindWords[SND_C_RESW_COMPANION] = ref(resources[n - 1].companion);
            r->aulKindWords[SND_C_RESW_COMPANION_FLAG] = 1;
        }
    }
    // 0x20000003 is the third resource's own id, the only one in the table that stops its request,
    // since it keeps no head in memory. other is loaded, but no resource reads it.
    const struct {
        uint32_t id;
        std::vector<int32_t> stopped;  // the resources whose requests stop
    } cases[] = {{dataA, {1}}, {head, {2}}, {dataB, {4}}, {0x20000003, {3}},
                 {other, {}},  {streamed, {}}, {streamedBare, {}}, {0x40000001, {}}};
    for (const auto& c : cases) {
        std::vector<int32_t> requests, stopped;
        // Sent as silences, which need no stream file to play.
        for (uint32_t n = 1; n <= 4; ++n) {
            Resource(n)->ulKind = SND_E_RES_SILENCE;
            requests.push_back(Send(Object(n), events[n - 1]));
            // The real kind goes back before the unload, which needs it to tell which of the
            // resource's words refer to sound data.
            Resource(n)->ulKind = resources[n - 1].kind;
            ASSERT_EQ(SND_fn_bIsSoundRequestPlaying(requests.back()), 1) << n;
        }
        SND_StopOnAtomicUnload(c.id, 1);
        // Collected in ascending order of n, so the result can be compared directly with the
        // expected list.
        for (uint32_t n = 1; n <= 4; ++n)
            if (!SND_fn_bIsSoundRequestPlaying(requests[n - 1])) stopped.push_back(static_cast<int32_t>(n));
        EXPECT_EQ(stopped, c.stopped) << std::hex << c.id;
        // Some of these have already been stopped; stopping such an id again does nothing.
        for (int32_t r : requests) SND_fn_vStopSoundRequest(r);
    }
    // Nothing was taken earlier in this test, so this covers the loads and sends as well as the
    // quiet unloads.
    EXPECT_EQ(Take(), "");
}

}  // namespace
}  // namespace sndfade
