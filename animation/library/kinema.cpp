/*
 * Starts and stops the library around one global manager, and offers free functions that work
 * through it. Hooks come first: Init calls the create hook, builds the services and logs the
 * version, while Shutdown tears everything down again. GenerateID and NameOfID check the global
 * pointer on each call, so they give 0 and "" outside that span.
 */
#include "animation/library/kinema.h"

#include "animation/core/log.h"
#include "animation/library/actormanager.h"
#include "animation/library/idgenerator.h"
#include "animation/library/lodgenerator.h"
#include "animation/library/motionevent.h"
#include "animation/library/softskin.h"

namespace Kinema {

KinemaManager* gKinema = nullptr;

namespace {
// Kept outside the manager, so the hooks outlive Shutdown and apply again at the next Init.
CreateImporterHook gCreateImporter = nullptr;
DestroyImporterHook gDestroyImporter = nullptr;
LoadSkeletalMotionHook gLoadSkeletalMotion = nullptr;
}  // namespace

void SetImporterHooks(CreateImporterHook create, DestroyImporterHook destroy) {
    gCreateImporter = create;
    gDestroyImporter = destroy;
}

void SetLoadSkeletalMotionHook(LoadSkeletalMotionHook load) { gLoadSkeletalMotion = load; }

SkeletalMotion* LoadSkeletalMotionByName(const char* fileName) {
    return gLoadSkeletalMotion && fileName ? gLoadSkeletalMotion(fileName) : nullptr;
}

// The services start null and are filled in by Initializer::Init.
KinemaManager::KinemaManager()
    : mVersionString("Kinema v3.7"),
      mCompilationDate("Aug 12 2009"),
      mMajorVersion(3),
      mMinorVersion(700),
      mImporter(nullptr),
      mActorManager(nullptr),
      mIDGenerator(nullptr),
      mLODGenerator(nullptr),
      mMotionEventManager(nullptr),
      mSoftSkinManager(nullptr) {}

bool Initializer::Init() {
    if (gKinema) return true;
    SoftSkinDeformer::ForgetPending();
    KinemaManager* manager = new KinemaManager();
    if (!manager) return false;
    // Set before the services are built, so code run by their constructors can reach the manager;
    // a getter returns null until its own service is stored.
    gKinema = manager;
    if (gCreateImporter) manager->mImporter = gCreateImporter();
    manager->mActorManager = new ActorManager();
    manager->mIDGenerator = new IDGenerator();
    manager->mLODGenerator = new LODGenerator();
    manager->mMotionEventManager = new MotionEventManager();
    manager->mSoftSkinManager = new SoftSkinManager();
    // A null importer counts as a failure only when a create hook is installed.
    if ((gCreateImporter && !manager->mImporter) || !manager->mActorManager || !manager->mActorManager->IsValid() ||
        !manager->mIDGenerator || !manager->mLODGenerator || !manager->mMotionEventManager || !manager->mSoftSkinManager) {
        // Shutdown finds the partly built manager through gKinema; deleting a null service does
        // nothing, and the cleared pointer lets a later Init start afresh.
        Shutdown();
        return false;
    }
    manager->LogInfo();
    return true;
}

void Initializer::Shutdown() {
    KinemaManager* manager = gKinema;
    if (manager) {
        // The blend-tree parameter blocks would be released here; nothing in this system makes any.
        if (manager->mImporter && gDestroyImporter) gDestroyImporter(manager->mImporter);
        delete manager->mActorManager;
        // gKinema is still set here, so code run by the later deletes sees a null actor manager
        // instead of a dangling one.
        manager->mActorManager = nullptr;
        delete manager->mLODGenerator;
        delete manager->mIDGenerator;
        delete manager->mMotionEventManager;
        delete manager->mSoftSkinManager;
        delete manager;
    }
    gKinema = nullptr;
    SoftSkinDeformer::ForgetPending();
}

void KinemaManager::LogInfo() const {
    // The minor version in hundredths, printed without trailing zeros or point (700 -> "7").
    KCore::String minor;
    minor.Format("%f", mMinorVersion / 100.0);
    // Points into minor's own buffer; the string is not cut, only length shrinks, and the %.*s
    // below prints that many characters. A minor version of 725 gives "7.250000", then "7.25".
    const char* text = minor.AsChar();
    unsigned int length = minor.GetLength();
    while (length && text[length - 1] == '0') --length;
    if (length && text[length - 1] == '.') --length;
    const char* separator = "-----------------------------------------------";
    KCore::LOG("%s", separator);
    KCore::LOG("Kinema - Information");
    KCore::LOG("%s", separator);
    KCore::LOG("Version:          v%d.%.*s", static_cast<int>(mMajorVersion), static_cast<int>(length), text);
    KCore::LOG("Version string:   %s", mVersionString.AsChar());
    KCore::LOG("Compilation date: %s", mCompilationDate.AsChar());
    KCore::LOG("Scheduler:        single processor");
    KCore::LOG("Motion system:    motion layers");
    KCore::LOG("%s", separator);
}

unsigned int GenerateID(const char* name) {
    return gKinema && gKinema->GetIDGenerator() ? gKinema->GetIDGenerator()->GenerateIDForString(name) : 0;
}

// The text belongs to the generator's table, so a caller must not keep it past Shutdown.
const char* NameOfID(unsigned int id) {
    if (!gKinema || !gKinema->GetIDGenerator() || id >= gKinema->GetIDGenerator()->GetNumIDs()) return "";
    return gKinema->GetIDGenerator()->GetName(id).AsChar();
}

}  // namespace Kinema
