// The parameters of a request: the object stage, the event stage and the creation accessors.
#include "sound/engine/data/sndreal.h"
#include "tests/sound/sndengine_support.h"

namespace sndengine {
namespace {

// Computes the parameters of single requests over a mixing side that only counts its calls, and
// checks the resulting record field by field. A test usually registers a type whose callbacks
// answer with fixed numbers, or takes the default type 0, sets words of an event and lets Compute
// queue a request and fill a zeroed record. Where an earlier frame's values or the request's own
// fields matter, the test makes the request itself. The engine must be started before a type is
// registered, and earlier requests of a test stay on the global list, which the channel search
// depends on.
class SndEngineParamsTest : public SndEngineTest {
protected:
    void SetUp() override {
        SndEngineTest::SetUp();
        ASSERT_EQ(SND_fn_eInitSound(nullptr), 1);
        // Drops what start-up reported, so that a later Take() returns only messages of the
        // computation under test.
        Take();
    }
    // The handle must be registered: the lookup gives null for an unknown one and the result is
    // dereferenced at once. The reference is to the live entry, so a test can change a type after
    // registering it.
    static CTypeObjectInfos& Info(void* h) { return SND_fn_pFindSoundObjectType(h)->second; }
    // Both stages of a request on the object, from a fresh record.
    _SoundParam Compute(Event& ev, void* object, void* type) {
        // The request stores the address of the event's block, not a copy of it.
        ASSOCIATION_DESCRIPTION_* a = Request(ev, object, type);
        _SoundParam p{};
        // Take() runs only when the expectation fails, so after a success the trace is still there
        // for the calling test to read.
        EXPECT_TRUE(SND_fn_bComputeSoundParam(a, &p)) << Take();
        return p;
    }
};

// Derives the vector from the handle's number: Handle(2) gives {2, 4, 6}. The three axes differ,
// so a swapped one would show.
void At(void* object, _SND_tdstVectorFloat* v) {
    const float f = static_cast<float>(reinterpret_cast<uintptr_t>(object));
    *v = {f, 2 * f, 3 * f};
}
// The opposite of the default callback's answer of 1, so a 0 in the record proves that this one
// was asked.
int32_t NotLinked(void*, void*) { return 0; }

TEST_F(SndEngineParamsTest, NoObjectIsCentredUnplacedAndHeard) {
    _SND_tdstAllRetSoundObject table{};
    table.pfnRetPos = At;
    table.pfnRetSpeed = At;
    table.pfnRetMicroLink = NotLinked;
    void* type = SND_fn_hAddSoundObjectType(&table, nullptr);
    MICRO_DESCRIPTION_* micro = SND_fn_pCreateSoundMicro();
    ASSERT_NE(micro, nullptr);
    Event ev(SND_E_EVT_PLAY);
    const _SoundParam p = Compute(ev, SND_C_NO_OBJECT, type);
    EXPECT_EQ(p.ucPan, 64);
    EXPECT_EQ(p.stPosition.x, 0.0f);
    EXPECT_EQ(p.stSpeed.z, 0.0f);
    EXPECT_EQ(p.ulFlags & 3u, SND_C_PARAM_FLAG_NO_POSITION | SND_C_PARAM_FLAG_NO_DOPPLER);
    EXPECT_EQ(p.stMicroLink.hMicro, micro->hMicroSxd);
    // Linked although the type's callback answers 0: without an object the game is not asked.
    EXPECT_EQ(p.stMicroLink.bLinked, 1);
    EXPECT_EQ(p.lNbMicros, 1);
    EXPECT_EQ(p.ulEventId, 0x1234u);
    // An object of the type asks the game.
    const _SoundParam q = Compute(ev, Handle(2), type);
    EXPECT_EQ(q.stPosition.y, 4.0f);
    EXPECT_EQ(q.stSpeed.z, 6.0f);
    EXPECT_EQ(q.ulFlags & 3u, 0u);
    EXPECT_EQ(q.stMicroLink.bLinked, 0);
    // The event's own pitch word is 1.0 and no detune is set, so the product stays exactly one.
    EXPECT_EQ(q.rPitch, SND_C_REAL_ONE);
    EXPECT_EQ(q.rVolume, 0);
}

// Both flag bits are compared together, so each case also shows that the other bit stays clear.
TEST_F(SndEngineParamsTest, EventFlagsClearPositionAndDoppler) {
    Event ev(SND_E_EVT_PLAY);
    ev.Set(SND_C_EVTW_DOPPLER, 0);
    EXPECT_EQ(Compute(ev, Handle(3), Handle(0)).ulFlags & 3u, SND_C_PARAM_FLAG_NO_DOPPLER);
    Event ev2(SND_E_EVT_PLAY);
    ev2.Set(SND_C_EVTW_POSITIONAL, 0);
    EXPECT_EQ(Compute(ev2, Handle(3), Handle(0)).ulFlags & 3u, SND_C_PARAM_FLAG_NO_POSITION);
}

// One event with coefficients A and B, applied as A * input + B: pan 0.5 * 64 + 0 = 32, volume 1 *
// 1 - 121 = -120. The result is then limited: volume to -96..0 dB, pan to 0..128, and a pitch of 0
// or less becomes 1.0 with a warning.
struct ExtraCase {
    uint32_t type;
    double a, b;
    double volume;  // dB after the stage
    int pan;
    double pitch;
    bool warning;
};

TEST_F(SndEngineParamsTest, ExtraCoefficientsFromTheDefaultInputs) {
    // Default inputs: pitch 1.0, pan 64.0, volume 1.0.
    const ExtraCase cases[] = {
        {SND_E_EVT_EXTRA_VOLUME, 1.0, 2.0, 0, 64, 1.0, false},      // +3 dB: only attenuates
        {SND_E_EVT_EXTRA_VOLUME, 1.0, -121.0, -96, 64, 1.0, false},  // -120 dB: the floor exactly
        {SND_E_EVT_EXTRA_VOLUME, 0.0, -10.0, -10, 64, 1.0, false},
        {SND_E_EVT_EXTRA_PAN, 0.0, -0.5, 0, 0, 1.0, false},
        {SND_E_EVT_EXTRA_PAN, 0.0, 200.0, 0, 128, 1.0, false},
        {SND_E_EVT_EXTRA_PAN, 0.5, 0.0, 0, 32, 1.0, false},
        {SND_E_EVT_EXTRA_PITCH, 1.0, 1.0, 0, 64, 2.0, false},
        {SND_E_EVT_EXTRA_PITCH, 1.0, -1.0, 0, 64, 1.0, true},  // 0: warned, 1.0
        {SND_E_EVT_EXTRA_PITCH, 0.0, -3.0, 0, 64, 1.0, true},
    };
    for (const ExtraCase& c : cases) {
        Event ev(c.type);
        // The words hold signed 16.16 numbers in unsigned storage: -0.5 is -32768, stored as
        // 0xFFFF8000. Read as unsigned it would land at the top of the pan range instead of at 0.
        ev.Set(SND_C_EVTW_EXTRA_COEF, static_cast<uint32_t>(Real(c.a))).Set(SND_C_EVTW_EXTRA_COEF + 1, static_cast<uint32_t>(Real(c.b)));
        const _SoundParam p = Compute(ev, Handle(4), Handle(0));
        // Emptied for each case, so a pitch warning cannot carry over into the next one.
        const std::string trace = Take();
        const std::string what = std::to_string(c.type) + " " + std::to_string(c.a) + " " + std::to_string(c.b);
        EXPECT_EQ(p.rVolume, Real(c.volume)) << what;
        EXPECT_EQ(p.ucPan, c.pan) << what;
        EXPECT_EQ(p.rPitch, Real(c.pitch)) << what;
        EXPECT_EQ((p.ulFlags & SND_C_PARAM_FLAG_NO_POSITION) != 0, c.type == SND_E_EVT_EXTRA_PAN) << what;
        EXPECT_EQ(trace.find("The resulting pitch of the Extra_Pitch event callback was below 0.") != std::string::npos,
                  c.warning)
            << what << trace;
    }
}

// Which output pointers of the last extra callback were not null, that is, which values the engine
// asked for.
struct Asked {
    bool pitch, pan, volume;
};
Asked s_asked;
// A null pointer means the value is not wanted, so it must be tested before writing.
void RecordExtra(void*, SNDObjectHandle, float* pitch, float* pan, float* volume) {
    s_asked = {pitch != nullptr, pan != nullptr, volume != nullptr};
    if (volume) *volume = 2.0f;
    if (pitch) *pitch = 0.5f;
}

TEST_F(SndEngineParamsTest, ExtraAllAsksOnlyForItsNonZeroWords) {
    _SND_tdstAllRetSoundObject table{};
    table.pfnRetExtraCoef = RecordExtra;
    void* type = SND_fn_hAddSoundObjectType(&table, nullptr);
    Event ev(SND_E_EVT_EXTRA_ALL);
    // Pitch: A 1.0, B 0; volume: A -3.0, B 0 (8.8 pairs); pan word 0.
    ev.Set(SND_C_EVTW_EXTRA_COEF, 0x01000000).Set(SND_C_EVTW_EXTRA_COEF + 1, 0xFD000000).Set(SND_C_EVTW_EXTRA_COEF + 2, 0);
    // Set to the opposite of all three expected answers, so the test fails if the callback never
    // runs.
    s_asked = {false, true, false};
    const _SoundParam p = Compute(ev, Handle(4), type);
    EXPECT_TRUE(s_asked.pitch);
    EXPECT_FALSE(s_asked.pan);
    EXPECT_TRUE(s_asked.volume);
    // Pitch is 1.0 * 0.5 + 0 = 0.5. Volume is -3.0 * 2.0 + 0 = -6 dB, its A being the upper half
    // 0xFD00 read as a signed 8.8 number.
    EXPECT_EQ(p.rPitch, Real(0.5));
    EXPECT_EQ(p.rVolume, Real(-6));
    // A zero pan word asks for nothing, so the pan stays centred and the position stays in use.
    EXPECT_EQ(p.ucPan, 64);
    EXPECT_EQ(p.ulFlags & SND_C_PARAM_FLAG_NO_POSITION, 0u);
}

int32_t DynamicRollOff(void*, _SND_tdstRollOffParam* out, SND_tdTypeEntry*) {
    *out = {1, 2, 3, 4};
    return 1;
}

TEST_F(SndEngineParamsTest, AStaticRollOffOverridesTheObjectsOwn) {
    void* type = SND_fn_hAddSoundObjectType(nullptr, nullptr);
    // This callback is not part of the table given at registration, so it is set on the stored
    // type.
    Info(type).m_pfnRetDynamicRollOff = DynamicRollOff;
    // A new Event has -2 in its four roll-off words, which counts as no static roll-off, so the
    // type's callback supplies the distances.
    Event dynamicOnly(SND_E_EVT_PLAY);
    _SoundParam p = Compute(dynamicOnly, Handle(4), type);
    EXPECT_EQ(p.stRollOff.fDistInaudible, 4.0f);
    EXPECT_NE(p.ulFlags & SND_C_PARAM_FLAG_OWN_ROLLOFF, 0u);
    Event withStatic(SND_E_EVT_PLAY);
    withStatic.RollOff(10, 20, 30, 40);
    p = Compute(withStatic, Handle(4), type);
    EXPECT_EQ(p.stRollOff.fDistSatur, 10.0f);
    EXPECT_EQ(p.stRollOff.fDistInaudible, 40.0f);
    EXPECT_NE(p.ulFlags & SND_C_PARAM_FLAG_OWN_ROLLOFF, 0u);
    // Neither: the engine default, not flagged.
    Event neither(SND_E_EVT_PLAY);
    p = Compute(neither, Handle(4), Handle(0));
    EXPECT_EQ(p.stRollOff.fDistSatur, SND_C_ROLLOFF_DEFAULT);
    EXPECT_EQ(p.ulFlags & SND_C_PARAM_FLAG_OWN_ROLLOFF, 0u);
}

TEST_F(SndEngineParamsTest, DetuneStaysInItsRange) {
    // A fixed seed makes the 2000 draws below the same in every run.
    SND_fn_vSeedRandomSnd(1234);
    Event none(SND_E_EVT_PLAY);
    EXPECT_EQ(GetDeTune(&none.e), SND_C_REAL_ONE);
    for (uint32_t type : {uint32_t{SND_E_EVT_PLAY}, uint32_t{SND_E_EVT_EXTRA_PAN}}) {
        Event ev(type);
        const SndReal d = Real(0.25);
        // The detune word sits at a different index in a play event than in the extra events.
        ev.Set(type == SND_E_EVT_PLAY ? uint32_t{SND_C_EVTW_PLAY_DETUNE} : uint32_t{SND_C_EVTW_EXTRA_DETUNE}, static_cast<uint32_t>(d));
        // Start at the opposite extremes so that the first draw replaces both.
        SndReal lo = INT32_MAX, hi = INT32_MIN;
        for (int i = 0; i < 2000; ++i) {
            const SndReal r = GetDeTune(&ev.e);
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        EXPECT_GE(lo, SND_C_REAL_ONE - d) << type;
        EXPECT_LE(hi, SND_C_REAL_ONE + d) << type;
        // With a detune of 0.25 the range is 0.75 to 1.25. Passing 0.8 and 1.2 shows that the
        // draws spread to both sides rather than staying near 1.0.
        EXPECT_LT(lo, Real(0.8)) << type;  // the range is used
        EXPECT_GT(hi, Real(1.2)) << type;
    }
    // A stop-and-go event has no detune.
    Event sg(SND_E_EVT_STOP_AND_GO);
    sg.Set(SND_C_EVTW_PLAY_DETUNE, static_cast<uint32_t>(Real(0.5)));
    EXPECT_EQ(GetDeTune(&sg.e), SND_C_REAL_ONE);
}

TEST_F(SndEngineParamsTest, PitchIsTheEventsTimesTheDetune) {
    Event ev(SND_E_EVT_PLAY);
    ev.Set(SND_C_EVTW_PLAY_PITCH, static_cast<uint32_t>(Real(1.5)));
    ASSOCIATION_DESCRIPTION_* a = Request(ev, Handle(4), Handle(0));
    // The computation takes the detune from the request: 1.5 * 0.5 = 0.75. Drawing it again from
    // this event, which has none, would leave 1.5.
    a->rDetune = Real(0.5);
    _SoundParam p{};
    ASSERT_TRUE(SND_fn_bComputeSoundParam(a, &p));
    EXPECT_EQ(p.rPitch, Real(0.75));
}

TEST_F(SndEngineParamsTest, ChannelVoices) {
    Event ev(SND_E_EVT_PLAY);
    ev.Set(SND_C_EVTW_CHANNEL_VOICE, 1);
    // No request is on the list yet, so numbering starts at 1. Without the channel word the answer
    // is -1, as below.
    EXPECT_EQ(GetCanahVoice(Handle(4), Handle(0), &ev.e), 1);
    Event plain(SND_E_EVT_PLAY);
    EXPECT_EQ(GetCanahVoice(Handle(4), Handle(0), &plain.e), -1);
    // Channels 1 and 3 fading out on the same object: a new channel after them.
    for (int32_t voice : {1, 3}) {
        ASSOCIATION_DESCRIPTION_* a = Request(ev, Handle(4), Handle(0));
        a->lVoice = voice;
        // A fade-out timer is what marks a request as fading out, which keeps its channel from
        // being reused.
        a->stFadeOut.hTimer = SND_fn_hCreateTimer();
    }
    // One more than the highest number in use, 3 + 1. The gap at 2 is not filled.
    EXPECT_EQ(GetCanahVoice(Handle(4), Handle(0), &ev.e), 4);
    // One not fading out gives its channel; inside a switch too.
    ASSOCIATION_DESCRIPTION_* sw = Request(ev, Handle(4), Handle(0), SND_E_ASSO_SWITCH);
    sw->pChild = AllocAsso(-1, Handle(4), Handle(0), SNDObjectHandle());
    // The child is not on the global list itself. It is reached through its parent, so it needs
    // its own event and channel to be matched.
    sw->pChild->pEvent = &ev.e;
    sw->pChild->lVoice = 2;
    EXPECT_EQ(GetCanahVoice(Handle(4), Handle(0), &ev.e), 2);
    // Object 5 has no request to share a channel with, so it gets a new one. The channels of
    // object 4 still count: highest 3, plus 1.
    EXPECT_EQ(GetCanahVoice(Handle(5), Handle(0), &ev.e), 4);
}

// The answer carries the index, so slot 30 must hold 130.
int32_t SwitchPlus100(void*, int32_t p) { return p + 100; }

TEST_F(SndEngineParamsTest, SwitchValuesKeepTheStartingPart) {
    _SND_tdstAllRetSoundObject table{};
    table.pfnRetSwitch = SwitchPlus100;
    void* type = SND_fn_hAddSoundObjectType(&table, nullptr);
    Event ev(SND_E_EVT_PLAY);
    // The first computation reads the slots of the first mask, later ones those of the frame mask,
    // here bit 2 alone.
    ev.Set(SND_C_EVTW_SWITCH_FLAG, 1).Set(SND_C_EVTW_SWITCH_FIRST_MASK, 0xFFFFFFFF).Set(SND_C_EVTW_SWITCH_FRAME_MASK, 0x4);
    ASSOCIATION_DESCRIPTION_* a = Request(ev, Handle(4), type);
    // Slot 31 must keep this value: it is not asked for even though its bit is set in the first
    // mask.
    a->stParam.alSwitchValue[31] = 7;
    // The request's own record is passed, because the second computation must find the values the
    // first one left.
    ASSERT_TRUE(SND_fn_bComputeSoundParam(a, &a->stParam));
    EXPECT_EQ(a->stParam.alSwitchValue[0], 100);
    EXPECT_EQ(a->stParam.alSwitchValue[30], 130);
    EXPECT_EQ(a->stParam.alSwitchValue[31], 7);
    EXPECT_EQ(a->bSwitchParamInit, 1);
    // Later frames read the per-frame mask only.
    a->stParam.alSwitchValue[0] = -1;
    ASSERT_TRUE(SND_fn_bComputeSoundParam(a, &a->stParam));
    EXPECT_EQ(a->stParam.alSwitchValue[0], -1);
    EXPECT_EQ(a->stParam.alSwitchValue[2], 102);
}

float Layer(void*, int32_t i) { return static_cast<float>(i) / 2; }
int32_t LayerFlag(void*, int32_t i) { return i % 2; }

TEST_F(SndEngineParamsTest, MultilayerParametersFollowTheMasks) {
    _SND_tdstAllRetSoundObject table{};
    table.pfnRetMultiLayerParameter = Layer;
    table.pfnRetMultiLayerActivationFlag = LayerFlag;
    void* type = SND_fn_hAddSoundObjectType(&table, nullptr);
    Event ev(SND_E_EVT_PLAY);
    // 0x80000006 selects parameters 1, 2 and 31; 0x0000000F selects flags 0 to 3.
    ev.Set(SND_C_EVTW_ML_PARAM_MASK, 0x80000006).Set(SND_C_EVTW_ML_FLAG_MASK, 0x0000000F);
    // The multilayer values go to the shared gs_stMLParam, so the returned record is not needed.
    Compute(ev, Handle(4), type);
    EXPECT_EQ(gs_stMLParam.afParam[0], 0.0f);
    EXPECT_EQ(gs_stMLParam.afParam[1], 0.5f);
    EXPECT_EQ(gs_stMLParam.afParam[2], 1.0f);
    EXPECT_EQ(gs_stMLParam.afParam[31], 15.5f);
    // Of flags 0 to 3 the callback answers 1 for the odd ones: bits 1 and 3, that is 0xA.
    EXPECT_EQ(gs_stMLParam.ulActivationFlags, 0xAu);
}

void ChannelAt(void*, int32_t, _SND_tdstVectorFloat* v) { *v = {1, 2, 3}; }
void ObjectAt(void*, _SND_tdstVectorFloat* v) { *v = {10, 0, 0}; }
void AxisI(void*, _SND_tdstVectorFloat* v) { *v = {0, 1, 0}; }
void AxisJ(void*, _SND_tdstVectorFloat* v) { *v = {-1, 0, 0}; }

TEST_F(SndEngineParamsTest, ChannelsRelativeToTheObjectsAxes) {
    _SND_tdstAllRetSoundObject table{};
    table.pfnRetPos = ObjectAt;
    table.pfnRetVectorI = AxisI;
    table.pfnRetVectorJ = AxisJ;
    void* type = SND_fn_hAddSoundObjectType(&table, nullptr);
    Info(type).m_stRetSoundChannel.pfnRetChannelPos = ChannelAt;
    _SoundParam p{};
    GetObjectParam(2, Handle(4), type, &p, 1);
    EXPECT_EQ(p.stPosition.x, 1.0f);  // absolute: the channel's own
    Info(type).m_stRetSoundChannel.bChannelAbsolute = 0;
    GetObjectParam(2, Handle(4), type, &p, 1);
    // The channel's {1, 2, 3} is laid along the object's axes and added to its position: x = 10 +
    // 1 * 0 + 2 * -1 = 8, y = 0 + 1 * 1 + 2 * 0 = 1, z = 0 + 3 * 1 = 3.
    EXPECT_EQ(p.stPosition.x, 8.0f);
    EXPECT_EQ(p.stPosition.y, 1.0f);
    EXPECT_EQ(p.stPosition.z, 3.0f);
    EXPECT_EQ(p.ucPan, 64);
    EXPECT_EQ(p.ulFlags & 3u, 0u);
    // Not dynamic: nothing changes.
    p.stPosition = {-1, -1, -1};
    GetObjectParam(2, Handle(4), type, &p, 0);
    EXPECT_EQ(p.stPosition.x, -1.0f);
}

// Only the count is too large; the loop stops at the table's real size. The ids are 100 + i, so
// the last entry, 15, has 115.
int32_t TooManyTrackRollOffs(void*, SND_tdstTrackRollOffs* out, SND_tdTypeEntry*) {
    out->ulCount = 20;  // more than the table holds
    for (uint32_t i = 0; i < SND_C_NB_TRACK_ENTRIES; ++i) out->a_stTracks[i] = {{1, 2, 3, 4}, 100 + i};
    return 1;
}
// The output is untyped here; its first 32-bit word is the count.
int32_t TooManyTrackOcc(void*, void* out) {
    *static_cast<uint32_t*>(out) = 40;
    return 1;
}
void TooManyTracks(void*, _SND_tdstMultitrack3DPos* out) { out->ulCount = 99; }

TEST_F(SndEngineParamsTest, CallbackCountsAreClampedToTheirTables) {
    _SND_tdstAllRetSoundObject table{};
    table.pfnRetTrackOccObst = TooManyTrackOcc;
    table.pfnRetMultitrack3DPos = TooManyTracks;
    void* type = SND_fn_hAddSoundObjectType(&table, nullptr);
    Info(type).m_pfnRetTrackRollOff = TooManyTrackRollOffs;
    MICRO_DESCRIPTION_* first = SND_fn_pCreateSoundMicro();
    ASSERT_NE(SND_fn_pCreateSoundMicro(), nullptr);
    Event ev(SND_E_EVT_PLAY);
    const _SoundParam p = Compute(ev, Handle(4), type);
    // Counts of 20, 40 and 99 all come down to the table size, so a reader of the record can loop
    // up to the count.
    EXPECT_EQ(p.stTrackRollOff.ulCount, SND_C_NB_TRACK_ENTRIES);
    EXPECT_EQ(p.stTrackRollOff.a_stTracks[15].ulTrackId, 115u);
    EXPECT_EQ(p.stTrackOccObst.ulCount, SND_C_NB_TRACK_ENTRIES);
    EXPECT_EQ(p.stMultitrack3DPos.ulCount, SND_C_NB_TRACK_ENTRIES);
    EXPECT_NE(p.ulFlags & SND_C_PARAM_FLAG_NO_DOPPLER, 0u);  // multitrack positions: no Doppler
    // One link: the first microphone's.
    EXPECT_EQ(p.lNbMicros, 2);
    EXPECT_EQ(p.stMicroLink.hMicro, first->hMicroSxd);
}

TEST_F(SndEngineParamsTest, OcclusionWithoutCallbacksIsCleared) {
    Event ev(SND_E_EVT_PLAY);
    ASSOCIATION_DESCRIPTION_* a = Request(ev, Handle(4), Handle(0));
    // Leftovers of an earlier frame, which must be cleared when no callback supplies occlusion.
    a->stParam.stOccObst.ulNbEntries = 3;
    a->stParam.stOccObst.fObstruction = 0.5f;
    ASSERT_TRUE(SND_fn_bComputeSoundParam(a, &a->stParam));
    EXPECT_EQ(a->stParam.stOccObst.ulNbEntries, 0u);
    EXPECT_EQ(a->stParam.stOccObst.fObstruction, 0.0f);
    // The per-track table is not emptied like the object's: it gets 16 entries, each with its
    // index as id.
    EXPECT_EQ(a->stParam.stTrackOccObst.ulCount, 16u);
    EXPECT_EQ(a->stParam.stTrackOccObst.a_stTracks[9].ulTrackId, 9u);
}

TEST_F(SndEngineParamsTest, UnknownTypesAndUnloadedEventsGiveNoParameters) {
    const size_t types = SND_fn_rGetTypeObjectSoundInfosMap().size();
    Event ev(SND_E_EVT_PLAY);
    ASSOCIATION_DESCRIPTION_* a = Request(ev, Handle(4), Handle(31));
    _SoundParam p{};
    // A marker: a failed computation must leave the record untouched.
    p.ucPan = 99;
    EXPECT_FALSE(SND_fn_bComputeSoundParam(a, &p));
    EXPECT_NE(Take().find("Sound object type 31 was never registered."), std::string::npos);
    GetObjectParam(-1, Handle(4), Handle(31), &p, 1);
    _SoundParam zero{};
    zero.ucPan = 99;
    // Comparing the whole record shows that neither call wrote to it, not just that the pan
    // survived.
    EXPECT_EQ(std::memcmp(&p, &zero, sizeof(p)), 0);
    EXPECT_EQ(SND_fn_rGetTypeObjectSoundInfosMap().size(), types);

    Event unloaded(SND_E_EVT_PLAY, 0xBEEF);
    // This word at 0 makes the event count as not loaded.
    unloaded.Set(SND_C_EVTW_INITIALISED, 0);
    ASSOCIATION_DESCRIPTION_* b = Request(unloaded, Handle(4), Handle(0));
    Take();
    EXPECT_FALSE(SND_fn_bComputeSoundParam(b, &p));
    EXPECT_NE(Take().find("Sound3D cannot play event 0xbeef; event is not loaded."), std::string::npos);
    EXPECT_EQ(p.ucPan, 99);
}

}  // namespace
}  // namespace sndengine
