// fctool anim write: writes animation files with the project's writer: the procedural coach
// with its meshes, skins, morph targets and details (.xac), one of the coach builder's motions (.xsm, `fctool anim motion`
// lists them) or morph motions ("blink", "speak": .xpm), or the corpus of every chunk kind in
// both byte orders with every mutation (a folder).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "animation/core/endian.h"
#include "animation/library/actor.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/skeletalmotion.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/anim/animfile_corpus.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_morphs.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"
#include "tools/lib/pak_writer.h"

namespace cmd_anim_write {

namespace {

// Returns 2 for a wrong command line, while Fail returns 1 for work that could not be done.
int Usage() {
    std::fprintf(stderr, "usage: fctool anim write coach|motion:NAME|corpus OUT [--big-endian]\n");
    return 2;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "fctool anim write: %s\n", message.c_str());
    return 1;
}

int WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (!WriteBytesFile(path, bytes, error)) return Fail(error);
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    return 0;
}

// Stops at the first file that cannot be written; those before it stay in the folder.
int WriteCorpus(const std::string& folder) {
    const std::vector<animfile::CorpusFile> corpus = animfile::AnimCorpus();
    std::string error;
    for (const animfile::CorpusFile& file : corpus)
        if (!WriteBytesFile(folder + "/" + file.name, file.bytes, error)) return Fail(error);
    std::printf("%s: %zu files\n", folder.c_str(), corpus.size());
    return 0;
}

int RunWrite(int argc, char** argv) {
    // argv[0] is the command's own name, so three arguments are WHAT and OUT, and a fourth can
    // only be the byte-order flag.
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--big-endian"))) return Usage();
    const std::string what = argv[1], out = argv[2];
    const KCore::Endian::EEndianType endian = argc == 4 ? KCore::Endian::ENDIAN_BIG : KCore::Endian::ENDIAN_LITTLE;
    // The corpus takes no byte order and returns before this function starts the animation
    // library.
    if (what == "corpus") return WriteCorpus(out);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    if (what != "coach" && what.rfind("motion:", 0) != 0) return Usage();

    // 7 is the length of "motion:", so "motion:blink" gives "blink". From here on an empty name
    // stands for the coach.
    const std::string motion = what == "coach" ? "" : what.substr(7);
    // With true the check also accepts morph motions. It comes before the library starts, so a
    // mistyped name is refused without that work.
    if (what != "coach" && !IsCoachMotion(motion.c_str(), true)) return UnknownMotion("write", motion.c_str(), true);
    // Declared before the objects built below, so they are destroyed while the library is still
    // running.
    coach::LibraryScope scope;
    if (!scope.IsStarted()) return Fail("the animation library cannot be started");
    // The name passed the wider check above; failing this narrower one means it is a morph motion,
    // which has its own builder and file format.
    if (!motion.empty() && !IsCoachMotion(motion.c_str())) {
        std::unique_ptr<Kinema::PMorphMotion> built(coach::BuildMorphMotion(motion));
        if (!built) return Fail("the morph motion " + motion + " cannot be built");
        return WriteFile(out, animfile::WritePMorphMotionFile(*built, endian, motion).bytes);
    }
    if (!motion.empty()) {
        std::unique_ptr<Kinema::SkeletalMotion> built(coach::BuildMotion(motion));
        if (!built) return Fail("the motion " + motion + " cannot be built");
        return WriteFile(out, animfile::WriteSkeletalMotionFile(*built, endian, motion).bytes);
    }
    std::unique_ptr<Kinema::Actor> actor(coach::BuildCoach());
    if (!actor) return Fail("the coach cannot be built");
    return WriteFile(out, animfile::WriteActorFile(*actor, endian).bytes);
}

}  // namespace

FCTOOL_ANIM_COMMAND(write, "write", "coach|motion:NAME|corpus OUT [--big-endian]   write the coach, a motion or the file corpus", RunWrite);

}  // namespace cmd_anim_write
