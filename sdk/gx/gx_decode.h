// The command decoder of the vertex stage.
#pragma once
#include <cstddef>

#include "sdk/gx/gx_regs.h"

namespace gx {

// Command decoder (gx_vertex.cpp): runs a stream of commands as recorded by GXBegin and the
// vertex writers. Returns false on a malformed stream.
bool DecodeCommands(const u8* data, size_t size);
void ResetVertexPipe();

}  // namespace gx
