/*
 * Turns the command line of a posing subcommand into a PoseOptions, then builds the posed coach
 * from it. ParsePoseOptions must run first: Make relies on its checks, such as each layer naming a
 * known motion. Make builds the actor and its instance, places it, sets the morph weights, starts
 * the layers and advances the time; RunLook then goes on updating that same instance, and the mesh
 * deformers run last. Failures come back as exit codes after a message on stderr: 2 for a bad
 * command line or morph name, 1 when something cannot be built or played.
 */
#include "tools/fctool/anim_pose.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/actormanager.h"
#include "animation/library/kinema.h"
#include "animation/library/lookatcontroller.h"
#include "animation/library/motion.h"
#include "animation/library/motionsystem.h"
#include "animation/library/node.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skeletalmotion.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_morphs.h"
#include "tools/lib/anim/coach_motions.h"

namespace {

// Exactly `count` finite numbers separated by commas.
bool ParseNumbers(const char* text, unsigned int count, float* out) {
    // strtod skips white space before a number but not after it, so "1, 2,3" passes and "1 ,2,3"
    // fails. On failure `out` may already hold the first numbers.
    const char* p = text;
    for (unsigned int i = 0; i < count; ++i) {
        char* stop = nullptr;
        errno = 0;
        const double v = std::strtod(p, &stop);
        // No characters consumed means no number, which also catches empty text and a trailing
        // comma. The 3.4e38 bound lies just under the largest float, so the cast below cannot
        // overflow.
        if (stop == p || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
        out[i] = static_cast<float>(v);
        p = stop;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    // Text left after the last number is an error: with a count of 3, "1,2,3,4" stops at the third
    // comma and fails.
    return *p == 0;
}

// "NAME" or "NAME@W" (W only where `weighted`; required where `needWeight`); false when malformed.
bool SplitWeight(const char* text, bool weighted, bool needWeight, std::string& name, float& weight) {
    name = text;
    weight = 1.0f;
    const size_t at = name.find('@');
    // Without `weighted` an '@' stays part of the name, so "--play NAME@1" is looked up whole. A
    // missing weight leaves 1, unless one is required.
    if (at == std::string::npos || !weighted) return !needWeight;
    if (!ParseNumbers(text + at + 1, 1, &weight)) return false;
    name.resize(at);
    return !name.empty();
}

// Handles --frames and, for any other name, --look; the caller passes only these two. Whether both
// were given is checked after the whole command line is read.
int ParseLookOption(const char* command, const char* name, const char* value, PoseOptions& options) {
    if (!std::strcmp(name, "--frames")) {
        char* end = nullptr;
        errno = 0;
        const long frames = std::strtol(value, &end, 10);
        // errno is cleared beforehand because strtol sets it on overflow but never resets it. The
        // range check also makes the cast to unsigned lossless.
        if (end == value || *end != 0 || errno == ERANGE || frames < 1 || frames > 100000) {
            std::fprintf(stderr, "fctool anim %s: --frames takes a count from 1 to 100000, not '%s'\n", command, value);
            return 2;
        }
        options.lookFrames = static_cast<unsigned int>(frames);
        return 0;
    }
    std::string point = value;
    const size_t at = point.find('@');
    float xyz[3];
    bool good = true;
    if (at != std::string::npos) {
        good = ParseNumbers(value + at + 1, 1, &options.lookSpeed) && options.lookSpeed >= 0.0f;
        point.resize(at);
    }
    // The speed has to be cut off first, since ParseNumbers accepts nothing after the third
    // number.
    if (!good || !ParseNumbers(point.c_str(), 3, xyz)) {
        std::fprintf(stderr, "fctool anim %s: --look takes X,Y,Z or X,Y,Z@SPEED, not '%s'\n", command, value);
        return 2;
    }
    options.look = true;
    options.lookAt = KCore::TVector3<float>(xyz[0], xyz[1], xyz[2]);
    return 0;
}

}  // namespace

// Walks the arguments once, starting after the subcommand's name. Options that need an extra bit
// are recognised only when `extras` has it; otherwise they fall through to the usage message.
// Repeated --play, --mix, --add and --morph accumulate in order, while for a repeated single value
// such as --scale the last one wins.
int ParsePoseOptions(const char* command, int argc, char** argv, unsigned int extras, const char* usage,
                     PoseOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        if ((extras & POSE_JSON) && !std::strcmp(name, "--json")) {
            options.json = true;
            continue;
        }
        if ((extras & POSE_LOOK) && !std::strcmp(name, "--limits")) {
            options.lookLimits = true;
            continue;
        }
        if ((extras & POSE_LOOK) && (!std::strcmp(name, "--look") || !std::strcmp(name, "--frames"))) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "fctool anim %s: %s needs a value\n", command, name);
                return 2;
            }
            // The value is taken whatever it looks like, so negative coordinates such as "-1,0,2"
            // are not mistaken for options.
            if (const int code = ParseLookOption(command, name, argv[++i], options)) return code;
            continue;
        }
        float* target = nullptr;
        unsigned int count = 1;
        const bool play = !std::strcmp(name, "--play"), mix = !std::strcmp(name, "--mix"),
                   add = !std::strcmp(name, "--add"), morph = !std::strcmp(name, "--morph");
        const bool skin = (extras & POSE_SKIN) && !std::strcmp(name, "--skin");
        const bool png = (extras & POSE_PNG) && !std::strcmp(name, "--png");
        if (!std::strcmp(name, "--scale")) {
            target = &options.scale;
        } else if (!std::strcmp(name, "--rotate-z")) {
            target = &options.rotateZ;
        } else if (!std::strcmp(name, "--move")) {
            // The loop at the end writes target[0] to target[2], so this needs x, y and z to lie
            // next to each other in the vector.
            target = &options.move.x;
            count = 3;
        } else if (!std::strcmp(name, "--time")) {
            target = &options.time;
        } else if (!play && !mix && !add && !morph && !skin && !png) {
            std::fprintf(stderr, "usage: fctool anim %s %s\n", command, usage);
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "fctool anim %s: %s needs a value\n", command, name);
            return 2;
        }
        const char* value = argv[++i];
        if (skin || png) {
            (skin ? options.skin : options.png) = value;
            continue;
        }
        if (morph) {
            PoseMorph entry;
            if (!SplitWeight(value, true, true, entry.target, entry.weight)) {
                std::fprintf(stderr, "fctool anim %s: --morph takes NAME@WEIGHT, not '%s'\n", command, value);
                return 2;
            }
            options.morphs.push_back(entry);
            continue;
        }
        if (play || mix || add) {
            // --add sets both flags, --mix only the first and --play neither. `mix` also decides
            // below whether "@WEIGHT" is accepted.
            PoseLayer layer{"", 1.0f, mix || add, add};
            if (!SplitWeight(value, layer.mix, false, layer.motion, layer.weight)) {
                std::fprintf(stderr, "fctool anim %s: %s takes NAME or NAME@WEIGHT, not '%s'\n", command, name, value);
                return 2;
            }
            // Morph motions count as known here, so Make can take a name that is not a skeletal
            // motion to be a morph motion.
            if (!IsCoachMotion(layer.motion.c_str(), true)) return UnknownMotion(command, layer.motion.c_str(), true);
            options.layers.push_back(layer);
            continue;
        }
        float values[3];
        // Numbers go through a local buffer, so a malformed value leaves the option as it was. The
        // limit of 3600 s keeps Make to at most 216000 steps.
        if (!ParseNumbers(value, count, values) || (target == &options.time && (values[0] < 0 || values[0] > 3600))) {
            std::fprintf(stderr, "fctool anim %s: %s takes %s, not '%s'\n", command, name,
                         count == 1 ? "a number" : "three numbers X,Y,Z", value);
            return 2;
        }
        for (unsigned int k = 0; k < count; ++k) target[k] = values[k];
    }
    // A look needs both its goal and its frame count, in either order, so this can only be judged
    // once all arguments are read. lookFrames of 0 means --frames was not given.
    if (options.look != (options.lookFrames > 0) || (options.lookLimits && !options.look)) {
        std::fprintf(stderr, "fctool anim %s: --look X,Y,Z[@SPEED] goes with --frames N (and --limits only with them)\n",
                     command);
        return 2;
    }
    return 0;
}

