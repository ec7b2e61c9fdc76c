// Animation files (actors, skeletal motions, morph motions): headers and the chunk loop, every
// chunk read within its size, then what the library builds from them.
#include <memory>
#include <string>
#include <vector>

#include "animation/core/memoryfile.h"
#include "animation/import/importer.h"
#include "animation/import/install.h"
#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/skeletalmotion.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"

namespace {
// The libraries for the whole run, with the importer.
void StartLibraries() {
    static std::unique_ptr<coach::LibraryScope> s_library;
    if (s_library) return;
    Kinema::InstallImporter();
    s_library.reset(new coach::LibraryScope);
}
}  // namespace

FUZZ_SEEDS(seeds) {
    StartLibraries();
    coach::Options options;
    options.levels = 1;
    options.morphs = false;
    Kinema::Actor* actor = coach::BuildCoach(options);
    const KCore::Endian::EEndianType orders[] = {KCore::Endian::ENDIAN_LITTLE, KCore::Endian::ENDIAN_BIG};
    for (KCore::Endian::EEndianType order : orders) {
        const std::string suffix = order == KCore::Endian::ENDIAN_LITTLE ? "_le" : "_be";
        // The skeleton and details only: meshes, skins and morph targets are the import fuzzer's
        // seeds, in small files.
        seeds.Add("coach" + suffix + ".xac", animfile::WriteActorFile(*actor, order, false).bytes);
        Kinema::SkeletalMotion* motion = coach::BuildStillMotion("Still", 0.5f);
        seeds.Add("still" + suffix + ".xsm", animfile::WriteSkeletalMotionFile(*motion, order, "Still").bytes);
        delete motion;
        // Events of both versions, and a morph motion.
        Kinema::SkeletalMotion* wave = coach::BuildMotion("wave");
        animfile::AnimFile waved = animfile::WriteSkeletalMotionFile(*wave, order, "wave");
        seeds.Add("wave" + suffix + ".xsm", waved.bytes);
        delete wave;
        animfile::Writer events(animfile::FILE_MOTION, order);
        events.EventTableChunk(1, {{"SOUND", "NEW_TYPE"}, {"SND_WAVE"}, {{0.5f, 0.5f, 0, 0}, {1.0f, 1.0f, 1, 0}}});
        seeds.Add("events1" + suffix + ".xsm", events.GetFile().bytes);
        seeds.Add("lipsync" + suffix + ".xpm", animfile::WriteLipSyncFile(order, 1.0f).bytes);
    }
    delete actor;
}

FUZZ_TARGET(data, size) {
    StartLibraries();
    Kinema::Importer& importer = *Kinema::gKinema->GetImporter();
    for (int kind = 0; kind < 3; ++kind) {
        // The loaders may convert the bytes in place: a copy of its own for each.
        std::vector<unsigned char> bytes(data, data + size);
        KCore::MemoryFile file;
        if (!file.Open(bytes.data(), static_cast<unsigned int>(bytes.size()))) continue;
        if (kind == 0)
            delete importer.LoadActor(&file);
        else if (kind == 1)
            delete importer.LoadSkeletalMotion(&file);
        else
            delete importer.LoadPMorphMotion(&file);
    }
}
