// Shared set-up of the rendering tests: the console's memory laid out as start-up does it (the
// work block 2 and the display context's block 28), a fresh GX context on block 28 as gDC, and
// readers of the graphics library's recorded state and frame buffer; for textures, a disc folder
// the texture manager reads with the debug text kept.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "render/display/dc_ngcgx.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx.h"
#include "sdk/gx/gx_regs.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/pak_writer.h"

namespace rendertest {

constexpr int kContextBlock = TOOL_DISPLAY_BLOCK;

inline void InitMemoryOnce() {
    ToolInitDisplayMemory();
    OSHostSetGameThread(false);
}

// The graphics library's registers as the context left them.
inline const gx::Regs& Regs() { return gx::g_regs; }

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMemoryOnce();
        GXHostReset();
        GXHostSetThreads(1);
        GXSetCopyFilter(GX_FALSE, nullptr, GX_FALSE, nullptr);  // copies give the frame's pixels as drawn
        m_poDC = new DC_NgcGX;
        m_poDC->Init(reinterpret_cast<void*>(static_cast<intptr_t>(kContextBlock)));
        gDC = m_poDC;
        gPDDC = m_poDC;
    }
    void TearDown() override {
        delete m_poDC;
        gDC = nullptr;
        gPDDC = nullptr;
        GXHostSetThreads(0);
    }

    // Clears the frame buffer to the colour (and the far depth) through a display copy with clear.
    static void ClearEfb(GXColor c) {
        static std::vector<uint8_t> s_scratch(640 * 528 * 2);
        GXSetCopyClear(c, 0xFFFFFF);
        GXSetDispCopySrc(0, 0, 640, 528);
        GXSetDispCopyDst(640, 528);
        GXCopyDisp(s_scratch.data(), GX_TRUE);
    }

    // A pixel of the frame buffer as R, G, B, A.
    static std::vector<uint8_t> Pixel(int x, int y) {
        std::vector<uint8_t> p(4);
        GXHostReadEfb(x, y, 1, 1, p.data(), nullptr);
        return p;
    }

    static bool Near(const std::vector<uint8_t>& p, int r, int g, int b, int tol = 1) {
        return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
    }

    // A 2D pixel space over the frame buffer (y down, z 0 to -100), untextured, no depth test.
    void PixelSpace() {
        m_poDC->Viewport(0, 0, 640, 480);
        m_poDC->Scissor(0, 0, 640, 480);
        m_poDC->MatrixMode(E3D_MM_PROJECTION);
        m_poDC->Ortho(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, 100.0f);
        m_poDC->MatrixMode(E3D_MM_MODELVIEW);
        m_poDC->LoadIdentity();
        m_poDC->Disable(E3D_S_TEXTURE);
        m_poDC->Disable(E3D_S_DEPTH_TEST);
    }

    DC_NgcGX* m_poDC = nullptr;
};

// The vertices sent to the graphics library while the object lives, primitive by primitive, as
// its decoder fetched them (before any transform), with the projection in force for each.
class VertexLog {
public:
    struct Primitive {
        GXPrimitive type;
        std::vector<GXHostVertex> vertices;
        float projection[7];  // GXGetProjectionv: type, then six elements
    };

    VertexLog() { GXHostSetVertexObserver(Observe, this); }
    ~VertexLog() { GXHostSetVertexObserver(nullptr, nullptr); }
    VertexLog(const VertexLog&) = delete;
    VertexLog& operator=(const VertexLog&) = delete;

    std::vector<Primitive> primitives;
    // Every vertex of every primitive, in order.
    std::vector<GXHostVertex> Vertices() const {
        std::vector<GXHostVertex> all;
        for (const Primitive& p : primitives) all.insert(all.end(), p.vertices.begin(), p.vertices.end());
        return all;
    }
    // Each primitive's bounds in 640 x 480 screen pixels: {x0, y0, x1, y1}.
    std::vector<std::vector<float>> ScreenRects() const {
        std::vector<std::vector<float>> rects;
        for (const Primitive& p : primitives) {
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (const GXHostVertex& v : p.vertices) {
                const float x = (v.pos[0] + 1.0f) * 320.0f, y = (1.0f - v.pos[1]) * 240.0f;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
            rects.push_back({x0, y0, x1, y1});
        }
        return rects;
    }

private:
    static void Observe(void* ctx, GXPrimitive type, const GXHostVertex* v, int n) {
        Primitive p{type, std::vector<GXHostVertex>(v, v + n), {}};
        GXGetProjectionv(p.projection);
        static_cast<VertexLog*>(ctx)->primitives.push_back(p);
    }
};

// RenderTest with a disc: a temporary folder whose loose files and archives the archive manager
// reads, a fresh block 4 for the textures' memory (current while the test runs), the texture
// manager sharing textures in group 12 with TGA pictures not tried first, and the debug text
// (reports and warnings) collected in trace.
class TextureDiscTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (gpoMB[kBlock]) MemBlockEnd(kBlock, nullptr);
        MEMSys_ForceSuperBlock(1);
        ASSERT_TRUE(MemBlockInit(kBlock, 0x500000, nullptr, MEM_POLICY_LIST_FF, nullptr));
        MemBlockSet(kBlock);
        CPAKFileMgr::Init();
        CPAKFileMgr::m_iMemBlock = TOOL_ARCHIVE_BLOCK;
        CPAKFileMgr::m_bTryDiskFiles = true;
        Index();
        CTexMgr::m_bTextureSharing = true;
        CTexMgr::TryTGAFirst(false);
        CTexMgr::SetGroup(12);
        s_trace = &trace;
        ERR_SetDebugSink(TraceSink);
    }
    void TearDown() override {
        CTexMgr::m_bTextureSharing = true;
        CTexMgr::Invalidate(-1);
        ERR_SetDebugSink(nullptr);
        s_trace = nullptr;
        CPAKFileMgr::Init();
        CPAKFileMgr::m_bTryDiskFiles = false;
        MemBlockSet(1);
        RenderTest::TearDown();
    }
    void Index() {
        std::string error;
        ASSERT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
    }
    // A loose file; a copy the archive manager kept of an earlier file of that name is dropped.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        disc.Write(name, std::string(bytes.begin(), bytes.end()));
        CPAKFileMgr::DeleteFile(name.c_str());
        Index();
    }
    void Archive(const std::string& name, const std::vector<PakEntry>& files) {
        std::string error;
        ASSERT_TRUE(WritePakFile(disc / name, files, PakOptions(), error)) << error;
        Index();
        ASSERT_TRUE(CPAKFileMgr::AddPAKFile(name.c_str()));
    }

    static constexpr int kBlock = 4;
    TempDir disc;
    std::string trace;

private:
    static inline std::string* s_trace = nullptr;
    static void TraceSink(const char* text) { s_trace->append(text); }
};

}  // namespace rendertest
