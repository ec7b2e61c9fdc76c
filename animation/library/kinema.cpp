#include "animation/library/kinema.h"

#include "animation/library/idgenerator.h"
#include "animation/library/lodgenerator.h"
#include "animation/library/motionevent.h"
#include "animation/library/softskin.h"

namespace Kinema {

KinemaManager* gKinema = nullptr;

namespace {
CreateImporterHook gCreateImporter = nullptr;
DestroyImporterHook gDestroyImporter = nullptr;
}  // namespace

void SetImporterHooks(CreateImporterHook create, DestroyImporterHook destroy) {
    gCreateImporter = create;
    gDestroyImporter = destroy;
}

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
    KinemaManager* manager = new KinemaManager();
    if (!manager) return false;
    gKinema = manager;
    if (gCreateImporter) manager->mImporter = gCreateImporter();
    manager->mIDGenerator = new IDGenerator();
    manager->mLODGenerator = new LODGenerator();
    manager->mMotionEventManager = new MotionEventManager();
    manager->mSoftSkinManager = new SoftSkinManager();
    if ((gCreateImporter && !manager->mImporter) || !manager->mIDGenerator || !manager->mLODGenerator ||
        !manager->mMotionEventManager || !manager->mSoftSkinManager) {
        Shutdown();
        return false;
    }
    return true;
}

void Initializer::Shutdown() {
    KinemaManager* manager = gKinema;
    if (manager) {
        if (manager->mImporter && gDestroyImporter) gDestroyImporter(manager->mImporter);
        delete manager->mLODGenerator;
        delete manager->mIDGenerator;
        delete manager->mMotionEventManager;
        delete manager->mSoftSkinManager;
        delete manager;
    }
    gKinema = nullptr;
}

unsigned int GenerateID(const char* name) {
    return gKinema && gKinema->GetIDGenerator() ? gKinema->GetIDGenerator()->GenerateIDForString(name) : 0;
}

const char* NameOfID(unsigned int id) {
    if (!gKinema || !gKinema->GetIDGenerator() || id >= gKinema->GetIDGenerator()->GetNumIDs()) return "";
    return gKinema->GetIDGenerator()->GetName(id).AsChar();
}

}  // namespace Kinema
