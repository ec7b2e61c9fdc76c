/*
 * Encodes generated tones and noise to IMA-ADPCM, pulls them back through the decoder and compares
 * the result with the input, with a decode in one large request, or with libavcodec. Each decoder
 * gets a memory source as its child, sometimes through a wrapper that stalls or records requests,
 * and is pulled until it reports an end or an error. The resource is a 28-byte header, ten frames
 * of plain 16-bit samples and then 4-bit codes; a sample left over in mono sits in the header and
 * comes out last. Requests of varied sizes must not change a single sample, since the decoder has
 * to carry its state, and half-used code bytes, from one call to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "sdk/av/av_host.h"
#include "tests/sound/snddecode_support.h"
#include "tools/lib/sample_writer.h"

namespace {

// Interleaved samples at 32000 Hz. Channel c runs at c + 1 times the frequency, so swapped or
// mixed channels would not compare equal. The amplitude must stay within 16 bits, because the cast
// does not clamp.
std::vector<int16_t> Tone(size_t frames, uint32_t channels, double hz = 440, double amplitude = 12000) {
    std::vector<int16_t> v(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            v[i * channels + c] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * (c + 1) * i / 32000.0)));
    return v;
}

// The samples of all calls joined together, with one status for each call, the final one included.
struct Decoded {
    std::vector<int16_t> samples;
    std::vector<int32_t> statuses;
};

// Pulls until the decoder answers 4, an error or stops moving; request sizes cycle through `sizes`.
Decoded DecodeAll(TDecoder& decoder, uint32_t channels, const std::vector<uint32_t>& sizes) {
    Decoded d;
    // The bound stops a decoder that keeps answering without ever reaching an end, so that the
    // test fails and does not hang.
    for (size_t i = 0; i < 100000; ++i) {
        const uint32_t n = sizes[i % sizes.size()];
        // Filled with a marker, so a frame that is counted but was never written shows up as
        // 0x7777 in the comparison.
        std::vector<int16_t> buffer(n * channels, 0x7777);
        _SND_tdstToolBufferSample request = {n, buffer.data()};
        uint32_t count = 0;
        const int32_t status = decoder.GetDataSample(&request, &count, nullptr);
        EXPECT_LE(count, n);
        d.statuses.push_back(status);
        // The count is in frames, so it is multiplied by the channels. Whatever lies beyond it in
        // the buffer is dropped.
        d.samples.insert(d.samples.end(), buffer.begin(), buffer.begin() + count * channels);
        if (status == SND_C_TOOL_END_OF_DATA || status == SND_C_TOOL_ERROR || status == SND_C_TOOL_FINISHED) break;
    }
    return d;
}

class SndDecodeIma : public SndDecodeTest {
protected:
    // The source is only attached as a child, so it has to outlive the decoder, which the caller
    // ends with Destroy_TDecoder. The resource is left at its default, hence the id 0x0 in the
    // error messages.
    TDecoder* Decoder(CTool& source, uint32_t channels) {
        TDecoder* decoder = nullptr;
        EXPECT_EQ(Create_TImaAdpcm(&decoder, {SND_C_TOOL_DATA_S16, channels, 32000}, SND_tdhToolResource()), 0);
        EXPECT_EQ(decoder->AddChild(&source), 0);
        return decoder;
    }
    Decoded Decode(const std::vector<uint8_t>& bytes, uint32_t channels, const std::vector<uint32_t>& sizes) {
        SMemory* source = MemorySource(bytes);
        TDecoder* decoder = Decoder(*source, channels);
        Decoded d = DecodeAll(*decoder, channels, sizes);
        Destroy_TDecoder(&decoder);
        return d;
    }
};

TEST_F(SndDecodeIma, MonoDeliversEverySampleWhateverTheRequestSize) {
    const std::vector<int16_t> input = Tone(1001, 1);
    const std::vector<uint8_t> bytes = sample_writer::EncodeIma(input, 1);
    // 28 bytes of header, ten 16-bit samples in 20 bytes, and 495 bytes of codes at two samples
    // each: 10 + 990 makes 1000. The odd 1001st is kept in the header, and byte 24 set to 1 says
    // so.
    ASSERT_EQ(bytes.size(), 28u + 20u + 495u);
    ASSERT_EQ(bytes[24], 1);
    const Decoded whole = Decode(bytes, 1, {4096});
    ASSERT_EQ(whole.samples.size(), 1001u);
    EXPECT_EQ(whole.statuses.back(), SND_C_TOOL_END_OF_DATA);
    // The first ten samples and the last are stored uncoded, so they must match exactly. The rest
    // is only close to the input.
    EXPECT_TRUE(std::equal(input.begin(), input.begin() + 10, whole.samples.begin()));
    EXPECT_EQ(whole.samples.back(), input.back());
    // Once the step has adapted from index 0, the codes follow the tone closely.
    double error = 0;
    for (size_t i = 100; i < input.size(); ++i) error = std::max(error, std::fabs(double(input[i]) - whole.samples[i]));
    EXPECT_LT(error, 600.0);

    SMemory* source = MemorySource(bytes);
    for (uint32_t size = 1; size <= 700; ++size) {
        // The decoder before this one read the source to its end, so it is rewound for the new
        // one.
        source->SetPosByte(0);
        TDecoder* decoder = Decoder(*source, 1);
        // Sizes of both parities alternate, so requests begin on either half of a code byte. A
        // size of 1 cycles through 1, 2 and 3.
        const Decoded d = DecodeAll(*decoder, 1, {size, size + 1, 2 * size + 1});
        Destroy_TDecoder(&decoder);
        ASSERT_EQ(d.samples, whole.samples) << "requests of " << size;
        EXPECT_EQ(d.statuses.back(), SND_C_TOOL_END_OF_DATA) << size;
    }
}

TEST_F(SndDecodeIma, StereoDeliversEveryFrameAndTheFinalSampleOnBothChannels) {
    const std::vector<int16_t> input = Tone(300, 2);
    std::vector<uint8_t> bytes = sample_writer::EncodeIma(input, 2);
    // Ten stereo frames take 40 bytes, and the other 290 take one byte each, with one code for
    // each channel. Stereo never leaves half a byte, so this file has no final sample.
    ASSERT_EQ(bytes.size(), 28u + 40u + 290u);
    const Decoded whole = Decode(bytes, 2, {1000});
    ASSERT_EQ(whole.samples.size(), 600u);
    for (uint32_t size : {1u, 7u, 64u}) EXPECT_EQ(Decode(bytes, 2, {size}).samples, whole.samples) << size;
    // A final sample in a stereo resource is one frame: the value on both channels.
    bytes[24] = 1;
    bytes[26] = 0x34;
    bytes[27] = 0x12;
    const Decoded final = Decode(bytes, 2, {1000});
    ASSERT_EQ(final.samples.size(), 602u);
    EXPECT_EQ(final.samples[600], 0x1234);
    EXPECT_EQ(final.samples[601], 0x1234);
}

TEST_F(SndDecodeIma, FirstFiveFramesReadTheHeaderAndPcmOnly) {
    for (uint32_t channels : {1u, 2u}) {
        const std::vector<int16_t> input = Tone(100, channels);
        SMemory* source = MemorySource(sample_writer::EncodeIma(input, channels));
        StallingSource stalling(source);
        TDecoder* decoder = Decoder(stalling, channels);
        std::vector<int16_t> buffer(5 * channels);
        _SND_tdstToolBufferSample request = {5, buffer.data()};
        uint32_t count = 0;
        EXPECT_EQ(decoder->GetDataSample(&request, &count, nullptr), SND_C_TOOL_DATA);
        EXPECT_EQ(count, 5u);
        // One request for the header and five frames: 28 + 5 * 2 = 38 bytes in mono and 28 + 5 * 4
        // = 48 in stereo. No code is read before it is needed.
        EXPECT_EQ(stalling.requests, std::vector<uint32_t>{channels == 1 ? 38u : 48u});
        EXPECT_EQ(buffer, std::vector<int16_t>(input.begin(), input.begin() + 5 * channels));
        Destroy_TDecoder(&decoder);
    }
}

TEST_F(SndDecodeIma, DamagedHeadersAreRefusedWithTheResourceId) {
    const char* version = "TImaAdpcm: IMA-ADPCM version seems to be too old (res id 0x0).";
    const char* header = "TImaAdpcm: Incoherency in IMA-ADPCM resource header (res id 0x0).";
    struct Case {
        const char* name;
        uint32_t dataChannels, decoderChannels;
        // One byte is overwritten in each case, and keep cuts the file when it is not 0. Where the
        // value is 5 at 0 it is the version the decoder accepts, so only the channels or the
        // length are wrong.
        size_t at;
        uint8_t value;
        size_t keep;
        const char* message;
    } cases[] = {
        {"version 4", 1, 1, 0, 4, 0, version},
        {"version 6", 1, 1, 0, 6, 0, version},
        {"stereo data, mono decoder", 2, 1, 0, 5, 0, header},
        {"mono data, stereo decoder", 1, 2, 0, 5, 0, header},
        {"step index 89", 1, 1, 18, 89, 0, header},
        {"step index 255", 1, 1, 18, 255, 0, header},
        {"header cut short", 1, 1, 0, 5, 20, header},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = sample_writer::EncodeIma(Tone(50, c.dataChannels), c.dataChannels);
        bytes[c.at] = c.value;
        if (c.keep) bytes.resize(c.keep);
        Take();
        const Decoded d = Decode(bytes, c.decoderChannels, {64});
        // The very first pull fails, with no sample delivered before the error.
        EXPECT_EQ(d.statuses, std::vector<int32_t>{SND_C_TOOL_ERROR}) << c.name;
        EXPECT_TRUE(d.samples.empty()) << c.name;
        EXPECT_EQ(Take(), Report(8, c.message)) << c.name;
    }
}

TEST_F(SndDecodeIma, ASourceNotReadyLosesNothing) {
    const std::vector<int16_t> input = Tone(1001, 1);
    const std::vector<uint8_t> bytes = sample_writer::EncodeIma(input, 1);
    const Decoded whole = Decode(bytes, 1, {4096});
    for (int stall : {0, 1, 2, 3, 5, 8}) {
        SMemory* source = MemorySource(bytes);
        StallingSource stalling(source);
        // Two stalls with a normal turn between them. Stall 0 falls on the header itself, later
        // ones among the samples and codes.
        stalling.notReady[stall] = true;
        stalling.notReady[stall + 2] = true;
        TDecoder* decoder = Decoder(stalling, 1);
        // Odd requests split code bytes: a sample is pending across the stalls.
        const Decoded d = DecodeAll(*decoder, 1, {7, 13, 1});
        Destroy_TDecoder(&decoder);
        EXPECT_EQ(d.samples, whole.samples) << stall;
        // Each stall must reach the caller exactly once, neither hidden nor repeated.
        EXPECT_EQ(std::count(d.statuses.begin(), d.statuses.end(), SND_C_TOOL_NOT_READY), 2) << stall;
    }
}

// The same codes through the other decoder: frames after the 10 PCM ones, from the header's states.
std::vector<int16_t> AvcodecApc(const std::vector<uint8_t>& bytes, uint32_t channels) {
    std::vector<int16_t> out;
    std::string error;
    // A library that cannot be loaded is a test failure, not a skip, and the empty result then
    // stops the caller at its size check.
    if (!AVHostLoad(error)) {
        ADD_FAILURE() << error;
        return out;
    }
    const AVHostCalls& av = AVHost();
    const AVCodec* codec = av.avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_APC);
    if (!codec) return out;
    AVCodecContext* ctx = av.avcodec_alloc_context3(codec);
    av.av_channel_layout_default(&ctx->ch_layout, static_cast<int>(channels));
    ctx->sample_rate = 32000;
    // Allocated with the library's own function because avcodec_free_context frees it. The padding
    // is required, as decoders may read past the end of the data.
    ctx->extradata = static_cast<uint8_t*>(av.av_mallocz(8 + AV_INPUT_BUFFER_PADDING_SIZE));
    ctx->extradata_size = 8;
    // The two starting samples are filled in even for mono, where c % channels repeats the first.
    // The step index is not passed on, so the comparison holds only for files that start at index
    // 0.
    for (uint32_t c = 0; c < 2; ++c) {
        // Put together low byte first, then cast to 16 bits before widening so that negative
        // values keep their sign.
        const int32_t predicted = static_cast<int16_t>(bytes[16 + 4 * (c % channels)] | bytes[17 + 4 * (c % channels)] << 8);
        std::memcpy(ctx->extradata + 4 * c, &predicted, 4);
    }
    if (av.avcodec_open2(ctx, codec, nullptr) == 0) {
        // Skips the header and the ten plain frames: the codes begin at byte 48 in mono and 68 in
        // stereo.
        const size_t at = 28 + 20 * channels;
        AVPacket* packet = av.av_packet_alloc();
        av.av_new_packet(packet, static_cast<int>(bytes.size() - at));
        std::memcpy(packet->data, bytes.data() + at, bytes.size() - at);
        AVFrame* frame = av.av_frame_alloc();
        if (av.avcodec_send_packet(ctx, packet) == 0)
            while (av.avcodec_receive_frame(ctx, frame) == 0) {
                for (int i = 0; i < frame->nb_samples; ++i)
                    for (uint32_t c = 0; c < channels; ++c)
                        out.push_back(frame->format == AV_SAMPLE_FMT_S16P
                                          ? reinterpret_cast<int16_t*>(frame->data[c])[i]
                                          : reinterpret_cast<int16_t*>(frame->data[0])[i * channels + c]);
            }
        av.av_frame_free(&frame);
        av.av_packet_free(&packet);
    }
    av.avcodec_free_context(&ctx);
    return out;
}

TEST_F(SndDecodeIma, CodesDecodeAsTheReferenceDecoderBitForBit) {
    for (uint32_t channels : {1u, 2u}) {
        // Loud noise reaches the clamps and the top of the step table.
        std::vector<int16_t> input(2010 * channels);
        uint32_t seed = 12345;
        for (size_t i = 0; i < input.size(); ++i) {
            seed = seed * 1103515245 + 12345;
            // Blocks of 300 values alternate between a square wave that jumps between the extremes
            // every 40 values and noise from the upper half of the seed. The seed's overflow is
            // unsigned and simply wraps.
            input[i] = (i / 300) % 2 ? static_cast<int16_t>(seed >> 16) : static_cast<int16_t>(((i / 40) % 2) ? 32767 : -32768);
        }
        const std::vector<uint8_t> bytes = sample_writer::EncodeIma(input, channels);
        const std::vector<int16_t> reference = AvcodecApc(bytes, channels);
        // 2010 frames less the ten plain ones. The even number also means that mono has no final
        // sample in the header, which the other decoder would not know about.
        ASSERT_EQ(reference.size(), 2000u * channels) << channels;
        const Decoded d = Decode(bytes, channels, {333});
        ASSERT_EQ(d.samples.size(), 2010u * channels);
        // Starts at frame 10, because the reference holds only what came from codes. Unlike the
        // comparison with the input, this one allows no difference.
        EXPECT_TRUE(std::equal(reference.begin(), reference.end(), d.samples.begin() + 10 * channels)) << channels;
    }
}

}  // namespace
