// The multilayer player, and the loaders' checks of the containers' tables.
#include <limits>

#include "tests/sound/sndcontainer_support.h"

namespace sndcontainer {
namespace {

// Fixture for the multilayer tests: every layer they build points at resource 1, and Apply runs
// one graph through the engine without starting a voice.
class SndContainerMultiLayer : public SndContainerTest {
protected:
    void SetUp() override {
        SndContainerTest::SetUp();
        // Must follow the base set-up. It provides 0x20000001, the resource that all layers below
        // name.
        Silence(1);
    }
    // One layer of resource 1 with the graph, on multilayer resource n; → its parameters at x.
    _SoundParam Apply(uint32_t n, const so::MultiLayerGraph& graph, float x) {
        // The -1 ties the layer to no activation flag, so only the graph can change the
        // parameters.
        Res(n, so::MultiLayerResource(0x20000000 | n, {so::MultiLayer{0x20000001, -1, false, {graph}}}));
        _SoundParam param{};
        // Volume 0, pitch one and pan 64 are the neutral start. A graph changes only its own
        // target, so the cases expect the other two back untouched.
        param.rPitch = SND_C_REAL_ONE;
        param.ucPan = 64;
        _MultiLayerParam ml{};
        // The mask keeps the index between 0 and 31, whatever parameter the graph names.
        ml.afParam[graph.parameter & 31] = x;
        // True is expected even for a parameter outside the graph's range: that is reported and
        // clamped, and does not fail the layer.
        EXPECT_TRUE(fn_bModifyMultiLayerParams(Resource(n), 0, &param, &ml));
        return param;
    }
};

// Compared whole with the engine's report, wording and line breaks included, so a change to either
// text must be made in both places.
const std::string kHigher =
    "MULTILAYER : The parameter value you try to send is higher than the maximum range value set in the multilayer.\nThe "
    "sound designer should higher the maximum range in sound editor or a programmer should fix the bug in the game.\n(Note : "
    "the current param value will be set to the maximum range value to prevent a crash)";
const std::string kLower =
    "MULTILAYER : The parameter value you try to send is lower than the minimum range value set in the multilayer.\nThe "
    "sound designer should lower the minimum range in sound editor or a programmer should fix the bug in the game.\n(Note : "
    "the current param value will be set to the minimum range value to prevent a crash)";

TEST_F(SndContainerMultiLayer, GraphsMapAParameterOntoVolumePitchAndPan) {
    // A graph is its effect (0 volume in dB, 1 pitch, 2 pan), its parameter and its points as {x,
    // value}. At 0.25 this one gives -96 + 0.25 * 96 = -72 dB; 1.5 is clamped to x = 1 and gives 0
    // dB, and -1 is clamped to x = 0 and gives -96 dB.
    const so::MultiLayerGraph volume{0, 3, {{0.0f, -96.0f}, {1.0f, 0.0f}}};
    // At 0.5 the value is 0.5 + 0.5 * 1.5 = 1.25, as a fixed-point pitch 1.25 * 65536 = 81920.
    const so::MultiLayerGraph pitch{1, 3, {{0.0f, 0.5f}, {1.0f, 2.0f}}};
    // The value equals the parameter here, so 63.9 ending as 63 shows that pans are cut, not
    // rounded.
    const so::MultiLayerGraph pan{2, 3, {{0.0f, 0.0f}, {100.0f, 100.0f}}};
    const so::MultiLayerGraph wide{2, 3, {{0.0f, -40.0f}, {1.0f, 300.0f}}};
    // At 0.25 the value is -1 + 0.25 * 2 = -0.5, raised to the floor: 0.008 * 65536 = 524.288,
    // stored as 524.
    const so::MultiLayerGraph down{1, 3, {{0.0f, -1.0f}, {1.0f, 1.0f}}};
    // Two points share x = 0, a segment of no width that must not lead to a division by zero. The
    // first point's -10 dB is expected, not the second's -50.
    const so::MultiLayerGraph sameX{0, 3, {{0.0f, -10.0f}, {0.0f, -50.0f}, {1.0f, 0.0f}}};
    const so::MultiLayerGraph huge{0, 3, {{0.0f, -1e30f}, {1.0f, 1e30f}}};
    const struct {
        const so::MultiLayerGraph* graph;
        float x;
        SndReal volume, pitch;
        int pan;
        std::string report;
    } cases[] = {
        {&volume, 0.25f, Db(-72), SND_C_REAL_ONE, 64, ""},
        {&volume, 1.5f, 0, SND_C_REAL_ONE, 64, Report(29, kHigher)},
        {&volume, -1.0f, Db(-96), SND_C_REAL_ONE, 64, Report(29, kLower)},
        {&pitch, 0.5f, 0, static_cast<SndReal>(1.25 * 65536), 64, ""},
        {&pan, 63.9f, 0, SND_C_REAL_ONE, 63, ""},
        {&wide, 0.0f, 0, SND_C_REAL_ONE, 0, ""},    // pans stay within 0 to 128
        {&wide, 1.0f, 0, SND_C_REAL_ONE, 128, ""},
        {&down, 0.25f, 0, 524, 64, ""},             // pitches stay at least 0.008
        {&sameX, 0.0f, Db(-10), SND_C_REAL_ONE, 64, ""},
        {&huge, 0.0f, Db(-96), SND_C_REAL_ONE, 64, ""},  // volumes stay within -96 dB and the largest
        {&huge, 1.0f, INT32_MAX, SND_C_REAL_ONE, 64, ""},
    };
    uint32_t n = 10;
    for (const auto& c : cases) {
        // Discards reports left from earlier, so that the Take below returns this case's alone.
        Take();
        // n moves on here, so the failure messages below print one more than the resource's
        // number: the first case loads 10 and prints 11.
        const _SoundParam p = Apply(n++, *c.graph, c.x);
        EXPECT_EQ(p.rVolume, c.volume) << n;
        EXPECT_EQ(p.rPitch, c.pitch) << n;
        EXPECT_EQ(p.ucPan, c.pan) << n;
        // A pan graph also marks the sound as having no position; volume and pitch graphs must
        // leave that flag clear.
        EXPECT_EQ((p.ulFlags & SND_C_PARAM_FLAG_NO_POSITION) != 0, c.graph->effect == 2) << n;
        EXPECT_EQ(Take(), c.report) << n;
    }
    EXPECT_EQ(Multilayer_Interpolate(0.0f, 3.0f, 0.0005f, 9.0f, 0.0f), 3.0f);
}

// A graph whose value at the parameter is not a number (a point's, or a slope past the float
// range) is refused (error 30), and the multilayer does not play.
TEST_F(SndContainerMultiLayer, AGraphValueThatIsNotANumberIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the third case both points are finite, but their difference, 6e38, exceeds the largest
    // float (about 3.4e38), so the slope overflows.
    const struct {
        so::MultiLayerGraph graph;
        float x;
    } cases[] = {
        {{0, 0, {{0.0f, nan}, {1.0f, 0.0f}}}, 0.0f},
        {{1, 0, {{0.0f, 0.0f}, {1.0f, nan}}}, 0.5f},
        {{2, 0, {{0.0f, -3e38f}, {1.0f, 3e38f}}}, 0.5f},
    };
    const std::string report = Report(30, "fn_bModifyMultiLayerParams: A graph's value is not a number");
    uint32_t n = 10;
    for (const auto& c : cases) {
        Res(n, so::MultiLayerResource(0x20000000 | n, {so::MultiLayer{0x20000001, -1, false, {c.graph}}}));
        _MultiLayerParam ml{};
        ml.afParam[0] = c.x;
        _SoundParam param{};
        param.rPitch = SND_C_REAL_ONE;
        param.ucPan = 64;
        Take();
        // First the direct call, then below the same graph through the play path: each must give
        // the report exactly once.
        EXPECT_FALSE(fn_bModifyMultiLayerParams(Resource(n), 0, &param, &ml)) << n;
        EXPECT_EQ(Take(), report) << n;
        s_voices.clear();
        const intptr_t v = SND_fn_lPlaySnd(SND_fn_pGetBinRes_Atomic(0x20000000 | n), -1, &param, 0, 0, &ml, *SND_Sxd().pstNoFXChain);
        EXPECT_EQ(v, SND_C_NO_VOICE_SND) << n;
        EXPECT_EQ(Take(), report) << n;
        EXPECT_EQ(Playing(), 0) << n;
        ++n;
    }
}

// Activation flag 3: silent (-96 dB, still playing) while clear, inverted the other way round.
TEST_F(SndContainerMultiLayer, LayersFollowTheirActivationFlags) {
    const so::MultiLayerGraph volume{0, 0, {{0.0f, -6.0f}, {1.0f, 0.0f}}};
    Res(10, so::MultiLayerResource(0x2000000A, {so::MultiLayer{0x20000001, 3, false, {volume}},
                                                so::MultiLayer{0x20000001, 3, true, {}}, so::MultiLayer{0x20000001}}));
    // The masks let the event read multilayer parameter 0 and activation flag 3. Parameter 0 stays
    // at 0 from the set-up, so the graph gives -6 dB whenever its layer is active.
    const SNDObjectHandle play = Play(10, 0, 1, 1u << 3);
    const int32_t id = Send(Object(1), play);
    // All three layers start, the silent one too, so that a later flag change can make it heard.
    // The indexes below rely on the count.
    ASSERT_EQ(s_voices.size(), 3u);
    EXPECT_EQ(s_voices[0].last.rVolume, Db(-96));
    EXPECT_EQ(s_voices[1].last.rVolume, 0);
    EXPECT_EQ(s_voices[2].last.rVolume, 0);
    // The new flag is only seen when the update asks the object type for it.
    s_flags = 1u << 3;
    SND_fn_vSynchroSound();
    EXPECT_EQ(s_voices[0].last.rVolume, Db(-6));
    EXPECT_EQ(s_voices[1].last.rVolume, Db(-96));
    // Ended layers drop out; the request ends with the last.
    s_voices[0].playing = s_voices[1].playing = false;
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(id), 1);
    s_voices[2].playing = false;
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsSoundRequestPlaying(id), 0);
}

