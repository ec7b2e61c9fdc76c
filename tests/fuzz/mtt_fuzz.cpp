// Multitrack streams (MTT): the demultiplexer reads the bytes as its source's stream, each track
// pulled in turn to its end, with requests of changing sizes and a source that is sometimes not
// ready.
#include <algorithm>
#include <cstring>
#include <vector>

#include "sound/engine/data/sndbytes.h"
#include "sound/engine/data/snderr.h"
#include "sound/engine/mixing/sndmultitrack.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/mtt_writer.h"

namespace {

// The input's bytes; every seventh pull is not ready.
class InputSource : public CSource {
public:
    InputSource(const uint8_t* data, size_t size) : CSource(nullptr), m_data(data), m_size(size) {
        SetOutputFormat({SND_C_TOOL_DATA_BYTES, 1, 32000});
    }
    int32_t PreSetResource(const _SND_tdstToolSourceFormat&) override { return 1; }
    int32_t SetResource(const _SND_tdstToolSourceFormat&, const SND_tdhToolResource&) override { return 1; }
    int32_t GetDataByte(_SND_tdstToolBufferByte* request, uint32_t* count, void*, int32_t) override {
        *count = 0;
        if (++m_pulls % 7 == 0) return SND_C_TOOL_NOT_READY;
        if (m_at >= m_size) return SND_C_TOOL_END_OF_DATA;
        const size_t n = std::min<size_t>(request->ulCount, m_size - m_at);
        std::memcpy(request->pvBuffer, m_data + m_at, n);
        m_at += n;
        *count = static_cast<uint32_t>(n);
        return m_at == m_size ? SND_C_TOOL_END_OF_DATA : SND_C_TOOL_DATA;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    int m_pulls = 0;
};

std::vector<uint8_t> Slice(uint8_t first, size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

}  // namespace

FUZZ_SEEDS(seeds) {
    mtt_writer::Layout two;
    two.headers = {Slice(0, 40), {}};
    for (uint8_t c = 0; c < 4; ++c) two.chunks.push_back({Slice(c, 100), Slice(c, 60)});
    two.chunks.back()[1].clear();  // a track with nothing in the last chunk
    seeds.Add("two.mtt", mtt_writer::Write(two));
    mtt_writer::Layout four;
    four.headers = {Slice(1, 8), Slice(2, 300), {}, Slice(3, 1)};
    for (uint8_t c = 0; c < 3; ++c) four.chunks.push_back({Slice(c, 64), Slice(c, 1), Slice(c, 200), {}});
    four.padding = {Slice(9, 5), {}, {}};
    seeds.Add("four.mtt", mtt_writer::Write(four));
}

FUZZ_TARGET(data, size) {
    SND_fn_vInitErrorSnd(nullptr);
    // The resource's track count: the stream's own when it may be one, else 2.
    uint32_t tracks = size >= 12 ? SND_ulReadBE32(data + 8) : 2;
    if (tracks < SND_C_MTT_MIN_TRACKS || tracks > SND_C_MTT_MAX_TRACKS) tracks = 2;
    InputSource source(data, size);
    TMultiTrack* demux = nullptr;
    if (Create_TMultiTrack(&demux, tracks) != 0) return;
    demux->AddChild(&source);
    std::vector<int> callers(tracks);
    for (uint32_t t = 0; t < tracks; ++t) demux->Associate(&callers[t], t);
    std::vector<uint8_t> buffer(4096);
    std::vector<bool> ended(tracks, false);
    uint32_t open = tracks;
    for (int round = 0; round < 2000 && open; ++round)
        for (uint32_t t = 0; t < tracks; ++t) {
            if (ended[t]) continue;
            _SND_tdstToolBufferByte request = {1 + static_cast<uint32_t>((round * 131 + t * 17) % buffer.size()), buffer.data()};
            uint32_t count = 0;
            const int32_t status = demux->GetDataByte(&request, &count, &callers[t], 1);
            if (status != SND_C_TOOL_DATA && status != SND_C_TOOL_END_APPROACHING && status != SND_C_TOOL_NOT_READY) {
                ended[t] = true;
                --open;
            }
        }
    Destroy_TMultiTrack(&demux);
}
