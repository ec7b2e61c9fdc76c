// The project's procedural coach: the one character every test, benchmark, tool and demo disc
// uses, built in memory through the animation library's construction calls in the order the
// actor importer makes them, so that it stands for a loaded actor file.
//
// Conventions: Z up, feet on z = 0, about 170 units tall (175 with the hair), facing -Y; the
// coach's right side is at -X. Nodes come parents first; the root is "Long_Hips". Bind-pose world
// rotations are the identity except for the arms, which hang in an A-pose: from "Long_Bicep_R01"
// / "Long_Bicep_L01" down, a node's local -Z runs down the arm; the palms (and fingers) have their
// X axis along the hand, pointing up the arm on the right and down the hand on the left, and their
// Z axis away from the palm. The head and both eyes look along -Y.
//
// What a level holds (detail 0 full, detail 1 coarse):
//   - body mesh on node "mesh_<model>_body" (a root; about 10,000 vertices at detail 0):
//     positions, normals (both keeping originals), two UV sets, original vertex numbers (the
//     seam vertices of each part share their original vertex), tangents from CalcTangents(0);
//     sub-mesh 0 the outfit (torso, thighs, shoes), sub-mesh 1 the skin (neck, arms, hands,
//     fingers, calves); four skin influences per original vertex (the nearest bones of the part,
//     weights 1 / (d^2 + 1)^2 normalised, largest first); a deformer stack with the skinning
//     deformer;
//   - head mesh on node "mesh_<model>_head" (a root): face, eyes and eyelids skinned to
//     "Long_Head", "Long_Jaw", "Long_Neck" and the eye nodes (1 to 3 influences), then the two
//     eyelash fringes (sub-mesh 2, on "Long_Head"); a deformer stack with the morph deformer
//     first and the skinning deformer last;
//   - hair mesh on node "mesh_<model>_hair" (a child of "Long_Head", positions in its space): not
//     skinned, no deformer stack, one UV set;
//   - morph targets of the head: kMorphBlink, kMorphSmile, kMorphWink, the phoneme targets
//     kMorphMBP (phoneme set 0x2) and kMorphAA (0x4), kMorphJaw, which turns "Long_Jaw" (a
//     transformation, no mesh offsets), then the further mouth shapes below;
//   - materials (kMaterial* below, in that order), each with one texture layer "<name>.tga"
//     (CoachTextureName; the hair's and the eyelashes' with "_alpha_" in it);
//   - a node group "fingers" (all finger nodes, enabled by default), a motion-source table
//     pairing every _R node with its _L node and the two eyes, a limit attribute on "Long_Head",
//     and the mesh nodes left out of bounds calculation.
// The built actor has both levels (the coarse one merged with AddLODModel(lod, true)), its
// scratch poses sized and its deformer stacks reinitialised, and passes CheckActorStructure.
// Output is deterministic: the same options give the same bytes.
#pragma once

#include <string>
#include <vector>

#include "animation/library/localtransform.h"

namespace Kinema {
class Actor;
}

