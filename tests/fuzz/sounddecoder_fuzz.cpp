// The sound decoders on outside bytes: the first byte picks the format (PCM, IMA ADPCM or Ogg
// Vorbis), the channel count and the request sizes; the rest is the sample's data, decoded to
// its end through a memory source.
#include "tests/fuzz/fuzz_target.h"

#include <cstring>
#include <vector>

#include "sound/engine/mixing/snddecoder.h"
#include "tools/lib/sample_writer.h"

namespace {

// Delivers the bytes, answering 4 with what is left at the end.
class BytesSource : public CSource {
public:
    // Keeps a pointer to the bytes without copying them, so the input has to outlive the source.
    BytesSource(const uint8_t* data, size_t size) : CSource(nullptr), m_data(data), m_size(size) {
        SetOutputFormat({SND_C_TOOL_DATA_BYTES, 1, 32000});
    }
    int32_t PreSetResource(const _SND_tdstToolSourceFormat&) override { return 1; }
    int32_t SetResource(const _SND_tdstToolSourceFormat&, const SND_tdhToolResource&) override { return 1; }
    int32_t GetDataByte(_SND_tdstToolBufferByte* request, uint32_t* count, void*, int32_t) override {
        int32_t status = 0;
        if (AnswersAtOnce(count, &status)) return status;
        // Limited to what is left, so `m_at` never passes `m_size`.
        const size_t n = std::min<size_t>(request->ulCount, m_size - m_at);
        std::memcpy(request->pvBuffer, m_data + m_at, n);
        m_at += n;
        *count = static_cast<uint32_t>(n);
        // The end is reported together with the last bytes. Ten bytes read four at a time give 4,
        // 4, then 2 with the end status; eight bytes give it with the second 4, and an empty
        // sample with a count of 0.
        if (n < request->ulCount || m_at == m_size) {
            m_lState = SND_C_TOOL_STATE_FINISHED;
            return SND_C_TOOL_END_OF_DATA;
        }
        return SND_C_TOOL_DATA;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

std::vector<int16_t> Tone(size_t samples) {
    std::vector<int16_t> v(samples);
    // A repeatable scatter of values rather than a wave: sample 0 is 0 and sample 1 is 2531. The
    // cast keeps the low 16 bits, so negative samples occur as well.
    for (size_t i = 0; i < samples; ++i) v[i] = static_cast<int16_t>((i * 2654435761u) >> 20);
    return v;
}

}  // namespace

FUZZ_SEEDS(seeds) {
    // Puts the pick byte ahead of the encoded data, which is where the target looks for it.
    auto add = [&](const char* name, uint8_t pick, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> input;
        input.reserve(1 + body.size());
        input.push_back(pick);
        input.insert(input.end(), body.begin(), body.end());
        seeds.Add(name, input);
    };
    add("pcm_stereo", 0x10, sample_writer::EncodePcm(Tone(400)));
    add("ima_mono", 0x01, sample_writer::EncodeIma(Tone(301), 1));
    add("ima_stereo", 0x11, sample_writer::EncodeIma(Tone(400), 2));
    add("vorbis_mono", 0x02, sample_writer::EncodeVorbis(Tone(8000), 1, 32000));
}

FUZZ_TARGET(data, size) {
    if (size < 1) return;
    const uint32_t compression[] = {1, 3, 4};
    const uint32_t channels = (data[0] & 0x10) ? 2 : 1;
    TDecoder* decoder = nullptr;
    // The low two bits choose the format, with 3 falling back to the first; 0x10 means stereo. So
    // 0x11 is stereo IMA, and its top three bits of 0 start the requests at the first size.
    if (Create_TDecoder(&decoder, compression[(data[0] & 3) % 3], {SND_C_TOOL_DATA_S16, channels, 32000},
                        SND_tdhToolResource()) < 0)
        return;
    // Lives on the stack and is handed to the decoder by address, so the decoder is destroyed
    // before this function returns.
    BytesSource source(data + 1, size - 1);
    decoder->AddChild(&source);
    const uint32_t requests[] = {1, 7, 512, 333, 2, 4096, 65, 100};
    // Room for the largest request, 4096, in two channels.
    std::vector<int16_t> buffer(4096 * 2);
    // The bound ends the run if the decoder never reports an end or an error.
    for (uint32_t i = 0; i < 100000; ++i) {
        const uint32_t n = requests[(i + (data[0] >> 5)) % 8];
        _SND_tdstToolBufferSample request = {n, buffer.data()};
        uint32_t count = 0;
        const int32_t status = decoder->GetDataSample(&request, &count, nullptr);
        // A decoder may deliver less than was asked for but never more, or it would have written
        // past the request.
        if (count > n) __builtin_trap();
        if (status == SND_C_TOOL_END_OF_DATA || status == SND_C_TOOL_ERROR || status == SND_C_TOOL_FINISHED) break;
    }
    Destroy_TDecoder(&decoder);
}
