/*
 * Start-up installs the hooks first, because the system object's own memory comes from them, then
 * attaches the coordinate system and the log manager. Shutdown undoes this in reverse, with the
 * singletons released before the system object goes.
 */
#include "animation/core/system.h"

#include <new>

#include "animation/core/coordsys.h"
#include "animation/core/log.h"
#include "animation/core/singleton.h"

namespace KCore {

KCoreSystem* gKCore = nullptr;

bool Initializer::Init(AllocateHook allocate, ReallocHook realloc, FreeHook free) {
    if (gKCore) return true;
    AllocateFunction = allocate ? allocate : StandardAllocate;
    ReallocFunction = realloc ? realloc : StandardRealloc;
    FreeFunction = free ? free : StandardFree;

    void* memory = AllocateFunction(sizeof(KCoreSystem), 18, 4, 0, "KCoreSystem", 50);
    if (!memory) return false;
    gKCore = ::new (memory) KCoreSystem();
    gKCore->mCoordinateSystem = new CoordinateSystem();
    gKCore->mLogManager = new LogManager();
    return true;
}

void Initializer::Shutdown() {
    if (!gKCore) return;
    delete gKCore->mLogManager;
    gKCore->mLogManager = nullptr;
    delete gKCore->mCoordinateSystem;
    gKCore->mCoordinateSystem = nullptr;
    SingletonManager::GetInstance().DestroySingletons();
    // Placement new built this object, so its destructor is called by hand before the hook frees
    // the memory.
    gKCore->~KCoreSystem();
    FreeFunction(gKCore);
    gKCore = nullptr;
}

}  // namespace KCore
