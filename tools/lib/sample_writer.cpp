/*
 * Turns 16-bit interleaved samples into PCM, IMA ADPCM or Ogg Vorbis bytes in memory. EncodeSample
 * splits a sound at its loop frame, encodes the attack and the loop apart, joins them and notes
 * where the loop begins. The IMA path moves the decoder's own state after every code, so a
 * rounding error is taken into account by the next code instead of piling up. OpenVorbisMemory
 * goes the other way and feeds an Ogg stream in memory to libvorbisfile.
 */
#include "tools/lib/sample_writer.h"

#include <algorithm>
#include <cstdlib>

#include <cstring>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include "sound/engine/mixing/snddecoder.h"

namespace sample_writer {
namespace {

void Put16(Bytes& out, int16_t v) {
    // Low byte first; the unsigned cast keeps sign bits out of the shift, so -2 (0xFFFE) goes out
    // as FE FF.
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF));
}

// The code whose decoded value comes nearest the sample (the state moves with it).
uint32_t Encode(SND_tdstImaChannel& state, int16_t sample) {
    const int32_t step = g_a_wImaStepTable[state.ubStepIndex];
    int32_t diff = sample - state.wPredicted;
    uint32_t code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    // Magnitude m gives (step * (2m + 1)) >> 3: pick the m nearest diff.
    int32_t best = 0;
    // -1 means nothing tried yet, so m = 0 is always taken first. Later ones must be strictly
    // nearer: with a step of 16 the moves are 2, 6, 10, 14 and so on, and a diff of 12 lies 2 from
    // both 10 and 14, so m = 2 stays.
    int32_t bestError = -1;
    for (int32_t m = 0; m < 8; ++m) {
        const int32_t error = std::abs(((step * (2 * m + 1)) >> 3) - diff);
        if (bestError < 0 || error < bestError) best = m, bestError = error;
    }
    code |= static_cast<uint32_t>(best);
    SND_fn_wImaDecodeNibble(state, code);
    return code;
}

// The step index that first follows the sound: the smallest step at least as large as the first
// coded frame's move away from the last PCM frame.
uint8_t StartStep(const std::vector<int16_t>& samples, uint32_t ch) {
    const size_t first = SND_C_IMA_PCM_FRAMES * ch;
    int32_t move = 0;
    // Compares each channel with its own sample one frame back. When no frame follows the PCM ones
    // the loop never runs and the result is index 0.
    for (uint32_t c = 0; first + c < samples.size(); ++c) {
        if (c == ch) break;
        move = std::max(move, std::abs(samples[first + c] - samples[first + c - ch]));
    }
    uint8_t index = 0;
    while (index < 88 && g_a_wImaStepTable[index] < move) ++index;
    return index;
}

}  // namespace

Bytes EncodePcm(const std::vector<int16_t>& samples) {
    Bytes out;
    out.reserve(samples.size() * 2);
    for (int16_t s : samples) Put16(out, s);
    return out;
}

Bytes EncodeIma(const std::vector<int16_t>& input, uint32_t channels, uint8_t firstStep, uint8_t* lastStep) {
    const uint32_t ch = channels == 2 ? 2 : 1;
    std::vector<int16_t> samples = input;
    if (samples.size() < SND_C_IMA_PCM_FRAMES * ch) samples.resize(SND_C_IMA_PCM_FRAMES * ch, 0);
    const size_t frames = samples.size() / ch;
    size_t coded = frames - SND_C_IMA_PCM_FRAMES;
    // Mono packs two codes to a byte, so an odd count leaves one sample over, which the header
    // keeps whole. 15 samples give 10 PCM, 4 coded in 2 bytes, and 1 final.
    const bool final = ch == 1 && (coded & 1);
    if (final) --coded;

    SND_tdstImaChannel state[2] = {};
    if (firstStep > 88) firstStep = 88;
    for (uint32_t c = 0; c < ch; ++c) state[c] = {samples[(SND_C_IMA_PCM_FRAMES - 1) * ch + c], firstStep};
    Bytes out(SND_C_IMA_HEADER_SIZE, 0);
    out[0] = SND_C_IMA_VERSION;
    out[12] = ch == 2 ? 1 : 0;
    // Written before any coding, while state still holds the starting values. Each channel has
    // four bytes from 16 on: prediction low, prediction high, step index, and one left at zero.
    for (uint32_t c = 0; c < ch; ++c) {
        out[16 + 4 * c] = static_cast<uint8_t>(state[c].wPredicted & 0xFF);
        out[17 + 4 * c] = static_cast<uint8_t>((static_cast<uint16_t>(state[c].wPredicted) >> 8) & 0xFF);
        out[18 + 4 * c] = firstStep;
    }
    if (final) {
        const int16_t last = samples[frames - 1];
        out[24] = 1;
        out[26] = static_cast<uint8_t>(last & 0xFF);
        out[27] = static_cast<uint8_t>((static_cast<uint16_t>(last) >> 8) & 0xFF);
    }
    for (size_t i = 0; i < SND_C_IMA_PCM_FRAMES * ch; ++i) Put16(out, samples[i]);
    const int16_t* codes = samples.data() + SND_C_IMA_PCM_FRAMES * ch;
    if (ch == 1) {
        for (size_t i = 0; i < coded; i += 2) {
            // The earlier sample takes the high half. Two statements fix the order, since both
            // calls move the same state; coded is even here, so i + 1 stays in range.
            const uint32_t high = Encode(state[0], codes[i]);
            const uint32_t low = Encode(state[0], codes[i + 1]);
            out.push_back(static_cast<uint8_t>(high << 4 | low));
        }
    } else {
        // One byte a frame, left in the high half, each channel with its own state.
        for (size_t i = 0; i < coded; ++i) {
            const uint32_t left = Encode(state[0], codes[2 * i]);
            const uint32_t right = Encode(state[1], codes[2 * i + 1]);
            out.push_back(static_cast<uint8_t>(left << 4 | right));
        }
    }
    if (lastStep) *lastStep = state[0].ubStepIndex;
    return out;
}