TEST_F(SndContainerMultiLayer, WhatNeverPlays) {
    const so::MultiLayerGraph volume{0, 0, {{0.0f, -6.0f}, {1.0f, 0.0f}}};
    const so::MultiLayer plain{0x20000001};
    Res(10, so::MultiLayerResource(0x2000000A, std::vector<so::MultiLayer>(16, plain)));
    Res(11, so::MultiLayerResource(0x2000000B, std::vector<so::MultiLayer>(17, plain)));
    Res(12, so::MultiLayerResource(0x2000000C, {}));
    // The first layer could play without parameters, the second cannot. With nullptr no voice may
    // be left playing, not even the first layer's.
    Res(13, so::MultiLayerResource(0x2000000D, {plain, so::MultiLayer{0x20000001, -1, false, {volume}}}));
    // Parameter ids run from 0 to 31, so 32 is the first one refused.
    Res(14, so::MultiLayerResource(0x2000000E, {so::MultiLayer{0x20000001, -1, false, {{0, 32, {{0.0f, 0.0f}, {1.0f, 1.0f}}}}}}));
    Res(15, so::MultiLayerResource(0x2000000F, {so::MultiLayer{0x20000001, -1, false, {{0, 0, {{0.0f, 0.0f}}}}}}));
    const _tduRefRes res[] = {SND_fn_pGetBinRes_Atomic(0x2000000A), SND_fn_pGetBinRes_Atomic(0x2000000B),
                              SND_fn_pGetBinRes_Atomic(0x2000000C), SND_fn_pGetBinRes_Atomic(0x2000000D),
                              SND_fn_pGetBinRes_Atomic(0x2000000E), SND_fn_pGetBinRes_Atomic(0x2000000F)};
    _MultiLayerParam ml{};
    const struct {
        int index;
        const _MultiLayerParam* ml;
        bool plays;
        std::string report;
    } cases[] = {
        {0, &ml, true, ""},  // 16 layers all play
        {1, &ml, false, ""},
        {2, &ml, false, Report(30, "\nMULTILAYER : Trying to play a MultiLayer with no layer.\n)")},
        {3, nullptr, false, ""},  // no parameters: a layer with graphs fails
        {3, &ml, true, ""},
        {4, &ml, false, Report(29, "fn_bModifyMultiLayerParams: Probleme with multilayer, Parameter id is to big")},
        {5, &ml, false, Report(30, "fn_bModifyMultiLayerParams: Number of coordinate should be 2 or greater")},
    };
    for (const auto& c : cases) {
        s_voices.clear();
        Take();
        _SoundParam param{};
        const intptr_t v = SND_fn_lPlaySnd(res[c.index], -1, &param, 0, 0, c.ml, *SND_Sxd().pstNoFXChain);
        EXPECT_EQ(v != SND_C_NO_VOICE_SND, c.plays) << c.index;
        EXPECT_EQ(Take(), c.report) << c.index;
        if (c.plays) {
            // Case 0 has 16 layers; the other one that plays, resource 13, has two.
            EXPECT_EQ(s_voices.size(), c.index == 0 ? 16u : 2u);
            // One stop on the returned voice must end all the layers, as the check below expects
            // none playing.
            SND_fn_vStopSnd(v);
        }
        EXPECT_EQ(Playing(), 0) << c.index;
    }
}

