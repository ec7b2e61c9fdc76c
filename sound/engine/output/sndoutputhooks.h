// The output's resource hook in the data side (kept apart: the data side's hook header and the
// runtime's parameter header each define the roll-off record).
#pragma once

#include <cstdint>

struct _tdstBlockResourceMem;

typedef void (*SND_tdfnOutputUnload)(_tdstBlockResourceMem* pstMem);
// Null removes it.
void SND_fn_vInstallOutputDataHooks(SND_tdfnOutputUnload pfnUnload);
// The bytes of a loaded sound-data object named by an object handle index, and their count;
// null (0) when it is not loaded.
const uint8_t* SND_fn_pucGetSndDataBytes(uint32_t ulHandle, uint32_t* pulSize);