Bytes EncodeVorbis(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, float quality) {
    Bytes out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // On refusal only vi has been set up, so only vi is cleared; the empty result tells the
    // caller.
    if (vorbis_encode_init_vbr(&vi, static_cast<long>(channels), static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x5EED);
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    // Header and body point into the stream's own storage, so they are copied out before the next
    // page is asked for.
    auto emit = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&os, &og)) emit(og);
    // Takes every block that is ready through analysis and the bitrate manager into packets; only
    // pages that are full come out here.
    auto drain = [&]() {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &og)) emit(og);
            }
        }
    };
    const size_t frames = samples.size() / channels;
    constexpr size_t kBlock = 1024;
    // The last block may be shorter: 2500 frames go in as 1024, 1024 and 452.
    for (size_t at = 0; at < frames; at += kBlock) {
        const size_t n = std::min(kBlock, frames - at);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            for (uint32_t c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // The end of the stream: the last packet carries the exact length.
    vorbis_analysis_wrote(&vd, 0);
    // Brings out the blocks the encoder was still holding; the flush after it forces out the last,
    // partly filled page.
    drain();
    while (ogg_stream_flush(&os, &og)) emit(og);
    // vi goes last, because vd refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

Encoded EncodeSample(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, uint32_t compression,
                     uint32_t loopFrame) {
    Encoded e;
    const uint32_t ch = channels == 2 ? 2 : 1;
    e.frames = static_cast<uint32_t>(samples.size() / ch);
    // A loop point at or past the end counts as none: the attack is then empty and the whole sound
    // is the loop part.
    if (loopFrame >= e.frames) loopFrame = 0;
    const std::vector<int16_t> attack(samples.begin(), samples.begin() + loopFrame * ch);
    const std::vector<int16_t> loop(samples.begin() + loopFrame * ch, samples.end());
    Bytes head, tail;
    switch (compression) {
        case 1:
            head = EncodePcm(attack);
            tail = EncodePcm(loop);
            break;
        case 3: {
            uint8_t step = 0;
            if (loopFrame) head = EncodeIma(attack, ch, StartStep(attack, ch), &step);
            if (!loopFrame) step = StartStep(loop, ch);
            tail = EncodeIma(loop, ch, step);
            break;
        }
        case 4:
            if (loopFrame) head = EncodeVorbis(attack, ch, rate);
            tail = EncodeVorbis(loop, ch, rate);
            if (tail.empty() || (loopFrame && head.empty())) return Encoded{};
            break;
        default: return Encoded{};
    }
    // For PCM, 100 stereo frames looping at 40 give a 160-byte attack, so loopBytes is 160 of 400.
    e.loopBytes = static_cast<uint32_t>(head.size());
    e.loopFrames = loopFrame;
    e.bytes = std::move(head);
    e.bytes.insert(e.bytes.end(), tail.begin(), tail.end());
    return e;
}

namespace {
// Works like fread: copies what is left at most, moves on, and returns whole items, 0 at the end.
size_t ReadVorbisMemory(void* out, size_t size, size_t n, void* source) {
    VorbisMemory* m = static_cast<VorbisMemory*>(source);
    const size_t count = std::min(size * n, m->bytes->size() - m->at);
    if (count) std::memcpy(out, m->bytes->data() + m->at, count);
    m->at += count;
    return size ? count / size : 0;
}
}  // namespace

int OpenVorbisMemory(VorbisMemory& memory, OggVorbis_File* file) {
    // No seek, close or tell: libvorbisfile reads the stream forwards only and leaves the memory
    // to its owner.
    const ov_callbacks callbacks = {ReadVorbisMemory, nullptr, nullptr, nullptr};
    return ov_open_callbacks(&memory, file, nullptr, 0, callbacks);
}

}  // namespace sample_writer
