// The sample writers: 16-bit interleaved samples to the engine's sample data formats (PCM, IMA
// ADPCM), as the decoders read them.
#pragma once
#include <cstdint>
#include <vector>

namespace sample_writer {

using Bytes = std::vector<uint8_t>;

// 16-bit little-endian, interleaved.
Bytes EncodePcm(const std::vector<int16_t>& samples);

// The 28-byte header (version 5, step index 0), the first 10 frames as PCM, then the codes; a
// mono sound with an odd number of samples after those keeps its last one as the final sample.
// Fewer than 10 frames are padded with silence. The prediction uses the decoder's own rounding.
Bytes EncodeIma(const std::vector<int16_t>& samples, uint32_t channels);

// An Ogg Vorbis stream (libvorbisenc, variable bit rate at the quality, -0.1 .. 1.0); empty when
// the encoder refuses the rate or channels.
Bytes EncodeVorbis(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate, float quality = 0.4f);

}  // namespace sample_writer
