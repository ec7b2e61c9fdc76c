/*
 * Starts and stops the engine's singletons and loads and unloads menu packages in between. A load
 * goes through ReadPackage, which builds a package from a binary file and appends it to the root,
 * and then LoadPackage, which logs the result, registers the generic objects and runs two visits
 * over the package. An unload withdraws the package from the page stack, the servers and the root
 * before deleting it. The order of packages in the root matters, because later ones may link into
 * earlier ones.
 */
#include "menu_engine/core/engine.h"

#include <cstdio>

#include "foundation/error.h"
#include "menu_engine/core/clientfactory.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/factory.h"
#include "menu_engine/core/fontserver.h"
#include "menu_engine/core/keymapper.h"
#include "menu_engine/core/materialmanager.h"
#include "menu_engine/core/matrixstack.h"
#include "menu_engine/core/memorypool.h"
#include "menu_engine/core/objecttype.h"
#include "menu_engine/core/reflectionmanager.h"
#include "menu_engine/core/render.h"
#include "menu_engine/core/stringserver.h"
#include "menu_engine/core/trait.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/duplicateareamanager.h"
#include "menu_engine/document/genericobject.h"
#include "menu_engine/loading/postloadvisitor.h"
#include "menu_engine/loading/readers.h"
#include "menu_engine/states/interpolator.h"
#include "menu_engine/states/timingstrategymanager.h"

