// Animation files of the coach-script tests' discs, made once per process with the animation
// libraries (before any test starts them through the game): the coach's actor, which the ball
// uses too, the coach standing still for a length, and the lip-sync morph motion.
#pragma once
#include <string>

class TempDir;

namespace scriptdisc {

// The coach standing still for that long (a key at each end), as an ".xsm" file.
const std::string& StillMotion(float seconds);
// A lip-sync morph motion of 1.5 s, as an ".xpm" file.
const std::string& LipSync();
// The coach and the ball at the paths the script world loads them from.
void WriteActors(const TempDir& disc);

}  // namespace scriptdisc
