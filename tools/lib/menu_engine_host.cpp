#include "tools/lib/menu_engine_host.h"

#include "foundation/memblock.h"
#include "foundation/pakfile.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/memorycorvane.h"
#include "menu_engine/document/action.h"
#include "render/texture/manager/texmgr.h"
#include "tools/lib/menu_property_action.h"
#include "tools/lib/texture_tool.h"

namespace {

// Room for the front end's packages and a font's 512-pixel pages as they load.
constexpr int kEngineBlockSize = 0xC00000;

}  // namespace

bool ToolMenuEngine::Start(const std::string& disc, std::string& error) {
    // Before anything of the running engine's memory is touched.
    if (sorvo::Engine::S()) {
        error = "a menu engine is already running";
        return false;
    }
    if (!ToolMountTextureDisc(disc, error)) return false;
    if (!gpoMB[kiEngineBlock]) {
        const int savedForce = MEMSys_giForceSuperBlock;
        MEMSys_ForceSuperBlock(1);
        MemBlockInit(kiEngineBlock, kEngineBlockSize, "SORVO", MEM_POLICY_LIST_FF, nullptr);
        MEMSys_ForceSuperBlock(savedForce);
    }
    MemBlockSet(kiEngineBlock);
    sorvo::InitializeSorvoMemory(kiEngineBlock);
    const sorvo::ClientFactoryCorvane oClient;  // used by Initialize only
    m_engine = new sorvo::EngineCorvane(&oClient);
    sorvo::Engine::CreateSingleton(m_engine);  // and initialises it
    if (sorvo::ActionServer* poActions = sorvo::ActionServer::S())
        poActions->RegisterAction(ToolSetPropertyAction::kName, &ToolSetPropertyAction::CreateObject);
    if (sorvo::DisplayStack* poDisplay = sorvo::DisplayStack::S()) poDisplay->SetDisplaySize(640, 480);
    return true;
}

ToolMenuEngine::~ToolMenuEngine() {
    if (m_engine) sorvo::Engine::DeleteSingleton();
}

void ToolMenuEngine::ReleaseBlock() {
    if (!gpoMB[kiEngineBlock]) return;
    // The pages' textures and the files the engine read live in the block.
    const bool sharing = CTexMgr::m_bTextureSharing;
    CTexMgr::m_bTextureSharing = true;
    CTexMgr::Invalidate(-1);
    CTexMgr::m_bTextureSharing = sharing;
    CPAKFileMgr::Invalidate(kiEngineBlock);
    if (MemBlockGet() == kiEngineBlock) MemBlockSet(1);
    MemBlockEnd(kiEngineBlock, nullptr);
    // The engine's allocations have no block left to go to.
    if (sorvo::g_pfnSorvoAlloc == sorvo::CallBackSorvoMalloc && sorvo::guiSorvoMemBlock == kiEngineBlock) {
        sorvo::g_pfnSorvoAlloc = sorvo::DummyMalloc;
        sorvo::g_pfnSorvoFree = sorvo::DummyFree;
    }
}
