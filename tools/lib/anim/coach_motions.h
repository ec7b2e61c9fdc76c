// The coach's procedural motions: skeletal motions made through the calls the motion importer
// makes (sub-motions named after the coach's nodes, linear position and rotation tracks, pose and
// bind-pose values, unmeasured motion-LOD errors, then UpdateMotionLODMaxError and UpdateMaxTime),
// so that they stand for loaded motion files.
//
// Keys are 30 per second, from 0 to the motion's length, sampled from sine-driven curves. A
// rotation key is the node's bind-pose rotation turned in its parent's space; a position key is
// the bind-pose position plus an offset in the parent's space. Only the nodes a motion moves have
// a sub-motion (the others pass the pose below through); a sub-motion has the tracks of what it
// moves, its pose values are its values at time 0 (the bind-pose position without a position
// track) and its bind-pose values are the coach's. Rotation keys are stored with w >= 0, as the
// importer stores them.
//
// The motions (length in seconds; "loops": the last key equals the first):
//   "still"      2.0 loops  every skeleton node held in the bind pose; the root keeps its place
//   "wave"       2.0 loops  the right arm raised, the forearm and hand waving twice; events: a
//                           "SOUND" event "SND_WAVE" at 0.5 s and a "SND_FOL" event "SND_STEP" from
//                           1.0 to 1.2 s (types registered with IDs 1 and 2 as the game does)
//   "walk"       2.0        two strides forward (-Y), moving "Long_Hips" 60 units a second, legs and
//                           arms swinging
//   "breathe"    4.0 loops  spine, chest, neck and shoulders rising and falling slightly
//   "squat"      2.0 loops  one squat: hips down and back, knees bent, arms forward
//   "jacks"      1.0 loops  one jumping jack: arms over the head, legs apart, two small hops
//   "lunge"      2.0 loops  one forward lunge on the right leg
//   "armraise"   2.0 loops  both arms raised sideways to shoulder height and lowered
//   "stand_to_kneel", "kneel_to_stand", "stand_to_sit", "sit_to_stand", "kneel_to_sit",
//   "sit_to_kneel"
//                1.5        the pose changes between standing, kneeling upright (knees on the
//                           floor) and sitting on the floor with the legs forward, eased in and out
#pragma once

#include <string>
#include <vector>

namespace Kinema {
class SkeletalMotion;
}

namespace coach {

// Every name BuildMotion knows, in the order above.
const std::vector<std::string>& MotionNames();
// The motion of that name, or null for an unknown name or when the animation library is not
// started. The caller owns it.
Kinema::SkeletalMotion* BuildMotion(const std::string& name);
// "still" of another length (at least one key interval) under another name. With `keyIntervals`
// other than 0 the tracks hold that many intervals over the length instead of 30 keys a second
// (1: a key at each end only, the smallest file of a still motion).
Kinema::SkeletalMotion* BuildStillMotion(const std::string& name, float seconds, unsigned int keyIntervals = 0);

// The footfalls' sound event, carried by "SND_FOL" motion events.
constexpr const char* kFootfallEvent = "FOL_Footstep";

// A motion of the demo disc, `seconds` long, for the path the coach plays ("exercises/Squats_Rep",
// "ExerIdles/IdleStandHairFix01", "Demo/Wave_withBall"; the folder and "_withBall" do not
// matter). Built from the name: "Trans<From><To>" moves between standing, kneeling, sitting and
// sitting on the ball; a name with "turn" turns the hips a quarter ("..._to_idle"/"..._toidle" back);
// otherwise the family the name holds (jacks, squats, lunges, steps and knee-ups, jogging and
// marching, curls, presses and raises, push-ups and planks, crunches, twists, stretches and yoga,
// the idles' hair, shoe and shirt fixes, counting, foot tapping and tiredness) over the pose
// (`pose` 0 standing, 1 kneeling, 2 sitting, 3 on the ball; an idle's name gives its own) with a
// breath: "_Rep" one repetition and an idle the whole motion, both starting and ending in the
// pose; "_Start" and "_End" a lead-in from and a wind-down to it. Keys 15 a second. A repetition
// or idle with footfalls carries "SND_FOL" events kFootfallEvent. Null, with `error` set, for a
// length outside (0, 120] s; null when the animation library is not started.
Kinema::SkeletalMotion* BuildDemoMotion(const std::string& path, float seconds, int pose, std::string* error = nullptr);

}  // namespace coach