namespace coach {

// Nodes the game names.
constexpr const char* kHips = "Long_Hips";
constexpr const char* kWaist = "Long_Waist";
constexpr const char* kSpine1 = "Long_Spine01";
constexpr const char* kSpine2 = "Long_Spine02";
constexpr const char* kChest = "Long_Chest";
constexpr const char* kNeck = "Long_Neck";
constexpr const char* kHead = "Long_Head";
constexpr const char* kFacialRoot = "Facial Root";
constexpr const char* kRightEye = "New_right_eye";
constexpr const char* kLeftEye = "New_left_eye";
constexpr const char* kJaw = "Long_Jaw";
constexpr const char* kClavicleR = "Long_Clavicle_R";
constexpr const char* kClavicleL = "Long_Clavicle_L";
constexpr const char* kUpperArmR = "Long_Bicep_R01";
constexpr const char* kUpperArmL = "Long_Bicep_L01";
constexpr const char* kBicepR = "Long_Bicep_R02";
constexpr const char* kBicepL = "Long_Bicep_L02";
constexpr const char* kForearmR = "Long_Forearm_R";
constexpr const char* kForearmL = "Long_Forearm_L";
constexpr const char* kPalmR = "Long_Palm_R";
constexpr const char* kPalmL = "Long_Palm_L";
constexpr const char* kThighR = "Long_Thigh_R";
constexpr const char* kThighL = "Long_Thigh_L";
constexpr const char* kCalfR = "Long_Calf_R";
constexpr const char* kCalfL = "Long_Calf_L";
constexpr const char* kFootR = "Long_Foot_R";
constexpr const char* kFootL = "Long_Foot_L";
constexpr const char* kToeR = "Long_Toe_R";
constexpr const char* kToeL = "Long_Toe_L";
// Fingers are "Long_<finger><joint>_<side>": finger one of kFingers, joint 1 (knuckle) to 3,
// side R or L, e.g. "Long_Index2_R".
constexpr const char* kFingers[5] = {"Thumb", "Index", "Middle", "Ring", "Pinky"};
constexpr const char* kFingerGroup = "fingers";
// The body scan's arm bones: on the coach, helpers at the shoulders (children of the clavicles,
// after the mesh nodes) that no vertex follows; on the body model, the arms hang from them.
constexpr const char* kArmBoneR = "armL04";
constexpr const char* kArmBoneL = "armL07";

// Morph targets of the head.
constexpr const char* kMorphBlink = "mesh_morph_blink";
constexpr const char* kMorphSmile = "mesh_morph_smile";
constexpr const char* kMorphWink = "mesh_morph_wink";
constexpr const char* kMorphMBP = "mesh_morph_mbp";
constexpr const char* kMorphAA = "mesh_morph_aa";
constexpr const char* kMorphJaw = "mesh_morph_jaw";
// Further mouth shapes, after the jaw; with kMorphMBP and kMorphAA their phoneme sets cover all
// twelve.
constexpr const char* kMorphRest = "mesh_morph_rest";  // lips relaxed: NEUTRAL_POSE
constexpr const char* kMorphEE = "mesh_morph_ee";      // wide: IH_AE_AH_EY_AY_H, IY_EH_Y
constexpr const char* kMorphOO = "mesh_morph_oo";      // rounded: AW, UW_UH_OY, W
constexpr const char* kMorphTH = "mesh_morph_th";      // teeth apart: N_NG_..._SH, L_EL, R_ER
constexpr const char* kMorphFV = "mesh_morph_fv";      // lower lip under the teeth: F_V

// Materials of a level, in list order; the sub-meshes' material numbers.
enum EMaterial {
    MATERIAL_OUTFIT,
    MATERIAL_SKIN,
    MATERIAL_FACE,
    MATERIAL_EYES,
    MATERIAL_HAIR,
    MATERIAL_LASHES,
    NUM_MATERIALS
};

// The two builds: "Ivrel" is broader in the shoulders and narrower in the hips than "Nerya", with
// a longer face and her hair tied back in a tail. Any other name is built as "Nerya". Both share
// the skeleton, so every motion fits both.
constexpr const char* kModels[2] = {"Nerya", "Ivrel"};

// Bounds of the sizes the builder takes.
constexpr unsigned int kMinResolution = 25, kMaxResolution = 100;

struct Options {
    std::string model = "Nerya";  // the actor's name; mesh nodes and materials use it in lower case
    unsigned int levels = 2;      // 1: the detailed level only
    bool morphs = true;           // false: no morph targets, no morph deformer
    // Rings and segments of the detailed level in percent of the full ones (the coarse level has
    // half of them); kMinResolution to kMaxResolution.
    unsigned int resolution = 100;
    // The body scan's body model instead of the coach (see below).
    bool bodyModel = false;
};

// The body model (Options::bodyModel): the coach of that build without hair, whose body mesh
// is regrouped into the body parts' sub-meshes (materials named kBodyParts, which the part
// geometries take as their names; all but "weight"), followed by the node "mesh_<model>_weight"
// (the second mesh node) holding the "weight" part, a shell around the waist and hips standing
// out at the sides. Each arm hangs from its arm bone ("armL04" the right, "armL07" the left, at
// the shoulder between the clavicle and the upper arm), so that the arm controllers pose it. Its morph targets are kBodyMorphs, each changing its region of the body, the
// weight shell and the head ("BODY_cabeza" the head, "BODY_tall" everything upward), with a
// morph deformer before the skinning on every mesh. The materials are the coach's followed by
// kBodyParts.
constexpr const char* kBodyParts[8] = {"legs", "glutes", "stomach", "breasts", "shoulders", "arms", "weight", "back"};
constexpr const char* kBodyMorphs[11] = {"BODY_standard", "BODY_tall",    "BODY_cabeza",  "BODY_cuello",
                                         "BODY_torso",    "BODY_brazos",  "BODY_slim",    "BODY_cintura",
                                         "BODY_caderas",  "BODY_piernas", "weightm_low"};
std::string WeightNode(const Options& options);

// Why the builder refuses the options; "" when it takes them.
std::string CheckOptions(const Options& options);

// "mesh_<model>_body", "mesh_<model>_head", "mesh_<model>_hair"; "<model>_outfit" and so on.
std::string BodyNode(const Options& options);
std::string HeadNode(const Options& options);
std::string HairNode(const Options& options);
std::string MaterialName(const Options& options, EMaterial material);
// The texture layer of a material: "<model>_<suffix>.tga" ("nerya_hair_alpha_01.tga").
std::string CoachTextureName(const Options& options, EMaterial material);
// "Long_Index2_R" for (1, 2, 'R').
std::string FingerNode(unsigned int finger, unsigned int joint, char side);

// One node of the skeleton as the built actor holds it: its name, its parent's index (-1 for a
// root) and its bind-pose transform in the parent's space.
struct BindNode {
    std::string name;
    int parent;
    Kinema::LocalTransform bind;
};
// Every node, in node order; needs no library.
std::vector<BindNode> BindPose(const Options& options = Options());

// The coach. The animation core library and the animation library must be started; null when
// they are not or the options are refused (CheckOptions).
Kinema::Actor* BuildCoach(const Options& options = Options());
// One level on its own, as an actor file would embed it (detail 0 full, 1 coarse).
Kinema::Actor* BuildCoachLevel(const Options& options, unsigned int detail);

// The resolution of the outfits on the demo disc: one level of about 6,500 vertices.
constexpr unsigned int kOutfitResolution = 70;

}  // namespace coach