namespace sorvo {

namespace loadpackageerrors {

const char* GetText(int iError) {
    static const char* const kaszTexts[] = {
        "Success",        "Out of memory",   "Open file failed",      "XML syntax error",
        "Invalid header", "Invalid version", "Invalid binary format", "XML support disabled",
    };
    // The table covers codes 0 to 7; other values, negative ones included, get the fallback text,
    // so a new code needs both an entry and a larger bound.
    return iError >= 0 && iError < 8 ? kaszTexts[iError] : "Unknown error";
}

}  // namespace loadpackageerrors

using namespace loadpackageerrors;

Engine::Engine(const ClientFactory* poClientFactory) : m_oPageStack(true, true), m_poClientFactory(poClientFactory) {}

Engine::~Engine() {
    // Packages go first, while the servers that DestroyPackage unregisters their tables from still
    // exist. An engine that never completed Initialize skips both shutdowns.
    UnloadAllPackages();
    if (!m_bInitialized) return;
    ShutdownClientEngine();
    ShutdownCoreEngine();
}

bool Engine::CreateSingleton(Engine* poEngine) {
    if (Engine* poRunning = S()) {
        // Starting the running engine again succeeds without effect. A different one is refused
        // and not deleted here.
        if (poRunning == poEngine) return true;
        ERR_Notice("Menu engine: an engine is already running; the second one is not started");
        return false;
    }
    Singleton<Engine>::CreateSingleton(poEngine);
    return poEngine != nullptr;
}

void Engine::Initialize() {
    InitializeCoreEngine();
    InitializeClientEngine(m_poClientFactory);
    m_poClientFactory = nullptr;
    m_bInitialized = true;
}

void Engine::InitializeCoreEngine() {
    // The pools and the type and property registries come up before the singletons, and
    // ShutdownCoreEngine takes them down last, in reverse order.
    MemoryPoolManager::Initialize();
    objecttypemanager::Initialize();
    reflectionmanager::InitializeProperties();
    DisplayStack::CreateSingleton(new DisplayStack);
    TimingStrategyManager::CreateSingleton(new TimingStrategyManager);
    StringServer::CreateSingleton(new StringServer);
    GenericObjectServer::CreateSingleton(new GenericObjectServer);
    DuplicateAreaManager::CreateSingleton(new DuplicateAreaManager);
    MaterialManager::CreateSingleton(new MaterialManager);
    PointerManager::CreateSingleton(new PointerManager);
    ActionServer* poActions = new ActionServer;
    ActionServer::CreateSingleton(poActions);
    if (poActions) poActions->RegisterStandardActions();
}

void Engine::InitializeClientEngine(const ClientFactory* poClientFactory) {
    Factory* poFactory = nullptr;
    Render* poRender = nullptr;
    MatrixStack* poMatrixStack = nullptr;
    KeyMapper* poKeyMapper = nullptr;
    // Without a client factory the four pointers stay null and are handed on as null.
    if (poClientFactory) poClientFactory->MakeSingletons(poFactory, poRender, poMatrixStack, poKeyMapper);
    Factory::CreateSingleton(poFactory);
    Render::CreateSingleton(poRender);
    MatrixStack::CreateSingleton(poMatrixStack);
    Interpolator::CreateSingleton(new Interpolator);
    FontServer::CreateSingleton(new FontServer);
    KeyMapper::CreateSingleton(poKeyMapper);
}

void Engine::ShutdownClientEngine() {
    // Exact reverse of the order in InitializeClientEngine, so the factory, made first, goes last.
    KeyMapper::DeleteSingleton();
    FontServer::DeleteSingleton();
    Interpolator::DeleteSingleton();
    MatrixStack::DeleteSingleton();
    Render::DeleteSingleton();
    Factory::DeleteSingleton();
}

void Engine::ShutdownCoreEngine() {
    ActionServer::DeleteSingleton();
    DuplicateAreaManager::DeleteSingleton();
    GenericObjectServer::DeleteSingleton();
    DisplayStack::DeleteSingleton();
    TimingStrategyManager::DeleteSingleton();
    StringServer::DeleteSingleton();
    MaterialManager::DeleteSingleton();
    PointerManager::DeleteSingleton();
    reflectionmanager::UnInitializeProperties();
    objecttypemanager::UnInitialize();
    MemoryPoolManager::UnInitialize();
}

Package* Engine::LoadPackage(const FileName* poBase, const char* szName, LoadErrorId& reError) {
    Factory* poFactory = Factory::S();
    FileName* poFile = poFactory ? poFactory->MakeFileName(FILECATEGORY_PACKAGE) : nullptr;
    if (!poFile) {
        reError = OUT_OF_MEMORY;
        return nullptr;
    }
    poFile->SetIdentifier(poBase, szName);
    Package* poPackage = LoadPackage(poBase, poFile, reError);
    // The file name belongs to this call and must outlive the load, whose log line reads it.
    delete poFile;
    return poPackage;
}

Package* Engine::LoadPackage(const FileName* poFile, LoadErrorId& reError) { return LoadPackage(poFile, poFile, reError); }

Package* Engine::ReadPackage(const FileName* poBase, const FileName* poFile, LoadErrorId& reError) {
    // Results of the previous load are cleared first, so an early return leaves no old fault,
    // count or action list behind.
    m_szLastFaultReason = "";
    m_uiLastFaultOffset = 0;
    m_uiLastUnresolved = 0;
    m_uiLastInvalid = 0;
    Vector<Id>().swap(m_oLastUnregisteredActions);
    Factory* poFactory = Factory::S();
    Package* poPackage = poFactory ? poFactory->MakePackage() : nullptr;
    if (!poPackage) {
        // Nothing was made: out of memory, not whatever code the caller held.
        reError = OUT_OF_MEMORY;
        return nullptr;
    }
    poPackage->SetFileName(poFile->GetIdentifier());
    // MGM files are turned away before a reader is made, and the package made for them is deleted
    // again.
    if (poFile->GetFileType() == FILETYPE_MGM) {
        reError = XML_SUPPORT_DISABLED;
        delete poPackage;
        return nullptr;
    }
    BinaryLoadVisitor* poReader = poFactory->MakeBinaryLoadVisitor(poPackage, poBase);
    if (!poReader) {
        reError = OUT_OF_MEMORY;
        delete poPackage;
        return nullptr;
    }
    reError = static_cast<LoadErrorId>(poReader->Open(poFile));
    if (reError == SUCCESS) {
        // The visit needs a file that opened without error. The error is fetched again after
        // Close, replacing the result of Open.
        poPackage->Accept(*poReader);
        poReader->Close();
        reError = static_cast<LoadErrorId>(poReader->GetError());
    }
    // Fetched before the reader is deleted, on success and failure alike, for the log line in
    // LoadPackage.
    m_szLastFaultReason = poReader->GetFaultReason();
    m_uiLastFaultOffset = poReader->GetFaultOffset();
    if (reError != SUCCESS) {
        // The string server must not keep the table of a package about to be deleted. The package
        // is not in the root yet, so nothing has to be removed there.
        if (poPackage->GetStringTable() && StringServer::S())
            StringServer::S()->UnRegisterStringTable(poPackage->GetStringTable());
        delete poReader;
        delete poPackage;
        return nullptr;
    }
    HandleLoadingErrors(*poReader);
    m_uiLastUnresolved = poReader->GetUnresolvedCount();
    m_uiLastInvalid = poReader->GetInvalidCount();
    m_oLastUnregisteredActions = poReader->GetUnregisteredActions();
    delete poReader;
    // Appending comes last, so a package that failed to read never enters the root. Packages stand
    // there in load order, which UnloadAllPackages relies on.
    m_oRoot.AppendPackage(poPackage);
    return poPackage;
}

Package* Engine::LoadPackage(const FileName* poBase, const FileName* poFile, LoadErrorId& reError) {
    Package* poPackage = ReadPackage(poBase, poFile, reError);
    char szFault[160] = "";
    if (*m_szLastFaultReason)
        std::snprintf(szFault, sizeof szFault, ", %s at offset %u", m_szLastFaultReason, m_uiLastFaultOffset);
    scr_printf("Menu package %s: %s (%d), unresolved %u, invalid %u%s\n", poFile->GetIdentifier().c_str(),
               loadpackageerrors::GetText(reError), static_cast<int>(reError), m_uiLastUnresolved, m_uiLastInvalid,
               szFault);
    if (!poPackage) return nullptr;
    // A package without a display size of its own leaves the display stack as it is.
    DisplayStack* poDisplay = DisplayStack::S();
    if (poDisplay && poPackage->GetDisplayWidth() > 0 && poPackage->GetDisplayHeight() > 0)
        poDisplay->SetDisplaySize(poPackage->GetDisplayWidth(), poPackage->GetDisplayHeight());
    if (poPackage->GetGenericObjectTable() && GenericObjectServer::S())
        GenericObjectServer::S()->RegisterGenericObjectTable(poPackage->GetGenericObjectTable());
    // Two complete visits: the one with true ends before the one with false begins, so the two
    // must not be merged into a single pass.
    PostLoadVisitor oInitialize(true);
    poPackage->Accept(oInitialize);
    PostLoadVisitor oPostLoading(false);
    poPackage->Accept(oPostLoading);
    reError = SUCCESS;
    return poPackage;
}

namespace {

// How notices name a package: its file, else its Id.
BasicString<char> PackageName(const Package* poPackage) {
    const FileName* poFile = poPackage->GetFileName();
    if (poFile && !poFile->GetIdentifier().empty()) return poFile->GetIdentifier();
    char szId[16];
    // An Id value of 26 gives 0x0000001A, which takes 11 of the 16 bytes with its closing null.
    std::snprintf(szId, sizeof szId, "0x%08X", poPackage->GetId().GetValue());
    return BasicString<char>(szId);
}

}  // namespace

bool Engine::UnloadPackage(Package*& rpoPackage) {
    if (!rpoPackage) return false;
    // A copy of a pointer to a package unloaded already: nothing of it may be read.
    if (m_oRoot.FindPackageIndex(rpoPackage) < 0) {
        ERR_Notice("A menu package that is not loaded is not unloaded");
        return false;
    }
    // If A is loaded and then B, which links into A, A is refused until B has been unloaded.
    if (const Package* poDependent = m_oRoot.FindLaterDependent(rpoPackage)) {
        ERR_Notice("Menu package %s is not unloaded: %s, loaded after it, links into it",
                   PackageName(rpoPackage).c_str(), PackageName(poDependent).c_str());
        return false;
    }
    DestroyPackage(rpoPackage);
    return true;
}

void Engine::DestroyPackage(Package*& rpoPackage) {
    // The page stack, servers and root let go of the package while it can still be read, since its
    // tables are fetched from it. The delete comes after that, and the caller's pointer ends as
    // null.
    m_oPageStack.RemovePagesOf(rpoPackage);
    if (rpoPackage->GetStringTable() && StringServer::S())
        StringServer::S()->UnRegisterStringTable(rpoPackage->GetStringTable());
    if (rpoPackage->GetGenericObjectTable() && GenericObjectServer::S())
        GenericObjectServer::S()->UnRegisterGenericObjectTable(rpoPackage->GetGenericObjectTable());
    if (DuplicateAreaManager::S()) DuplicateAreaManager::S()->RemoveDuplicatedAreas(rpoPackage);
    m_oRoot.RemovePackage(rpoPackage);
    delete rpoPackage;
    rpoPackage = nullptr;
}

void Engine::UnloadAllPackages() {
    // Last first: whatever links into a package was loaded after it and is gone already.
    while (m_oRoot.GetNbPackages() > 0) {
        // DestroyPackage is called directly, without the dependency check. It nulls just this
        // local copy; the loop ends because RemovePackage shortens the list, so three packages go
        // as index 2, 1, 0.
        Package* poLast = m_oRoot.GetPackage(m_oRoot.GetNbPackages() - 1);
        DestroyPackage(poLast);
    }
}

Package* Engine::GetLoadedPackage(const BasicString<char>& name) const { return m_oRoot.FindPackage(name); }

}  // namespace sorvo
