// Start-up and shutdown of the animation core library and its global system object.
#pragma once

#include "animation/core/memory.h"

namespace KCore {

class CoordinateSystem;
class LogManager;

// The global system object (memory category 18): the coordinate system and the log manager.
class KCoreSystem {
public:
    KCoreSystem() : mCoordinateSystem(nullptr), mLogManager(nullptr) {}
    CoordinateSystem* GetCoordinateSystem() const { return mCoordinateSystem; }
    LogManager* GetLogManager() const { return mLogManager; }

private:
    friend class Initializer;
    CoordinateSystem* mCoordinateSystem;
    LogManager* mLogManager;
};

// Null while the library is not started.
extern KCoreSystem* gKCore;

class Initializer {
public:
    // Installs the hooks (a null hook stands for the standard one) and creates the system object
    // with an identity coordinate system and a log manager. True at once, changing nothing, when
    // the library is already started; false when the system object cannot be allocated.
    static bool Init(AllocateHook allocate = nullptr, ReallocHook realloc = nullptr, FreeHook free = nullptr);
    // Destroys the log manager, the coordinate system and the singletons, then the system object.
    // The hooks stay installed.
    static void Shutdown();
};

}  // namespace KCore
