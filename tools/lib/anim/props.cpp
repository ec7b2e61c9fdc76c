#include "tools/lib/anim/props.h"

#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "tools/lib/anim/coach_geometry.h"

namespace props {

namespace {

constexpr unsigned int kMapDiffuse = 2;  // the diffuse texture layer

}  // namespace

coach::MeshData Rectangle(float width, float height) {
    coach::MeshData mesh;
    const double w = width * 0.5, h = height * 0.5;
    const double corners[4][4] = {{-w, -h, 0, 1}, {w, -h, 1, 1}, {w, h, 1, 0}, {-w, h, 0, 0}};
    for (unsigned int i = 0; i < 4; ++i) {
        mesh.positions.push_back(coach::D3(corners[i][0], 0, corners[i][1]));
        mesh.normals.push_back(coach::D3(0, -1, 0));
        mesh.uv0.push_back(corners[i][2]);
        mesh.uv0.push_back(corners[i][3]);
        mesh.original.push_back(i);
        mesh.originalTag.push_back(0);
    }
    mesh.numOriginals = 4;
    mesh.indices = {0, 2, 1, 0, 3, 2};
    mesh.parts.push_back({0, 4, 0, 6, 0});
    return mesh;
}

Kinema::Actor* BuildProp(const std::string& name, const std::vector<PropNode>& nodes) {
    if (!Kinema::gKinema) return nullptr;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent >= static_cast<int>(i)) return nullptr;
    auto* actor = new Kinema::Actor(name.c_str());
    if (!actor) return nullptr;
    Kinema::TransformData& bindPose = actor->GetTransformData();
    const unsigned int n = static_cast<unsigned int>(nodes.size());
    actor->SetNumNodes(n);
    bindPose.SetNumTransforms(n);
    for (unsigned int i = 0; i < n; ++i) {
        auto* node = new Kinema::Node(nodes[i].name.c_str(), actor);
        node->SetNodeIndex(i);
        if (nodes[i].parent >= 0) {
            node->SetParentIndex(static_cast<unsigned int>(nodes[i].parent));
            actor->GetNode(static_cast<unsigned int>(nodes[i].parent))->AddChild(i);
        } else {
            actor->AddRootNode(i);
        }
        const Kinema::LocalTransform bind(KCore::TVector3<float>(nodes[i].x, nodes[i].y, nodes[i].z),
                                          KCore::TQuaternion<float>(0, 0, 0, 1));
        bindPose.GetOrgTransforms()[i] = bind;
        bindPose.GetLocalTransforms()[i] = bind;
        actor->SetNode(i, node);
    }
    unsigned int material = 0;
    for (unsigned int i = 0; i < n; ++i) {
        if (nodes[i].width <= 0 || nodes[i].height <= 0) continue;
        auto* standard = new Kinema::StandardMaterial(nodes[i].material.c_str());
        standard->mDiffuse = KCore::TRGBAColor<float>(1.0f, 1.0f, 1.0f, 1.0f);
        standard->mAmbient = KCore::TRGBAColor<float>(0.3f, 0.3f, 0.3f, 1.0f);
        standard->AddLayer(Kinema::StandardMaterialLayer(kMapDiffuse, (nodes[i].material + ".tga").c_str(), 1.0f));
        actor->AddMaterial(0, KCore::Pointer<Kinema::Material>(standard));
        actor->GetNode(i)->GetMesh(0) =
            KCore::Pointer<Kinema::Mesh>(coach::MakeMesh(Rectangle(nodes[i].width, nodes[i].height), {{0, 1, material}}, nullptr));
        ++material;
    }
    actor->GetLocalPose(0).SetNumTransforms(n, true);
    actor->GetLocalPose(1).SetNumTransforms(n, true);
    return actor;
}

}  // namespace props
