// The sample writers: 16-bit interleaved samples to the engine's sample data formats (PCM, IMA
// ADPCM, Ogg Vorbis), as the decoders read them; and the reference Vorbis decoder's reader.
#pragma once
#include <cstdint>
#include <cstddef>
#include <vector>

struct OggVorbis_File;

namespace sample_writer {

using Bytes = std::vector<uint8_t>;

// 16-bit little-endian, interleaved.
Bytes EncodePcm(const std::vector<int16_t>& samples);

// The 28-byte header (version 5, step index firstStep for every channel), the first 10 frames as
// PCM, then the codes; a mono sound with an odd number of samples after those keeps its last one
// as the final sample. Fewer than 10 frames are padded with silence. The prediction uses the
// decoder's own rounding. lastStep (when given) receives the first channel's step index at the end.
Bytes EncodeIma(const std::vector<int16_t>& samples, uint32_t channels, uint8_t firstStep = 0,
                uint8_t* lastStep = nullptr);

// An Ogg Vorbis stream (libvorbisenc, variable bit rate at the quality, -0.1 .. 1.0); empty when
// the encoder refuses the rate or channels.
Bytes EncodeVorbis(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, float quality = 0.4f);

// A sample in a compression (1 PCM, 3 IMA ADPCM, 4 Ogg Vorbis). With a loop point (a frame
// inside the sound) the attack and the loop part are two units that each decode on their own (IMA:
// two headed units, the loop's starting at the step the attack reached; Vorbis: two Ogg streams
// one after the other; PCM: the bytes split). Empty bytes when the compression or the encoder
// refuses.
struct Encoded {
    Bytes bytes;
    uint32_t loopBytes = 0;   // where the loop part starts
    uint32_t loopFrames = 0;
    uint32_t frames = 0;
};
Encoded EncodeSample(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, uint32_t compression,
                     uint32_t loopFrame = 0);

// libvorbisfile over bytes in memory: the reference decoder the engine's Vorbis decoding is
// compared with. The bytes must outlive the file; ov_clear ends it.
struct VorbisMemory {
    const Bytes* bytes;
    size_t at;
};
// ov_open_callbacks over the memory: 0, or the library's error.
int OpenVorbisMemory(VorbisMemory& memory, OggVorbis_File* file);

}  // namespace sample_writer
