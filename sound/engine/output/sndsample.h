// Samples as the output keeps them: the sample words of a loaded resource record
// (SND_tdstSampleView, sndresource.h) and the 64-byte channel headers of samples that play on
// the console's voices.
//
// Disc record words read here (byte offsets, 32-bit big-endian): 0x08 channel stride (nibbles from
// the first channel's data to the second's), 0x0C offset of the channel headers in the variable
// data, 0x14 and 0x18 kept, 0x1C the sound data, 0x20 stereo-pan flag, 0x24 aux-send flag, 0x28
// hardware-module id (0 a hardware voice, 1 a hardware stream tool), 0x2C memory-head flag, 0x30
// software-mixing flag, 0x34 loop flag, 0x38 0x3C 0x40 0x4C 0x70 kept for the streaming source,
// 0x44 channels, 0x48 rate (Hz), 0x50 data bytes, 0x54 tool data bytes, 0x58 and 0x5C their loop
// parts, 0x60 length in frames of a sample the tools mix, 0x64 streaming word, 0x74 head size,
// 0x78 remote-speaker flag. Of the kept words the tools read 0x38 compression, 0x3C and 0x40 the
// loop point in bytes and frames, 0x4C a stream's offset and 0x70 the byte rate (sndresource.h).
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

constexpr uint32_t SND_C_HW_HEADER_SIZE = 64;

// Converts the disc record of a sample into the sample words (both kinds of sample); the
// channel headers of one that plays on hardware voices are checked against the data (false: the
// resource is refused, with code 30 and the resource's id).
bool SND_fn_bConvertResDiskToMemSample(const uint8_t* pucDisk, _tdstBlockResourceMem* pstMem, uint32_t ulExtraSize);
// Nibble offset of the channel's data from the start of the sound data.
uint32_t SND_fn_ulChannelDataNibble(const SND_tdstSampleView& oSample, uint32_t ulChannel);
// Loop start and end nibble offsets of a channel header.
uint32_t SND_fn_ulHeaderLoopStart(const uint8_t* pucHeader);
uint32_t SND_fn_ulHeaderEnd(const uint8_t* pucHeader);
