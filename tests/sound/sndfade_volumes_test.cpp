// Volume lines, volume changes of a type and an object, and the request fades.
#include "tests/sound/sndfade_support.h"

namespace sndfade {
namespace {

// Checks the volumes that add up in a voice: the type's line, the type's change, the object's
// record and the request's own fades. Tests start a change, move fixed time on, then either read a
// getter or run the update and look at the last parameters the fake voice received. The two ways
// differ: changes of a type or object move on and finish when their current volume is read, while
// request fades wait for SND_fn_vSynchroSound. Volumes are negative dB, with 0 as unchanged.
class SndFadeVolumesTest : public SndFadeTest {};

TEST_F(SndFadeVolumesTest, ATypeFadeFollowsItsCurveAndEndsAtItsTarget) {
    const struct {
        int32_t curve;
    } cases[] = {{SND_E_FADE_LINEAR}, {SND_E_FADE_LOG}, {SND_E_FADE_EXP12}};
    for (const auto& c : cases) {
        // Back to 0 dB for each curve. The case before ended at -20 dB, and a fade from there to
        // -20 would show nothing of the curve.
        ChangeVolumeForType(m_type, 0);
        ChangeVolumeForTypeWithFade(m_type, Db(-20), 2.0f, c.curve);
        Seconds(1.0);
        // 1 s of 2 is the fraction 0.5. The comparison can be exact because the expected value
        // comes from the engine's own curve function.
        EXPECT_EQ(GetDynamicVolumeForType(m_type, SND_E_VOLUME_CURRENT), Between(0.5, c.curve, 0, -20)) << c.curve;
        // The target is the final value from the start, even half way through the fade.
        EXPECT_EQ(GetDynamicVolumeForType(m_type, SND_E_VOLUME_TARGET), Db(-20));
        Seconds(1.0);
        EXPECT_EQ(GetDynamicVolumeForType(m_type, SND_E_VOLUME_CURRENT), Db(-20));
        const SND_tdstVolumeChange& v = SND_fn_pFindSoundObjectType(m_type)->second.m_stVolumeChange;
        // No update has run: the read above finished the fade. It left state 0, put the target
        // into rStart as the resting value, and gave the timer up.
        EXPECT_EQ(v.lState, 0);
        EXPECT_EQ(v.rStart, Db(-20));
        EXPECT_EQ(v.hTimer, SND_C_INVALID_TIMER);
    }
}

TEST_F(SndFadeVolumesTest, AFadeStartedDuringAnotherStartsFromTheValueReached) {
    ChangeVolumeForTypeWithFade(m_type, Db(-20), 2.0f, SND_E_FADE_LINEAR);
    Seconds(1.0);
    // Time stands still between this read and the next fade, so that fade's start must equal this
    // value exactly.
    const SndReal reached = GetDynamicVolumeForType(m_type, SND_E_VOLUME_CURRENT);
    ASSERT_LT(reached, 0);
    ASSERT_GT(reached, Db(-20));
    ChangeVolumeForTypeWithFade(m_type, Db(-6), 1.0f, SND_E_FADE_LINEAR);
    const SND_tdstVolumeChange& v = SND_fn_pFindSoundObjectType(m_type)->second.m_stVolumeChange;
    EXPECT_EQ(v.rStart, reached);
    // State 1 is a fade upwards and 2 one downwards, so the expected state depends on which side
    // of -6 dB the first fade had reached.
    EXPECT_EQ(v.lState, reached < Db(-6) ? 1 : 2);
    EXPECT_EQ(v.rDuration, Real(1.0));
    // A change without fade stops it at once.
    ChangeVolumeForTypeWithFade(m_type, Db(-3), 0.0f, SND_E_FADE_LINEAR);
    EXPECT_EQ(v.lState, 0);
    EXPECT_EQ(GetDynamicVolumeForType(m_type, SND_E_VOLUME_CURRENT), Db(-3));
}

TEST_F(SndFadeVolumesTest, AnObjectFadeToZeroRemovesItsRecord) {
    ChangeVolumeForObject(Object(1), m_type, Db(-10));
    // A second object as a control: its record must survive the removal of the first one's.
    ChangeVolumeForObject(Object(2), m_type, Db(-4));
    ASSERT_NE(FindObjectVolumeStructure(Object(1), m_type), nullptr);
    ChangeVolumeForObjectWithFade(Object(1), m_type, 0, 1.0f, SND_E_FADE_LINEAR);
    Seconds(0.5);
    EXPECT_EQ(GetDynamicVolumeForObject(Object(1), m_type, SND_E_VOLUME_CURRENT), Between(0.5, SND_E_FADE_LINEAR, -10, 0));
    Seconds(0.5);
    // This read ends the fade and removes the record, since 0 dB amounts to having none. The order
    // matters: the null check comes after it, and the next read shows that a missing record also
    // gives 0.
    EXPECT_EQ(GetDynamicVolumeForObject(Object(1), m_type, SND_E_VOLUME_CURRENT), 0);
    EXPECT_EQ(FindObjectVolumeStructure(Object(1), m_type), nullptr);
    EXPECT_EQ(GetDynamicVolumeForObject(Object(1), m_type, SND_E_VOLUME_CURRENT), 0);
    EXPECT_EQ(GetDynamicVolumeForObject(Object(2), m_type, SND_E_VOLUME_CURRENT), Db(-4));
    // 0 dB without fade deletes at once; an unknown type changes nothing.
    ChangeVolumeForObject(Object(2), m_type, 0);
    EXPECT_EQ(SND_fn_pFindSoundObjectType(m_type)->second.m_stObjectVolumes.lCount, 0);
    ChangeVolumeForObject(Object(2), reinterpret_cast<void*>(77), Db(-4));
    ChangeVolumeForTypeWithFade(reinterpret_cast<void*>(77), Db(-4), 1.0f, 0);
    EXPECT_EQ(GetDynamicVolumeForType(reinterpret_cast<void*>(77), SND_E_VOLUME_CURRENT), 0);
}

TEST_F(SndFadeVolumesTest, AFailingHeapLeavesVolumesAsTheyWere) {
    Take();
    const struct {
        bool fade;
        const char* text;
    } cases[] = {{false, "Cannot change volume for object, out of memory."},
                 {true, "ChangeVolumeForObjectWithFade> Cannot change volume for object, out of memory."}};
    for (const auto& c : cases) {
        // 0 makes the very next allocation fail and -1 ends the failing. It is switched back
        // before the checks, so only the call under test meets a failing heap.
        ZorvExt::Memory::HostFailAllocationsAfter(0);
        if (c.fade)
            ChangeVolumeForObjectWithFade(Object(1), m_type, Db(-10), 1.0f, 0);
        else
            ChangeVolumeForObject(Object(1), m_type, Db(-10));
        ZorvExt::Memory::HostFailAllocationsAfter(-1);
        EXPECT_EQ(Take(), Report(10, c.text));
        // The failure must not leave a half-made record in the list.
        EXPECT_EQ(FindObjectVolumeStructure(Object(1), m_type), nullptr);
    }
    // A line that cannot be made is a null handle, which the setter ignores.
    ZorvExt::Memory::HostFailAllocationsAfter(0);
    void* line = SND_fn_hAddSoundVolumeLine();
    ZorvExt::Memory::HostFailAllocationsAfter(-1);
    EXPECT_EQ(line, nullptr);
    SND_fn_vSetSoundVolumeLine(line, -20.0f);
    EXPECT_EQ(SND_fn_rGetSoundVolumeLineVolume(line), 0);
}

// Lines end with the engine (at its shutdown); a line's handle then names no line made later.
TEST_F(SndFadeVolumesTest, AnEndedLinesHandleNamesNotALineMadeLater) {
    void* old = SND_fn_hAddSoundVolumeLine();
    SND_fn_vSetSoundVolumeLine(old, -20.0f);
    desinit_volume_lines();
    void* now = SND_fn_hAddSoundVolumeLine();
    ASSERT_NE(now, nullptr);
    // The new line must not be given the old handle's value, or the stale handle would quietly
    // control it.
    ASSERT_NE(now, old);
    SND_fn_vSetSoundVolumeLine(now, -6.0f);
    Take();
    SND_fn_vSetSoundVolumeLine(old, -40.0f);
    EXPECT_EQ(SND_fn_rGetSoundVolumeLineVolume(old), 0);
    // One message from the set and one from the read. Neither may reach the new line, which keeps
    // its -6 dB below.
    EXPECT_EQ(Count(Take(), "names no live volume line"), 2);
    EXPECT_EQ(SND_fn_rGetSoundVolumeLineVolume(now), Db(-6));
    EXPECT_EQ(SND_fn_lGetNbSoundVolumeLines(), 1);
}

TEST_F(SndFadeVolumesTest, LinesAndChangesAddIntoTheVoicesVolume) {
    void* line = SND_fn_hAddSoundVolumeLine();
    EXPECT_EQ(SND_fn_rGetSoundVolumeLineVolume(line), 0);
    // A value with a fraction, to show that the conversion from float does not round to whole dB.
    SND_fn_vSetSoundVolumeLine(line, -20.5f);
    EXPECT_EQ(SND_fn_rGetSoundVolumeLineVolume(line), Db(-20.5));
    void* lined = SND_fn_hAddSoundObjectType(nullptr, line);
    const SNDObjectHandle play = Silence(1);
    const int32_t a = SND_fn_lSendSoundRequest(Object(1), lined, play, 0, 0.0f, 0, 4095);
    const int32_t b = Send(Object(1), play);
    ChangeVolumeForType(m_type, Db(-3));
    ChangeVolumeForObject(Object(1), m_type, Db(-2));
    SND_fn_vSynchroSound();
    // Only the line counts here. The -3 and -2 dB belong to m_type, and an object's record holds
    // for one type only, although both requests play on the same object.
    EXPECT_EQ(VoiceOf(a).last.rVolume, Db(-20.5));
    // The type's -3 and the object's -2 add up to -5 dB.
    EXPECT_EQ(VoiceOf(b).last.rVolume, Db(-5));
    SND_fn_vSetSoundVolumeLine(line, -96.0f);
    SND_fn_vSynchroSound();
    // The line's lowest setting, -96, must arrive as the engine's minimum volume.
    EXPECT_EQ(VoiceOf(a).last.rVolume, SND_C_VOLUME_MIN_DB);
}

TEST_F(SndFadeVolumesTest, AFadeOutThatHasEndedDestroysTheRequestBeforeTheMixingSide) {
    const SNDObjectHandle play = Silence(1);
    const int32_t a = Send(Object(1), play);
    SND_fn_vSynchroSound();
    FakeVoice& v = VoiceOf(a);
    fn_vStopSoundRequestWithFade(a, 1.0f, SND_E_FADE_LINEAR);
    Seconds(0.5);
    SND_fn_vSynchroSound();
    EXPECT_EQ(v.last.rVolume, fn_rGetVolFadeAttenuation(Real(0.5), SND_E_FADE_LINEAR));
    // Remembered so that the last update can be shown to stop the voice without sending it
    // parameters first.
    const int set = v.setParams;
    Seconds(0.5);
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 0);
    EXPECT_EQ(v.setParams, set);
    EXPECT_EQ(v.stops, 1);
    EXPECT_EQ(Requests(), 0);
}

TEST_F(SndFadeVolumesTest, AFadeInWaitsForItsVoiceToStart) {
    const SNDObjectHandle play = Silence(1);
    // The fake voice starts at position 0, which stands for a voice that has not begun to sound
    // yet.
    sndrequest::s_startPosition = 0.0f;
    const int32_t a = SND_fn_lSendSoundRequest(Object(1), m_type, play, 0, 1.0f, SND_E_FADE_LINEAR, 4095);
    ASSERT_NE(a, -1);
    ASSERT_EQ(GetAsso(a)->stFadeIn.bWaitForStart, 1);
    Seconds(0.5);
    SND_fn_vSynchroSound();
    // Half a second has passed, but the fade's clock must still be at 0, and the voice gets the
    // level of fraction 0.
    EXPECT_EQ(SND_fn_rGetCurrentTime(GetAsso(a)->stFadeIn.hTimer), 0);
    EXPECT_EQ(VoiceOf(a).last.rVolume, fn_rGetVolFadeAttenuation(0, SND_E_FADE_LINEAR));
    // A position above 0 tells the next update that the voice has started. That update clears the
    // wait, and the fade runs from there: 0.25 s later the fraction is 0.25, not 0.75 as it would
    // be if counted from the send.
    VoiceOf(a).position = 0.01f;
    SND_fn_vSynchroSound();
    EXPECT_EQ(GetAsso(a)->stFadeIn.bWaitForStart, 0);
    Seconds(0.25);
    SND_fn_vSynchroSound();
    EXPECT_EQ(VoiceOf(a).last.rVolume, fn_rGetVolFadeAttenuation(Real(0.25), SND_E_FADE_LINEAR));
    Seconds(0.75);
    SND_fn_vSynchroSound();
    EXPECT_EQ(VoiceOf(a).last.rVolume, 0);
    // 0.25 + 0.75 s complete the fade, which then gives its timer up.
    EXPECT_EQ(GetAsso(a)->stFadeIn.hTimer, SND_C_INVALID_TIMER);
}

// A request that does not follow its object keeps its record from frame to frame: the fade-in's
// silent start and the line's volume go to the voice, not into the record, or the sound stayed
// at -96 dB (and a line counted twice).
TEST_F(SndFadeVolumesTest, AFadeInOfARequestThatDoesNotFollowItsObjectReachesTheLinesVolume) {
    void* line = SND_fn_hAddSoundVolumeLine();
    SND_fn_vSetSoundVolumeLine(line, -6.0f);
    void* lined = SND_fn_hAddSoundObjectType(nullptr, line);
    so::Resource r = so::SilenceResource(0x20000009, 1.0f);
    Load(0x20000009, so::Bao(so::kResourceKind, so::ResourceBody(r)));
    so::Event e = so::MakeEvent(1, 9);
    e.words[2] = 0x20000009;
    e.words[5] = 0;
    e.words[13] = 0;  // not dynamic
    const SNDObjectHandle play = Event(9, e);
    const int32_t a = SND_fn_lSendSoundRequest(Object(1), lined, play, 0, 1.0f, SND_E_FADE_LINEAR, 4095);
    ASSERT_NE(a, -1);
    // Checked before the first update: the voice must open at the floor, or the start would be
    // heard at full level.
    EXPECT_EQ(VoiceOf(a).last.rVolume, SND_C_VOLUME_MIN_DB);
    Seconds(0.5);
    SND_fn_vSynchroSound();
    EXPECT_EQ(VoiceOf(a).last.rVolume, Db(-6) + fn_rGetVolFadeAttenuation(Real(0.5), SND_E_FADE_LINEAR));
    Seconds(0.5);
    SND_fn_vSynchroSound();
    EXPECT_EQ(VoiceOf(a).last.rVolume, Db(-6));
    // A second update with no time passed. If the line's volume went into the record it would be
    // added again, giving -12 dB instead of -6.
    SND_fn_vSynchroSound();
    EXPECT_EQ(VoiceOf(a).last.rVolume, Db(-6));
}

// After a type-wide kill with a fade, the last request of an object deletes its volume record,
// unless a request sent since then took the record back.
TEST_F(SndFadeVolumesTest, ANewRequestAfterATypeKillKeepsItsObjectsVolume) {
    const SNDObjectHandle play = Silence(1);
    for (const bool sendAgain : {false, true}) {
        ChangeVolumeForObject(Object(1), m_type, Db(-10));
        const int32_t a = Send(Object(1), play);
        fn_vKillAllSoundObjectsWithFade(m_type, 1.0f, SND_E_FADE_LINEAR, nullptr, 0);
        // The first request is still fading, so stopping this one does not leave the object
        // without requests. Sending it is enough to cancel the deletion that the kill had set up.
        if (sendAgain) SND_fn_vStopSoundRequest(Send(Object(1), play));
        Seconds(1.0);
        SND_fn_vSynchroSound();
        EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 0);
        // The record must be there exactly when a request was sent after the kill.
        EXPECT_EQ(FindObjectVolumeStructure(Object(1), m_type) != nullptr, sendAgain) << sendAgain;
        // Removes the record that the second pass leaves behind.
        ResetVolumeForObjectType(m_type);
    }
    // A type without requests loses its records at once.
    ChangeVolumeForObject(Object(3), m_type, Db(-10));
    // Time does not move after this call. With no request whose end could trigger the deletion, it
    // must happen inside the call, despite the 1 s fade.
    fn_vKillAllSoundObjectsWithFade(m_type, 1.0f, 0, nullptr, 0);
    EXPECT_EQ(FindObjectVolumeStructure(Object(3), m_type), nullptr);
}

}  // namespace
}  // namespace sndfade
