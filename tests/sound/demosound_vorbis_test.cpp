// A demo song as the engine's Vorbis decoder takes it: the loop part is a stream of its own that
// decodes alone, from the bar after the attack, as long as the loop.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/sound/snddecode_support.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/sample_writer.h"

namespace {

namespace ds = demo_sound;

class DemoSoundVorbis : public SndDecodeTest {
protected:
    std::vector<int16_t> Decode(const std::vector<uint8_t>& bytes) {
        TDecoder* decoder = nullptr;
        EXPECT_EQ(Create_TDecoder(&decoder, 4, {SND_C_TOOL_DATA_S16, 1, ds::kSongRate}, SND_tdhToolResource()), 0);
        EXPECT_EQ(decoder->AddChild(MemorySource(bytes, 8000)), 0);
        std::vector<int16_t> out;
        for (int i = 0; i < 100000; ++i) {
            std::vector<int16_t> buffer(512);
            _SND_tdstToolBufferSample pull = {512, buffer.data()};
            uint32_t count = 0;
            const int32_t status = decoder->GetDataSample(&pull, &count, nullptr);
            out.insert(out.end(), buffer.begin(), buffer.begin() + count);
            if (status == SND_C_TOOL_END_OF_DATA || status == SND_C_TOOL_ERROR) break;
        }
        Destroy_TDecoder(&decoder);
        return out;
    }
};

TEST_F(DemoSoundVorbis, TheLoopPartOfASongDecodesAlone) {
    const std::vector<int16_t> song = ds::SongSamples(3);
    const uint32_t attack = static_cast<uint32_t>(std::lround(4 * ds::kBeatSeconds * ds::kSongRate));
    ASSERT_EQ(song.size(), static_cast<size_t>(std::lround(36 * ds::kBeatSeconds * ds::kSongRate)));
    const sample_writer::Encoded e = sample_writer::EncodeSample(song, 1, ds::kSongRate, 4, attack);
    ASSERT_FALSE(e.bytes.empty());
    EXPECT_EQ(e.loopFrames, attack);
    const std::vector<int16_t> loop = Decode(std::vector<uint8_t>(e.bytes.begin() + e.loopBytes, e.bytes.end()));
    ASSERT_EQ(loop.size(), song.size() - attack);
    // The decoded loop is the song's from the bar after the attack, within the coding's error.
    double signal = 0, error = 0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const double d = loop[i] - song[attack + i];
        signal += static_cast<double>(song[attack + i]) * song[attack + i];
        error += d * d;
    }
    EXPECT_GT(10 * std::log10(signal / error), 10.0);
    const std::vector<int16_t> whole = Decode(std::vector<uint8_t>(e.bytes.begin(), e.bytes.begin() + e.loopBytes));
    EXPECT_EQ(whole.size(), attack) << "the attack alone";
}

}  // namespace
