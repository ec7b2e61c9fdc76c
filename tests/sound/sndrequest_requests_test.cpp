// Sound requests: identifiers, the dispatch of events by type, the global list and its limit,
// and the reports of events that cannot play.
#include "tests/sound/sndrequest_support.h"

namespace sndrequest {
namespace {

// Sets the counter by hand so that the expected identifiers are known, then checks that it goes on
// after a restart and steps over the two reserved values when it wraps.
TEST_F(SndRequestTest, IdentifiersCountOnAcrossRestartsAndSkipZeroAndMinusOne) {
    SND_Sound3d_PrivateMethods::SetNextSoundHandle(1);
    const SNDObjectHandle play = Silence(1);
    EXPECT_EQ(Send(Object(1), play), 1);
    // A second request on the same object and event does not replace the first, which still plays
    // below.
    EXPECT_EQ(Send(Object(1), play), 2);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(1), 1);
    // -1 is what a refused send answers, so asking about it must be harmless and answer 0.
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(-1), 0);
    // A restart keeps the counter.
    m_events.clear();
    // The handles are dropped before the objects are unloaded and the engine closed, the same
    // order as in TearDown.
    UnloadAll();
    SND_fn_vDesInitSound();
    InstallMixing();
    ASSERT_EQ(SND_fn_eInitSound(nullptr), 1);
    // An identifier kept from before the restart matches nothing now. As the counter goes on at 3,
    // it cannot be mistaken for a new request either.
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(1), 0);
    EXPECT_EQ(SND_Sound3d_PrivateMethods::GenerateNewSoundHandle(), 3);
    // Written unsigned to show the wrap. From 0xFFFFFFFE the next values would be 0xFFFFFFFF (-1)
    // and 0, both skipped, so 1 follows. 0x7FFFFFFF runs on into 0x80000000: negative identifiers
    // other than -1 are valid, and a caller must compare with -1, not test the sign.
    const struct {
        uint32_t next;
        uint32_t first, second;
    } cases[] = {
        {0xFFFFFFFEu, 0xFFFFFFFEu, 1},
        {0x7FFFFFFFu, 0x7FFFFFFFu, 0x80000000u},
        {0xFFFFFFFDu, 0xFFFFFFFDu, 0xFFFFFFFEu},
    };
    for (const auto& c : cases) {
        SND_Sound3d_PrivateMethods::SetNextSoundHandle(static_cast<int32_t>(c.next));
        EXPECT_EQ(static_cast<uint32_t>(SND_Sound3d_PrivateMethods::GenerateNewSoundHandle()), c.first);
        EXPECT_EQ(static_cast<uint32_t>(SND_Sound3d_PrivateMethods::GenerateNewSoundHandle()), c.second);
    }
}

// Stops, stop-alls, effects and volume changes act at once: a fresh identifier that never plays.
TEST_F(SndRequestTest, ImmediateEventsAnswerAFreshIdentifierThatIsNotPlaying) {
    // Each round first starts this silence, so that the stop events have something to end and the
    // others something to leave alone.
    const SNDObjectHandle play = Silence(1);
    so::Event stop = so::StopEvent(2, 0x10000001);
    stop.words[3] = 0;
    so::Event stopAll = so::MakeEvent(3, 3);
    stopAll.words[2] = 0;
    so::Event effect = so::MakeEvent(8, 4);
    effect.words[2] = 7;
    so::Event volume = so::MakeEvent(10, 5);
    volume.words[4] = 0;
    // The order matters: the loop compares with the first two entries to know which events empty
    // the list, and with the third for the effect.
    const SNDObjectHandle events[] = {Event(2, stop), Event(3, stopAll), Event(4, effect), Event(5, volume)};
    for (const SNDObjectHandle& e : events) {
        const int32_t playing = Send(Object(1), play);
        const int32_t id = Send(Object(1), e);
        // The immediate event takes exactly one identifier from the same counter as the play
        // before it.
        EXPECT_EQ(id, playing + 1);
        EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(id), 0);
        // Stop and stop-all leave 0 requests. After the effect and the volume change only the
        // silence remains, so the event itself is never listed.
        EXPECT_EQ(SND_Sound3d_PrivateMethods::GetGlobalAssocList().lCount, e == events[0] || e == events[1] ? 0 : 1);
        if (e == events[2]) { EXPECT_EQ(SND_fn_lGetCurrentEffectSnd(), 7); }
        // Empties the list for the next round, since the effect and volume events leave the
        // silence playing.
        StopAllSoundWithFade(Object(1), m_type, 0, 0, nullptr, 0);
    }
}