// The body runs before any member is destroyed, so the instance goes while its motions, actor and
// library still exist. The members then go in reverse order of declaration: motions, actor,
// library.
PosedCoach::~PosedCoach() { mInstance.reset(); }

int PosedCoach::Make(const char* command, const PoseOptions& options) {
    if (!mLibrary.IsStarted()) {
        std::fprintf(stderr, "fctool anim %s: the animation library cannot be started\n", command);
        return 1;
    }
    mActor.reset(coach::BuildCoach());
    if (!mActor) {
        std::fprintf(stderr, "fctool anim %s: the coach cannot be built\n", command);
        return 1;
    }
    Kinema::PMorphSetup* setup = mActor->GetMorphSetup(0).GetPointer();
    // Checks all the names before an instance exists. The weight loop further down dereferences
    // `setup` and the found target without a test, which holds only because of this loop.
    for (const PoseMorph& morph : options.morphs) {
        if (setup && setup->FindMorphTargetByNameNoCase(morph.target.c_str())) continue;
        std::fprintf(stderr, "fctool anim %s: no morph target named '%s'; the targets are:", command, morph.target.c_str());
        for (unsigned int t = 0; setup && t < setup->GetNumMorphTargets(); ++t)
            std::fprintf(stderr, " %s", setup->GetMorphTarget(t)->GetName());
        std::fprintf(stderr, "\n");
        return 2;
    }
    Kinema::ActorManager* manager = Kinema::gKinema->GetActorManager();
    manager->RegisterMasterActor(mActor.get(), 0);
    mInstance.reset(manager->CreateInstance(mActor.get(), 0));
    if (!mInstance) {
        std::fprintf(stderr, "fctool anim %s: the coach's instance cannot be made\n", command);
        return 1;
    }
    // A quaternion takes half the angle in radians, hence 360 rather than 180. For 90 degrees
    // `half` is 0.785, and sine and cosine are both 0.707.
    const float half = options.rotateZ * 3.14159265358979f / 360.0f;
    mInstance->SetLocalScale(KCore::TVector3<float>(options.scale, options.scale, options.scale));
    mInstance->SetLocalRot(KCore::TQuaternion<float>(0, 0, std::sin(half), std::cos(half)));
    mInstance->SetLocalPos(options.move);
    Kinema::PMorphSetupInstance& weights = mInstance->GetMorphSetupInstance();
    for (const PoseMorph& morph : options.morphs) {
        // The instance keeps its own list of morph targets, so the entry is found through the
        // target's ID, not its position in the setup. If a target is named twice, the later weight
        // stands.
        const unsigned int entry =
            weights.FindMorphTargetIndexByID(setup->FindMorphTargetByNameNoCase(morph.target.c_str())->GetID());
        if (entry == Kinema::PMorphSetupInstance::kNone) continue;
        weights.GetMorphTarget(entry).mIsManual = true;
        weights.GetMorphTarget(entry).mWeight = morph.weight;
    }
    // Mixed and additive layers get rising priorities in command-line order, and plain ones stay
    // at 0: --play A --mix B --add C gives 0, 1, 2.
    unsigned int priority = 0;
    for (const PoseLayer& layer : options.layers) {
        if (IsCoachMotion(layer.motion.c_str(), false))
            mMotions.emplace_back(coach::BuildMotion(layer.motion));
        else
            mMotions.emplace_back(coach::BuildMorphMotion(layer.motion));
        Kinema::PlayBackInfo info;
        // With no blend-in the layer has its full weight from the start, so even a pose at time 0
        // shows it.
        info.mBlendInTime = 0.0f;
        info.mTargetWeight = layer.weight;
        info.mMix = layer.mix;
        info.mBlendMode = layer.additive ? Kinema::PlayBackInfo::BLEND_ADDITIVE : Kinema::PlayBackInfo::BLEND_OVERWRITE;
        info.mPriorityLevel = layer.mix ? ++priority : 0;
        // The motion is already stored in mMotions, which owns it whether or not playing succeeds.
        // The null test comes first, for a builder that returned nothing.
        if (!mMotions.back() || !mInstance->GetMotionSystem()->PlayMotion(mMotions.back().get(), &info)) {
            std::fprintf(stderr, "fctool anim %s: the motion '%s' cannot be played\n", command, layer.motion.c_str());
            return 1;
        }
    }
    const float step = 1.0f / 60.0f;
    // The 0.001 absorbs rounding just below a whole step: 0.01666 s gives 0.9996 + 0.001, so one
    // step, and the slightly negative rest is dropped.
    const unsigned int steps = static_cast<unsigned int>(options.time * 60.0f + 0.001f);
    const float rest = options.time - steps * step;
    for (unsigned int i = 0; i < steps; ++i) mInstance->UpdateTransformations(step, true);
    // A remainder gets its own shorter update: 0.11 s is 6 steps and then about 0.01 s. With no
    // whole step there is still one update, even of 0 s, so that the matrices are computed.
    if (steps == 0 || rest > 0.0001f) mInstance->UpdateTransformations(steps == 0 ? options.time : rest, true);
    if (options.look)
        if (const int code = RunLook(command, options)) return code;
    // Comes after the last update, including those of the look, so that the meshes follow the
    // final pose.
    mActor->UpdateMeshDeformers(mInstance.get(), step);
    return 0;
}

