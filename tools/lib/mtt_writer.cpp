/*
 * Builds a chunked stream that carries several encoded tracks side by side. Each track is split
 * into a codec header and a body; all headers go once into a block at the front, and each body is
 * cut into as many slices as there are chunks. Every chunk names the size of the one after it, so
 * a reader walks them as a chain that starts from the file header.
 */
#include "tools/lib/mtt_writer.h"

#include <cmath>

#include "tools/lib/sample_writer.h"

namespace mtt_writer {

namespace {

constexpr uint32_t kImaHeader = 28, kImaPcmFrames = 10;

// The bytes of the Ogg pages whose granule position is 0 (the header pages).
size_t VorbisHeaderSize(const Bytes& ogg) {
    // Walks page by page: 27 fixed bytes, a table of segment lengths, then the body whose size is
    // their sum. One segment of 30 bytes makes a page of 27 + 1 + 30 = 58.
    size_t at = 0;
    while (at + 27 <= ogg.size() && ogg[at] == 'O' && ogg[at + 1] == 'g' && ogg[at + 2] == 'g' && ogg[at + 3] == 'S') {
        uint64_t granule = 0;
        // The granule position is little-endian, so it is read from its last byte down.
        for (int i = 7; i >= 0; --i) granule = (granule << 8) | ogg[at + 6 + static_cast<size_t>(i)];
        if (granule != 0) break;
        const size_t segments = ogg[at + 26];
        if (at + 27 + segments > ogg.size()) break;
        size_t body = 0;
        for (size_t s = 0; s < segments; ++s) body += ogg[at + 27 + s];
        at += 27 + segments + body;
    }
    // A damaged page can claim a body past the end, so the result is capped.
    return at < ogg.size() ? at : ogg.size();
}

}  // namespace

// Overwrites in place or grows the vector with zeros, so it serves both patching and appending.
void PutWord(Bytes& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Does not check the range: at + 4 must not exceed the size.
uint32_t GetWord(const Bytes& bytes, size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

Track SplitTrack(const Bytes& encoded, uint32_t compression, uint32_t channels) {
    size_t header = 0;
    // Stereo gives 28 + 10 * 2 * 2 = 68 bytes. Compressions other than 3 and 4 have an empty
    // header and are all body.
    if (compression == 3) header = kImaHeader + kImaPcmFrames * 2 * channels;
    if (compression == 4) header = VorbisHeaderSize(encoded);
    if (header > encoded.size()) header = encoded.size();
    return {Bytes(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(header)),
            Bytes(encoded.begin() + static_cast<std::ptrdiff_t>(header), encoded.end())};
}

Track EncodeTrack(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, uint32_t compression) {
    const sample_writer::Encoded e = sample_writer::EncodeSample(samples, channels, rate, compression);
    return SplitTrack(e.bytes, compression, channels);
}

uint32_t ChunkCount(double seconds, double chunkSeconds) {
    if (chunkSeconds <= 0 || seconds <= 0) return 1;
    // The small slack absorbs rounding in the division: 3.0000000000000004 gives 3 chunks, not 4,
    // while 2.5 still gives 3.
    const double n = std::ceil(seconds / chunkSeconds - 1e-9);
    return n < 1 ? 1 : static_cast<uint32_t>(n);
}

Layout Split(const std::vector<Track>& tracks, uint32_t chunks) {
    Layout layout;
    if (chunks == 0) chunks = 1;
    layout.chunks.assign(chunks, std::vector<Bytes>(tracks.size()));
    layout.padding.assign(chunks, Bytes());
    for (size_t t = 0; t < tracks.size(); ++t) {
        layout.headers.push_back(tracks[t].header);
        const Bytes& body = tracks[t].body;
        for (uint32_t c = 0; c < chunks; ++c) {
            // Neighbouring slices share a boundary, so no byte is lost or repeated: 10 bytes in 3
            // chunks split as 3, 3 and 4. A body shorter than the chunk count leaves some slices
            // empty.
            const size_t from = body.size() * c / chunks, to = body.size() * (c + 1) / chunks;
            layout.chunks[c][t].assign(body.begin() + static_cast<std::ptrdiff_t>(from), body.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    return layout;
}

Bytes Write(const Layout& layout) {
    const uint32_t tracks = static_cast<uint32_t>(layout.headers.size());
    const uint32_t chunkHeader = 8 + 4 * tracks;
    std::vector<uint32_t> sizes;
    // Sizes are worked out first because each chunk stores the size of the next.
    for (size_t c = 0; c < layout.chunks.size(); ++c) {
        uint32_t size = chunkHeader;
        for (const Bytes& slice : layout.chunks[c]) size += static_cast<uint32_t>(slice.size());
        if (c < layout.padding.size()) size += static_cast<uint32_t>(layout.padding[c].size());
        sizes.push_back(size);
    }
    Bytes block;
    // The block starts with one length for each track, then the headers follow in the same order.
    for (uint32_t t = 0; t < tracks; ++t) PutWord(block, 4 * t, static_cast<uint32_t>(layout.headers[t].size()));
    for (const Bytes& h : layout.headers) block.insert(block.end(), h.begin(), h.end());
    Bytes out;
    PutWord(out, kTag, kTagValue);
    PutWord(out, 4, 0);
    PutWord(out, kTracks, tracks);
    PutWord(out, kChunkCount, static_cast<uint32_t>(layout.chunks.size()));
    PutWord(out, kChunkHeader, chunkHeader);
    PutWord(out, kBlockSize, static_cast<uint32_t>(block.size()));
    PutWord(out, kFirstChunk, sizes.empty() ? 0 : sizes[0]);
    out.insert(out.end(), block.begin(), block.end());
    for (size_t c = 0; c < layout.chunks.size(); ++c) {
        const size_t at = out.size();
        PutWord(out, at, 3);
        // The last chunk stores 0, as nothing follows it.
        PutWord(out, at + 4, c + 1 < sizes.size() ? sizes[c + 1] : 0);
        for (uint32_t t = 0; t < tracks; ++t) PutWord(out, at + 8 + 4 * t, static_cast<uint32_t>(layout.chunks[c][t].size()));
        for (const Bytes& slice : layout.chunks[c]) out.insert(out.end(), slice.begin(), slice.end());
        // Padding counts in the chunk's size but in no slice length.
        if (c < layout.padding.size()) out.insert(out.end(), layout.padding[c].begin(), layout.padding[c].end());
    }
    return out;
}

// Follows the chain from the first chunk. n may equal the chunk count, which gives the end of the
// last chunk; a larger n would read past the stream.
size_t ChunkOffset(const Bytes& stream, uint32_t n) {
    size_t at = kFileHeaderSize + GetWord(stream, kBlockSize);
    uint32_t size = GetWord(stream, kFirstChunk);
    for (uint32_t c = 0; c < n; ++c) {
        const uint32_t next = GetWord(stream, at + 4);
        at += size;
        size = next;
    }
    return at;
}

}  // namespace mtt_writer
