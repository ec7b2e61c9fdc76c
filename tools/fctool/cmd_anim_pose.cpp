// fctool anim pose: starts the animation library, builds the coach, makes its instance through
// the actor manager, places it, plays the coach's procedural motions on it as layers (--play: a
// non-mixing layer at priority 0; --mix and --add: mixing and additive layers at priorities 1, 2,
// ... in the order given; each at once at full or the given weight), updates it in 1/60 s steps
// up to --time (one update at 0 without) and prints every node's bind and local transform and
// world matrix and the playing layers, as text or as JSON.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/actormanager.h"
#include "animation/library/kinema.h"
#include "animation/library/motion.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/node.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/skeletalmotion.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"

namespace {

typedef KCore::TVector3<float> Vec3;
typedef KCore::TQuaternion<float> Quat;

struct Layer {
    std::string motion;
    float weight;
    bool mix, additive;
};

struct PoseOptions {
    float scale = 1.0f;
    float rotateZ = 0.0f;  // degrees
    Vec3 move;
    float time = 0.0f;  // seconds
    std::vector<Layer> layers;
    bool json = false;
};

constexpr const char* kUsage =
    "[--scale S] [--rotate-z DEG] [--move X,Y,Z] [--play NAME] [--mix NAME[@W]] [--add NAME[@W]] [--time T] [--json]";

int Usage() {
    std::fprintf(stderr, "usage: fctool anim pose %s\n", kUsage);
    return 2;
}

// Exactly `count` finite numbers separated by commas.
bool ParseNumbers(const char* text, unsigned int count, float* out) {
    const char* p = text;
    for (unsigned int i = 0; i < count; ++i) {
        char* stop = nullptr;
        errno = 0;
        const double v = std::strtod(p, &stop);
        if (stop == p || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
        out[i] = static_cast<float>(v);
        p = stop;
        if (i + 1 < count) {
            if (*p != ',') return false;
            ++p;
        }
    }
    return *p == 0;
}

// A layer's "NAME" or "NAME@W" (W only for mixing and additive layers); 0 when read, otherwise
// the exit code.
int ParseLayer(const char* option, const char* text, Layer& layer) {
    std::string name = text;
    layer.weight = 1.0f;
    const size_t at = name.find('@');
    if (at != std::string::npos && (layer.mix || layer.additive)) {
        if (!ParseNumbers(text + at + 1, 1, &layer.weight)) {
            std::fprintf(stderr, "fctool anim pose: %s takes NAME or NAME@WEIGHT, not '%s'\n", option, text);
            return 2;
        }
        name.resize(at);
    }
    if (!IsCoachMotion(name.c_str())) return UnknownMotion("pose", name.c_str());
    layer.motion = name;
    return 0;
}

// 0 when the options are read, otherwise the exit code.
int ParseOptions(int argc, char** argv, PoseOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        if (!std::strcmp(name, "--json")) {
            options.json = true;
            continue;
        }
        float* target = nullptr;
        unsigned int count = 1;
        const bool play = !std::strcmp(name, "--play"), mix = !std::strcmp(name, "--mix"),
                   add = !std::strcmp(name, "--add");
        if (!std::strcmp(name, "--scale")) {
            target = &options.scale;
        } else if (!std::strcmp(name, "--rotate-z")) {
            target = &options.rotateZ;
        } else if (!std::strcmp(name, "--move")) {
            target = &options.move.x;
            count = 3;
        } else if (!std::strcmp(name, "--time")) {
            target = &options.time;
        } else if (!play && !mix && !add) {
            return Usage();
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "fctool anim pose: %s needs a value\n", name);
            return 2;
        }
        if (play || mix || add) {
            Layer layer{"", 1.0f, mix || add, add};
            if (const int code = ParseLayer(name, argv[++i], layer)) return code;
            options.layers.push_back(layer);
            continue;
        }
        float values[3];
        if (!ParseNumbers(argv[++i], count, values) || (target == &options.time && (values[0] < 0 || values[0] > 3600))) {
            std::fprintf(stderr, "fctool anim pose: %s takes %s, not '%s'\n", name,
                         count == 1 ? "a number" : "three numbers X,Y,Z", argv[i]);
            return 2;
        }
        for (unsigned int k = 0; k < count; ++k) target[k] = values[k];
    }
    return 0;
}

int ParentOf(const Kinema::Node* node) {
    return node->GetParentIndex() == Kinema::Node::kNone ? -1 : static_cast<int>(node->GetParentIndex());
}

void PrintTransformJson(const char* key, const Kinema::LocalTransform& t) {
    std::printf("\"%s\":{\"rot\":[%.9g,%.9g,%.9g,%.9g],\"pos\":[%.9g,%.9g,%.9g]}", key, t.mRotation.x, t.mRotation.y,
                t.mRotation.z, t.mRotation.w, t.mPosition.x, t.mPosition.y, t.mPosition.z);
}

void PrintJson(Kinema::ActorInstance& instance) {
    Kinema::Actor* actor = instance.GetActor();
    Kinema::TransformData& data = instance.GetTransformData();
    std::printf("{\"nodes\":[");
    for (unsigned int i = 0; i < actor->GetNumNodes(); ++i) {
        const Kinema::Node* node = actor->GetNode(i);
        std::printf("%s\n{\"index\":%u,\"name\":\"%s\",\"parent\":%d,", i ? "," : "", i, node->GetName(), ParentOf(node));
        PrintTransformJson("bind", data.GetOrgTransforms()[i]);
        std::printf(",");
        PrintTransformJson("local", data.GetLocalTransforms()[i]);
        std::printf(",\"world\":[");
        for (int k = 0; k < 16; ++k) std::printf("%s%.9g", k ? "," : "", data.GetWorldMatrices()[i].m[k]);
        std::printf("]}");
    }
    Kinema::MotionSystem* system = instance.GetMotionSystem();
    std::printf("],\n\"motions\":[");
    for (unsigned int i = 0; i < system->GetNumMotionInstances(); ++i) {
        const Kinema::MotionInstance* layer = system->GetMotionInstance(i);
        std::printf("%s{\"name\":\"%s\",\"time\":%.9g,\"weight\":%.9g}", i ? "," : "", layer->GetMotion()->GetName(),
                    layer->GetCurrentTime(), layer->GetWeight());
    }
    std::printf("]}\n");
}