// Needs the actor and instance that Make has set up. Its updates advance the instance by a further
// lookFrames / 60 seconds beyond the asked time.
int PosedCoach::RunLook(const char* command, const PoseOptions& options) {
    Kinema::Node* head = mActor->FindNodeByID(Kinema::GenerateID(coach::kHead));
    auto* look = head ? new Kinema::LookAtController(mInstance.get(), head->GetNodeIndex()) : nullptr;
    // A controller that was not added still belongs to this function and is deleted here; deleting
    // null, when there is no head, does nothing. Once added, it must not be deleted here.
    if (!look || !mInstance->AddWorldSpaceController(look)) {
        delete look;
        std::fprintf(stderr, "fctool anim %s: the look-at controller cannot be made\n", command);
        return 1;
    }
    look->SetWeight(1.0f, 0.0f);
    look->SetInterpolationSpeed(options.lookSpeed);
    look->SetConstraintType(options.lookLimits ? Kinema::LookAtController::CONSTRAINT_ELLIPSE
                                               : Kinema::LookAtController::CONSTRAINT_NONE);
    look->SetGoal(options.lookAt);
    const unsigned int node = head->GetNodeIndex(), parent = head->GetParentIndex();
    for (unsigned int i = 0; i < options.lookFrames; ++i) {
        mInstance->UpdateTransformations(1.0f / 60.0f, true);
        const KCore::TMatrix<float>* world = mInstance->GetTransformData().GetWorldMatrices();
        // Both matrices are copied after each update, so every entry keeps its own frame. A head
        // without a parent node uses the instance's world matrix instead.
        mLook.push_back(LookFrame{world[node], parent == Kinema::Node::kNone ? mInstance->GetWorldMatrix() : world[parent]});
    }
    return 0;
}
