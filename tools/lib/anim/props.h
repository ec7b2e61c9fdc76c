// Props of the demo content and the tests: small actors of named nodes (a skeleton without
// skinning), each node optionally carrying a flat rectangle facing -Y, with one material per
// rectangle. Built in memory through the library's construction calls, like the coach.
// Conventions as the coach's: Z up; positions in the parent node's space.
#pragma once

#include <string>
#include <vector>

#include "tools/lib/anim/coach_geometry.h"

namespace Kinema {
class Actor;
class SkeletalMotion;
}

namespace props {

// A rectangle in the XZ plane centred on its node, facing -Y: four vertices, two triangles; the
// texture window (u0, v0)-(u1, v1) spread over it, v0 at the top (+Z), by default the whole texture.
coach::MeshData Rectangle(float width, float height, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f,
                          float v1 = 1.0f);

struct PropNode {
    std::string name;
    int parent;       // index of an earlier node, -1 for a root
    float x, y, z;    // position in the parent's space
    float width = 0;  // the rectangle in the node's XZ plane, centred on the node; 0: no mesh
    float height = 0;
    std::string material = {};  // the rectangle's material (one texture layer "<material>.tga")
};

// The actor with its nodes, bind pose, materials and meshes; null when the animation libraries
// are not started or a parent index is not an earlier node.
Kinema::Actor* BuildProp(const std::string& name, const std::vector<PropNode>& nodes);

// The workout's equipment, each an actor of a root node "<name>" and a mesh node "mesh_<name>"
// (its child at the root's place) with one material "<name>" whose texture layer is
// "<name>.tga":
//   "step"    a low platform, 90 wide (X), 36 deep (Y), 15 high, standing on z = 0 under the coach;
//   "ball"    a fitness ball of radius 30 resting on z = 0, 14 units behind the coach (+Y), where
//             her hips are when she sits on it;
//   "weight"  a hand weight around its root, handle along Y (across the palm holding it), 16 long.
enum EEquipment { EQUIP_STEP, EQUIP_BALL, EQUIP_WEIGHT, NUM_EQUIPMENT };
extern const char* const kEquipmentNames[NUM_EQUIPMENT];
Kinema::Actor* BuildEquipment(EEquipment kind);

// The body model's spotlight beam "<name>": a cone around its root's Z axis, its tip 160 above
// the root, widening to a radius of 50 at 79 below it (the floor under the spotlight's place),
// as the equipment is made (root, mesh node, one material).
Kinema::Actor* BuildSpotlightCone(const std::string& name);

// A motion `name` of `seconds` moving the node `node` (bind position `bind`) from one position to
// the other, eased (half a cosine), in numKeys keys (at least 2); null when the animation
// libraries are not started.
Kinema::SkeletalMotion* BuildSlideMotion(const std::string& name, const std::string& node, const float bind[3],
                                         const float from[3], const float to[3], float seconds, unsigned short numKeys);

// The equipment's and the cone's actor around a mesh: normals computed, one material "<name>"
// (texture layer "<name>.tga") of that shininess.
Kinema::Actor* SolidActor(const std::string& name, coach::MeshData& mesh, float shine);

}  // namespace props
