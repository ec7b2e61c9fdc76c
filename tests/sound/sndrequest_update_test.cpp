// The per-frame update: requests follow their objects, end with their voices, and the walk
// survives requests ended under it.
#include "tests/sound/sndrequest_support.h"

namespace sndrequest {
namespace {

// Adds an object type whose position callback counts its calls and can run a test's own code in
// the middle of the update.
class SndRequestUpdateTest : public SndRequestTest {
protected:
    void SetUp() override {
        SndRequestTest::SetUp();
        s_positions = 0;
        s_inPosition = nullptr;
        _SND_tdstAllRetSoundObject table{};
        // The object's number becomes its x coordinate, so Object(5) stands at 5.0 and a test can
        // see whose position reached a voice.
        table.pfnRetPos = [](void* object, _SND_tdstVectorFloat* out) {
            ++s_positions;
            *out = {static_cast<float>(reinterpret_cast<uintptr_t>(object)), 0.0f, 0.0f};
            // Runs while the engine is inside its walk, which is how the tests below re-enter the
            // engine or end requests under it.
            if (s_inPosition) s_inPosition(object);
        };
        // Replaces the base fixture's type, so Send uses the one with the callback.
        m_type = SND_fn_hAddSoundObjectType(&table, nullptr);
    }
    static inline int s_positions = 0;
    static inline void (*s_inPosition)(void* object) = nullptr;
    // The callback is a plain function pointer and cannot capture, so the stop event and the type
    // reach it through these two statics.
    static inline SNDObjectHandle* s_stopAll = nullptr;
    static inline void* s_type = nullptr;
};

TEST_F(SndRequestUpdateTest, AnEndedVoiceEndsItsRequestAndTheWalkGoesOn) {
    const SNDObjectHandle play = Silence(1);
    const int32_t a = Send(Object(1), play);
    const int32_t b = Send(Object(2), play);
    // Ends the voice as a finished sound would, without a stop call; the request lasts until the
    // next update notices.
    VoiceOf(a).playing = false;
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 0);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(b), 1);
    // b comes after a in the list, and still gets its update in the same walk that removed a.
    EXPECT_EQ(VoiceOf(b).setParams, 1);
    EXPECT_EQ(SND_Sound3d_PrivateMethods::GetGlobalAssocList().lCount, 1);
}

// Requests on one object share its object stage; each keeps its own identifiers.
TEST_F(SndRequestUpdateTest, TwoRequestsOnOneObjectAskItsPositionOnce) {
    const SNDObjectHandle first = Silence(1);
    const SNDObjectHandle second = Silence(2);
    const int32_t a = Send(Object(5), first);
    const int32_t b = Send(Object(5), second);
    // Forgets calls made while sending, so that only those of the update are counted.
    s_positions = 0;
    SND_fn_vSynchroSound();
    EXPECT_EQ(s_positions, 1);
    // Pairs each request with the number of its event: ulEventId holds 1 or 2, not the full
    // 0x10000001 or 0x10000002.
    for (const auto& r : {std::make_pair(a, 1u), std::make_pair(b, 2u)}) {
        EXPECT_EQ(VoiceOf(r.first).last.lRequestId, r.first);
        EXPECT_EQ(VoiceOf(r.first).last.ulEventId, r.second);
        // The second request did not ask for the position itself, yet its voice receives the
        // shared one.
        EXPECT_EQ(VoiceOf(r.first).last.stPosition.x, 5.0f);
    }
}

TEST_F(SndRequestUpdateTest, APausedRequestKeepsItsVoiceUntouched) {
    const SNDObjectHandle play = Silence(1);
    const int32_t a = Send(Object(1), play);
    SND_fn_vPauseAllSoundObjectTypes();
    SND_fn_vSynchroSound();
    // The update passes over a paused request and sends its voice no parameters.
    EXPECT_EQ(VoiceOf(a).setParams, 0);
    EXPECT_EQ(VoiceOf(a).pauses, 1);
    SND_fn_vResumeAllSoundObjectTypes();
    SND_fn_vSynchroSound();
    // One update, not two: the one missed during the pause is not made up for.
    EXPECT_EQ(VoiceOf(a).setParams, 1);
    EXPECT_EQ(VoiceOf(a).resumes, 1);
}

TEST_F(SndRequestUpdateTest, TheUpdateCalledFromACallbackReportsReentrance) {
    const SNDObjectHandle play = Silence(1);
    const int32_t a = Send(Object(1), play);
    s_inPosition = [](void*) {
        // Cleared before the nested call, so the callback could not run itself again if that call
        // asked for a position.
        s_inPosition = nullptr;  // once
        SND_fn_vSynchroSound();
    };
    Take();
    SND_fn_vSynchroSound();
    s_inPosition = nullptr;
    // The nested update is refused with a single report, while the outer one completes and keeps
    // the request.
    EXPECT_EQ(Take(), Report(3, ""));
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 1);
}

// A game callback that stops the requests the walk reads next: they end, nothing freed is read.
TEST_F(SndRequestUpdateTest, ACallbackThatStopsOtherRequestsMidWalk) {
    const SNDObjectHandle play = Silence(1);
    so::Event stopAll = so::MakeEvent(3, 2);
    stopAll.words[2] = 0;
    SNDObjectHandle stop = Event(2, stopAll);
    // The list reads a, b, c. The walk reaches a first, and a's position callback then ends both
    // requests that follow it.
    const int32_t a = Send(Object(1), play);
    const int32_t b = Send(Object(2), play);
    const int32_t c = Send(Object(2), play);
    s_stopAll = &stop;
    s_type = m_type;
    s_inPosition = [](void* object) {
        // Reacts to object 1 only, and calls the engine directly because Send needs the fixture.
        if (object == Object(1)) SND_fn_lSendSoundRequest(Object(2), s_type, *s_stopAll, 0, 0.0f, 0, 4095);
    };
    SND_fn_vSynchroSound();
    s_inPosition = nullptr;
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(a), 1);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(b), 0);
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(c), 0);
    EXPECT_EQ(SND_Sound3d_PrivateMethods::GetGlobalAssocList().lCount, 1);
    // Voices are made in send order and the stop event makes none, so 1 and 2 belong to b and c.
    // VoiceOf cannot be used here, as their associations are gone.
    EXPECT_EQ(s_voices[1].stops + s_voices[2].stops, 2);
    // Neither voice was given parameters after its request had ended.
    EXPECT_EQ(s_voices[1].setParams + s_voices[2].setParams, 0);
    // A second update shows that the list can still be walked after the removals, with a left at
    // its head.
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_Sound3d_PrivateMethods::GetGlobalAssocList().pFirst->lRequestId, a);
}

}  // namespace
}  // namespace sndrequest
