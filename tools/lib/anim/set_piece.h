// Set pieces of a scene as actors: a root node "root" at the piece's place and under it one mesh
// node "mesh_NAME" with one unskinned mesh of one material (its texture layer "MATERIAL.tga"),
// built through the animation library's construction calls like a loaded actor; and the looping
// sway motion of a piece, a turn of its root about z and back.
#pragma once

#include <string>
#include <vector>

namespace Kinema {
class Actor;
class SkeletalMotion;
}  // namespace Kinema

namespace setpiece {

// Indexed triangles in the piece's own space: x, y, z a vertex for points and normals, s, t for
// the coordinates (uvs2 empty for one set).
struct Mesh {
    std::vector<float> points;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<float> uvs2;
    std::vector<unsigned int> indices;
};

std::string MeshNode(const std::string& name);
// Null when the animation library is not started or the mesh is empty or inconsistent.
Kinema::Actor* BuildSetPiece(const std::string& name, const std::string& material, const Mesh& mesh,
                             const float position[3]);
// The root, at the piece's place, turns from 0 to +degrees, back through 0 to -degrees and back
// to 0 over the length, keys every quarter: a loop without a jump.
Kinema::SkeletalMotion* BuildSwayMotion(const std::string& name, float seconds, float degrees, const float position[3]);

}  // namespace setpiece