TEST_F(SndRequestTest, TheListHoldsTwoHundredFiftySixAndKeepsAnObjectsRequestsTogether) {
    const SNDObjectHandle play = Silence(1);
    const int32_t a1 = Send(Object(1), play);
    const int32_t b1 = Send(Object(2), play);
    const int32_t a2 = Send(Object(1), play);
    // A reference to the live list: the filling loop below relies on lCount growing with each
    // send.
    const SND_tdstAssoList& l = SND_Sound3d_PrivateMethods::GetGlobalAssocList();
    // Sent in the order a1, b1, a2, the list reads a1, a2, b1.
    EXPECT_EQ(l.pFirst->lRequestId, a1);
    EXPECT_EQ(l.pFirst->pNext->lRequestId, a2);  // right after the first of its object and type
    EXPECT_EQ(l.pLast->lRequestId, b1);
    while (l.lCount < SND_C_MAX_ASSOCIATIONS) ASSERT_NE(Send(Object(3), play), -1);
    // Empties the log, so that the next Take holds only what the refused send reports.
    Take();
    // With the list full the new request is refused; no older one is ended to make room.
    EXPECT_EQ(Send(Object(3), play), -1);
    EXPECT_EQ(Take(), Report(21, ""));
}

TEST_F(SndRequestTest, EventsThatCannotPlayAreReportedAndRefused) {
    const SNDObjectHandle play = Silence(1);
    so::Event noResource = so::MakeEvent(1, 2);
    const SNDObjectHandle unloadedRes = Event(2, noResource);
    so::Event missing = so::PlayEvent(3, 0x20000077);
    const SNDObjectHandle missingRes = Event(3, missing);
    const SNDObjectHandle notReady = Silence(4);
    Take();
    // The event and its resource are both loaded; only the flag in the loaded image is cleared, so
    // this case reaches the check of the event itself.
    SNDObjectHandle::EventReference(notReady).GetNativePtr()->aulWords[SND_C_EVTW_INITIALISED] = 0;
    const struct {
        const SNDObjectHandle* event;
        void* type;
        std::string report;
    } cases[] = {
        {&unloadedRes, m_type, Report(8, "WARNING: Event 0x2 references an unloaded resource.")},
        {&missingRes, m_type,
         "ERROR: Sound Engine Fatal Error -- ERROR: Atomic Resource Object 0x20000077 is required for playing an event and is "
         "not loaded !\n" +
             Report(8, "ERROR: Couldn't play Atomic Event 0x10000003 as one of its dependencies are not loaded !")},
        {&notReady, m_type, Report(8, "Sound3D cannot play event 0x4; event is not loaded.")},
        {&play, Object(9), Report(8, "Sound object type 9 was never registered.")},
    };
    for (const auto& c : cases) {
        // Calls the engine directly because Send would always pass m_type, and one case needs a
        // type that was never registered.
        EXPECT_EQ(SND_fn_lSendSoundRequest(Object(1), c.type, *c.event, 0, 0.0f, 0, 4095), -1);
        EXPECT_EQ(Take(), c.report);
        EXPECT_EQ(SND_Sound3d_PrivateMethods::GetGlobalAssocList().lCount, 0);
    }
    // Looking up the unknown type must not leave an entry for it in the map.
    EXPECT_TRUE(SND_fn_rGetTypeObjectSoundInfosMap().find(9) == SND_fn_rGetTypeObjectSoundInfosMap().end());
    EXPECT_EQ(SND_fn_lSendSoundRequest(Object(1), m_type, SNDObjectHandle(), 0, 0.0f, 0, 4095), -1);
    // Puts the flag back so that TearDown unloads the event in the state that loading gave it.
    SNDObjectHandle::EventReference(notReady).GetNativePtr()->aulWords[SND_C_EVTW_INITIALISED] = 1;
}

}  // namespace
}  // namespace sndrequest
