// The menu engine's root object: the page stack, the loaded packages, and the start and end of
// the engine's services.
//
// Start-up (Initialize): the core first (object pools, type registry, property table, then the
// singletons display stack, timing strategies, strings, generic objects, duplicate areas,
// materials, pointers and actions with the standard actions registered), then the platform's
// products from the client factory (factory, renderer, matrix stack), the interpolator and the
// font server, and last the key mapper. The destructor unloads every package first and takes the
// services down in the reverse groups; a second engine in the same run repeats it all.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/singleton.h"
#include "menu_engine/document/package.h"

namespace sorvo {

class BaseLoadVisitor;
class ClientFactory;
class FileName;

namespace loadpackageerrors {

// The result of every load.
enum LoadErrorId : int {
    SUCCESS = 0,
    OUT_OF_MEMORY = 1,        // no package or package reader could be made
    OPEN_FILE_FAILED = 2,     // no such file
    XML_SYNTAX_ERROR = 3,     // the text form's; never given, as the text form is refused
    INVALID_HEADER = 4,       // wrong magic
    INVALID_VERSION = 5,      // wrong version
    INVALID_BINARY_FORMAT = 6,  // wrong format marker
    XML_SUPPORT_DISABLED = 7,  // a text package ("mgm")
};

// The engine's text of the code ("Success", "Out of memory", ...); "Unknown error" outside 0 to 7.
const char* GetText(int iError);

}  // namespace loadpackageerrors

class Viewport;

class Engine : public Singleton<Engine> {
    SORVO_HEAP_ALLOCATED
public:
    // Keeps the client factory (not owned) for Initialize. The host registers the engine as the
    // singleton afterwards.
    explicit Engine(const ClientFactory* poClientFactory = nullptr);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() override;
    // Starts the core, then the client side; the client factory is forgotten afterwards.
    void Initialize() override;
    // Registers the engine as the singleton and starts it. While another engine runs, the
    // running one stays whole (its services are not replaced), a notice says so and the answer
    // is false: the caller keeps the engine it made, which never started, and deletes it.
    static bool CreateSingleton(Engine* poEngine);

    // The package of the name relative to the base file.
    virtual Package* LoadPackage(const FileName* poBase, const char* szName, loadpackageerrors::LoadErrorId& reError);
    // The package file, with dependent files taken relative to the base; null on failure with
    // the code in reError, and nothing of the failed load is left.
    virtual Package* LoadPackage(const FileName* poBase, const FileName* poFile,
                                 loadpackageerrors::LoadErrorId& reError);
    virtual Package* LoadPackage(const FileName* poFile, loadpackageerrors::LoadErrorId& reError);
    // Unloads and destroys the package, first taking its pages off the page stack (silently); the
    // caller's pointer becomes null. A package that a package loaded after it links into is not
    // unloaded: a notice names both, nothing changes and the answer is false. A pointer to no
    // loaded package (one unloaded through another copy) gets a notice and false.
    virtual bool UnloadPackage(Package*& rpoPackage);
    // From the last loaded to the first, which always succeeds.
    virtual void UnloadAllPackages();
    virtual void SetViewport(Viewport* poViewport) { (void)poViewport; }
    virtual void* GetViewport() const { return nullptr; }

    // The loaded package whose Id is the hash of the name; null when none.
    Package* GetLoadedPackage(const BasicString<char>& name) const;
    EngineRoot& GetRootObject() { return m_oRoot; }
    const EngineRoot& GetRootObject() const { return m_oRoot; }
    PageStack& GetPageStack() { return m_oPageStack; }
    // Called after every successful read; nothing to do.
    virtual void HandleLoadingErrors(const BaseLoadVisitor& roReader) { (void)roReader; }

    // The counts of the last successful read: links that named nothing and records refused.
    unsigned int GetLastUnresolvedCount() const { return m_uiLastUnresolved; }
    unsigned int GetLastInvalidCount() const { return m_uiLastInvalid; }
    // The action class ids of the last successful read that no class is registered for.
    const Vector<Id>& GetLastUnregisteredActions() const { return m_oLastUnregisteredActions; }
    // Why the last load was refused and the file offset of the field at fault (empty and 0 when
    // it was not refused by the reader).
    const char* GetLastFaultReason() const { return m_szLastFaultReason; }
    unsigned int GetLastFaultOffset() const { return m_uiLastFaultOffset; }

private:
    void InitializeCoreEngine();
    void InitializeClientEngine(const ClientFactory* poClientFactory);
    void ShutdownClientEngine();
    void ShutdownCoreEngine();
    // Steps 1 to 9 of a load: a read package joined to the root, or null with the code.
    Package* ReadPackage(const FileName* poBase, const FileName* poFile, loadpackageerrors::LoadErrorId& reError);
    // Unload without the dependency test.
    void DestroyPackage(Package*& rpoPackage);

    PageStack m_oPageStack;
    const ClientFactory* m_poClientFactory;
    EngineRoot m_oRoot;
    bool m_bInitialized = false;
    unsigned int m_uiLastUnresolved = 0;
    unsigned int m_uiLastInvalid = 0;
    Vector<Id> m_oLastUnregisteredActions;
    const char* m_szLastFaultReason = "";
    unsigned int m_uiLastFaultOffset = 0;
};

}  // namespace sorvo
