// A menu host whose engine could not be made (its memory block too small): the set-up stops
// there with a notice, and every entry point does nothing instead of reaching a null engine.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "menu_engine/core/memory.h"
#include "menus/rendertotex.h"
#include "menus/sorvomanager.h"
#include "render/display/displaycontext.h"
#include "tests/render/render_support.h"

namespace menuhost_noengine_test {

namespace {

using SorvoCorvane::SorvoManager;

constexpr int kTinyBlock = 29;

std::string g_notices;

// With a display context, so that the bake would draw if it reached the engine.
class HostWithoutEngine : public rendertest::RenderTest {};

TEST_F(HostWithoutEngine, StaysWithoutOneAndEveryEntryPointDoesNothing) {
    const sorvo::AllocFunction savedAlloc = sorvo::g_pfnSorvoAlloc;
    const sorvo::FreeFunction savedFree = sorvo::g_pfnSorvoFree;
    const TErrorCallback savedCallback = gErrorCallback;
    gErrorCallback = [](char*) {};
    ERR_SetNoticeSink([](const char* line) { g_notices += line; });
    const int previous = MemBlockGet();
    if (gpoMB[kTinyBlock]) MemBlockEnd(kTinyBlock, nullptr);
    MEMSys_ForceSuperBlock(1);
    ASSERT_NE(MemBlockInit(kTinyBlock, 0x40, "TINY", MEM_POLICY_LIST_FF, nullptr), 0);
    MEMSys_ForceSuperBlock(-1);

    SorvoManager::CreateSingleton(new SorvoManager);
    SorvoManager& host = *SorvoManager::GetSingleton();
    host.Initialize(kTinyBlock, "data\\menus\\common\\");
    EXPECT_EQ(host.poGetEngine(), nullptr);
    EXPECT_EQ(host.poGetPackageLoader(), nullptr);
    EXPECT_NE(g_notices.find("no memory for the menu engine"), std::string::npos) << g_notices;

    host.Update(16);
    host.UpdateInput(16);
    host.RenderTT(E3D_Color(0.0f, 0.0f, 0.0f, 0.0f));
    host.PushPage(nullptr, false, 0);
    host.PopPage(false, 0, false);
    EXPECT_EQ(SorvoManager::OnPushPop(nullptr, false, 0), 0);
    CRenderToTexMgr::Update(0.0165f);
    host.Release();
    EXPECT_EQ(host.poGetEngine(), nullptr);
    SorvoManager::DestroySingleton();
    EXPECT_EQ(SorvoManager::GetSingleton(), nullptr);

    MemBlockSet(previous);
    std::string().swap(g_notices);  // noted with the small block selected
    MemBlockEnd(kTinyBlock, nullptr);
    ERR_SetNoticeSink(nullptr);
    gErrorCallback = savedCallback;
    sorvo::g_pfnSorvoAlloc = savedAlloc;
    sorvo::g_pfnSorvoFree = savedFree;
}

}  // namespace

}  // namespace menuhost_noengine_test
