// The animation file importer: each input loaded as an actor, a skeletal motion and a morph
// motion through the game's importer, with the game's axis conversion. Seeds: the corpus of every
// chunk kind in both byte orders and every mutation of each (fctool anim write corpus).
#include <memory>
#include <vector>

#include "tests/fuzz/fuzz_target.h"
#include "tools/lib/anim/anim_load.h"
#include "tools/lib/anim/animfile_corpus.h"

namespace {

// The libraries stay up between inputs; they start afresh now and then, so that the names the
// library keeps from every node it made do not pile up.
constexpr int kInputsPerStart = 512;

}  // namespace

FUZZ_SEEDS(seeds) {
    for (const animfile::CorpusFile& file : animfile::AnimCorpus()) seeds.Add(file.name, file.bytes);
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
