// Switch, multi-event and stop-and-go requests: which events they start, when, and what ends them.
#include "tests/sound/sndcontainer_support.h"

namespace sndcontainer {
namespace {

// Elements {1: value 1, 2: value 2, 77 (never loaded): value 7, 4: value 2}, default event 3.
TEST_F(SndContainerTest, ASwitchEventPlaysTheFirstElementOfTheValueElseTheDefault) {
    for (uint32_t n : {1u, 2u, 3u, 4u}) Silence(n);
    const SNDObjectHandle sw = SwitchEv(10, 5, 3, {{0x10000001, 1}, {0x10000002, 2}, {0x10000077, 7}, {0x10000004, 2}});
    const struct {
        int32_t value;
        std::vector<uint32_t> started;
        std::string report;
    } cases[] = {
        {1, {1}, ""},
        {2, {2}, ""},  // the first of two equal values
        {9, {3}, ""},  // no element: the default event
        {7, {}, Report(8, "SwitchEvent 0xa trying to play an unloaded sound event 0x10000077.")},  // default untried
    };
    for (const auto& c : cases) {
        s_switch[5] = c.value;
        const size_t before = s_voices.size();
        Take();
        const int32_t id = Send(Object(1), sw);
        EXPECT_EQ(Started(before), c.started) << c.value;
        EXPECT_EQ(Take(), c.report) << c.value;
        EXPECT_EQ(id == -1, c.started.empty()) << c.value;
        EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(id), c.started.empty() ? 0 : 1) << c.value;
        StopAllSoundWithFade(Object(1), m_type, 0, 0, nullptr, 0);
    }
    // Without a default event and without a match: nothing.
    const SNDObjectHandle bare = SwitchEv(11, 5, 0, {{0x10000001, 1}});
    s_switch[5] = 4;
    EXPECT_EQ(Send(Object(1), bare), -1);
    EXPECT_EQ(Take(), "");
}

// A dynamic switch follows the value at each update (the old element destroyed at once); one
// that is not dynamic keeps its element; a value without an element ends the request.
TEST_F(SndContainerTest, ADynamicSwitchEventFollowsItsValue) {
    for (uint32_t n : {1u, 2u}) Silence(n);
    for (bool dynamic : {true, false}) {
        const SNDObjectHandle sw = SwitchEv(dynamic ? 10 : 11, 0, 0, {{0x10000001, 1}, {0x10000002, 2}}, dynamic);
        s_voices.clear();
        s_switch[0] = 1;
        const int32_t id = Send(Object(1), sw);
        s_switch[0] = 2;
        SND_fn_vSynchroSound();
        EXPECT_EQ(Started(), dynamic ? std::vector<uint32_t>({1, 2}) : std::vector<uint32_t>({1})) << dynamic;
        EXPECT_EQ(s_voices[0].stops, dynamic ? 1 : 0) << dynamic;
        s_switch[0] = 3;
        SND_fn_vSynchroSound();
        EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(id), dynamic ? 0 : 1) << dynamic;
        StopAllSoundWithFade(Object(1), m_type, 0, 0, nullptr, 0);
        EXPECT_EQ(Playing(), 0);
    }
}

TEST_F(SndContainerTest, AMultiEventPlaysItsMembersAndEndsWithTheLast) {
    for (uint32_t n : {1u, 2u}) Silence(n);
    so::Event stopAll = so::MakeEvent(3, 3);
    stopAll.words[2] = 0;
    Event(3, stopAll);
    const SNDObjectHandle playAndStop = Multi(10, {1, 3});
    const SNDObjectHandle both = Multi(11, {1, 2});
    const SNDObjectHandle thirdMissing = Multi(12, {1, 2, 77});
    // A play and a stop: the stop acted at creation, one child is kept.
    const int32_t a = Send(Object(1), playAndStop);
    ASSERT_NE(a, -1);
    EXPECT_EQ(GetAsso(a)->stChildren.lCount, 1);
    EXPECT_EQ(Started(), std::vector<uint32_t>({1}));
    // The third member not loaded: the two started are destroyed, nothing plays.
    s_voices.clear();
    Take();
    EXPECT_EQ(Send(Object(2), thirdMissing), -1) << "refused by the dependency check";
    Take();
    ASSOCIATION_DESCRIPTION_* asso = nullptr;
    EXPECT_EQ(CreateAsso(-1, Object(2), m_type, thirdMissing, 0, 0.0f, 0, 4095, nullptr, &asso), 0);
    EXPECT_EQ(asso, nullptr);
    const std::string report = Take();
    EXPECT_NE(report.find("MultiEvent 0xc trying to play an unloaded sound event 0x"), std::string::npos) << report;
    EXPECT_EQ(Started(), std::vector<uint32_t>({1, 2}));
    EXPECT_EQ(s_voices[0].stops + s_voices[1].stops, 2);
    // Each member's end; the request ends with its last member.
    const int32_t b = Send(Object(3), both);
    s_voices[s_voices.size() - 2].playing = false;
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(b), 1);
    EXPECT_EQ(GetAsso(b)->stChildren.lCount, 1);
    s_voices.back().playing = false;
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(b), 0);
}

