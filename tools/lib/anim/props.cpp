/*
 * Builds small actors and motions in memory from plain numbers. BuildProp is the base: it lays out
 * the nodes and bind pose, and gives nodes with a size a flat textured rectangle from Rectangle.
 * Solid props take a longer path: a shape helper describes rings of points as a coach::Tube,
 * AddTube turns that into mesh data, and SolidActor hangs the mesh and one material on a two-node
 * actor made by BuildProp. BuildSlideMotion stands apart and makes a motion for one named node.
 * The builders of actors and motions return null unless Kinema::gKinema is set.
 */
#include "tools/lib/anim/props.h"

#include <algorithm>
#include <cmath>

#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/linearinterpolator.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/coach_geometry.h"

namespace props {

namespace {

constexpr unsigned int kMapDiffuse = 2;  // the diffuse texture layer
using coach::D3;
using coach::kPi;

// A closed solid of revolution-like rings: ring r at height z(r) with the shape given by point.
coach::Tube Solid(unsigned int rings, unsigned int segments, std::function<D3(unsigned int, double)> point,
                  const D3& bottom, const D3& top) {
    coach::Tube tube;
    tube.rings = rings;
    tube.segments = segments;
    // The tube keeps this function after the helper that made it has returned, so the shape
    // lambdas must capture by value.
    tube.point = std::move(point);
    // The poles are single points that close the two ends, so the shape functions give only the
    // rings between them. A pole level with its end ring, as in Box, makes a flat cap.
    tube.startPole = tube.endPole = true;
    tube.startPoleAt = bottom;
    tube.endPoleAt = top;
    return tube;
}

// A rounded box around the Z axis: half sizes hx, hy, from z0 to z1.
coach::Tube Box(double hx, double hy, double z0, double z1) {
    const double zs[4] = {z0, z0 + 0.5, z1 - 0.5, z1};
    // The end rings are pulled in by 1 and lie half a unit from the full-size rings, which bevels
    // the edges. The step, Box(45, 18, 0, 15), is full size from z 0.5 to 14.5 and narrows to half
    // sizes 44 and 17 at z 0 and 15.
    const double inset[4] = {1.0, 0.0, 0.0, 1.0};
    return Solid(4, 32,
                 [=](unsigned int r, double a) {
                     // A superellipse: nearly square corners.
                     const double c = std::cos(a), s = std::sin(a);
                     // The sign is put back afterwards because pow gives no real result for a
                     // negative base with this exponent. At 45 degrees 0.707 to the power 0.2 is
                     // about 0.93, where a plain ellipse would keep 0.71.
                     const double x = (c < 0 ? -1 : 1) * std::pow(std::fabs(c), 0.2) * (hx - inset[r]);
                     const double y = (s < 0 ? -1 : 1) * std::pow(std::fabs(s), 0.2) * (hy - inset[r]);
                     return D3(x, y, zs[r]);
                 },
                 D3(0, 0, z0), D3(0, 0, z1));
}

coach::Tube Sphere(const D3& centre, double radius, unsigned int rings, unsigned int segments) {
    return Solid(rings, segments,
                 [=](unsigned int r, double a) {
                     // Rings are spread evenly between the poles without touching them: with 16
                     // rings the step is 180 / 17, about 10.6 degrees, so ring 0 lies at about
                     // -79.4 degrees and ring 15 at +79.4.
                     const double lat = -kPi / 2 + kPi * (r + 1) / (rings + 1);
                     return centre + D3(std::cos(lat) * std::cos(a), std::cos(lat) * std::sin(a), std::sin(lat)) * radius;
                 },
                 centre - D3(0, 0, radius), centre + D3(0, 0, radius));
}

// A cylinder along Y from y0 to y1.
coach::Tube CylinderY(double radius, double y0, double y1, unsigned int segments) {
    return Solid(2, segments,
                 [=](unsigned int r, double a) { return D3(radius * std::sin(a), r ? y1 : y0, radius * std::cos(a)); },
                 D3(0, y0, 0), D3(0, y1, 0));
}

}  // namespace

// An actor of a root node "<name>" and a mesh node "mesh_<name>" holding the mesh (normals
// computed here) with one material "<name>" whose texture layer is "<name>.tga".
Kinema::Actor* SolidActor(const std::string& name, coach::MeshData& mesh, float shine) {
    coach::ComputeNormals(mesh);
    // Both nodes have width and height 0, so BuildProp adds no material of its own and the one
    // added below gets index 0, which the mesh refers to.
    std::vector<PropNode> nodes = {{name, -1, 0, 0, 0, 0, 0, ""}, {"mesh_" + name, 0, 0, 0, 0, 0, 0, ""}};
    Kinema::Actor* actor = BuildProp(name, nodes);
    if (!actor) return nullptr;
    auto* material = new Kinema::StandardMaterial(name.c_str());
    material->mDiffuse = KCore::TRGBAColor<float>(1.0f, 1.0f, 1.0f, 1.0f);
    material->mAmbient = KCore::TRGBAColor<float>(0.3f, 0.3f, 0.3f, 1.0f);
    material->mSpecular = KCore::TRGBAColor<float>(0.3f, 0.3f, 0.3f, 1.0f);
    material->mShine = shine;
    material->AddLayer(Kinema::StandardMaterialLayer(kMapDiffuse, (name + ".tga").c_str(), 1.0f));
    actor->AddMaterial(0, KCore::Pointer<Kinema::Material>(material));
    actor->GetNode(1)->GetMesh(0) = KCore::Pointer<Kinema::Mesh>(
        coach::MakeMesh(mesh, {{0, static_cast<unsigned int>(mesh.parts.size()), 0}}, nullptr));
    return actor;
}

// In the order of EEquipment, which indexes it. A kind added without a name here would leave a
// null pointer for BuildEquipment to build its string from.
const char* const kEquipmentNames[NUM_EQUIPMENT] = {"step", "ball", "weight"};

Kinema::Actor* BuildEquipment(EEquipment kind) {
    if (!Kinema::gKinema || kind < 0 || kind >= NUM_EQUIPMENT) return nullptr;
    const std::string name = kEquipmentNames[kind];
    coach::MeshData mesh;
    switch (kind) {
        case EQUIP_STEP: coach::AddTube(mesh, Box(45, 18, 0, 15), 0); break;
        case EQUIP_BALL: coach::AddTube(mesh, Sphere(D3(0, 14, 30), 30, 16, 32), 0); break;
        default:
            coach::AddTube(mesh, CylinderY(1.6, -8, 8, 12), 0);
            coach::AddTube(mesh, CylinderY(3.2, -8, -5, 12), 0);
            coach::AddTube(mesh, CylinderY(3.2, 5, 8, 12), 0);
            break;
    }
    return SolidActor(name, mesh, kind == EQUIP_BALL ? 30.0f : 10.0f);
}

Kinema::Actor* BuildSpotlightCone(const std::string& name) {
    if (!Kinema::gKinema) return nullptr;
    coach::MeshData mesh;
    const double top = 160, bottom = -79, radius = 50;
    coach::AddTube(mesh,
                   Solid(3, 32,
                         [=](unsigned int r, double a) {
                             // Ring 0 starts a third of the way down because the tip is the start
                             // pole. The rings lie at z 80.3, 0.7 and -79 with radii 16.7, 33.3
                             // and 50; the last is level with the end pole, which closes the base
                             // flat.
                             const double f = (r + 1) / 3.0;
                             return D3(radius * f * std::cos(a), radius * f * std::sin(a), top + (bottom - top) * f);
                         },
                         D3(0, 0, top), D3(0, 0, bottom)),
                   0);
    return SolidActor(name, mesh, 0.0f);
}

coach::MeshData Rectangle(float width, float height, float u0, float v0, float u1, float v1) {
    coach::MeshData mesh;
    const double w = width * 0.5, h = height * 0.5;
    const double corners[4][4] = {{-w, -h, u0, v1}, {w, -h, u1, v1}, {w, h, u1, v0}, {-w, h, u0, v0}};
    for (unsigned int i = 0; i < 4; ++i) {
        mesh.positions.push_back(coach::D3(corners[i][0], 0, corners[i][1]));
        mesh.normals.push_back(coach::D3(0, -1, 0));
        mesh.uv0.push_back(corners[i][2]);
        mesh.uv0.push_back(corners[i][3]);
        mesh.original.push_back(i);
        mesh.originalTag.push_back(0);
    }
    mesh.numOriginals = 4;
    // The corners run counter-clockwise from the lower left as seen from -Y, and these indices
    // wind both triangles clockwise from that side. Reordering the corners means changing the
    // indices too.
    mesh.indices = {0, 2, 1, 0, 3, 2};
    mesh.parts.push_back({0, 4, 0, 6, 0});
    return mesh;
}

Kinema::Actor* BuildProp(const std::string& name, const std::vector<PropNode>& nodes) {
    if (!Kinema::gKinema) return nullptr;
    // Parents must come first because the loop below records each child on a parent node that is
    // already set. Checking the whole list before anything is allocated means a refusal has
    // nothing to free.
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
    // Index of the next material, counted only for nodes that get a rectangle: if nodes 1 and 3 of
    // four have a size, they use materials 0 and 1. Nodes naming the same material still get one
    // each.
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

Kinema::SkeletalMotion* BuildSlideMotion(const std::string& name, const std::string& node, const float bind[3],
                                         const float from[3], const float to[3], float seconds, unsigned short numKeys) {
    if (!Kinema::gKinema) return nullptr;
    // With fewer than two keys numKeys - 1 would be zero or negative, and it divides both the
    // easing and the key times.
    numKeys = std::max<unsigned short>(numKeys, 2);
    const KCore::TVector3<float> a(from[0], from[1], from[2]), b(to[0], to[1], to[2]);
    auto at = [&](unsigned short k) {
        const double s = static_cast<double>(k) / (numKeys - 1);
        // With five keys the share of the way is 0, 0.146, 0.5, 0.854 and 1, so the motion starts
        // and ends slowly. The track is linear between keys, so more keys follow the curve more
        // closely.
        return a + (b - a) * static_cast<float>(0.5 - 0.5 * std::cos(kPi * s));
    };
    auto* motion = new Kinema::SkeletalMotion(name.c_str());
    auto* sub = motion ? new Kinema::SkeletalSubMotion(node.c_str()) : nullptr;
    if (!sub) {
        delete motion;
        return nullptr;
    }
    const KCore::TQuaternion<float> identity(0.0f, 0.0f, 0.0f, 1.0f);
    sub->SetBindPosePos(KCore::TVector3<float>(bind[0], bind[1], bind[2]));
    sub->SetBindPoseRot(identity);
    sub->SetPosePos(at(0));
    sub->SetPoseRot(identity);
    sub->SetMotionLODMaxError(-1.0f);
    Kinema::Vector3KeyTrack* track = sub->CreatePosTrack();
    if (track && track->SetNumKeys(numKeys)) {
        for (unsigned short k = 0; k < numKeys; ++k) track->SetKey(k, seconds * k / (numKeys - 1), at(k));
        track->SetInterpolator(new Kinema::LinearInterpolator<KCore::TVector3<float>, KCore::TVector3<float>>());
        track->Init();
    }
    motion->AddSubMotion(sub);
    motion->UpdateMotionLODMaxError();
    motion->UpdateMaxTime();
    return motion;
}

}  // namespace props