// A record whose table, graphs or coordinates leave its data is refused (error 30), nothing
// written or referenced.
TEST_F(SndContainerMultiLayer, ContainersWhoseTablesLeaveTheirDataAreRefused) {
    const so::MultiLayerGraph volume{0, 0, {{0.0f, -6.0f}, {1.0f, 0.0f}}};
    // Each of the four resources starts out valid and has one word overwritten, so the refusal can
    // only come from that word.
    so::Resource seq = so::SequenceResource(0x2000000A, {0x20000001});
    seq.words[11] = 2;
    so::Resource random = so::RandomResource(0x2000000B, {{0x20000001, 1.0}});
    random.words[3] = 4;
    so::Resource graphs = so::MultiLayerResource(0x2000000C, {so::MultiLayer{0x20000001, -1, false, {volume}}});
    so::PutWord(graphs.extra, 4, 3);  // three graphs
    so::Resource coords = so::MultiLayerResource(0x2000000D, {so::MultiLayer{0x20000001, -1, false, {volume}}});
    // Close to the largest int32: adding 16 to this offset in signed arithmetic would overflow, so
    // a bounds check must not rely on such a sum.
    so::PutWord(coords.extra, 28 + 12, 0x7FFFFFF0);  // the coordinates' offset
    // Taken before the four loads and compared after them: a refused record must not stay
    // registered.
    const uint32_t registered = SND_ObjectManagerBase::Instance()->GetNbRegistered();
    uint32_t n = 10;
    for (const so::Resource* r : {&seq, &random, &graphs, &coords}) {
        Take();
        const SNDObjectHandle h = Load(0x20000000 | n, so::Bao(so::kResourceKind, so::ResourceBody(*r)));
        EXPECT_EQ(h.GetObjectHandle().GetObjectInternal(), nullptr) << n;
        char text[128];
        std::snprintf(text, sizeof text, "%08x.bao: Resource 0x%x has a table, graph or coordinate outside its data.",
                      0x20000000 | n, 0x20000000 | n);
        EXPECT_EQ(Take(), Report(30, text)) << n << ": one message, naming the object's file";
        ++n;
    }
    EXPECT_EQ(SND_ObjectManagerBase::Instance()->GetNbRegistered(), registered);
}

}  // namespace
}  // namespace sndcontainer
