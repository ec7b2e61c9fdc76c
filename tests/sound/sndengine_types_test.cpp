// Sound object types: registration, the default callbacks, lookups that never insert.
#include "tests/sound/sndengine_support.h"

namespace sndengine {
namespace {

// Registers sound object types and reads back the stored entries, calling the callbacks in them
// directly rather than through a request. Start-up supplies the default type 0, so the first type
// a test adds gets handle 1. Missing callbacks are filled in at registration, which lets the
// engine call most of them without a null test. Outputs are preset to odd values such as 9, -5 or
// 77, so that a callback which writes nothing can be told from one which writes its default.
class SndEngineTypesTest : public SndEngineTest {
protected:
    void SetUp() override {
        SndEngineTest::SetUp();
        ASSERT_EQ(SND_fn_eInitSound(nullptr), 1);
    }
    // Needs a registered handle, as the lookup's result is dereferenced without a test. The
    // reference is to the stored entry, so writes through it change the type.
    static CTypeObjectInfos& Info(void* h) { return SND_fn_pFindSoundObjectType(h)->second; }
};

// Exact comparison is enough, because the defaults are whole numbers that a float holds exactly.
bool Same(const _SND_tdstVectorFloat& v, float x, float y, float z) { return v.x == x && v.y == y && v.z == z; }

TEST_F(SndEngineTypesTest, AnAllNullTableAnswersWithTheDefaults) {
    // The table is present but empty, so the defaults must be chosen entry by entry, not just when
    // no table is given.
    const _SND_tdstAllRetSoundObject none{};
    void* h = SND_fn_hAddSoundObjectType(&none, nullptr);
    ASSERT_EQ(h, Handle(1));
    const _SND_tdstAllRetSoundObject& cb = Info(h).m_stRetSoundObject;
    void* object = Handle(42);
    _SND_tdstVectorFloat v{9, 9, 9};
    cb.pfnRetPos(object, &v);
    EXPECT_TRUE(Same(v, 0, 0, 0));
    v = {9, 9, 9};
    cb.pfnRetSpeed(object, &v);
    EXPECT_TRUE(Same(v, 0, 0, 0));
    cb.pfnRetVectorI(object, &v);
    EXPECT_TRUE(Same(v, 1, 0, 0));
    cb.pfnRetVectorJ(object, &v);
    EXPECT_TRUE(Same(v, 0, 1, 0));
    cb.pfnRetVectorK(object, &v);
    EXPECT_TRUE(Same(v, 0, 0, 1));
    for (int32_t i : {0, 7, 30}) {
        EXPECT_EQ(cb.pfnRetSwitch(object, i), 0);
        EXPECT_EQ(cb.pfnRetMultiLayerParameter(object, i), 0.0f);
        EXPECT_EQ(cb.pfnRetMultiLayerActivationFlag(object, i), 0);
    }
    float pitch = 0, pan = 0, volume = 0;
    cb.pfnRetExtraCoef(object, SNDObjectHandle(), &pitch, &pan, &volume);
    // The extra defaults are neutral inputs rather than zeros: pitch 1.0, centre pan 64, volume
    // 1.0.
    EXPECT_EQ(pitch, 1.0f);
    EXPECT_EQ(pan, 64.0f);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(cb.pfnRetMicroLink(object, nullptr), 1);
    _SND_tdstOccObstParam occ{};
    occ.ulNbEntries = 77;
    EXPECT_EQ(cb.pfnRetOccObst(object, &occ), 0);
    EXPECT_EQ(occ.ulNbEntries, 77u);  // not filled
    // These two get no default and stay null, so a caller has to test them before calling.
    EXPECT_EQ(cb.pfnRetMultitrack3DPos, nullptr);
    EXPECT_EQ(cb.pfnRetTrackOccObst, nullptr);
    // Null outputs are left alone.
    cb.pfnRetPos(object, nullptr);
    cb.pfnRetVectorK(object, nullptr);
    // Channels: absolute coordinates, always active.
    const _SND_tdstAllRetSoundChannel& ch = Info(h).m_stRetSoundChannel;
    // Absolute channels are used at the position they report. With 0 here they would be placed
    // along the object's axes.
    EXPECT_EQ(ch.bChannelAbsolute, 1);
    EXPECT_EQ(ch.pfnIsChannelActive, nullptr);
    v = {9, 9, 9};
    ch.pfnRetChannelPos(object, 3, &v);
    EXPECT_TRUE(Same(v, 0, 0, 0));
}

TEST_F(SndEngineTypesTest, TheDefaultExtraCallbackWritesOnlyWhatIsAsked) {
    struct Case {
        bool pitch, pan, volume;
    };
    // The last case asks for two values around a missing one, which shows that each pointer is
    // tested on its own.
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{false, false, true}, Case{true, false, true}}) {
        // -5 is none of the defaults, so it survives only where nothing was written.
        float pitch = -5, pan = -5, volume = -5;
        fn_vRetObjectSoundExtraCoefDefault(nullptr, SNDObjectHandle(), c.pitch ? &pitch : nullptr, c.pan ? &pan : nullptr,
                                           c.volume ? &volume : nullptr);
        EXPECT_EQ(pitch, c.pitch ? 1.0f : -5.0f);
        EXPECT_EQ(pan, c.pan ? 64.0f : -5.0f);
        EXPECT_EQ(volume, c.volume ? 1.0f : -5.0f);
    }
}

