// Software occlusion and obstruction: the attenuation of a sound's occlusion block and the
// per-voice cache that applies it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "sound/engine/data/sndconf.h"
#include "sound/engine/data/sndconflists.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/data/sndoccobst.h"
#include "sound/engine/data/sndreal.h"
#include "tests/sound/sndfoundation_support.h"

namespace {

// Checks how an occlusion block becomes an attenuation in decibels, and how a voice's cache avoids
// computing it again. Block builds the input and the fixture installs the material presets. The
// first tests call the computation directly and read the engine's messages through Take; the later
// ones go through the apply call, which adds the cached or new attenuation to a volume. The preset
// list and the renderer hook are engine-wide, so the fixture sets or clears them around each test.
constexpr char kInvalidMaterial[] = "Invalid occlusion material Id.";

struct Item {
    int32_t material;
    float amount;
};
// At most two entries of five items fit in the engine's block, and Block copies without checking.
struct Entry {
    float weight;
    std::vector<Item> items;
};

// A block on the heap, so that a read past its end is caught.
std::unique_ptr<_SND_tdstOccObstParam> Block(std::initializer_list<Entry> entries, float obstruction) {
    auto p = std::make_unique<_SND_tdstOccObstParam>();
    // Unused entries must be zero because the voice cache compares them too; the counts start from
    // zero here as well.
    std::memset(p.get(), 0, sizeof *p);
    for (const Entry& e : entries) {
        // The count doubles as the index of the next free slot, so it is right as soon as the loop
        // ends.
        _SND_tdstOccObstEntry& o = p->a_stEntries[p->ulNbEntries++];
        o.fWeight = e.weight;
        for (const Item& i : e.items) o.a_stItems[o.ulNbItems++] = {i.material, i.amount};
    }
    p->fObstruction = obstruction;
    return p;
}

class SndOcclusionTest : public SndFoundationTest {
protected:
    void SetUp() override {
        SndFoundationTest::SetUp();
        SND_fn_vInitErrorSnd(nullptr);
        SND_fn_eInitEngineConf();
        // Materials 5, 7 and 9 attenuate by 10, 20 and 80 dB at full amount; the expected values
        // below build on these.
        SetPresets({{5, -10.0f, 0, 0}, {7, -20.0f, 0, 0}, {9, -80.0f, 0, 0}});
    }
    void TearDown() override {
        // A test may install a hook; left in place, it would give the next test a renderer preset
        // that it expects to be absent.
        SND_fn_vSetRendererOccObstPresetsHook(nullptr);
        SND_fn_vDesInitEngineConf();
        SndFoundationTest::TearDown();
    }
    static void SetPresets(std::vector<_tdstOcclusionPreset> presets) {
        // The list points into the by-value vector, so it is valid only until this function
        // returns.
        const _tdstOcclusionPresetList list{presets.data(), static_cast<int32_t>(presets.size())};
        SND_fn_vSetOcclusionPresetList(&list);
    }
};

// The result is the sum over entries of weight * amount * preset dB, plus 20 * log10(1 -
// obstruction), held between -96 and 0. Two weighted entries give 0.5 * -10 + 0.25 * -20 = -10.
// For the floor case, -80 - 20 = -100 becomes -96. A null block counts as no occlusion.
TEST_F(SndOcclusionTest, MaterialsAddUpByAmountAndWeight) {
    const struct {
        const char* what;
        std::unique_ptr<_SND_tdstOccObstParam> block;
        float expected;
    } cases[] = {
        {"nothing", Block({}, 0.0f), 0.0f},
        {"half a material", Block({{1.0f, {{5, 0.5f}}}}, 0.0f), -5.0f},
        {"material 0 is none", Block({{1.0f, {{0, 1.0f}, {5, 1.0f}, {0, 0.7f}}}}, 0.0f), -10.0f},
        {"two materials", Block({{1.0f, {{5, 1.0f}, {7, 0.5f}}}}, 0.0f), -20.0f},
        {"two weighted entries", Block({{0.5f, {{5, 1.0f}}}, {0.25f, {{7, 1.0f}}}}, 0.0f), -10.0f},
        {"half obstructed", Block({}, 0.5f), -6.0206f},
        {"fully obstructed", Block({}, 1.0f), -96.0f},
        {"both", Block({{1.0f, {{5, 1.0f}}}}, 0.5f), -16.0206f},
        {"below the floor", Block({{1.0f, {{9, 1.0f}}}}, 0.9f), -96.0f},
        {"above 0 dB", Block({{1.0f, {{5, -1.0f}}}}, 0.0f), 0.0f},
        {"more than fully obstructed", Block({}, 3.0f), -96.0f},
        {"an obstruction that is no number", Block({}, std::nanf("")), -96.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(SND_fn_fGetSWOccObstAttenuationdB(c.block.get()), c.expected, 0.01f) << c.what;
    EXPECT_EQ(SND_fn_fGetSWOccObstAttenuationdB(nullptr), 0.0f);
    // Material 0 is skipped silently, unlike an id that has no preset.
    EXPECT_EQ(Take(), "");
}

TEST_F(SndOcclusionTest, AnUnknownMaterialCancelsTheWholeAttenuationWithOneReport) {
    // Material 5 and the full obstruction would give -96 dB on their own. One unknown id turns the
    // whole result into 0 dB, and the three unknown ids still make a single message.
    const auto block = Block({{1.0f, {{5, 1.0f}, {42, 1.0f}, {43, 1.0f}}}, {1.0f, {{44, 1.0f}}}}, 1.0f);
    EXPECT_EQ(SND_fn_fGetSWOccObstAttenuationdB(block.get()), 0.0f);
    EXPECT_EQ(Take(), std::string("ERROR: Warning: an error occured in SND library -- ") + kInvalidMaterial + "\n");
    EXPECT_EQ(SND_fn_fGetSWOccObstAttenuationdB(block.get()), 0.0f);
    EXPECT_EQ(Count(Take(), kInvalidMaterial), 1) << "once per computation";
}

const _tdstOcclusionPreset* RendererPreset() {
    // Static because the hook hands out a pointer that must outlive the call.
    static const _tdstOcclusionPreset preset{-1, -6.0f, 0.0f, 16000.0f};
    return &preset;
}

TEST_F(SndOcclusionTest, MaterialMinusOneIsTheRenderersPresetOnceTheOutputInstallsIt) {
    const auto block = Block({{1.0f, {{SND_C_OCC_MATERIAL_RENDERER, 0.5f}}}}, 0.0f);
    EXPECT_EQ(SND_fn_fGetSWOccObstAttenuationdB(block.get()), 0.0f);
    EXPECT_EQ(Count(Take(), kInvalidMaterial), 1) << "no output, no preset";
    SND_fn_vSetRendererOccObstPresetsHook(RendererPreset);
    // Half of the preset's -6 dB.
    EXPECT_NEAR(SND_fn_fGetSWOccObstAttenuationdB(block.get()), -3.0f, 0.01f);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndOcclusionTest, CountsBeyondTheBlocksRoomAreReadAsTwoEntriesAndFiveItems) {
    // Entry 0 claims six items: a sixth would be read from entry 1's first two words, whose
    // weight is no material of the project.
    auto block = Block({{1.0f, {{5, 0.2f}, {5, 0.2f}, {5, 0.2f}, {5, 0.2f}, {5, 0.2f}}}, {0.5f, {{7, 1.0f}}}}, 0.0f);
    block->a_stEntries[0].ulNbItems = 6;
    // Five items of 0.2 * -10 make -10 dB, and entry 1 adds 0.5 * -20, another -10.
    EXPECT_NEAR(SND_fn_fGetSWOccObstAttenuationdB(block.get()), -20.0f, 0.01f);
    // Read as a signed number this count is -1; a signed comparison would drop entry 0's items and
    // give -10 dB.
    block->a_stEntries[0].ulNbItems = 0xFFFFFFFF;
    EXPECT_NEAR(SND_fn_fGetSWOccObstAttenuationdB(block.get()), -20.0f, 0.01f);
    // A third entry would lie past the end of the block (the sanitizer tells).
    block->ulNbEntries = 3;
    EXPECT_NEAR(SND_fn_fGetSWOccObstAttenuationdB(block.get()), -20.0f, 0.01f);
    // The same trap for entries: taken as negative, the count would leave none and give 0 dB.
    block->ulNbEntries = 0x80000000;
    EXPECT_NEAR(SND_fn_fGetSWOccObstAttenuationdB(block.get()), -20.0f, 0.01f);
    EXPECT_EQ(Take(), "");
}

// A sound's parameters as the runtime keeps them, and an output's as the mixing side does.
struct Params {
    // The apply call accepts both of these test-only structs, so it finds the members by name:
    // renaming one here breaks the match.
    SndReal rVolume;
    uint32_t ulFlags;
    _SND_tdstOccObstParam stOccObst;
};
struct OutputParams {
    SndReal rVolume;
    _SND_tdstOccObstParam stOccObst;
};

TEST_F(SndOcclusionTest, AVoiceReusesItsAttenuationWhileItsBlockStaysTheSame) {
    Params p{};
    p.stOccObst = *Block({{1.0f, {{5, 1.0f}}}}, 0.25f);
    const struct {
        const char* what;
        void (*change)(_SND_tdstOccObstParam&);
        bool recomputed;
    } cases[] = {
        {"the same block", [](_SND_tdstOccObstParam&) {}, false},
        {"obstruction within 0.0001", [](_SND_tdstOccObstParam& o) { o.fObstruction += 0.00009f; }, false},
        {"obstruction moved by 0.001", [](_SND_tdstOccObstParam& o) { o.fObstruction += 0.001f; }, true},
        {"another amount", [](_SND_tdstOccObstParam& o) { o.a_stEntries[0].a_stItems[0].fAmount = 0.9f; }, true},
        {"an unused entry changed", [](_SND_tdstOccObstParam& o) { o.a_stEntries[1].fWeight = 2.0f; }, true},
        {"another count", [](_SND_tdstOccObstParam& o) { o.ulNbEntries = 0; }, true},
    };
    for (const auto& c : cases) {
        _tdstSWOccObst cache{};
        // Puts back the preset that the previous case changed.
        SetPresets({{5, -10.0f, 0, 0}});
        p.rVolume = 0;
        SND_fn_vApplySoftwareOccObst(&cache, &p);
        ASSERT_NEAR(p.rVolume / 65536.0, -10.0 - 2.4988, 0.01);
        // The volume started at 0, so p.rVolume now equals the attenuation: -10 dB for the
        // material and 20 * log10(0.75) = -2.5 for the obstruction.
        ASSERT_EQ(cache.rAttenuation, p.rVolume);
        // The preset changes behind the cache's back: only a recomputation sees it.
        SetPresets({{5, -30.0f, 0, 0}});
        Params q = p;
        c.change(q.stOccObst);
        // Starting from -1 dB shows that the attenuation is added to the volume and does not
        // replace it.
        q.rVolume = -65536;
        SND_fn_vApplySoftwareOccObst(&cache, &q);
        const SndReal rRecomputed = SND_fn_rFloatToRealSnd(SND_fn_fGetSWOccObstAttenuationdB(&q.stOccObst) * 65536.0f);
        EXPECT_EQ(q.rVolume, -65536 + (c.recomputed ? rRecomputed : p.rVolume)) << c.what;
        EXPECT_EQ(cache.rAttenuation, c.recomputed ? rRecomputed : p.rVolume) << c.what;
    }
}

TEST_F(SndOcclusionTest, TheSkipFlagLeavesVolumeAndCacheAlone) {
    _tdstSWOccObst cache{};
    Params p{};
    p.rVolume = -3 * 65536;
    // The extra bit shows that the skip flag is tested on its own; the second call keeps that bit
    // and is occluded.
    p.ulFlags = SND_C_PARAM_FLAG_NO_SW_OCCLUSION | 4;
    p.stOccObst = *Block({{1.0f, {{5, 1.0f}}}}, 0.5f);
    SND_fn_vApplySoftwareOccObst(&cache, &p);
    EXPECT_EQ(p.rVolume, -3 * 65536);
    // An untouched cache matters: once the flag is cleared, the block still differs from it and is
    // computed.
    EXPECT_EQ(cache.ulNbEntries, 0u);
    EXPECT_EQ(cache.rAttenuation, 0);
    p.ulFlags = 4;
    SND_fn_vApplySoftwareOccObst(&cache, &p);
    EXPECT_NEAR(p.rVolume / 65536.0, -3.0 - 10.0 - 6.0206, 0.01);

    // An output's parameters carry no flags: always occluded.
    OutputParams o{};
    o.stOccObst = *Block({{1.0f, {{7, 1.0f}}}}, 0.0f);
    _tdstSWOccObst outputCache{};
    SND_fn_vApplySoftwareOccObst(&outputCache, &o);
    EXPECT_NEAR(o.rVolume / 65536.0, -20.0, 0.01);
    // A fresh cache already holds an empty block: an empty block costs nothing and adds 0 dB.
    OutputParams empty{};
    _tdstSWOccObst emptyCache{};
    SND_fn_vApplySoftwareOccObst(&emptyCache, &empty);
    EXPECT_EQ(empty.rVolume, 0);
    // A null cache or a null block leaves the volume as it was.
    SND_fn_vApplySoftwareOccObst(nullptr, &empty);
    SND_fn_vApplySoftwareOccObst(&emptyCache, nullptr, 0, &empty.rVolume);
    EXPECT_EQ(empty.rVolume, 0);
}

}  // namespace
