// The coach's procedural morph motions, made through the calls the morph-motion importer makes
// (one sub-motion per driven target, named after it: its ID, pose weight 0, its phoneme sets,
// weight keys with a linear interpolator; UpdatePhonemeInfluenceStatus, UpdateMaxTime), so that
// they stand for loaded morph-motion files. Every track of a motion ends at the motion's length.
//
//   "blink"  2.0 loops  "mesh_morph_blink" 0 at 0 s, 1 at 0.1 s, 0 at 0.2 s and until 2.0 s
//   "speak"  1.2 loops  the phoneme targets "mesh_morph_mbp" (set 0x2) and "mesh_morph_aa" (0x4)
//                       taking turns, four syllables, keys every 0.1 s, and "mesh_morph_jaw"
//                       opening with "mesh_morph_aa"
#pragma once

#include <string>
#include <vector>

namespace Kinema {
class PMorphMotion;
}

namespace coach {

// Every name BuildMorphMotion knows, in the order above.
const std::vector<std::string>& MorphMotionNames();
// The morph motion of that name, or null for an unknown name or when the animation library is
// not started. The caller owns it.
Kinema::PMorphMotion* BuildMorphMotion(const std::string& name);

}  // namespace coach
