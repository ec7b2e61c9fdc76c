// The animation file importer: each input loaded as an actor, a skeletal motion and a morph
// motion through the game's importer, with the game's axis conversion. Seeds: the corpus of every
// chunk kind in both byte orders and every mutation of each (fctool anim write corpus), and whole
// files in both byte orders: the coach's skeleton, a still motion, "wave" with its events, a
// table of version-1 events and a lip-sync morph motion.
#include <memory>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/skeletalmotion.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/anim/anim_load.h"
#include "tools/lib/anim/animfile_corpus.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"

namespace {

// The libraries stay up between inputs; they start afresh now and then, so that the names the
// library keeps from every node it made do not pile up.
constexpr int kInputsPerStart = 512;

}  // namespace

FUZZ_SEEDS(seeds) {
    for (const animfile::CorpusFile& file : animfile::AnimCorpus()) seeds.Add(file.name, file.bytes);
    const animfile::ImportScope scope;
    if (!scope.IsStarted()) return;
    coach::Options options;
    options.levels = 1;
    options.morphs = false;
    std::unique_ptr<Kinema::Actor> actor(coach::BuildCoach(options));
    std::unique_ptr<Kinema::SkeletalMotion> still(coach::BuildStillMotion("Still", 0.5f));
    std::unique_ptr<Kinema::SkeletalMotion> wave(coach::BuildMotion("wave"));
    for (KCore::Endian::EEndianType order : {KCore::Endian::ENDIAN_LITTLE, KCore::Endian::ENDIAN_BIG}) {
        const std::string suffix = order == KCore::Endian::ENDIAN_LITTLE ? "_le" : "_be";
        // The skeleton and details only: meshes, skins and morph targets are in the corpus.
        seeds.Add("coach" + suffix + ".xac", animfile::WriteActorFile(*actor, order, false).bytes);
        seeds.Add("still" + suffix + ".xsm", animfile::WriteSkeletalMotionFile(*still, order, "Still").bytes);
        seeds.Add("wave" + suffix + ".xsm", animfile::WriteSkeletalMotionFile(*wave, order, "wave").bytes);
        animfile::Writer events(animfile::FILE_MOTION, order);
        events.EventTableChunk(1, {{"SOUND", "NEW_TYPE"}, {"SND_WAVE"}, {{0.5f, 0.5f, 0, 0}, {1.0f, 1.0f, 1, 0}}});
        seeds.Add("events1" + suffix + ".xsm", events.GetFile().bytes);
        seeds.Add("lipsync" + suffix + ".xpm", animfile::WriteLipSyncFile(order, 1.0f).bytes);
    }
}

FUZZ_TARGET(data, size) {
    static std::unique_ptr<animfile::ImportScope> s_scope;
    static int s_inputs = 0;
    if (s_inputs++ % kInputsPerStart == 0) {
        s_scope.reset();
        s_scope.reset(new animfile::ImportScope());
    }
    const std::vector<uint8_t> bytes(data, data + size);
    for (animfile::EFileKind kind : {animfile::FILE_ACTOR, animfile::FILE_MOTION, animfile::FILE_MORPH})
        const animfile::AnimLoad load(bytes, kind);
}
