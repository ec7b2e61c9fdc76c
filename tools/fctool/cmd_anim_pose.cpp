// fctool anim pose: starts the animation library, builds the coach, makes its instance through
// the actor manager, places it, plays the coach's procedural motions and morph motions on it as
// layers (--play: a non-mixing layer at priority 0; --mix and --add: mixing and additive layers at
// priorities 1, 2, ... in the order given; each at once at full or the given weight), sets
// manual morph weights (--morph), updates it in 1/60 s steps up to --time (one update at 0
// without), runs its mesh deformers, and prints every node's bind and local transform and world
// matrix and the playing layers, as text or as JSON; --skin NODE adds that node's mesh data
// before and after skinning to the JSON; --look runs a look-at controller on the head for --frames
// updates of 1/60 s (weight 1, speed 1 or SPEED, held within the head's limits with --limits) and
// adds the head's and its parent's world matrices after each update ("look").
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/kinema.h"
#include "animation/library/mesh.h"
#include "animation/library/motion.h"
#include "animation/library/motioninstance.h"
#include "animation/library/motionsystem.h"
#include "animation/library/node.h"
#include "animation/library/playbackinfo.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/vertexlayer.h"
#include "tools/fctool/anim_command.h"
#include "tools/fctool/anim_pose.h"

namespace cmd_anim_pose {

namespace {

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
    std::printf("]");
}

// Per look-at update: the head's world matrix and its parent's.
void PrintLookJson(const std::vector<LookFrame>& look) {
    std::printf(",\n\"look\":[");
    for (size_t i = 0; i < look.size(); ++i) {
        std::printf("%s\n{\"world\":[", i ? "," : "");
        for (int k = 0; k < 16; ++k) std::printf("%s%.9g", k ? "," : "", look[i].world.m[k]);
        std::printf("],\"parent\":[");
        for (int k = 0; k < 16; ++k) std::printf("%s%.9g", k ? "," : "", look[i].parent.m[k]);
        std::printf("]}");
    }
    std::printf("]");
}

void PrintFloatArray(const char* key, const float* data, size_t count) {
    std::printf(",\n\"%s\":[", key);
    for (size_t i = 0; data && i < count; ++i) std::printf("%s%.9g", i ? "," : "", data[i]);
    std::printf("]");
}

// The mesh of the node at level 0: its current layer data (after morphs), original numbers,
// influences per original vertex and the skinned output.
void PrintSkinJson(Kinema::Node* node) {
    Kinema::Mesh* mesh = node->GetMesh(0).GetPointer();
    const unsigned int n = mesh->GetNumVertices();
    std::printf(",\n\"skin\":{\"node\":\"%s\"", node->GetName());
    PrintFloatArray("positions", static_cast<const float*>(mesh->FindCheckedVertexData(Kinema::LAYERTYPE_POSITIONS, 12)), 3 * n);
    PrintFloatArray("normals", static_cast<const float*>(mesh->FindCheckedVertexData(Kinema::LAYERTYPE_NORMALS, 12)), 3 * n);
    const auto* orgs = static_cast<const unsigned int*>(mesh->FindCheckedVertexData(Kinema::LAYERTYPE_ORGVTXNUMBERS, 4));
    std::printf(",\n\"original\":[");
    for (unsigned int v = 0; orgs && v < n; ++v) std::printf("%s%u", v ? "," : "", orgs[v]);
    std::printf("],\n\"influences\":[");
    auto* skin = dynamic_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
        mesh->FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
    for (unsigned int o = 0; skin && o < skin->GetArray2D().GetNumRows(); ++o) {
        std::printf("%s[", o ? "," : "");
        for (unsigned int i = 0; i < skin->GetNumInfluences(o); ++i)
            std::printf("%s[%u,%.9g]", i ? "," : "", skin->GetInfluence(o, i).mNodeNr, skin->GetInfluence(o, i).mWeight);
        std::printf("]");
    }
    std::printf("]");
    PrintFloatArray("out_positions", &mesh->GetOutPositions()[0].x, 3 * n);
    PrintFloatArray("out_normals", &mesh->GetOutNormals()[0].x, 3 * n);
    std::printf("}");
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

// The node of that name with a mesh at level 0, or null.
Kinema::Node* MeshNode(Kinema::Actor* actor, const std::string& name) {
    for (unsigned int i = 0; i < actor->GetNumNodes(); ++i) {
        Kinema::Node* node = actor->GetNode(i);
        if (name == node->GetName() && node->GetNumLODs() && !node->GetMesh(0).IsNull()) return node;
    }
    return nullptr;
}

int RunPose(int argc, char** argv) {
    const std::string usage = std::string(kPoseUsage) + " [--skin NODE] [--json]";
    PoseOptions options;
    if (const int code = ParsePoseOptions("pose", argc, argv, POSE_JSON | POSE_SKIN | POSE_LOOK, usage.c_str(), options)) return code;
    PosedCoach coach;
    if (const int code = coach.Make("pose", options)) return code;
    Kinema::Node* skinNode = nullptr;
    if (!options.skin.empty() && !(skinNode = MeshNode(coach.Actor(), options.skin))) {
        std::fprintf(stderr, "fctool anim pose: no mesh on a node named '%s'\n", options.skin.c_str());
        return 2;
    }
    if (options.json) {
        PrintJson(*coach.Instance());
        if (options.look) PrintLookJson(coach.Look());
        if (skinNode) PrintSkinJson(skinNode);
        std::printf("}\n");
    } else {
        PrintText(*coach.Instance(), options);
        for (size_t i = 0; i < coach.Look().size(); ++i) {
            const KCore::TMatrix<float>& m = coach.Look()[i].world;
            std::printf("look %zu: head at (%g, %g, %g), Z axis (%g, %g, %g)\n", i + 1, m.m[12], m.m[13], m.m[14], m.m[8],
                        m.m[9], m.m[10]);
        }
    }
    return 0;
}

}  // namespace

FCTOOL_ANIM_COMMAND(pose, "pose", "[--scale S] [--rotate-z DEG] [--move X,Y,Z] [--play NAME] [--mix NAME[@W]] "
                    "[--add NAME[@W]] [--morph NAME@W] [--time T] [--look X,Y,Z[@SPEED] [--limits] --frames N] [--skin NODE] "
                    "[--json]   place the coach, play motions on it and turn its head", RunPose);

}  // namespace cmd_anim_pose
