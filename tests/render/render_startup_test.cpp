// The display context as start-up makes it: the persistent data create it in the persistent
// block, it allocates in the display context's own block of 1 MB, and a frame through it reaches
// the screen cleared to the clear colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/main.h"
#include "app/persistant.h"
#include "foundation/memblock.h"
#include "platform/rvl_screen.h"
#include "platform/rvl_system.h"
#include "render/display/dc_ngcgx.h"
#include "sdk/dvd/dvd.h"
#include "sdk/host/display.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "tests/support/test_support.h"
#include "tools/lib/pak_writer.h"
#include "tools/lib/save_messages.h"

namespace {

TEST(RenderStartup, PersistentDataCreateTheContextAndAFrameShowsCleared) {
    // The start-up steps up to the persistent data, as the program's main makes them.
    OSHostSetFixedStep(true);
    MAIN_InitConsole();
    MEMSys_ForceSuperBlock(0);
    ASSERT_EQ(MemBlockInit(2, 0x14CCCC, nullptr, MEM_POLICY_LIFO, nullptr), 1);
    MEMSys_ForceSuperBlock(1);
    ASSERT_EQ(MemBlockInit(28, 0x100000, "DISPLAY_CONTEXT_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr), 1);
    // The save system needs its messages on the disc.
    TempDir disc;
    disc.Write(SaveMessageFilePath(RVL_Messages::eGetLanguage()), SaveMessageFileText(RVL_Messages::eGetLanguage()));
    // And the base archive, which start-up cannot go on without.
    std::string error;
    ASSERT_TRUE(WritePakFile(disc / "data/pak0.pak", {{"data/others/readme.txt", {'x'}}}, PakOptions(), error)) << error;
    ASSERT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
    OSHostSetGameThread(true);
    CPersistant::Init(28, nullptr);
    OSHostSetGameThread(false);

    ASSERT_NE(gDC, nullptr);
    EXPECT_EQ(gDC, static_cast<E3D_CDisplayContext*>(gPDDC));
    EXPECT_EQ(MemGetPointerBlock(gPDDC), 1);
    EXPECT_EQ(gPDDC->iMemBlock(), 28);
    EXPECT_EQ(MemGetPointerBlock(gPDDC->pfPositions()), 28);
    EXPECT_EQ(MemGetPointerBlock(gDC->poGetTextureDesc(0)), 28);
    EXPECT_EQ(gDC->iTextureGroup(), 8);
    // The pools and buffers leave room in the block for the buffers to grow.
    EXPECT_GT(MemBlockFree(28), 0x10000u);

    EXPECT_EQ(MemBlockGet(), 1);

    // A frame: reset, a clear colour, the swap; the next frame shows that colour everywhere.
    gDC->ResetContext();
    gDC->ClearColor(E3D_Color(1.0f, 0.5f, 0.0f, 1.0f));
    gDC->SwapBuffers();
    gDC->ResetContext();
    gDC->SwapBuffers();
    VIWaitForRetrace();
    ASSERT_NE(VIGetCurrentFrameBuffer(), nullptr);
    std::vector<uint8_t> rgba(640 * 480 * 4);
    HostYuyvToRgba(static_cast<const uint8_t*>(VIGetCurrentFrameBuffer()), 640, 480, rgba.data());
    int off = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        if (rgba[i] < 247 || rgba[i + 1] < 120 || rgba[i + 1] > 135 || rgba[i + 2] > 8) ++off;
    EXPECT_EQ(off, 0);
}

}  // namespace
