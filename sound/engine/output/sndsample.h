// Samples as the output keeps them: the sample words of a loaded resource record
// (_tdstBlockResourceMem, sndresource.h) and the 64-byte channel headers of samples that play on
// the console's voices.
//
// Disc record words read here (byte offsets, 32-bit big-endian): 0x08 channel stride (nibbles from
// the first channel's data to the second's), 0x0C offset of the channel headers in the variable
// data, 0x14 and 0x18 kept, 0x1C the sound data, 0x20 stereo-pan flag, 0x24 aux-send flag, 0x28
// hardware-module id (0 a hardware voice, 1 a hardware stream tool), 0x2C memory-head flag, 0x30
// software-mixing flag, 0x34 loop flag, 0x38 0x3C 0x40 0x4C 0x70 kept for the streaming source,
// 0x44 channels, 0x48 rate (Hz), 0x50 data bytes, 0x54 tool data bytes, 0x58 and 0x5C their loop
// parts, 0x64 streaming word, 0x74 head size, 0x78 remote-speaker flag.
//
// Channel header (big-endian): bytes 4-7 loop start and 8-11 end (inclusive), nibble offsets from
// the channel's data; 16-55 the ADPCM record, 56-61 the loop record (sdk/ax/ax.h). The second
// channel's header follows the first. Channel c's data start at nibble c x stride, rounded up to a
// whole 16-nibble frame, from the start of the sound data.
//
// The loader checks every offset against the data (headers inside the variable data; loop start
// below the end; each channel's end inside the data bytes; the stride past the first channel's
// end); the player checks the sound data's real size again before a voice reads it.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndresource.h"
#include "sound/engine/data/sndtypes.h"

// Sample words of the memory record (indexes into aulKindWords; 0 to 2 are the runtime's
// references: the sound data, a streamed one's companion and its flag).
enum : uint32_t {
    SND_C_SMPW_FLAGS = 8,        // SND_C_SMP_* below
    SND_C_SMPW_RATE = 9,         // Hz
    SND_C_SMPW_CHANNELS = 10,    // 1 or 2
    SND_C_SMPW_HWMODULE = 11,    // 0 hardware voice, 1 hardware stream tool
    SND_C_SMPW_STRIDE = 12,      // nibbles
    SND_C_SMPW_LENGTH = 13,      // frames
    SND_C_SMPW_PITCH = 14,       // rate / 32000, engine real
    SND_C_SMPW_HEADER0 = 15,     // offset of the channel's header in the variable data + 1; 0 none
    SND_C_SMPW_HEADER1 = 16,
    SND_C_SMPW_START0 = 17,      // run time: each channel's start nibble address
    SND_C_SMPW_START1 = 18,
    SND_C_SMPW_STREAMING = 19,   // the streaming word (0 in memory)
    SND_C_SMPW_DATA_BYTES = 20,  // the sound data bytes the channels need
    SND_C_SMPW_PLAY_BYTES = 21,  // the bytes played (the loop part with a loop)
    SND_C_SMPW_COPY = 22,        // run time: the sample-memory copy of the sound data (a physical address; 0 none)
    SND_C_SMPW_KEPT = 23,        // 23 to 29: 0x14, 0x18, 0x38, 0x3C, 0x40, 0x4C, 0x70
    SND_C_SMPW_HEAD_SIZE = 30,   // 0x74
    SND_C_SMPW_TOOL_BYTES = 31,  // per channel, for samples mixed by the tools
};
enum : uint32_t {
    SND_C_SMP_AUX_SEND = 1,
    SND_C_SMP_STEREO_PAN = 2,
    SND_C_SMP_LOOP = 4,
    SND_C_SMP_SW_MIXING = 8,
    SND_C_SMP_REMOTE = 16,
    SND_C_SMP_STREAMED = 32,
    SND_C_SMP_MEMORY_HEAD = 64,
};
constexpr uint32_t SND_C_HW_HEADER_SIZE = 64;

// The sample words of a record.
struct SND_tdstSampleView {
    _tdstBlockResourceMem* pstRes;

    uint32_t& Word(uint32_t i) const { return pstRes->aulKindWords[i]; }
    bool Flag(uint32_t f) const { return (Word(SND_C_SMPW_FLAGS) & f) != 0; }
    uint32_t Channels() const { return Word(SND_C_SMPW_CHANNELS); }
    uint32_t Rate() const { return Word(SND_C_SMPW_RATE); }
    // The channel's header inside the variable data; null when it has none.
    const uint8_t* Header(uint32_t ulChannel) const {
        const uint32_t ul = ulChannel < 2 ? Word(SND_C_SMPW_HEADER0 + ulChannel) : 0;
        return ul ? pstRes->pucExtra() + (ul - 1) : nullptr;
    }
};

// Converts the disc record of a sample into the sample words (both kinds of sample); the
// channel headers of one that plays on hardware voices are checked against the data (false: the
// resource is refused, with code 30 and the resource's id).
bool SND_fn_bConvertResDiskToMemSample(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize);
// Nibble offset of the channel's data from the start of the sound data.
uint32_t SND_fn_ulChannelDataNibble(const SND_tdstSampleView& oSample, uint32_t ulChannel);
// Loop start and end nibble offsets of a channel header.
uint32_t SND_fn_ulHeaderLoopStart(const uint8_t* pucHeader);
uint32_t SND_fn_ulHeaderEnd(const uint8_t* pucHeader);
