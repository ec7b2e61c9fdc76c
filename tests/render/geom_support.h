// Shared by the geometry and scene-manager tests: the primitive stream a geometry sends, read back
// from its display list or recorded around an immediate draw, and small geometry made in the
// current block.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/display/gcndl.h"
#include "render/geometry/simple.h"
#include "sdk/gx/gx.h"

namespace geomtest {

struct Primitive {
    int type;    // GX primitive (0x90 triangles, 0x98 strip)
    int format;  // vertex format
    std::vector<std::vector<uint16_t>> vertices;  // the indices sent for each vertex
};

// Primitives of a stream of GXBegin headers and 16-bit indices, `attributes` indices a vertex.
inline std::vector<Primitive> ReadStream(const uint8_t* data, size_t size, int attributes) {
    std::vector<Primitive> out;
    size_t i = 0;
    while (i < size) {
        const uint8_t op = data[i++];
        if (op == 0) continue;  // padding
        if (i + 2 > size) break;
        Primitive p{op & 0xF8, op & 7, {}};
        const int count = (data[i] << 8) | data[i + 1];
        i += 2;
        for (int v = 0; v < count && i + 2 * attributes <= size; ++v) {
            std::vector<uint16_t> indices;
            for (int a = 0; a < attributes; ++a, i += 2) indices.push_back(static_cast<uint16_t>((data[i] << 8) | data[i + 1]));
            p.vertices.push_back(indices);
        }
        out.push_back(p);
    }
    return out;
}

// What an immediate draw sends, recorded as a display list.
inline std::vector<Primitive> ImmediateStream(GEOM_Simple& g, int attributes) {
    static std::vector<uint8_t> s_buffer(1 << 20);
    GXBeginDisplayList(s_buffer.data(), static_cast<u32>(s_buffer.size()));
    g.Render_NotCompiled();
    const u32 size = GXEndDisplayList();
    return ReadStream(s_buffer.data(), size, attributes);
}

// What the geometry's display list holds.
inline std::vector<Primitive> CompiledStream(const GEOM_Simple& g, int attributes) {
    if (g.m_iDisplayList < 0) return {};
    const GCNDL& list = g_oGCNDL[g.m_iDisplayList];
    return ReadStream(list.m_pucData, list.m_uiSize, attributes);
}

}  // namespace geomtest
