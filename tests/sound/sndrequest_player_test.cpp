// The resource player: voice slots, the resources' own volumes, unloads during play and kinds
// that cannot play.
#include "tests/sound/sndrequest_support.h"

#include <cstring>

#include "sound/engine/runtime/sndnotify.h"

namespace sndrequest {
namespace {

// Adds a way to play a resource directly in the player, below the requests, so that the tests see
// slots and voices without a request's bookkeeping around them.
class SndRequestPlayerTest : public SndRequestTest {
protected:
    // Plays resource 0x20000000 | n with db as the requested volume and without effects. The
    // answer is the handle of a voice slot, or SND_C_NO_VOICE_SND when nothing plays.
    static intptr_t Play(uint32_t n, double db = 0) {
        _SoundParam param{};
        param.rVolume = Db(db);
        return SND_fn_lPlaySnd(SND_fn_pGetBinRes_Atomic(0x20000000 | n), -1, &param, 0, 0, nullptr, *SND_Sxd().pstNoFXChain);
    }
};

// Fills the player to its last slot, checks the refusal and then frees one slot in the middle.
TEST_F(SndRequestPlayerTest, SlotsRunOutAndAStopFreesOne) {
    Silence(1);
    Load(0x20000002, so::Bao(so::kResourceKind, so::ResourceBody(so::ContainerResource(0x20000002, 5, {0x20000003}))));
    EXPECT_EQ(Play(2), SND_C_NO_VOICE_SND);  // a theme whose part is not loaded does not play; its slot is given back
    std::vector<intptr_t> voices;
    // As many plays as there are slots all succeed, which would fail by one if the refused theme
    // had kept its slot.
    for (uint32_t i = 0; i < SND_C_NB_VOICES_SND; ++i) voices.push_back(Play(1));
    EXPECT_EQ(std::count(voices.begin(), voices.end(), SND_C_NO_VOICE_SND), 0);
    Take();
    // With no slot free both plays get the same report, also the theme that could not play anyway:
    // the player looks for a slot before it looks at the resource's parts.
    for (uint32_t n : {1u, 2u}) {
        EXPECT_EQ(Play(n), SND_C_NO_VOICE_SND) << n;
        EXPECT_EQ(Take(), Report(23, "")) << n;
    }
    SND_fn_vStopSnd(voices[17]);
    // The fake mixing side numbers its voices from 1, so the play at index 17 has voice 18.
    EXPECT_EQ(Voice(reinterpret_cast<void*>(18)).stops, 1);
    // The slot is taken by its index because the handle in voices[17] is no longer good for
    // finding it.
    SND_tdstVoiceSnd* const slot17 = &SND_fn_pGetVoiceSlotsSnd()[17];
    const intptr_t again = Play(1);
    EXPECT_EQ(SND_fn_pGetVoiceSlotSnd(again), slot17);  // the first free slot
    // The old handle is replaced, so that the loop below stops the new play and does not ask for
    // one that has ended.
    voices[17] = again;
    for (intptr_t v : voices) SND_fn_vStopSnd(v);
}

// The handle of a released slot, once another play has taken the slot, reaches neither the slot
// nor its voice: each call answers as for a free slot and is reported.
TEST_F(SndRequestPlayerTest, AReleasedSlotsHandleNamesNotThePlayThatTakesTheSlot) {
    Silence(1);
    // Only one sound plays at a time here, so the next play gets the slot just released. The two
    // handles must still differ, which means that a handle tells more than the slot's place.
    const intptr_t old = Play(1);
    SND_tdstVoiceSnd* const slot = SND_fn_pGetVoiceSlotSnd(old);
    ASSERT_NE(slot, nullptr);
    SND_fn_vStopSnd(old);
    const intptr_t now = Play(1);
    ASSERT_EQ(SND_fn_pGetVoiceSlotSnd(now), slot) << "the same slot";
    ASSERT_NE(now, old);
    Take();
    const CWaveMarkerParams noMarkers = {-1, nullptr};
    _SoundParam param{};
    // Eight calls with the old handle follow, and each must add one report, which the count after
    // them checks. The ones with a result answer false or -1.
    EXPECT_FALSE(SND_fn_bSetParamSnd(old, &param, nullptr, *SND_Sxd().pstNoFXChain));
    EXPECT_FALSE(SND_fn_bTestIsPlayingSnd(old, noMarkers));
    EXPECT_EQ(SND_fn_fGetPosSnd(old), -1.0f);
    EXPECT_FALSE(SND_fn_bSetParamTransitionSnd(old, &param, *SND_Sxd().pstNoFXChain));
    SND_fn_vPauseSnd(old);
    SND_fn_vResumeSnd(old);
    SND_fn_vStopSnd(old);
    SND_fn_vStopTransitionSnd(old);
    EXPECT_EQ(Count(Take(), "names no live voice"), 8);
    // The voice belongs to the new play. Its counters would move if one of the calls above had
    // reached the slot through the old handle.
    const FakeVoice& voice = Voice(reinterpret_cast<void*>(slot->hPlayer));
    EXPECT_EQ(voice.stops + voice.pauses + voice.resumes + voice.setParams, 0);
    EXPECT_FALSE(slot->bFree);
    EXPECT_TRUE(SND_fn_bTestIsPlayingSnd(now, noMarkers));
    SND_fn_vStopSnd(now);
}

// A resource's own volume is added at each play and update, never below -96 dB.
TEST_F(SndRequestPlayerTest, TheResourcesVolumeIsAddedAndClamped) {
    // The resource's own volume is -20 dB. A request of -80 would reach -100 and is held at -96,
    // while -70 gives -90 and passes unchanged.
    Silence(1, -20);
    const struct {
        double request, reaches;
    } cases[] = {{0, -20}, {-80, -96}, {-70, -90}};
    for (const auto& c : cases) {
        const intptr_t v = Play(1, c.request);
        EXPECT_EQ(s_voices.back().last.rVolume, Db(c.reaches)) << c.request;
        _SoundParam param{};
        param.rVolume = Db(c.request);
        // The update sends the same request again and must reach the same value. The resource's
        // volume is added to the request, not to the last result: with a request of 0 the voice
        // stays at -20 and does not sink to -40.
        EXPECT_TRUE(SND_fn_bSetParamSnd(v, &param, nullptr, *SND_Sxd().pstNoFXChain));
        EXPECT_EQ(s_voices.back().last.rVolume, Db(c.reaches)) << c.request;
        SND_fn_vStopSnd(v);
    }
}

// An unload stops what plays the resource, once per slot; the request ends at its next update.
TEST_F(SndRequestPlayerTest, AnUnloadDuringPlayStopsTheSoundAndTheRequestEndsAtTheUpdate) {
    // Two objects play the same resource, so one unload has to find two slots.
    const SNDObjectHandle play = Silence(1);
    const int32_t a = Send(Object(1), play);
    const int32_t b = Send(Object(2), play);
    Take();
    SND_fn_vStopBeforeUnLoadResSnd(Resource(1));
    const std::string warning = Report(8, "WARNING: Resource 0x20000001 needed to be stopped because an unload needs to be done. "
                                          "The gamedata should be modified so that never happens again.");
    // One warning per stopped slot, hence the same text twice.
    EXPECT_EQ(Take(), warning + warning);
    EXPECT_EQ(s_voices[0].stops, 1);
    EXPECT_EQ(s_voices[1].stops, 1);
    // The slots stay in use, stopped: no position, no parameters.
    const intptr_t slot = GetAsso(a)->hPlay;
    // The request still holds its slot although the voice is stopped, and it counts as playing
    // until the update notices.
    EXPECT_EQ(SND_fn_fGetPosSnd(slot), -1.0f);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 1);
    // A second unload finds the slots already stopped, so it neither warns nor stops the voices
    // again.
    SND_fn_vStopBeforeUnLoadResSnd(Resource(1));
    EXPECT_EQ(Take(), "");
    // The update sees that the voices have ended and closes both requests, without sending
    // parameters or a second stop.
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 0);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(b), 0);
    EXPECT_EQ(s_voices[0].setParams, 0);  // nothing is sent to a stopped voice
    EXPECT_EQ(s_voices[0].stops, 1);
    _SoundParam param{};
    // The handle kept from the request is refused, now that the request has ended.
    EXPECT_FALSE(SND_fn_bSetParamSnd(slot, &param, nullptr, *SND_Sxd().pstNoFXChain));
}

