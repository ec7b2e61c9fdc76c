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
// References are object handle indexes (0 for none), each counting one reference.
#pragma once

#include <cstdint>

#include "sound/engine/data/sndtypes.h"

constexpr uint32_t SND_C_RESOURCE_DISK_SIZE = 124;
constexpr uint32_t SND_C_RESOURCE_DISK_SNDDATA = 0x1C;  // a sample's sound data id in the disc record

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
    // A sample's format after its references: rate (Hz), channels, compression, loop flag, loop
    // point in bytes and in frames, then its tool source format (9 words, sndtool.h).
    SND_C_RESW_SAMPLE_RATE = 3,
    SND_C_RESW_SAMPLE_CHANNELS = 4,
    SND_C_RESW_SAMPLE_ZIP = 5,
    SND_C_RESW_SAMPLE_LOOP = 6,
    SND_C_RESW_SAMPLE_LOOP_BYTES = 7,
    SND_C_RESW_SAMPLE_LOOP_FRAMES = 8,
    SND_C_RESW_SAMPLE_SOURCE = 9,
    // A silence's duration: float seconds, as bits.
    SND_C_RESW_SILENCE_DURATION = 0,
};

struct _tdstBlockResourceMem {
    uint32_t ulId;
    uint32_t ulKind;
    SndReal rDynamicVolume;
    uint32_t ulLoaded;
    uint32_t ulHeader;
    uint32_t aulKindWords[33];
    uint32_t ulExtraSize;  // bytes of variable data behind the record

    uint8_t* pucExtra() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// The element size of a container kind; 0 for the others.
uint32_t SND_ulGetResourceElementSize(uint32_t ulKind);

// Calls fn for every reference word the resource holds (all of them, no early stop) with the
// word, whether it names sound data (else a resource) and ctx; → the AND of the answers. A
// table beyond the variable data is reported (code 13) and answers false without a call.
typedef bool (*SND_tdfnResourceRefVisitor)(uint32_t& ulRef, bool bSoundData, void* pvContext);
bool SND_fn_bForEachResourceReference(_tdstBlockResourceMem* pstResource, SND_tdfnResourceRefVisitor fn, void* pvContext);
