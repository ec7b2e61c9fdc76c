// The coach posed as fctool anim pose and fctool anim render place it: the pose options, and the
// started library with the coach, its instance, its layers and its manual morph weights, updated
// in 1/60 s steps up to the asked time, then (with --look) a look-at controller on the head for
// the asked number of 1/60 s updates, then its mesh deformers run once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animation/core/matrix.h"
#include "animation/core/vector.h"
#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/motion.h"
#include "tools/lib/anim/library_scope.h"

struct PoseLayer {
    std::string motion;
    float weight;
    bool mix, additive;
};

struct PoseMorph {
    std::string target;
    float weight;
};

struct PoseOptions {
    float scale = 1.0f;
    float rotateZ = 0.0f;  // degrees
    KCore::TVector3<float> move;
    float time = 0.0f;  // seconds
    std::vector<PoseLayer> layers;
    std::vector<PoseMorph> morphs;
    bool json = false;
    std::string skin;  // --skin NODE
    std::string png;   // --png FILE
    // --look X,Y,Z[@SPEED] [--limits] --frames N
    bool look = false;
    KCore::TVector3<float> lookAt;
    float lookSpeed = 1.0f;
    bool lookLimits = false;
    unsigned int lookFrames = 0;
};

// The options every pose takes, for usage lines.
constexpr const char* kPoseUsage =
    "[--scale S] [--rotate-z DEG] [--move X,Y,Z] [--play NAME] [--mix NAME[@W]] [--add NAME[@W]] [--morph NAME@W] "
    "[--time T] [--look X,Y,Z[@SPEED] [--limits] --frames N]";

enum EPoseExtra : unsigned int { POSE_JSON = 1, POSE_SKIN = 2, POSE_PNG = 4, POSE_LOOK = 8 };

// The world matrices of the looking node and of its parent after one update.
struct LookFrame {
    KCore::TMatrix<float> world, parent;
};

// Reads the options of "fctool anim COMMAND" (the pose options and the extras asked for); 0 when
// read, otherwise the exit code after a message on stderr.
int ParsePoseOptions(const char* command, int argc, char** argv, unsigned int extras, const char* usage,
                     PoseOptions& options);

class PosedCoach {
public:
    // 0 when the coach stands posed, otherwise the exit code after a message on stderr.
    int Make(const char* command, const PoseOptions& options);
    ~PosedCoach();

    Kinema::Actor* Actor() const { return mActor.get(); }
    Kinema::ActorInstance* Instance() const { return mInstance.get(); }
    // With --look: one entry per update of the look-at controller.
    const std::vector<LookFrame>& Look() const { return mLook; }

private:
    coach::LibraryScope mLibrary;
    std::unique_ptr<Kinema::Actor> mActor;
    // The motions outlive the instance's layers (the instance goes first).
    std::vector<std::unique_ptr<Kinema::Motion>> mMotions;
    std::unique_ptr<Kinema::ActorInstance> mInstance;
    std::vector<LookFrame> mLook;

    int RunLook(const char* command, const PoseOptions& options);
};
