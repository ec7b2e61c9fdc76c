// Start-up and shutdown of the animation library and its global manager.
//
// The manager holds the library's services: the importer (made through hooks that the importer's
// own layer installs, since it sits above this library), the actor manager, the identifier
// generator, the LOD generator, the motion event manager and the soft-skin manager. It exists
// between Initializer::Init and Initializer::Shutdown and is reached through gKinema.
#pragma once

#include "animation/core/kstring.h"
#include "animation/core/memory.h"

namespace Kinema {

class ActorManager;
class IDGenerator;
class Importer;
class LODGenerator;
class MotionEventManager;
class SoftSkinManager;

class KinemaManager {
public:
    KCORE_MEMORY_CATEGORY(606)

    KinemaManager();

    const char* GetVersionString() const { return mVersionString.AsChar(); }
    const char* GetCompilationDate() const { return mCompilationDate.AsChar(); }
    unsigned int GetMajorVersion() const { return mMajorVersion; }
    unsigned int GetMinorVersion() const { return mMinorVersion; }
    // Logs the library's name, version, version string and compilation date between separators.
    void LogInfo() const;

    Importer* GetImporter() const { return mImporter; }
    ActorManager* GetActorManager() const { return mActorManager; }
    IDGenerator* GetIDGenerator() const { return mIDGenerator; }
    LODGenerator* GetLODGenerator() const { return mLODGenerator; }
    MotionEventManager* GetMotionEventManager() const { return mMotionEventManager; }
    SoftSkinManager* GetSoftSkinManager() const { return mSoftSkinManager; }

private:
    friend class Initializer;

    KCore::String mVersionString;
    KCore::String mCompilationDate;
    unsigned int mMajorVersion;
    unsigned int mMinorVersion;
    Importer* mImporter;
    ActorManager* mActorManager;
    IDGenerator* mIDGenerator;
    LODGenerator* mLODGenerator;
    MotionEventManager* mMotionEventManager;
    SoftSkinManager* mSoftSkinManager;
};

// Null while the library is not started.
extern KinemaManager* gKinema;

// How the library makes and destroys the importer (installed by the importer's layer).
typedef Importer* (*CreateImporterHook)();
typedef void (*DestroyImporterHook)(Importer* importer);
void SetImporterHooks(CreateImporterHook create, DestroyImporterHook destroy);
// How a skeletal motion is loaded by file name for the default motion-event handler (installed
// by the importer's layer); without it nothing is loaded.
class SkeletalMotion;
typedef SkeletalMotion* (*LoadSkeletalMotionHook)(const char* fileName);
void SetLoadSkeletalMotionHook(LoadSkeletalMotionHook load);
SkeletalMotion* LoadSkeletalMotionByName(const char* fileName);

class Initializer {
public:
    // Creates the manager and then the importer, the actor manager, the identifier generator,
    // the LOD generator, the motion event manager and the soft-skin manager, and logs the
    // library's information; true at once when already started, false when the manager or a
    // service cannot be allocated (nothing is left behind then).
    static bool Init();
    // Destroys the importer, the actor manager, the LOD generator, the identifier generator, the
    // motion event manager and the soft-skin manager, then the manager.
    static void Shutdown();
};

// The identifier of a name in the library's generator (0, the empty name, while the library is
// not started), and the text of an identifier ("" when unknown).
unsigned int GenerateID(const char* name);
const char* NameOfID(unsigned int id);

}  // namespace Kinema