// The loaded record is changed in place to reach states that a load would refuse or not leave
// behind.
TEST_F(SndRequestPlayerTest, ResourcesThatCannotPlay) {
    Silence(1);
    // 12 is a kind the player does not know, so both the play and the question for the length are
    // answered with report 24.
    Resource(1)->ulKind = 12;
    Take();
    EXPECT_EQ(Play(1), SND_C_NO_VOICE_SND);
    EXPECT_EQ(Take(), Report(24, ""));
    EXPECT_EQ(SND_fn_fGetLengthSnd(SND_fn_pGetBinRes_Atomic(0x20000001)), -1.0f);
    EXPECT_EQ(Take(), Report(24, ""));
    // The kind is put right again before the flag is cleared, so that the next refusal is due to
    // the missing load alone.
    Resource(1)->ulKind = SND_E_RES_SILENCE;
    Resource(1)->ulLoaded = 0;
    EXPECT_EQ(Play(1), SND_C_NO_VOICE_SND);
    EXPECT_EQ(Take(), Report(8, "The sound resource 0x20000001 is not loaded."));
    Resource(1)->ulLoaded = 1;
    // Only samples and multitracks tell their channels; containers are not looked into.
    Load(0x20000002, so::Bao(so::kResourceKind, so::ResourceBody(so::ContainerResource(0x20000002, 2, {0x20000001}))));
    // 3 is the answer when the channels are not known: for no resource, for a silence and for a
    // container alike.
    EXPECT_EQ(SND_fn_tdeGetResourceMaxNbChannel(nullptr), 3);
    EXPECT_EQ(SND_fn_tdeGetResourceMaxNbChannel(Resource(1)), 3);
    EXPECT_EQ(SND_fn_tdeGetResourceMaxNbChannel(Resource(2)), 3);
}