int32_t Switch7(void*, int32_t p) { return p * 7; }
void Info1(void*, char*, int32_t) {}

TEST_F(SndEngineTypesTest, TheGameCallbacksAreKeptAndTheRestDefaulted) {
    _SND_tdstAllRetSoundObject table{};
    table.pfnRetSwitch = Switch7;
    void* h = SND_fn_hAddSoundObjectType(&table, Handle(0x99));
    EXPECT_EQ(Info(h).m_stRetSoundObject.pfnRetSwitch(nullptr, 3), 21);
    // One entry set by the game does not stop the others from being defaulted.
    EXPECT_EQ(Info(h).m_stRetSoundObject.pfnRetMicroLink, fn_bRetObjectSoundMicroLinkDefault);
    EXPECT_EQ(Info(h).m_hVolumeLine, Handle(0x99));
    // All bits set means that no event has been recorded yet; 0 would read as an id.
    EXPECT_EQ(Info(h).m_ulLastEventEditorId, 0xFFFFFFFFu);
    EXPECT_EQ(Info(h).m_stVolumeChange.hTimer, SND_C_INVALID_TIMER);
}

TEST_F(SndEngineTypesTest, LookupsOfUnknownHandlesInsertNothing) {
    void* h = SND_fn_hAddSoundObjectType(nullptr, nullptr);
    const size_t size = SND_fn_rGetTypeObjectSoundInfosMap().size();
    EXPECT_EQ(IsValidType(Handle(77)), 0);
    // The low 32 bits equal the registered handle 1, so a lookup that cut the handle to 32 bits
    // would wrongly find it.
    EXPECT_EQ(IsValidType(reinterpret_cast<void*>(uintptr_t{0x100000001})), 0);
    // The next handle to be given out, which is still unknown until it is registered.
    EXPECT_EQ(SND_fn_pFindSoundObjectType(Handle(2)), nullptr);
    // Neither call may take effect: 0 is the default type and 55 was never registered. Indexing
    // the map directly would have added an entry for 55.
    SND_fn_vSetRetInfoSoundObjectType(Handle(0), Info1);
    SND_fn_vSetRetInfoSoundObjectType(Handle(55), Info1);
    EXPECT_EQ(SND_fn_rGetTypeObjectSoundInfosMap().size(), size);
    EXPECT_EQ(Info(Handle(0)).m_pfnRetInfo, nullptr);  // the default type never takes one
    SND_fn_vSetRetInfoSoundObjectType(h, Info1);
    EXPECT_EQ(Info(h).m_pfnRetInfo, Info1);
}

TEST_F(SndEngineTypesTest, OneTableTwiceGivesTwoTypes) {
    _SND_tdstAllRetSoundObject table{};
    table.pfnRetSwitch = Switch7;
    void* a = SND_fn_hAddSoundObjectType(&table, nullptr);
    void* b = SND_fn_hAddSoundObjectType(&table, nullptr);
    ASSERT_NE(a, b);
    // Changing the first type must not show in the second: the state is held per entry, even when
    // both come from one table.
    Info(a).m_ulLastEventEditorId = 5;
    Info(a).m_stVolumeChange.rTarget = Real(-6);
    EXPECT_EQ(Info(b).m_ulLastEventEditorId, 0xFFFFFFFFu);
    EXPECT_EQ(Info(b).m_stVolumeChange.rTarget, 0);
    // The game's callback is present in both entries, though their state is separate.
    EXPECT_EQ(Info(b).m_stRetSoundObject.pfnRetSwitch, Switch7);
}

}  // namespace
}  // namespace sndengine
