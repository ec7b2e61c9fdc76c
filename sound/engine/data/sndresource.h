// The loaded resource record, and the references it holds.
//
// On disc a resource is a 124-byte record of big-endian words followed by its variable data.
// Loaded, it is this native record followed by the same variable data, which the runtime's
// conversion (SND_fn_bLoadResBinarySnd, snddatahooks.h) fills from the disc record. Words:
// 0 resource id, 1 kind, 2 dynamic volume (engine real dB), 3 loaded flag, 4 header word, then the
// kind's words. The references the data side releases and checks sit at:
// - sample (1) and multitrack (6): word 5 the sound data (kind 3, or kind 5 when streamed); word 6
//   the in-memory companion of a streamed one when word 7 (its flag) is set;
// - sequence (2), switch (3), random (4), theme (5), multilayer (7): word 5 the offset of the
//   element table in the variable data, word 6 its count; each element starts with a resource
//   reference; a theme's word 7 is the offset of its extra part + 1 (0: none).
// Samples and multitracks keep their play-notification flag and id at kind words 32 and 33.
// References are object handle indexes (0 for none), each counting one reference.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndtypes.h"
#include "sound/engine/data/sndwavemarker.h"

constexpr uint32_t SND_C_RESOURCE_DISK_SIZE = 124;
constexpr uint32_t SND_C_RESOURCE_DISK_SNDDATA = 0x1C;  // a sample's sound data id in the disc record
// Disc words (index of the 32-bit word) of a sample's wave-marker list (count, then the offset of
// its 8-byte records in the variable data; a multitrack's are words 22 and 23) and of the flag
// that keeps a streamed sample's head in memory (the kind-3 sound data of the stream's editor id).
constexpr uint32_t SND_C_SMP_DISK_MARKER_COUNT = 26;   // 0x68
constexpr uint32_t SND_C_SMP_DISK_MARKER_OFFSET = 27;  // 0x6C
constexpr uint32_t SND_C_SMP_DISK_MEMORY_HEAD = 11;    // 0x2C

enum : uint32_t {
    SND_E_RES_SAMPLE = 1,
    SND_E_RES_SEQUENCE = 2,
    SND_E_RES_SWITCH = 3,
    SND_E_RES_RANDOM = 4,
    SND_E_RES_THEME = 5,
    SND_E_RES_MULTITRACK = 6,
    SND_E_RES_MULTILAYER = 7,
    SND_E_RES_SILENCE = 8,
};

enum : uint32_t {
    SND_C_RESW_SNDDATA = 0,        // index into aulKindWords
    SND_C_RESW_COMPANION = 1,
    SND_C_RESW_COMPANION_FLAG = 2,
    SND_C_RESW_TABLE = 0,
    SND_C_RESW_COUNT = 1,
    SND_C_RESW_THEME_EXTRA = 2,
    // A silence's duration: float seconds, as bits.
    SND_C_RESW_SILENCE_DURATION = 0,
    // Samples and multitracks: non-zero when a play of the resource is notified, and the value
    // the notification carries.
    SND_C_RESW_NOTIFY = 32,
    SND_C_RESW_NOTIFY_ID = 33,
};

struct _tdstBlockResourceMem {
    uint32_t ulId;
    uint32_t ulKind;
    SndReal rDynamicVolume;
    uint32_t ulLoaded;
    uint32_t ulHeader;
    uint32_t aulKindWords[34];
    uint32_t ulExtraSize;  // bytes of variable data behind the record
    // Containers, samples and multitracks: the variable data their offsets count from (behind
    // the record, or a bank's) and its size, set by the runtime's loader.
    uint8_t* pucData;
    uint32_t ulDataSize;
    // Samples and multitracks: their wave markers, loaded and freed by the mixing side.
    _tdstWaveMarkerList stWaveMarkers;

    uint8_t* pucExtra() { return reinterpret_cast<uint8_t*>(this + 1); }
};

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
    // The disc's header word (0x18): the loudspeaker a sample is pinned to (_tdeSpeaker 0 to 5;
    // SND_C_SMP_NO_SPEAKER, or any other value, none).
    SND_C_SMPW_SPEAKER = 24,
    // Of those, what the tools read of a sample they mix: the compression (1 PCM, 3 IMA ADPCM,
    // 4 Ogg Vorbis), the loop point in bytes and in frames, a streamed one's offset in its file
    // and the data's byte rate.
    SND_C_SMPW_ZIP = 25,            // 0x38
    SND_C_SMPW_LOOP_BYTES = 26,     // 0x3C
    SND_C_SMPW_LOOP_FRAMES = 27,    // 0x40
    SND_C_SMPW_STREAM_OFFSET = 28,  // 0x4C
    SND_C_SMPW_BYTE_RATE = 29,      // 0x70
    SND_C_SMPW_HEAD_SIZE = 30,   // 0x74
    SND_C_SMPW_TOOL_BYTES = 31,  // per channel, for samples mixed by the tools
};
constexpr uint32_t SND_C_SMP_NO_SPEAKER = 7;
enum : uint32_t {
    SND_C_SMP_AUX_SEND = 1,
    SND_C_SMP_STEREO_PAN = 2,
    SND_C_SMP_LOOP = 4,
    SND_C_SMP_SW_MIXING = 8,
    SND_C_SMP_REMOTE = 16,
    SND_C_SMP_STREAMED = 32,
    SND_C_SMP_MEMORY_HEAD = 64,
};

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

// The element size of a container kind; 0 for the others.
uint32_t SND_ulGetResourceElementSize(uint32_t ulKind);

// Calls fn for every reference word the resource holds (all of them, no early stop) with the
// word, whether it names sound data (else a resource) and ctx; → the AND of the answers. A
// table beyond the variable data is reported (code 13) and answers false without a call.
typedef bool (*SND_tdfnResourceRefVisitor)(uint32_t& ulRef, bool bSoundData, void* pvContext);
bool SND_fn_bForEachResourceReference(_tdstBlockResourceMem* pstResource, SND_tdfnResourceRefVisitor fn, void* pvContext);