void PrintText(Kinema::ActorInstance& instance, const PoseOptions& options) {
    Kinema::Actor* actor = instance.GetActor();
    Kinema::TransformData& data = instance.GetTransformData();
    std::printf("actor \"%s\": %u nodes, scale %g, turned %g degrees about Z, moved to (%g, %g, %g)\n", actor->GetName(),
                actor->GetNumNodes(), options.scale, options.rotateZ, options.move.x, options.move.y, options.move.z);
    Kinema::MotionSystem* system = instance.GetMotionSystem();
    for (unsigned int i = 0; i < system->GetNumMotionInstances(); ++i) {
        const Kinema::MotionInstance* layer = system->GetMotionInstance(i);
        std::printf("motion \"%s\": priority %u, time %g s, weight %g%s\n", layer->GetMotion()->GetName(),
                    layer->GetPriorityLevel(), layer->GetCurrentTime(), layer->GetWeight(),
                    layer->GetBlendMode() == Kinema::PlayBackInfo::BLEND_ADDITIVE ? ", additive"
                    : layer->GetMixMode()                                          ? ", mixing"
                                                                                   : "");
    }
    for (unsigned int i = 0; i < actor->GetNumNodes(); ++i) {
        const Kinema::Node* node = actor->GetNode(i);
        const Kinema::LocalTransform& t = data.GetLocalTransforms()[i];
        const float* m = data.GetWorldMatrices()[i].m;
        std::printf("%2u %-18s parent %2d  local rot (%g, %g, %g, %g) pos (%g, %g, %g)\n", i, node->GetName(), ParentOf(node),
                    t.mRotation.x, t.mRotation.y, t.mRotation.z, t.mRotation.w, t.mPosition.x, t.mPosition.y,
                    t.mPosition.z);
        std::printf("   world [%g %g %g %g | %g %g %g %g | %g %g %g %g | %g %g %g %g]\n", m[0], m[1], m[2], m[3], m[4],
                    m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
    }
}

int RunPose(int argc, char** argv) {
    PoseOptions options;
    if (const int code = ParseOptions(argc, argv, options)) return code;
    coach::LibraryScope library;
    if (!library.IsStarted()) {
        std::fprintf(stderr, "fctool anim pose: the animation library cannot be started\n");
        return 1;
    }
    std::unique_ptr<Kinema::Actor> actor(coach::BuildCoach());
    if (!actor) {
        std::fprintf(stderr, "fctool anim pose: the coach cannot be built\n");
        return 1;
    }
    Kinema::ActorManager* manager = Kinema::gKinema->GetActorManager();
    manager->RegisterMasterActor(actor.get(), 0);
    std::unique_ptr<Kinema::ActorInstance> instance(manager->CreateInstance(actor.get(), 0));
    if (!instance) {
        std::fprintf(stderr, "fctool anim pose: the coach's instance cannot be made\n");
        return 1;
    }
    const float half = options.rotateZ * 3.14159265358979f / 360.0f;
    instance->SetLocalScale(Vec3(options.scale, options.scale, options.scale));
    instance->SetLocalRot(Quat(0, 0, std::sin(half), std::cos(half)));
    instance->SetLocalPos(options.move);
    // The motions must outlive the instance's layers (the instance is destroyed first).
    std::vector<std::unique_ptr<Kinema::SkeletalMotion>> motions;
    unsigned int priority = 0;
    for (const Layer& layer : options.layers) {
        motions.emplace_back(coach::BuildMotion(layer.motion));
        Kinema::PlayBackInfo info;
        info.mBlendInTime = 0.0f;
        info.mTargetWeight = layer.weight;
        info.mMix = layer.mix;
        info.mBlendMode = layer.additive ? Kinema::PlayBackInfo::BLEND_ADDITIVE : Kinema::PlayBackInfo::BLEND_OVERWRITE;
        info.mPriorityLevel = layer.mix ? ++priority : 0;
        if (!motions.back() || !instance->GetMotionSystem()->PlayMotion(motions.back().get(), &info)) {
            std::fprintf(stderr, "fctool anim pose: the motion '%s' cannot be played\n", layer.motion.c_str());
            instance.reset();
            return 1;
        }
    }
    const float step = 1.0f / 60.0f;
    const unsigned int steps = static_cast<unsigned int>(options.time * 60.0f + 0.001f);
    const float rest = options.time - steps * step;
    for (unsigned int i = 0; i < steps; ++i) instance->UpdateTransformations(step, true);
    if (steps == 0 || rest > 0.0001f) instance->UpdateTransformations(steps == 0 ? options.time : rest, true);
    if (options.json)
        PrintJson(*instance);
    else
        PrintText(*instance, options);
    instance.reset();
    return 0;
}

}  // namespace

FCTOOL_ANIM_COMMAND(pose, "pose", "[--scale S] [--rotate-z DEG] [--move X,Y,Z] [--play NAME] [--mix NAME[@W]] "
                    "[--add NAME[@W]] [--time T] [--json]   place the coach and play motions on it", RunPose);
