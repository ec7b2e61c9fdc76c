// The WAV reader of the tools (the sound probe, the sound encoders): RIFF files of integer PCM
// (8, 16, 24 or 32 bits, also in the extensible format) or 32-bit float, read from memory into
// 16-bit samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WavSound {
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;                // as stored
    std::vector<int16_t> samples;     // interleaved, frames() * channels
    bool cutShort = false;            // the data chunk runs past the end of the file
    size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// False with what is wrong. A data chunk that runs past the end of the bytes gives the whole
// frames that are there.
bool ReadWav(const uint8_t* bytes, size_t size, WavSound& out, std::string& error);
bool ReadWavFile(const std::string& path, WavSound& out, std::string& error);
