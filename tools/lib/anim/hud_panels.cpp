/*
 * Builds a one-node actor showing a textured quad, and the motions that slide it in and out.
 * BuildPanel and BuildPanelMotion share no state; the Layout given to both ties them together,
 * through the node name and the place. Use the same Layout for a panel and its motions, or they
 * will disagree on the node or its resting position.
 */
#include "tools/lib/anim/hud_panels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/submesh.h"
#include "tools/lib/anim/coach_geometry.h"
#include "tools/lib/anim/props.h"

namespace panel {

namespace {

constexpr double kKeysPerSecond = 30.0;
constexpr unsigned int kMapDiffuse = 2;  // the diffuse map's layer type

KCore::TVector3<float> Place(const Layout& layout) { return KCore::TVector3<float>(layout.x, layout.y, layout.z); }

}  // namespace

// The actor's node and the motions both take their name from here, so a change to the suffix
// reaches both.
std::string NodeName(const Layout& layout) { return layout.name + "_panel"; }

Kinema::Actor* BuildPanel(const Layout& layout) {
    if (!Kinema::gKinema) return nullptr;
    auto* actor = new Kinema::Actor(layout.name.c_str());
    if (!actor) return nullptr;
    actor->SetNumNodes(1);
    Kinema::TransformData& bindPose = actor->GetTransformData();
    bindPose.SetNumTransforms(1);
    auto* node = new Kinema::Node(NodeName(layout).c_str(), actor);
    node->SetNodeIndex(0);
    actor->AddRootNode(0);
    const Kinema::LocalTransform bind(Place(layout), KCore::TQuaternion<float>(0.0f, 0.0f, 0.0f, 1.0f));
    // The original and the current local transform start equal, so the panel stands at its place
    // before a motion moves it.
    bindPose.GetOrgTransforms()[0] = bind;
    bindPose.GetLocalTransforms()[0] = bind;
    actor->SetNode(0, node);

    actor->ReserveMaterials(0, 1);
    auto* material = new Kinema::StandardMaterial(layout.name.c_str());
    if (material) {
        material->mAmbient = KCore::TRGBAColor<float>(1.0f, 1.0f, 1.0f, 1.0f);
        material->mDiffuse = KCore::TRGBAColor<float>(1.0f, 1.0f, 1.0f, 1.0f);
        material->mDoubleSided = true;
        material->AddLayer(Kinema::StandardMaterialLayer(kMapDiffuse, (layout.name + ".tga").c_str(), 1.0f));
        actor->AddMaterial(0, KCore::Pointer<Kinema::Material>(material));
    }
    node->GetMesh(0) = KCore::Pointer<Kinema::Mesh>(coach::MakeMesh(
        props::Rectangle(layout.width, layout.height, layout.u0, layout.v0, layout.u1, layout.v1), {{0, 1, 0}}, nullptr));
    // Both local poses need one transform, to match the actor's single node.
    actor->GetLocalPose(0).SetNumTransforms(1, true);
    actor->GetLocalPose(1).SetNumTransforms(1, true);
    return actor;
}

Kinema::SkeletalMotion* BuildPanelMotion(const Layout& layout, bool bIn) {
    // Keys are intervals plus one, as both ends have a key: 0.5 s gives 15 intervals and 16 keys.
    // The minimum of one interval leaves a start and an end key even for a length of 0.
    const unsigned short numKeys =
        static_cast<unsigned short>(std::max(1L, std::lround(layout.seconds * kKeysPerSecond)) + 1);
    const float place[3] = {layout.x, layout.y, layout.z};
    const float away[3] = {layout.x + layout.awayX, layout.y + layout.awayY, layout.z + layout.awayZ};
    // Swapping the ends reverses the slide: with x = 100 and awayX = 50, "_in" runs from 150 to
    // 100 and "_out" from 100 to 150.
    return props::BuildSlideMotion(layout.name + (bIn ? "_in" : "_out"), NodeName(layout), place, bIn ? away : place,
                                   bIn ? place : away, layout.seconds, numKeys);
}

}  // namespace panel
