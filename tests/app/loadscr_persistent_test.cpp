// The persistent data on the demo disc: CPersistant::Init makes raster text, the global font,
// the command bindings and the loading screen's tips, font and sprite, all in the persistent
// block 1, and block 5 for the screens; the timeline gets the dictionaries and the global font.
#include <gtest/gtest.h>

#include <string>

#include "app/loadscr.h"
#include "app/main.h"
#include "app/persistant.h"
#include "foundation/cmdbinder.h"
#include "foundation/memblock.h"
#include "render/display/dc_ngcgx.h"
#include "render/text/rasterfont.h"
#include "render/texture/manager/texmgr.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "tests/support/test_support.h"
#include "workout/timeline.h"

namespace {

TEST(LoadScrPersistent, InitMakesEverythingInThePersistentBlock) {
    OSHostSetFixedStep(true);
    MAIN_InitConsole();
    MEMSys_ForceSuperBlock(0);
    ASSERT_EQ(MemBlockInit(2, 0x14CCCC, nullptr, MEM_POLICY_LIFO, nullptr), 1);
    MEMSys_ForceSuperBlock(1);
    ASSERT_EQ(MemBlockInit(28, 0x100000, "DISPLAY_CONTEXT_MEMORY_BLOCK", MEM_POLICY_LIST_FF, nullptr), 1);
    TempDir disc;
    ASSERT_TRUE(CopyDemoDisc(disc.Path()));
    std::string error;
    ASSERT_TRUE(DVDHostSetRoot(disc.Path(), error)) << error;
    OSHostSetGameThread(true);
    CPersistant::Init(28, nullptr);
    OSHostSetGameThread(false);

    EXPECT_EQ(MemBlockGet(), 1);
    EXPECT_TRUE(CTexMgr::m_bTextureSharing);
    // Raster text on the default font; the global font with linear filters.
    EXPECT_EQ(RASTER_poGetCurrentRasterFont(), &goRasterFont);
    ASSERT_NE(goRasterFont.m_poTexture, nullptr);
    ASSERT_NE(goGlobalFont.m_poTexture, nullptr);
    EXPECT_EQ(goGlobalFont.m_poTexture->m_eMinFilter, E3D_MINF_LINEAR);
    EXPECT_EQ(goGlobalFont.m_poTexture->m_eMagFilter, E3D_MAGF_LINEAR);
    EXPECT_GT(goCmdBinder.m_aoBindings.iGetNbElem(), 0);
    // The timeline's sentences and names' font, handed down to the workout.
    EXPECT_EQ(CTimeline::ms_poDictionary, &goDictionary);
    EXPECT_EQ(CTimeline::ms_poExerDictionary, &goExerDictionary);
    EXPECT_EQ(CTimeline::ms_poNameFont, &goGlobalFont);
    // The loading screen's resources.
    ASSERT_NE(CLoadScr::m_poTipLst, nullptr);
    ASSERT_EQ(CLoadScr::m_poTipLst->iGetNbTips(), 10);
    ASSERT_NE(CLoadScr::m_poFont, nullptr);
    ASSERT_NE(CLoadScr::m_poFont->m_poTexture, nullptr);
    ASSERT_NE(CLoadScr::m_poAnimation, nullptr);
    EXPECT_EQ(CLoadScr::m_poAnimation->m_eMinFilter, E3D_MINF_LINEAR);
    EXPECT_FALSE(CLoadScr::m_bWait);
    EXPECT_EQ(CLoadScr::m_iState, CLoadScr::STATE_NONE);
    ASSERT_NE(gpoMB[5], nullptr);
    EXPECT_STREQ(MemBlockName(5), "LOADSCR_MEMORY_BLOCK");

    // All of it in block 1.
    for (const void* p : {static_cast<const void*>(gPDDC), static_cast<const void*>(goRasterFont.m_poTexture),
                          static_cast<const void*>(goGlobalFont.m_poTexture),
                          static_cast<const void*>(CLoadScr::m_poTipLst), static_cast<const void*>(CLoadScr::m_poFont),
                          static_cast<const void*>(CLoadScr::m_poAnimation),
                          static_cast<const void*>(CLoadScr::m_poTipLst->szGetTip(9))})
        EXPECT_EQ(MemGetPointerBlock(p), 1);
}

}  // namespace