// Theme parts back to back: the next part may belong to another multitrack channel (reported, the
// part is handed on all the same); an unload leaves the transition voice alone.
TEST_F(SndRequestPlayerTest, TransitionVoices) {
    for (uint32_t n : {1u, 2u, 3u}) Silence(n);
    Load(0x20000004, so::Bao(so::kResourceKind, so::ResourceBody(so::ContainerResource(0x20000004, 2, {0x20000001}))));
    // Silences are turned into multitracks by hand. This is enough for the checks of the kind and
    // the channel, since the fake mixing side plays nothing. They get different channels to
    // provoke the report.
    for (uint32_t n : {1u, 2u}) {
        Resource(n)->ulKind = SND_E_RES_MULTITRACK;
        Resource(n)->aulKindWords[9] = n;  // the multitrack channel
    }
    const ZORVFXCHAININFO& chain = *SND_Sxd().pstNoFXChain;
    _SoundParam param{};
    Take();
    const intptr_t v = SND_fn_lPlayTransitionSnd(_tduRefRes::NullRef(), SND_fn_pGetBinRes_Atomic(0x20000001),
                                                 _tduRefRes::NullRef(), &param, 0, 0, nullptr, chain);
    ASSERT_NE(v, SND_C_NO_VOICE_SND);
    // The result is true in spite of the report: a different channel is told but does not stop the
    // hand-over, unlike a part that is not loaded.
    EXPECT_TRUE(SND_fn_bSetNextTransitionSnd(v, SND_fn_pGetBinRes_Atomic(0x20000002)));
    EXPECT_EQ(Take(), Report(8, "SetNextTransition fails, next resource 0x20000002 does not have the same Multitrack Channel "
                                "than the current one."));
    // The fake voice now carries the second resource's id, which proves that the part was passed
    // on.
    EXPECT_EQ(s_voices.back().resourceId, 0x20000002u);
    // Resource 2 was handed to this voice, yet its unload neither warns nor stops it; a plain
    // voice would get both.
    SND_fn_vStopBeforeUnLoadResSnd(Resource(2));
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(s_voices.back().stops, 0);
    // Clearing the flag leaves the object in the manager but makes it count as not loaded, for
    // this hand-over and for the first two refusals below.
    Resource(3)->ulLoaded = 0;
    EXPECT_FALSE(SND_fn_bSetNextTransitionSnd(v, SND_fn_pGetBinRes_Atomic(0x20000003)));
    EXPECT_EQ(Take(), Report(8, "SetNextTransition fails, next resource 0x20000003 is not loaded."));
    SND_fn_vStopTransitionSnd(v);
    EXPECT_EQ(s_voices.back().stops, 1);
    // A next of 0 means that no second part is given. The third case starts with the container, a
    // kind a transition voice cannot take, and gets report 24 instead of a message about loading.
    const struct {
        uint32_t first, next;
        std::string report;
    } refused[] = {
        {3, 0, Report(8, "Play fails, first resource 0x20000003 of transition voice is not loaded.")},
        {1, 3, Report(8, "Play fails, next resource 0x20000003 of transition voice is not loaded.")},
        {4, 0, Report(24, "")},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(SND_fn_lPlayTransitionSnd(_tduRefRes::NullRef(), SND_fn_pGetBinRes_Atomic(0x20000000 | c.first),
                                            c.next ? SND_fn_pGetBinRes_Atomic(0x20000000 | c.next) : _tduRefRes::NullRef(),
                                            &param, 0, 0, nullptr, chain),
                  SND_C_NO_VOICE_SND);
        EXPECT_EQ(Take(), c.report);
    }
    // The flag is given back, so that the object is unloaded at the end in the state the load left
    // it in.
    Resource(3)->ulLoaded = 1;
}

