/*
 * Builds a scene piece as a two-node actor, and a looping rotation for it. BuildSetPiece first has
 * Consistent check the caller's arrays, then makes the nodes with AddNode, one material, and the
 * mesh from the arrays as repacked by Data. BuildSwayMotion works without the actor: the two meet
 * only through the root's name and position, so give both the same position.
 */
#include "tools/lib/anim/set_piece.h"

#include <cmath>

#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/coach_geometry.h"

namespace setpiece {
namespace {

// Names both the actor's root and the sway's sub-motion; the two must stay the same for the motion
// to belong to that node.
const char kRoot[] = "root";
constexpr unsigned int kMapDiffuse = 2;  // the diffuse map layer
const KCore::TVector3<float> kZero(0.0f, 0.0f, 0.0f);
const KCore::TQuaternion<float> kNoTurn(0.0f, 0.0f, 0.0f, 1.0f);

// Data indexes the arrays without tests of its own, so a mesh must pass here first. The second set
// of coordinates is optional, but when present it must cover every vertex.
bool Consistent(const Mesh& m) {
    // The division rounds down, so comparing 3 * n with the size catches leftover floats: 10
    // floats give n = 3, and 9 is not 10.
    const size_t n = m.points.size() / 3;
    if (n == 0 || m.points.size() != 3 * n || m.normals.size() != 3 * n || m.uvs.size() != 2 * n) return false;
    if (!m.uvs2.empty() && m.uvs2.size() != 2 * n) return false;
    if (m.indices.empty() || m.indices.size() % 3) return false;
    for (unsigned int i : m.indices)
        if (i >= n) return false;
    return true;
}

coach::MeshData Data(const Mesh& m) {
    coach::MeshData data;
    const unsigned int n = static_cast<unsigned int>(m.points.size() / 3);
    for (unsigned int v = 0; v < n; ++v) {
        data.positions.emplace_back(m.points[3 * v], m.points[3 * v + 1], m.points[3 * v + 2]);
        data.normals.emplace_back(m.normals[3 * v], m.normals[3 * v + 1], m.normals[3 * v + 2]);
        data.uv0.push_back(m.uvs[2 * v]);
        data.uv0.push_back(m.uvs[2 * v + 1]);
        if (!m.uvs2.empty()) {
            data.uv1.push_back(m.uvs2[2 * v]);
            data.uv1.push_back(m.uvs2[2 * v + 1]);
        }
        data.original.push_back(v);
        data.originalTag.push_back(0);
    }
    data.numOriginals = n;
    data.indices = m.indices;
    data.parts.push_back({0, n, 0, static_cast<unsigned int>(m.indices.size()), 0});
    return data;
}

// Needs the actor's node and transform counts set beforehand, and the parent added before its
// children, since the parent is looked up here to record the child. The position goes into both
// the original and the local transform.
void AddNode(Kinema::Actor* actor, unsigned int index, const std::string& name, int parent,
             const KCore::TVector3<float>& position) {
    auto* node = new Kinema::Node(name.c_str(), actor);
    node->SetNodeIndex(index);
    if (parent >= 0) {
        node->SetParentIndex(static_cast<unsigned int>(parent));
        actor->GetNode(static_cast<unsigned int>(parent))->AddChild(index);
    } else {
        actor->AddRootNode(index);
    }
    Kinema::TransformData& bindPose = actor->GetTransformData();
    bindPose.GetOrgTransforms()[index] = Kinema::LocalTransform(position, kNoTurn);
    bindPose.GetLocalTransforms()[index] = Kinema::LocalTransform(position, kNoTurn);
    actor->SetNode(index, node);
}

}  // namespace

std::string MeshNode(const std::string& name) { return "mesh_" + name; }

Kinema::Actor* BuildSetPiece(const std::string& name, const std::string& material, const Mesh& mesh,
                             const float position[3]) {
    if (!Kinema::gKinema || !Consistent(mesh)) return nullptr;
    auto* actor = new Kinema::Actor(name.c_str());
    actor->SetNumNodes(2);
    actor->GetTransformData().SetNumTransforms(2);
    AddNode(actor, 0, kRoot, -1, KCore::TVector3<float>(position[0], position[1], position[2]));
    // The mesh node sits at the root's own place, so the mesh's points are offsets from position
    // and turning the root turns the piece about that place.
    AddNode(actor, 1, MeshNode(name), 0, kZero);

    actor->ReserveMaterials(0, 1);
    auto* standard = new Kinema::StandardMaterial(material.c_str());
    standard->mAmbient = KCore::TRGBAColor<float>(0.4f, 0.4f, 0.4f, 1.0f);
    standard->mDiffuse = KCore::TRGBAColor<float>(1.0f, 1.0f, 1.0f, 1.0f);
    standard->mSpecular = KCore::TRGBAColor<float>(0.1f, 0.1f, 0.1f, 1.0f);
    standard->mEmissive = KCore::TRGBAColor<float>(0.0f, 0.0f, 0.0f, 1.0f);
    standard->mShine = 10.0f;
    standard->AddLayer(Kinema::StandardMaterialLayer(kMapDiffuse,
                                                     (material + ".tga").c_str(), 1.0f));
    actor->AddMaterial(0, KCore::Pointer<Kinema::Material>(standard));

    actor->GetNode(1)->GetMesh(0) = KCore::Pointer<Kinema::Mesh>(coach::MakeMesh(Data(mesh), {{0, 1, 0}}, nullptr));
    actor->GetLocalPose(0).SetNumTransforms(actor->GetNumNodes(), true);
    actor->GetLocalPose(1).SetNumTransforms(actor->GetNumNodes(), true);
    return actor;
}

Kinema::SkeletalMotion* BuildSwayMotion(const std::string& name, float seconds, float degrees, const float position[3]) {
    // Written as a negated comparison so that a NaN length is refused as well as zero and negative
    // ones.
    if (!Kinema::gKinema || !(seconds > 0.0f)) return nullptr;
    const KCore::TVector3<float> at(position[0], position[1], position[2]);
    auto* motion = new Kinema::SkeletalMotion(name.c_str());
    auto* sub = new Kinema::SkeletalSubMotion(kRoot);
    sub->SetBindPosePos(at);
    sub->SetBindPoseRot(kNoTurn);
    sub->SetPosePos(at);
    sub->SetPoseRot(kNoTurn);
    sub->SetMotionLODMaxError(-1.0f);
    // Shares of the full angle. The first and last must stay equal, or the loop would jump where
    // it starts again.
    const float turns[] = {0.0f, 1.0f, 0.0f, -1.0f, 0.0f};
    Kinema::QuaternionKeyTrack* track = sub->CreateRotTrack();
    if (track && track->SetNumKeys(5)) {
        for (unsigned short k = 0; k < 5; ++k) {
            // A quaternion holds half the angle: for 10 degrees key 1 has z = sin 5 = 0.087 and w
            // = cos 5 = 0.996. Over 8 seconds the keys fall at 0, 2, 4, 6 and 8.
            const double half = 0.5 * turns[k] * degrees * 3.14159265358979323846 / 180.0;
            track->SetKey(k, seconds * k / 4.0f,
                          KCore::TQuaternion<float>(0.0f, 0.0f, static_cast<float>(std::sin(half)),
                                                    static_cast<float>(std::cos(half))));
        }
        track->SetInterpolator(new Kinema::LinearQuaternionInterpolator<KCore::TCompressedQuaternion<float, short>>());
        track->Init();
    }
    motion->AddSubMotion(sub);
    motion->UpdateMotionLODMaxError();
    motion->UpdateMaxTime();
    return motion;
}

}  // namespace setpiece
