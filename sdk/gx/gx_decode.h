// The command decoder of the vertex stage.
#pragma once
#include <cstddef>

#include "sdk/gx/gx_raster.h"
#include "sdk/gx/gx_regs.h"

namespace gx {

// Command decoder (gx_vertex.cpp): runs a stream of commands as recorded by GXBegin and the
// vertex writers. Returns false on a malformed stream.
bool DecodeCommands(const u8* data, size_t size);
void ResetVertexPipe();

// A raster state that set-up takes from the registers (CurrentState) as it bins a triangle.
constexpr u32 kStateNow = ~0u;
// SubmitTriangleRuns (gx_raster.h) with the raster state of each run given (states[r], an index
// into the device's states, or kStateNow) (gx_setup.cpp).
void SubmitTriangleRunsIn(const TriangleRun* runs, const u32* states, int nruns, int nv, PrepareVertices prepare,
                          void* prepareCtx);

}  // namespace gx
