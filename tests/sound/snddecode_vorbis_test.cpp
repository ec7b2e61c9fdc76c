/*
 * Decodes Ogg Vorbis data through the engine's decoder and compares the samples with those of the
 * vorbisfile library. The test signal is encoded in memory, served by a memory source and pulled
 * through Decode, which collects samples and statuses up to the end or an error. Further tests
 * interrupt the source, damage the stream, move the position back to the start and ask for other
 * compression types. Reports are compared as well, so each test must account for every message it
 * causes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "tests/sound/snddecode_support.h"
#include "tools/lib/sample_writer.h"

namespace {

constexpr uint32_t kRate = 32000;

// Each channel has its own pitch, 440 Hz and 880 Hz in stereo, so swapped channels cannot pass.
// The peak of 20000 stays within 16 bits.
std::vector<int16_t> Tone(size_t frames, uint32_t channels) {
    std::vector<int16_t> v(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            v[i * channels + c] = static_cast<int16_t>(std::lround(20000 * std::sin(2 * M_PI * 440.0 * (c + 1) * i / kRate)));
    return v;
}

// Encoded on first use and then shared by the tests, so a test that damages the stream must work
// on a copy.
const std::vector<uint8_t>& Stereo() {
    static const std::vector<uint8_t> bytes = sample_writer::EncodeVorbis(Tone(3 * kRate, 2), 2, kRate);
    return bytes;
}

// The stream's pages: offset and size of each.
std::vector<std::pair<size_t, size_t>> Pages(const std::vector<uint8_t>& bytes) {
    std::vector<std::pair<size_t, size_t>> pages;
    for (size_t at = 0; at + 27 <= bytes.size();) {
        // An Ogg page has a 27-byte header whose last byte counts the segments, then one length
        // byte for each segment, then the body. Two segments of 255 and 10 bytes give 27 + 2 + 265
        // = 294. The walk looks for no page marker, so the bytes must begin with a page and be
        // intact.
        const size_t segments = bytes[at + 26];
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments; ++i) size += bytes[at + 27 + i];
        pages.push_back({at, size});
        at += size;
    }
    return pages;
}

struct Decoded {
    std::vector<int16_t> samples;
    std::vector<int32_t> statuses;
};

class SndDecodeVorbis : public SndDecodeTest {
protected:
    Decoded Decode(CTool& source, uint32_t channels, uint32_t request = 512, int extraPulls = 0) {
        TDecoder* decoder = nullptr;
        EXPECT_EQ(Create_TDecoder(&decoder, 4, {SND_C_TOOL_DATA_S16, channels, kRate}, SND_tdhToolResource()), 0);
        EXPECT_EQ(decoder->AddChild(&source), 0);
        Decoded d;
        // Stays -1 until the stream ends or fails, then counts the pulls made after that. With
        // extraPulls at 0 the loop stops right at the end; with 3 the end status is collected four
        // times.
        int after = -1;
        // The bound must leave room for pulls of one frame: three seconds at 32000 Hz take some
        // 96000 of them.
        for (int i = 0; i < 100000 && after < extraPulls; ++i) {
            // The filler would show up among the samples if the decoder counted frames it had not
            // written.
            std::vector<int16_t> buffer(request * channels, 0x7777);
            _SND_tdstToolBufferSample pull = {request, buffer.data()};
            uint32_t count = 0;
            const int32_t status = decoder->GetDataSample(&pull, &count, nullptr);
            d.statuses.push_back(status);
            d.samples.insert(d.samples.end(), buffer.begin(), buffer.begin() + count * channels);
            if (status == SND_C_TOOL_ERROR || after >= 0) ++after;
            else if (status == SND_C_TOOL_END_OF_DATA) after = 0;
        }
        Destroy_TDecoder(&decoder);
        return d;
    }
    Decoded Decode(const std::vector<uint8_t>& bytes, uint32_t channels, uint32_t request = 512, int extraPulls = 0) {
        return Decode(*MemorySource(bytes, 16000), channels, request, extraPulls);
    }
};

// The reference decoder: floats converted as the engine converts them, and its own 16-bit output.
void Reference(const std::vector<uint8_t>& bytes, std::vector<int16_t>& converted, std::vector<int16_t>& read) {
    sample_writer::VorbisMemory m{&bytes, 0};
    OggVorbis_File file;
    ASSERT_EQ(sample_writer::OpenVorbisMemory(m, &file), 0);
    const int channels = ov_info(&file, -1)->channels;
    float** pcm = nullptr;
    int section = 0;
    for (long n; (n = ov_read_float(&file, &pcm, 4096, &section)) > 0;)
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) {
                // Scaled by 32767, limited to the 16-bit range and cut towards zero: 0.5 gives
                // 16383.5 and so 16383. The exact comparisons rest on this matching the engine's
                // conversion.
                const float f = pcm[c][i] * 32767.0f;
                converted.push_back(f >= 32767.0f ? 32767 : f <= -32768.0f ? -32768 : static_cast<int16_t>(static_cast<int32_t>(f)));
            }
    ov_clear(&file);
    // The first pass left the read position at the end, so it goes back to 0 before the data is
    // opened again.
    m.at = 0;
    ASSERT_EQ(sample_writer::OpenVorbisMemory(m, &file), 0);
    char buffer[4096];
    for (long n; (n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
        const size_t at = read.size();
        // ov_read returns bytes, and a sample has two.
        read.resize(at + n / 2);
        std::memcpy(read.data() + at, buffer, n);
    }
    ov_clear(&file);
}

TEST_F(SndDecodeVorbis, DecodesAsTheReferenceDecoder) {
    ASSERT_GT(Stereo().size(), 1000u);
    std::vector<int16_t> converted, read;
    Reference(Stereo(), converted, read);
    ASSERT_EQ(converted.size(), read.size());
    // Three seconds of two channels: 3 * 32000 * 2 = 192000 samples.
    EXPECT_EQ(converted.size(), 6u * kRate);
    for (uint32_t request : {512u, 1u, 777u}) {
        const Decoded d = Decode(Stereo(), 2, request, 3);
        EXPECT_TRUE(d.samples == converted) << request << ": " << d.samples.size() << " samples";
        int worst = 0;
        for (size_t i = 0; i < std::min(read.size(), d.samples.size()); ++i)
            worst = std::max(worst, std::abs(read[i] - d.samples[i]));
        // The library converts to 16 bits in its own way, so its output need only be close, while
        // the converted floats must match exactly.
        EXPECT_LE(worst, 2) << request;
        // After the end: 4 with no frames for ever.
        ASSERT_GE(d.statuses.size(), 4u);
        for (size_t i = d.statuses.size() - 4; i < d.statuses.size(); ++i) EXPECT_EQ(d.statuses[i], SND_C_TOOL_END_OF_DATA);
        EXPECT_EQ(std::count(d.statuses.begin(), d.statuses.end(), SND_C_TOOL_END_APPROACHING), 1) << request;
    }
    EXPECT_EQ(Take(), "");
}

TEST_F(SndDecodeVorbis, ASourceNotReadyLosesNothing) {
    std::vector<int16_t> converted, read;
    Reference(Stereo(), converted, read);
    SMemory* source = MemorySource(Stereo(), 16000);
    StallingSource stalling(source);
    // The first four pulls stall before the decoder has received a single byte, the later ones
    // while it is under way.
    for (int i : {0, 1, 2, 3, 10, 20, 21, 28}) stalling.notReady[i] = true;
    const Decoded d = Decode(stalling, 2, 512);
    EXPECT_TRUE(d.samples == converted);
    // The last stall is at pull 28, so all eight were reached, and each must surface as exactly
    // one not ready status.
    ASSERT_GT(stalling.pulls, 29);
    EXPECT_EQ(std::count(d.statuses.begin(), d.statuses.end(), SND_C_TOOL_NOT_READY), 8);
    // A retry after a stall asks for the same full 512 bytes.
    for (uint32_t n : stalling.requests) EXPECT_EQ(n, 512u);
}

TEST_F(SndDecodeVorbis, DamagedStreamsAreRefusedOrSkipped) {
    const std::vector<uint8_t>& good = Stereo();
    const auto pages = Pages(good);
    ASSERT_GE(pages.size(), 5u);
    std::vector<uint8_t> noise(512);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 11);
    // The comment header made another packet type, the page's checksum made right again.
    std::vector<uint8_t> secondary = good;
    {
        ogg_page page;
        // The second page is the one that begins with the comment header.
        const size_t at = pages[1].first;
        const size_t header = 27 + secondary[at + 26];
        page.header = secondary.data() + at;
        page.header_len = static_cast<long>(header);
        page.body = secondary.data() + at + header;
        page.body_len = static_cast<long>(pages[1].second - header);
        // A comment header starts with type 3 and the word vorbis. Type 5 is the setup header, and
        // the x spoils the word.
        page.body[0] = 0x05;
        page.body[1] = 'x';
        // With the old checksum the page would be dropped as damaged, and the header inside it
        // would never be examined.
        ogg_page_checksum_set(&page);
    }
    std::vector<uint8_t> middle = good;
    const auto& mid = pages[pages.size() / 2];
    // One bit is flipped and the checksum left alone, so this page no longer matches it. The
    // decoder must report the gap and go on with the pages that follow.
    middle[mid.first + mid.second / 2] ^= 0x40;
    const char* corrupt = "Corrupt or missing data in OggVorbis bitstream.";

    // A refused stream answers the first pull with an error. The others play to the end with a
    // part missing.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t channels;
        std::string message;
        bool refused;
    } cases[] = {
        {"under 512 bytes without a page", std::vector<uint8_t>(good.begin() + 100, good.begin() + 400), 2, "", true},
        {"noise", noise, 2, Report(13, "Input does not appear to be an Ogg bitstream."), true},
        {"a broken secondary header", secondary, 2, Report(13, "Corrupt secondary header in OggVorbis resource 0x0."), true},
        {"stereo stream, mono resource", good, 1,
         Report(13, "OggVorbis resource 0x0: 2 channels at 32000 Hz, not as the resource says."), true},
        {"headers cut short", std::vector<uint8_t>(good.begin(), good.begin() + pages[0].second + 600), 2,
         Report(13, "End of file before finding all Vorbis headers!"), true},
        {"a flipped byte in a middle page", middle, 2, Report(13, corrupt), false},
    };
    for (const Case& c : cases) {
        Take();
        const Decoded d = Decode(c.bytes, c.channels);
        EXPECT_EQ(Take(), c.message) << c.name;
        if (c.refused) {
            EXPECT_EQ(d.statuses, std::vector<int32_t>{SND_C_TOOL_ERROR}) << c.name;
        } else {
            EXPECT_EQ(d.statuses.back(), SND_C_TOOL_END_OF_DATA) << c.name;
            // The whole stream has 6 * kRate samples. More than a third must arrive, which shows
            // that decoding went on, but fewer than all, since the damaged page is lost.
            EXPECT_GT(d.samples.size(), 2u * kRate) << c.name;
            EXPECT_LT(d.samples.size(), 6u * kRate) << c.name;
        }
    }
}

// Moving the position starts over from the headers, in the middle of the data and after its end.
TEST_F(SndDecodeVorbis, SetPosStartsOverFromTheFirstPage) {
    std::vector<int16_t> converted, read;
    Reference(Stereo(), converted, read);
    TDecoder* decoder = nullptr;
    ASSERT_EQ(Create_TDecoder(&decoder, 4, {SND_C_TOOL_DATA_S16, 2, kRate}, SND_tdhToolResource()), 0);
    ASSERT_EQ(decoder->AddChild(MemorySource(Stereo(), 16000)), 0);
    // Pulls at most the given number of times; -1 never equals the counter, so it means until the
    // end or an error.
    auto decode = [decoder](int pulls) {
        std::vector<int16_t> samples;
        int32_t status = SND_C_TOOL_DATA;
        for (int i = 0; i != pulls && status != SND_C_TOOL_END_OF_DATA && status != SND_C_TOOL_ERROR; ++i) {
            std::vector<int16_t> buffer(512 * 2);
            _SND_tdstToolBufferSample pull = {512, buffer.data()};
            uint32_t count = 0;
            status = decoder->GetDataSample(&pull, &count, nullptr);
            samples.insert(samples.end(), buffer.begin(), buffer.begin() + count * 2);
        }
        return samples;
    };
    // Twenty pulls of 512 frames stop at 10240 of 96000, in the middle of the data; -1 runs past
    // the end first.
    for (int before : {20, -1}) {
        decode(before);
        decoder->SetPos(0);
        EXPECT_EQ(decoder->GetPos(), 0.0f);
        EXPECT_TRUE(decode(-1) == converted) << before;
        // The decoder is shared by both rounds, so it is moved back to the start for the next one.
        decoder->SetPos(0);
    }
    Destroy_TDecoder(&decoder);
    EXPECT_EQ(Take(), "");
}

TEST_F(SndDecodeVorbis, OtherCompressionTypesAreRefused) {
    for (uint32_t type : {0u, 2u, 5u}) {
        // Starts as a non-null value, so that the null found afterwards can only have been written
        // by the refused creation.
        TDecoder* decoder = reinterpret_cast<TDecoder*>(1);
        EXPECT_EQ(Create_TDecoder(&decoder, type, {SND_C_TOOL_DATA_S16, 2, kRate}, SND_tdhToolResource()), -1);
        EXPECT_EQ(decoder, nullptr);
        EXPECT_EQ(Take(), Report(24, "compression type " + std::to_string(type))) << type;
    }
}

}  // namespace