// A sample or multitrack that asks for it has its play queued under the request's object type and
// delivered after the update, once per frame and outside it; a type without a subject is told.
TEST_F(SndRequestPlayerTest, ResourcePlaysAreNotifiedAfterTheUpdate) {
    // A play is notified if the flag is set and the kind is a sample or multitrack. The third case
    // lacks the flag, the fourth has it on the wrong kind.
    const struct {
        uint32_t kind, flag;
        bool notified;
    } cases[] = {{SND_E_RES_SAMPLE, 1, true}, {SND_E_RES_MULTITRACK, 1, true}, {SND_E_RES_SAMPLE, 0, false},
                 {SND_E_RES_SILENCE, 1, false}};
    // The resources start as silences, and their kind and notification words are set in the
    // record; resource n follows cases[n - 1] from here on.
    for (uint32_t n = 1; n <= 4; ++n) {
        Silence(n);
        Resource(n)->ulKind = cases[n - 1].kind;
        Resource(n)->aulKindWords[SND_C_RESW_NOTIFY] = cases[n - 1].flag;
        Resource(n)->aulKindWords[SND_C_RESW_NOTIFY_ID] = 0x100 + n;
    }
    std::vector<intptr_t> voices;
    // The object is a small number dressed as a pointer. It is passed through and not followed, so
    // it can be read back from the notification and compared.
    auto play = [&](uint32_t n, uintptr_t object, int32_t request) {
        _SoundParam param{};
        param.pObject = Object(object);
        param.pObjectType = m_type;
        param.ulEventId = 0x500 + n;
        param.lRequestId = request;
        voices.push_back(SND_fn_lPlaySnd(SND_fn_pGetBinRes_Atomic(0x20000000 | n), -1, &param, 0, 0, nullptr,
                                         *SND_Sxd().pstNoFXChain));
        EXPECT_NE(voices.back(), SND_C_NO_VOICE_SND) << n;
    };
    const std::string warning = Report(8, "Notifying resource found but no Resource Notification callback defined.");
    Take();
    // No subject is registered for the type yet, so the plays that ask for a notification warn and
    // the others are silent. These plays must not turn up later: their requests 41 to 44 are
    // missing from the expected list.
    for (uint32_t n = 1; n <= 4; ++n) {
        play(n, n, 40 + n);
        EXPECT_EQ(Take(), cases[n - 1].notified ? warning : "") << n;
    }

    // Static because the observer captures nothing. It is emptied first, as it would outlive one
    // run of the test.
    static std::vector<std::vector<_SND_tdstResourcePlayInfoOccurence>> s_calls;
    s_calls.clear();
    auto* pSubject = ZorvExt::Memory::New<CMultipleDataSubject<_SND_tdstResourcePlayInfoOccurence>>();
    pSubject->AddObserver([](unsigned long count, const _SND_tdstResourcePlayInfoOccurence* first) {
        // The occurrences are copied, so that they can be compared after the observer has
        // returned.
        s_calls.emplace_back(first, first + count);
        // A nested update would deliver again if the queue were still full during the call; the
        // single entry in s_calls shows that it is not.
        SND_fn_vSynchroSound();  // the update is over: no re-entrance
    });
    // The subject is registered under the same type that the plays carry in pObjectType, which is
    // how a play finds it.
    ASSERT_TRUE(SND_tdResourcePlaySubjects::Instance()->Insert(reinterpret_cast<uintptr_t>(m_type), pSubject));
    // Two plays per resource with different objects and requests, to show that plays of one
    // resource are kept apart and in order.
    for (uint32_t n = 1; n <= 4; ++n)
        for (uint32_t i = 0; i < 2; ++i) play(n, (i ? 20u : 10u) + n, static_cast<int32_t>(10 * n + i));
    EXPECT_EQ(Take(), "");
    // The plays are just queued so far; the observer is first called by the update below.
    EXPECT_TRUE(s_calls.empty());
    SND_fn_vSynchroSound();
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(Take(), "");
    std::vector<std::vector<uint32_t>> got, expected;
    for (const auto& o : s_calls[0])
        got.push_back({o.ulResourceId, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(o.pObject)), o.ulEventId,
                       static_cast<uint32_t>(o.lRequestId), o.ulNotificationId, static_cast<uint32_t>(o.lThemeId)});
    // Builds the expected rows in the order of the plays. For n = 2 and i = 1 the row is resource
    // 0x20000002, object 22, event 0x502, request 21, notification 0x102 and theme -1. With two
    // notified resources there are four rows.
    for (uint32_t n = 1; n <= 4; ++n)
        for (uint32_t i = 0; i < 2 && cases[n - 1].notified; ++i)
            expected.push_back({0x20000000 | n, (i ? 20u : 10u) + n, 0x500 + n, 10 * n + i, 0x100 + n, 0xFFFFFFFFu});
    EXPECT_EQ(got, expected);
    SND_fn_vSynchroSound();
    EXPECT_EQ(s_calls.size(), 1u);  // nothing new, no call
    for (intptr_t v : voices) SND_fn_vStopSnd(v);
}

