/*
 * Runs the PCM decoder over a memory source, checking that its frames are the source's bytes taken
 * as 16-bit samples and that a time given to the decoder becomes a byte position in the source.
 * Each test loads encoded samples through the fixture's MemorySource, adds a source as the
 * decoder's child and then pulls frames. The test destroys the decoder, the fixture the memory
 * source.
 */
#include <gtest/gtest.h>

#include "tests/sound/snddecode_support.h"
#include "tools/lib/sample_writer.h"

namespace {

using SndDecodePcm = SndDecodeTest;

TEST_F(SndDecodePcm, FramesAreTheInputBytes) {
    struct Case {
        uint32_t channels, frames, request;
    } cases[] = {{2, 250, 100}, {1, 250, 100}, {2, 7, 100}, {1, 1000, 333}};
    for (const Case& c : cases) {
        std::vector<int16_t> input(c.frames * c.channels);
        for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<int16_t>(i * 977 - 30000);
        SMemory* source = MemorySource(sample_writer::EncodePcm(input));
        // With no pull marked as not ready, the wrapper only records the size of each request.
        StallingSource stalling(source);
        TDecoder* decoder = nullptr;
        ASSERT_EQ(Create_TPCM(&decoder, {SND_C_TOOL_DATA_S16, c.channels, 22050}, SND_tdhToolResource()), 0);
        ASSERT_EQ(decoder->AddChild(&stalling), 0);
        std::vector<int16_t> got;
        int32_t status = 0;
        while (status != SND_C_TOOL_END_OF_DATA) {
            std::vector<int16_t> buffer(c.request * c.channels);
            _SND_tdstToolBufferSample request = {c.request, buffer.data()};
            uint32_t count = 0;
            status = decoder->GetDataSample(&request, &count, nullptr);
            ASSERT_TRUE(status == SND_C_TOOL_DATA || status == SND_C_TOOL_END_APPROACHING || status == SND_C_TOOL_END_OF_DATA);
            got.insert(got.end(), buffer.begin(), buffer.begin() + count * c.channels);
        }
        EXPECT_EQ(got, input);
        // Frames become bytes on the way down: 100 stereo frames ask the source for 100 * 2 * 2 =
        // 400 bytes.
        EXPECT_EQ(stalling.requests.front(), c.request * 2 * c.channels);
        EXPECT_TRUE(decoder->IsDone());
        EXPECT_EQ(decoder->GetPos(), -2.0f);
        Destroy_TDecoder(&decoder);
    }
}

TEST_F(SndDecodePcm, SetPosMovesTheSourceByFrames) {
    std::vector<int16_t> input(2 * 32000);
    for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<int16_t>(i);
    SMemory* source = MemorySource(sample_writer::EncodePcm(input));
    TDecoder* decoder = nullptr;
    ASSERT_EQ(Create_TPCM(&decoder, {SND_C_TOOL_DATA_S16, 2, 16000}, SND_tdhToolResource()), 0);
    ASSERT_EQ(decoder->AddChild(source), 0);
    // Half a second at 16000 Hz is frame 8000, at 4 bytes a stereo frame byte 32000. The first
    // sample there has index 8000 * 2, and the input holds its own indices, hence 16000 below.
    decoder->SetPos(SND_C_REAL_ONE / 2);
    EXPECT_EQ(source->GetPosByte(nullptr), 8000 * 4);
    std::vector<int16_t> buffer(2);
    _SND_tdstToolBufferSample request = {1, buffer.data()};
    uint32_t count = 0;
    decoder->GetDataSample(&request, &count, nullptr);
    EXPECT_EQ(buffer[0], 16000);
    Destroy_TDecoder(&decoder);
}

}  // namespace
