// The host's bake, call by call: the page stack drawn once into the colour target over the
// background with the plain swap table and the second alpha pass off, then once into the alpha
// target with the swap table that routes alpha into every channel and the second pass on; both
// given back afterwards, no target left baking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/rendercorvane.h"
#include "menu_engine/document/handler.h"
#include "menus/sorvomanager.h"
#include "render/material/mattexunit.h"
#include "render/texture/manager/texmgr.h"
#include "tests/render/render_support.h"
#include "foundation/memblock.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/tool_display.h"

namespace {

using SorvoCorvane::SorvoManager;

std::vector<std::string> g_draws;

// Notes, as the page starts to draw, which target bakes, the second pass and the swap tables of
// stage 0.
class NotingHandler : public sorvo::AreaHandler {
public:
    explicit NotingHandler(const SorvoManager& host) : AreaHandler(true), m_host(host) {}
    bool OnPreDraw(sorvo::Area&) override {
        const gx::Regs& regs = rendertest::Regs();
        std::string line = m_host.m_poColorRTT->bIsLocked() ? "colour" : m_host.m_poAlphaRTT->bIsLocked() ? "alpha" : "none";
        line += sorvo::RenderCorvane::IsSecondPassAlphaEnabled() ? " second" : " first";
        line += " swap " + std::to_string(regs.tev[0].rasSwap) + std::to_string(regs.tev[0].texSwap);
        line += " table2 ";
        for (int c = 0; c < 4; ++c) line += std::to_string(regs.swapTable[2][c]);
        g_draws.push_back(line);
        return false;
    }

private:
    const SorvoManager& m_host;
};

constexpr int kTargetBlock = 26;

// The render targets stay registered with the texture manager while their images live in the
// display: as a phase's end does, their entries go, then their block and the engine's, after the
// engine and before the display.
struct BlocksLetGo {
    ~BlocksLetGo() {
        std::vector<std::string>().swap(g_draws);  // noted with the engine's block selected
        CTexMgr::m_bTextureSharing = true;
        CTexMgr::Invalidate(-1);
        if (gpoMB[kTargetBlock]) MemBlockEnd(kTargetBlock, nullptr);
        ToolMenuEngine::ReleaseBlock();
    }
};

TEST(BakeOrder, ThePagesAreDrawnIntoTheColourThenTheAlphaTargetWithTheirOwnSettings) {
    TempDir disc;
    menuwriter::PackageWriter writer("Bake");
    writer.AddArea("P", "Page");
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Write(bytes, error)) << error;
    disc.Write("Bake.mgb", std::string(bytes.begin(), bytes.end()));
    ToolDisplay display;
    BlocksLetGo blocks;
    ToolMenuEngine engine;
    ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
    sorvo::FileNameStd name;
    name.SetIdentifier("Bake.mgb");
    sorvo::loadpackageerrors::LoadErrorId code = sorvo::loadpackageerrors::SUCCESS;
    sorvo::Package* package = engine.Engine()->LoadPackage(&name, code);
    ASSERT_NE(package, nullptr);
    sorvo::Page* page = sorvo::cast<sorvo::Page>(package->FindArea(sorvo::Id::Hash("P")));
    ASSERT_NE(page, nullptr);

    SorvoManager* host = new SorvoManager;
    host->m_poEngine = engine.Engine();
    host->m_iMemBlock = ToolMenuEngine::kiEngineBlock;
    SorvoManager::CreateSingleton(host);
    if (!gpoMB[kTargetBlock]) {
        MEMSys_ForceSuperBlock(0);
        ASSERT_NE(MemBlockInit(kTargetBlock, 0x400000, "TARGETS", MEM_POLICY_LIST_FF, nullptr), 0);
        MEMSys_ForceSuperBlock(-1);
    }
    {
        CMemBlockScope block(kTargetBlock);
        host->InitRenderTargets();
    }
    ASSERT_TRUE(host->m_poColorRTT->bIsValid());
    ASSERT_TRUE(host->m_poAlphaRTT->bIsValid());
    page->PushAreaHandler(sorvo::RefPtr<sorvo::Handler>(new NotingHandler(*host)));
    host->PushPage(page, false, 0);
    g_draws.clear();
    host->RenderTT(E3D_Color(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(g_draws.size(), 2u);
    EXPECT_EQ(g_draws[0].substr(0, 20), "colour first swap 00");
    EXPECT_EQ(g_draws[1], "alpha second swap 22 table2 3333");
    EXPECT_FALSE(host->m_poColorRTT->bIsLocked());
    EXPECT_FALSE(host->m_poAlphaRTT->bIsLocked());
    EXPECT_FALSE(sorvo::RenderCorvane::IsSecondPassAlphaEnabled());
    EXPECT_EQ(rendertest::Regs().tev[0].rasSwap, 0);
    EXPECT_EQ(rendertest::Regs().tev[0].texSwap, 0);
    host->m_poEngine = nullptr;  // the tool's engine goes with it
    SorvoManager::DestroySingleton();
}

}  // namespace