// Samples load on the mixing side, which may answer later; the other kinds load at once, and the
// mixing side is not asked about them.
TEST_F(SndRequestPlayerTest, ASampleLoadsOnTheMixingSideAndMayAnswerLater) {
    // The hooks are plain function pointers and cannot capture, so the script of answers and the
    // counters are static.
    static std::vector<int32_t> s_answers;
    static int s_starts, s_tests;
    // Starts from a copy of the present link, so that just the two loading functions differ from
    // the fake mixing side.
    SND_tdstSxdLink link = SND_Sxd();
    link.pfnASyncLoadResBinary = [](const uint8_t*, _tdstBlockResourceMem*, char*, char*) {
        ++s_starts;
        // An empty script stands for a mixing side that refuses: it answers -1. Otherwise it hands
        // out 7, an arbitrary value that the test function below expects to get back.
        return reinterpret_cast<void*>(intptr_t{s_answers.empty() ? -1 : 7});
    };
    link.pfnTestASyncLoadResBinary = [](void* h) {
        ++s_tests;
        EXPECT_EQ(h, reinterpret_cast<void*>(intptr_t{7}));
        const int32_t answer = s_answers.front();
        // Each question uses up one answer, so the script must hold as many as the load asks for;
        // what is left or missing shows how often the mixing side was asked.
        s_answers.erase(s_answers.begin());
        return answer;
    };
    SND_fn_vSetSxdLink(&link);
    const so::Bytes sample = so::ResourceBody(so::SampleResource(0x20000005, so::kNone));
    const so::Bytes silence = so::ResourceBody(so::SilenceResource(0x20000006, 1.0f));
    so::Resource odd = so::SilenceResource(0x20000007, 1.0f);
    // The second word of the record is the kind, and 12 is a kind the loader does not know.
    odd.words[1] = 12;
    const so::Bytes unknown = so::ResourceBody(odd);
    // 2 means still under way, 3 loaded, and another value ends the load without success. So {2,
    // 2, 3} takes three questions and sets the loaded flag, while {2, 5} ends after two with the
    // flag clear. The silence answers 3 at the first question without the mixing side being
    // started.
    const struct {
        const so::Bytes* disk;
        std::vector<int32_t> mixing;  // the mixing side's answers; none: it refuses to start
        std::vector<int32_t> answers;  // empty: the load does not start
        uint32_t loaded, starts;
        std::string report;
    } cases[] = {
        {&sample, {2, 2, 3}, {2, 2, 3}, 1, 1, ""},
        {&sample, {2, 5}, {2, 5}, 0, 1, ""},
        {&sample, {}, {}, 0, 1, ""},
        {&silence, {}, {3}, 1, 0, ""},
        {&unknown, {}, {}, 0, 0, Report(24, "")},
    };
    Take();
    for (const auto& c : cases) {
        s_answers = c.mixing;
        s_starts = s_tests = 0;
        // The record is followed by its extra data in one block. A vector of 32-bit words keeps it
        // aligned; the record's size is rounded up to whole words, and 64 more words leave 256
        // bytes for the data.
        std::vector<uint32_t> mem((sizeof(_tdstBlockResourceMem) + 3) / 4 + 64, 0);
        auto* r = reinterpret_cast<_tdstBlockResourceMem*>(mem.data());
        r->ulExtraSize = static_cast<uint32_t>(c.disk->size() - SND_C_RESOURCE_DISK_SIZE);
        // The loader gets the extra data already in place behind the record, so the part of the
        // body after the fixed record is copied there before the start.
        std::memcpy(r->pucExtra(), c.disk->data() + SND_C_RESOURCE_DISK_SIZE, r->ulExtraSize);
        void* load = SND_fn_hASyncLoadResBinarySnd(c.disk->data(), r, nullptr, r->pucExtra(), r->ulExtraSize);
        EXPECT_EQ(load != nullptr, !c.answers.empty()) << c.answers.size();
        std::vector<int32_t> answers;
        // Asks again for as long as the answer is 2 and keeps the answer that ends the load. A
        // load that did not start leaves the list empty.
        for (int32_t a = 2; load && a == 2;) answers.push_back(a = SND_fn_eTestASyncLoadResBinarySnd(load));
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(r->ulLoaded, c.loaded);
        EXPECT_EQ(s_starts, static_cast<int>(c.starts));
        // One question to the mixing side per question to the player, and none for the kinds that
        // load by themselves.
        EXPECT_EQ(s_tests, static_cast<int>(c.mixing.size()));
        EXPECT_EQ(Take(), c.report);
    }
    // Neither null nor the refusal value of the mixing side is a load, and both are answered with
    // 0.
    EXPECT_EQ(SND_fn_eTestASyncLoadResBinarySnd(nullptr), 0);
    EXPECT_EQ(SND_fn_eTestASyncLoadResBinarySnd(reinterpret_cast<void*>(intptr_t{-1})), 0);
    // A load to the end waits for the mixing side.
    s_answers = {2, 2, 2, 3};
    // This load returns when the object is complete, so it has to go through all three waiting
    // answers itself; the emptied script proves that it did.
    Load(0x20000005, so::Bao(so::kResourceKind, sample));
    EXPECT_EQ(Resource(5)->ulLoaded, 1u);
    EXPECT_TRUE(s_answers.empty());
    // Without the mixing side's loader a sample does not load.
    link.pfnASyncLoadResBinary = nullptr;
    SND_fn_vSetSxdLink(&link);
    EXPECT_FALSE(Load(0x20000008, so::Bao(so::kResourceKind, so::ResourceBody(so::SampleResource(0x20000008, so::kNone))))
                     .GetObjectHandle()
                     .GetObjectInternal());
}

