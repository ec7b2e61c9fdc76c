/*
 * Connects the importer to the animation library by handing it functions that create, delete and
 * use an Importer, and separately offers a log target that passes log lines on to the debug sink.
 */
#include "animation/import/install.h"

#include "animation/core/log.h"
#include "animation/core/system.h"
#include "animation/import/importer.h"
#include "animation/library/kinema.h"
#include "foundation/error.h"

namespace Kinema {

namespace {

Importer* CreateImporter() { return new Importer(); }
void DestroyImporter(Importer* importer) { delete importer; }
SkeletalMotion* LoadSkeletalMotionFile(const char* fileName) {
    // A missing library or importer gives null, so the caller sees the same result as for a file
    // that cannot be read.
    Importer* importer = gKinema ? gKinema->GetImporter() : nullptr;
    return importer ? importer->LoadSkeletalMotion(fileName, nullptr) : nullptr;
}

class DebugSinkLogTarget : public KCore::LogTarget {
public:
    DebugSinkLogTarget() : LogTarget(KCore::LOGLEVEL_ERROR | KCore::LOGLEVEL_WARNING | KCore::LOGLEVEL_INFO) {}
    void WriteLine(const char* text, unsigned int) override {
        // The sink is fetched anew for each line, so setting or clearing it takes effect at the
        // next message.
        if (TDebugSink sink = ERR_GetDebugSink()) {
            sink(text);
            sink("\n");
        }
    }
};

}  // namespace

void InstallImporter() {
    SetImporterHooks(CreateImporter, DestroyImporter);
    SetLoadSkeletalMotionHook(LoadSkeletalMotionFile);
}

KCore::LogTarget* AddDebugSinkLogTarget() {
    if (!KCore::gKCore || !KCore::gKCore->GetLogManager()) return nullptr;
    KCore::LogTarget* target = new DebugSinkLogTarget();
    if (target) KCore::gKCore->GetLogManager()->AddLogTarget(target);
    return target;
}

}  // namespace Kinema
