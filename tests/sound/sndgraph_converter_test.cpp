// The converter between 16-bit and float samples, and the interval of the wave-marker search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "sound/engine/mixing/sndconverter.h"
#include "tests/sound/sndgraph_support.h"

using namespace sndgraph;

namespace {

TEST(SndGraphConverter, SamplesRoundTrip) {
    // Full scale comes back exactly; truncation toward zero may lose one unit elsewhere.
    for (int16_t s : {32767, -32767, 0, -32768}) EXPECT_EQ(SND_fn_sFloatToS16(SND_fn_fS16ToFloat(s)), s) << s;
    // The counter is an int because an int16_t could never exceed 32767, and the loop would not
    // end.
    for (int s = -32768; s <= 32767; ++s) {
        const int back = SND_fn_sFloatToS16(SND_fn_fS16ToFloat(static_cast<int16_t>(s)));
        ASSERT_LE(std::abs(back - s), 1) << s;
        // Comparing magnitudes proves the direction of the loss: a sample may move one unit closer
        // to zero but never away from it.
        ASSERT_LE(std::abs(back), std::abs(s)) << s;
    }
}

// Full scale is 32767, so 0.5 becomes 16383.5 and is cut to 16383. -0.5 gives -16383, where
// rounding down would give -16384. 1.0001 is already about 32770 and must stop at 32767.
TEST(SndGraphConverter, FloatsBeyondFullScaleSaturate) {
    // Stored as their low 16 bits these would wrap round to the other sign.
    const struct {
        float in;
        int16_t out;
    } cases[] = {{1.5f, 32767}, {-1.5f, -32768}, {2.0f, 32767}, {1.0001f, 32767}, {-1.0001f, -32768},
                 {0.5f, 16383}, {-0.5f, -16383}, {1e9f, 32767}};
    for (const auto& c : cases) EXPECT_EQ(SND_fn_sFloatToS16(c.in), c.out) << c.in;
}

TEST(SndGraphConverter, ConvertsBlocksBothWaysThroughAPartner) {
    // 16-bit stereo -> floats, one block a channel -> 16-bit into the first request's buffer.
    ScriptedTool child(kStereo);
    // The left channel rises by 1000 a frame and the right mirrors it, so a swapped channel or a
    // shifted frame shows up in the values.
    child.sample = [](uint64_t i, uint32_t c) { return static_cast<int16_t>(c ? -1000 * (int)i : 1000 * (int)i); };
    TConverter *toFloat = nullptr, *toS16 = nullptr;
    ASSERT_EQ(Create_TConverter(&toFloat, {SND_C_TOOL_DATA_F32, 2, 32000}), 0);
    ASSERT_EQ(Create_TConverter(&toS16, kStereo), 0);
    ASSERT_EQ(toFloat->AddChild(&child), 0);
    EXPECT_EQ(toFloat->GetMode(), TConverter::E_S16_TO_F32);
    ASSERT_EQ(toS16->AddChild(toFloat), 0);
    EXPECT_EQ(toS16->GetMode(), TConverter::E_F32_TO_S16);

    std::vector<int16_t> buffer(8 * 2, 0x5555);
    _SND_tdstToolBufferSample request = {8, buffer.data()};
    uint32_t count = 0;
    EXPECT_EQ(toFloat->GetDataSample(&request, &count, nullptr), SND_C_TOOL_DATA);
    const float* blocks = static_cast<const float*>(request.pvBuffer);
    // Without a partner the converter points the request at its own floats, so the caller's buffer
    // is no longer the place to read from.
    EXPECT_NE(request.pvBuffer, buffer.data());
    EXPECT_FLOAT_EQ(blocks[3], 3000 * 3.051851e-5f);
    // Each channel's 8 floats lie together, so frame 3 of the right channel is at 8 + 3. In
    // interleaved order it would be at 2 * 3 + 1.
    EXPECT_FLOAT_EQ(blocks[8 + 3], -3000 * 3.051851e-5f);

    toS16->SetPartner(toFloat);
    // The first pull changed pvBuffer, so the request is set up afresh. Otherwise the check that
    // the samples end in the caller's buffer would compare against the wrong start.
    request = {8, buffer.data()};
    EXPECT_EQ(toS16->GetDataSample(&request, &count, nullptr), SND_C_TOOL_DATA);
    EXPECT_EQ(request.pvBuffer, buffer.data());
    EXPECT_EQ(count, 8u);
    // The earlier pull used up frames 0 to 7, so the left channel now runs from 8000 to 15000.
    for (int i = 0; i < 8; ++i) {  // the child's next 8 frames, within the truncation
        EXPECT_NEAR(buffer[2 * i], 1000 * (8 + i), 1);
        EXPECT_NEAR(buffer[2 * i + 1], -1000 * (8 + i), 1);
    }
    // The converter that pulls goes before the one it pulls from. Destroying also clears the
    // caller's pointer, as the last check shows.
    Destroy_TConverter(&toS16);
    Destroy_TConverter(&toFloat);
    EXPECT_EQ(toS16, nullptr);
}

TEST(SndGraphConverter, PassesSilenceAndFinishesAtTheEnd) {
    ScriptedTool child(kStereo, 5);
    TConverter* c = nullptr;
    ASSERT_EQ(Create_TConverter(&c, {SND_C_TOOL_DATA_F32, 2, 32000}), 0);
    ASSERT_EQ(c->AddChild(&child), 0);
    child.status = SND_C_TOOL_SILENCE;
    Block b = Pull(*c, 16);
    EXPECT_EQ(b.status, SND_C_TOOL_SILENCE);
    EXPECT_EQ(b.count, 16u);
    // The child's 12 is not passed on: the converter answers with an error and a count of zero.
    child.status = 12;
    b = Pull(*c, 16);
    EXPECT_EQ(b.status, SND_C_TOOL_ERROR);
    EXPECT_EQ(b.count, 0u);
    child.status = SND_C_TOOL_END_OF_DATA;
    // The end is handed on with the pull that delivers the last three frames. The next pull
    // answers finished, although the test changes nothing on the child in between.
    child.deliver = 3;
    EXPECT_EQ(Pull(*c, 16).status, SND_C_TOOL_END_OF_DATA);
    EXPECT_EQ(Pull(*c, 16).status, SND_C_TOOL_FINISHED);
    Destroy_TConverter(&c);
}

// The three children differ from the converter in one property each: channel count, frequency and
// data type. Unlike the adder, the converter checks the channel count already when the child is
// added.
TEST(SndGraphConverter, RefusesOtherChannelsFrequenciesAndTypes) {
    TConverter* c = nullptr;
    ASSERT_EQ(Create_TConverter(&c, kStereo), 0);
    ScriptedTool mono(kMono), slow({SND_C_TOOL_DATA_S16, 2, 16000}), bytes({SND_C_TOOL_DATA_BYTES, 2, 32000});
    EXPECT_EQ(c->AddChild(&mono), -1);
    EXPECT_EQ(c->AddChild(&slow), -1);
    EXPECT_EQ(c->AddChild(&bytes), -1);
    TConverter* bad = nullptr;
    EXPECT_EQ(Create_TConverter(&bad, {SND_C_TOOL_DATA_BYTES, 2, 32000}), -1);
    // A failed creation leaves the pointer null, so there is nothing to destroy.
    EXPECT_EQ(bad, nullptr);
    Destroy_TConverter(&c);
}

// An interval from 1 to 1 contains 1 only when it is closed. Half open it is empty but still
// valid. Bounds in the wrong order are invalid, and then even 1.5, which lies between 2 and 1, is
// outside.
TEST(SndGraphInterval, BoundsByState) {
    const struct {
        float left, right;
        tdeIntervalState state;
        float x;
        int32_t valid;
        bool inside;
    } cases[] = {
        {1.0f, 1.0f, SND_E_INTERVAL_CLOSED, 1.0f, 1, true},
        {1.0f, 1.0f, SND_E_INTERVAL_OPEN_RIGHT, 1.0f, 1, false},
        {1.0f, 1.0f, SND_E_INTERVAL_OPEN_LEFT, 1.0f, 1, false},
        {1.0f, 2.0f, SND_E_INTERVAL_OPEN_RIGHT, 1.0f, 1, true},
        {1.0f, 2.0f, SND_E_INTERVAL_OPEN_RIGHT, 2.0f, 1, false},
        {1.0f, 2.0f, SND_E_INTERVAL_OPEN_LEFT, 2.0f, 1, true},
        {1.0f, 2.0f, SND_E_INTERVAL_OPEN, 1.5f, 1, true},
        {1.0f, 2.0f, SND_E_INTERVAL_OPEN, 1.0f, 1, false},
        {2.0f, 1.0f, SND_E_INTERVAL_CLOSED, 1.5f, 0, false},
    };
    for (const auto& c : cases) {
        // -1 is neither of the two expected answers, so the constructor has to write the flag for
        // the check to pass.
        int32_t valid = -1;
        const CInterval interval(c.left, c.right, c.state, valid);
        EXPECT_EQ(valid, c.valid);
        EXPECT_EQ(interval.IsInside(c.x), c.inside) << c.left << ".." << c.right << " state " << c.state << " x " << c.x;
    }
}

}  // namespace