// A load's handle ends with the answer that ends the load: asked again once another load has
// started, it answers 0 (reported) and the other load is left alone.
TEST_F(SndRequestPlayerTest, AFinishedLoadsHandleNamesNotTheLoadStartedAfter) {
    static std::vector<int32_t> s_answers;
    static int s_tests;
    SND_tdstSxdLink link = SND_Sxd();
    // Both loads get the same handle 7 from the mixing side, so telling them apart is left to the
    // handles the player gives out.
    link.pfnASyncLoadResBinary = [](const uint8_t*, _tdstBlockResourceMem*, char*, char*) {
        return reinterpret_cast<void*>(intptr_t{7});
    };
    link.pfnTestASyncLoadResBinary = [](void*) {
        ++s_tests;
        const int32_t answer = s_answers.front();
        s_answers.erase(s_answers.begin());
        return answer;
    };
    SND_fn_vSetSxdLink(&link);
    const so::Bytes disk = so::ResourceBody(so::SampleResource(0x20000005, so::kNone));
    // Each load has a record of its own, so that a wrong completion would show in the flag of the
    // second one.
    std::vector<uint32_t> mem[2];
    _tdstBlockResourceMem* records[2];
    void* loads[2];
    for (int i = 0; i < 2; ++i) {
        mem[i].assign((sizeof(_tdstBlockResourceMem) + 3) / 4 + 64, 0);
        records[i] = reinterpret_cast<_tdstBlockResourceMem*>(mem[i].data());
        records[i]->ulExtraSize = static_cast<uint32_t>(disk.size() - SND_C_RESOURCE_DISK_SIZE);
        std::memcpy(records[i]->pucExtra(), disk.data() + SND_C_RESOURCE_DISK_SIZE, records[i]->ulExtraSize);
    }
    // The first load ends with its first answer; 2 and 3 are left for the second load.
    s_answers = {3, 2, 3};
    loads[0] = SND_fn_hASyncLoadResBinarySnd(disk.data(), records[0], nullptr, records[0]->pucExtra(), records[0]->ulExtraSize);
    ASSERT_EQ(SND_fn_eTestASyncLoadResBinarySnd(loads[0]), 3);
    loads[1] = SND_fn_hASyncLoadResBinarySnd(disk.data(), records[1], nullptr, records[1]->pucExtra(), records[1]->ulExtraSize);
    // The first load is over when the second starts, so the player may use its place again, but
    // not its handle.
    ASSERT_NE(loads[1], loads[0]);
    Take();
    s_tests = 0;
    // The old handle must not use up an answer meant for the second load. If it did, the next
    // question would get 3 instead of 2.
    EXPECT_EQ(SND_fn_eTestASyncLoadResBinarySnd(loads[0]), 0);
    EXPECT_EQ(s_tests, 0) << "the mixing side is not asked";
    EXPECT_EQ(Count(Take(), "names no live load"), 1);
    EXPECT_EQ(records[1]->ulLoaded, 0u);
    EXPECT_EQ(SND_fn_eTestASyncLoadResBinarySnd(loads[1]), 2) << "still under way";
    // The second load then runs to its end as if the old handle had not been asked about.
    EXPECT_EQ(SND_fn_eTestASyncLoadResBinarySnd(loads[1]), 3);
    EXPECT_EQ(records[1]->ulLoaded, 1u);
}

}  // namespace
}  // namespace sndrequest
