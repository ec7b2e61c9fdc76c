// The sound engine's words. They keep the widths they have on the console: statuses, identifiers,
// engine reals and handles are 32-bit (never `long`, which is 64-bit here). Handles are numbers
// that the engine's own tables turn into records, never addresses.
#pragma once

#include <cstdint>

// Engine real: signed 16.16 fixed point, 65536 = 1.0.
typedef int32_t SndReal;
constexpr SndReal SND_C_REAL_ONE = 0x10000;
// Times of -1.0 and -2.0 keep their meaning (callers use them for "default" and "none").
constexpr SndReal SND_C_REAL_TIME_DEFAULT = static_cast<SndReal>(0xFFFF0000u);
constexpr SndReal SND_C_REAL_TIME_NONE = static_cast<SndReal>(0xFFFE0000u);

// Statuses of the engine's operations.
typedef int32_t SndResult;
constexpr SndResult SND_C_OK = 0;
constexpr SndResult SND_C_E_FAIL = static_cast<SndResult>(0x80004005u);
constexpr SndResult SND_C_E_OUTOFMEMORY = static_cast<SndResult>(0x8007000Eu);
constexpr SndResult SND_C_E_INVALIDARG = static_cast<SndResult>(0x80070057u);

// Three floats, the engine's 3D vector.
struct _SND_tdstVectorFloat {
    float x;
    float y;
    float z;
};

// The engine's start-up record; the host services pass it through without reading it.
struct _SND_tdstInitStruct;
