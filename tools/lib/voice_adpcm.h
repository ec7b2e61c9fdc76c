// The encoder of the voice mixer's ADPCM (sdk/ax/ax.h): the project's one writer of sounds that
// play on the mixer's voices.
//
// Eight predictor coefficient pairs are fitted to each sound (the least-squares predictors of
// its frames, gathered into eight groups); each frame of 14 samples then takes the pair and the
// scale whose decoded samples lie nearest the input.
//
// The channel header (64 bytes, big-endian) that goes with a channel's data:
//   0  sample count            4  loop start nibble      8  end nibble (inclusive)
//   12 start nibble (2)        16 coefficients, 8 x 2 s16 (2048 = 1.0)
//   48 gain (0)                50 first frame's predictor and scale
//   52 history yn1, yn2 (0)    56 loop record: predictor and scale, yn1, yn2 at the loop start
//   62 (0)
// Nibble offsets count from the channel's first byte; every 8-byte frame holds a header byte
// and 14 samples, so sample s lies at nibble (s / 14) * 16 + 2 + s % 14.
#pragma once
#include <cstdint>
#include <vector>

#include "sdk/ax/ax.h"

namespace voice_adpcm {

constexpr uint32_t kSamplesPerFrame = 14;
constexpr uint32_t kBytesPerFrame = 8;
constexpr uint32_t kHeaderSize = 64;

struct Channel {
    std::vector<uint8_t> data;  // whole frames
    uint8_t header[kHeaderSize] = {};
    int16_t coefs[8][2] = {};
    uint32_t samples = 0;
};

// Nibble offset of sample s.
inline uint32_t NibbleOf(uint32_t s) { return (s / kSamplesPerFrame) * 16 + 2 + s % kSamplesPerFrame; }

// Encodes one channel; with `loop`, the loop record holds the state at sample `loopStart`
// (which must lie before the end).
Channel Encode(const int16_t* pcm, uint32_t count, bool loop = false, uint32_t loopStart = 0);

// Points a voice of the mixer at a channel whose data lie at `data` in the game's memory: its
// start, end and loop addresses (looping or not) and its ADPCM and loop records.
void SetVoice(AXVPB* voice, const Channel& channel, const void* data, bool loop);

}  // namespace voice_adpcm