// Stop-and-go: at once (fade 0, or nothing to stop), or once the stopped requests have faded out
// over the event's fade or the request's fade-in argument.
TEST_F(SndContainerTest, AStopAndGoStopsThenGoes) {
    const SNDObjectHandle old = Silence(1);
    Silence(2);
    const SNDObjectHandle now = StopAndGo(10, 1, 2, 0.0);
    const SNDObjectHandle faded = StopAndGo(11, 1, 2, 0.5);
    Silence(3);
    const SNDObjectHandle other = StopAndGo(12, 3, 2, 0.5);  // event 3 does not play on object 2
    // Fade 0: the old request destroyed and the go event started in the same call.
    const int32_t o1 = Send(Object(1), old);
    const int32_t g1 = Send(Object(1), now);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(o1), 0);
    EXPECT_EQ(Started(), std::vector<uint32_t>({1, 2}));
    EXPECT_NE(GetAsso(g1)->pChild, nullptr);
    // Nothing of the event to stop on the object: the go event starts at once.
    const int32_t g2 = Send(Object(2), other);
    EXPECT_NE(GetAsso(g2)->pChild, nullptr);
    StopAllSoundWithFade(Object(1), m_type, 0, 0, nullptr, 0);
    StopAllSoundWithFade(Object(2), m_type, 0, 0, nullptr, 0);
    // With a fade: the old request fades out (the event's 0.5 s, or the argument's 2 s).
    for (float argument : {0.0f, 2.0f}) {
        const int32_t o = Send(Object(3), old);
        const int32_t g = SND_fn_lSendSoundRequest(Object(3), m_type, faded, 0, argument, 0, 4095);
        ASSERT_NE(g, -1);
        EXPECT_EQ(GetAsso(g)->pChild, nullptr);
        EXPECT_EQ(GetAsso(g)->stStopList.lCount, 1);
        EXPECT_EQ(GetAsso(o)->stFadeOut.rDuration, Db(argument > 0 ? 2.0 : 0.5)) << argument;
        SND_fn_vSynchroSound();
        EXPECT_EQ(GetAsso(g)->pChild, nullptr) << "waits while the old one fades";
        VoiceOf(o).playing = false;
        SND_fn_vSynchroSound();
        SND_fn_vSynchroSound();
        EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(o), 0);
        ASSERT_NE(GetAsso(g)->pChild, nullptr) << argument;
        EXPECT_EQ(s_voices.back().resourceId, 0x20000002u);
        StopAllSoundWithFade(Object(3), m_type, 0, 0, nullptr, 0);
    }
    // Stopped before its go event: destroyed with what it was fading out.
    const int32_t o = Send(Object(4), old);
    const int32_t g = Send(Object(4), faded);
    SND_fn_vStopSoundRequest(g);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(g), 0);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(o), 0);
    EXPECT_EQ(Playing(), 0);
}

// Pauses, resumes and stops reach the voices under switches, multi-events and containers.
TEST_F(SndContainerTest, PausesAndStopsReachEveryVoiceBelow) {
    for (uint32_t n : {1u, 2u}) Silence(n);
    Res(10, so::SequenceResource(0x2000000A, {0x20000001, 0x20000002}));
    Play(10);
    const SNDObjectHandle multi = Multi(11, {1, 10});
    const SNDObjectHandle sw = SwitchEv(12, 0, 0, {{0x1000000B, 0}});
    const int32_t id = Send(Object(1), sw);
    ASSERT_EQ(s_voices.size(), 2u);
    PauseAsso(GetAsso(id));
    EXPECT_EQ(s_voices[0].pauses + s_voices[1].pauses, 2);
    ResumeAsso(GetAsso(id));
    EXPECT_EQ(s_voices[0].resumes + s_voices[1].resumes, 0) << "at the next update";
    SND_fn_vSynchroSound();
    EXPECT_EQ(s_voices[0].resumes + s_voices[1].resumes, 2);
    // A stop with a fade fades each play below; at once, it ends them all.
    fn_vStopSoundRequestWithFade(id, 1.0f, 0);
    EXPECT_EQ(GetAsso(id)->pChild->stChildren.pFirst->stFadeOut.rDuration, Db(1.0));
    SND_fn_vStopSoundRequest(id);
    EXPECT_EQ(Playing(), 0);
    EXPECT_EQ(SND_fn_ulGetNbSeqVoices(), 0u);
}

// Children nest at most 16 deep: an event that contains itself, or a chain 17 deep, fails with
// error 8 and leaves nothing.
TEST_F(SndContainerTest, EventsNestAtMostSixteenDeep) {
    Silence(1);
    Event(10, so::MultiEvent(10, {0x10000001, 0x1000000A}));  // contains itself
    const SNDObjectHandle self = m_events.back();
    // A chain of multi-events: 20 + k holds 21 + k, the last holds the play event.
    const auto chain = [&](uint32_t depth) {
        for (uint32_t k = 0; k < depth; ++k) Event(100 * depth + k, so::MultiEvent(100 * depth + k, {k + 1 == depth ? 0x10000001 : 0x10000000 | (100 * depth + k + 1)}));
        return SND_GetAtomicObject(0x10000000 | (100 * depth));
    };
    const struct {
        SNDObjectHandle event;
        bool plays;
        std::string report;
    } cases[] = {
        {self, false, Report(8, "Event 0x1 is nested more than 16 events deep; it is not played.")},
        {chain(15), true, ""},  // 15 multi-events and the play: 16 deep
        {chain(16), false, Report(8, "Event 0x1 is nested more than 16 events deep; it is not played.")},
    };
    for (const auto& c : cases) {
        Take();
        s_voices.clear();
        const int32_t id = Send(Object(1), c.event);
        EXPECT_EQ(id != -1, c.plays);
        EXPECT_EQ(Take(), c.report);
        EXPECT_EQ(Playing(), c.plays ? 1 : 0);
        StopAllSoundWithFade(Object(1), m_type, 0, 0, nullptr, 0);
        EXPECT_EQ(SND_Sound3d_PrivateMethods::GetGlobalAssocList().lCount, 0);
    }
}

}  // namespace
}  // namespace sndcontainer
