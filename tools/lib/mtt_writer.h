// The multitrack stream (MTT) writer: 2 to 16 tracks, each encoded on its own (PCM, IMA ADPCM,
// Ogg Vorbis at its own rate), split into the track's decoder header (delivered to its decoder
// first, and again after each restart of the stream) and its body, the bodies cut into chunks
// that each carry the next slice of every track. All words big-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mtt_writer {

using Bytes = std::vector<uint8_t>;

// File header byte offsets.
constexpr size_t kTag = 0, kTracks = 8, kChunkCount = 12, kChunkHeader = 16, kBlockSize = 20, kFirstChunk = 24;
constexpr size_t kFileHeaderSize = 28;
constexpr uint32_t kTagValue = 0x00100008;

// One track: the decoder's header bytes and the rest.
struct Track {
    Bytes header;
    Bytes body;
};

// A track's encoded bytes split for its decoder: PCM has no header; IMA ADPCM's is its 28-byte
// header and the PCM frames that follow it; Ogg Vorbis's the pages before the first audio page.
Track SplitTrack(const Bytes& encoded, uint32_t compression, uint32_t channels);
// 16-bit samples encoded (sample_writer) and split; empty body when the encoder refuses.
Track EncodeTrack(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, uint32_t compression);

// The stream as laid out: each track's header data, then per chunk each track's slice.
struct Layout {
    std::vector<Bytes> headers;
    std::vector<std::vector<Bytes>> chunks;
    std::vector<Bytes> padding;  // per chunk, bytes after the slices (empty: none)
};
// Each body cut into that many slices of near-equal size (at least one chunk).
Layout Split(const std::vector<Track>& tracks, uint32_t chunks);
// Chunks of about that many seconds of a track lasting `seconds`.
uint32_t ChunkCount(double seconds, double chunkSeconds);

// The stream of the layout, every size and count consistent.
Bytes Write(const Layout& layout);
// Where chunk n starts in a stream that Write made.
size_t ChunkOffset(const Bytes& stream, uint32_t n);

void PutWord(Bytes& bytes, size_t at, uint32_t value);
uint32_t GetWord(const Bytes& bytes, size_t at);

}  // namespace mtt_writer
