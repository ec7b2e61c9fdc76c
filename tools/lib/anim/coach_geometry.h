// Geometry of the procedural coach: meshes made of tubes (rings of vertices around a path, with
// optional poles), their normals, and their conversion into the animation library's meshes
// through the importer's construction order. Internal to the coach builder.
#pragma once

#include <functional>
#include <vector>

#include "animation/core/quaternion.h"
#include "animation/core/vector.h"

namespace Kinema {
class Mesh;
}

namespace coach {

constexpr double kPi = 3.141592653589793;

typedef KCore::TVector3<double> D3;
typedef KCore::TQuaternion<double> DQ;

D3 Normalized(const D3& v);
// Rotation of `angle` radians about a unit axis.
DQ AxisAngle(const D3& axis, double angle);
// The rotation whose matrix (row vectors) has rows x, y and z (orthonormal, right-handed).
DQ FromAxes(const D3& x, const D3& y, const D3& z);

struct Influence {
    unsigned int node;
    double weight;
};

// A mesh being built. Vertices are grouped in parts (one tube each, consecutive vertices and
// indices); several vertices may share an original vertex.
struct MeshData {
    struct Part {
        unsigned int firstVertex, numVertices, firstIndex, numIndices;
        int tag;  // what the part is (the builder's own numbering)
    };
    std::vector<D3> positions;  // per vertex
    std::vector<D3> normals;    // per vertex, from ComputeNormals
    std::vector<double> uv0;    // u, v per vertex
    std::vector<double> uv1;    // u, v per vertex (empty for one UV set)
    std::vector<unsigned int> original;  // per vertex
    std::vector<int> originalTag;        // per original vertex: the tag of its part
    unsigned int numOriginals = 0;
    std::vector<unsigned int> indices;
    std::vector<Part> parts;
};

// Rings of `segments` + 1 vertices (the last one repeats the first at u = 1, sharing its original
// vertex), from `point(ring, angle)`, angle 0 to 2 pi; a pole vertex before the first ring and
// after the last when asked. Triangles face outward when the angle turns from the ring's first
// axis toward its second and the rings advance along first axis x second axis.
struct Tube {
    unsigned int rings = 0, segments = 0;
    std::function<D3(unsigned int ring, double angle)> point;
    bool startPole = false, endPole = false;
    D3 startPoleAt, endPoleAt;
    double u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // the part's rectangle in UV set 0
};
void AddTube(MeshData& mesh, const Tube& tube, int tag);

// Area-weighted smooth normals per original vertex (seams stay smooth) of the given positions.
std::vector<D3> OriginalNormals(const MeshData& mesh, const std::vector<D3>& positions);
void ComputeNormals(MeshData& mesh);

// One sub-mesh over consecutive parts.
struct SubMeshSpec {
    unsigned int firstPart, numParts, material;
};

// A library mesh with the layers positions, normals (both keeping originals), UV set 0, UV set 1
// (when there is one) and original vertex numbers, the sub-meshes (bones: the nodes influencing
// their original vertices, ascending), tangents from CalcTangents(0) and, when influences are
// given (per original vertex), the skin influences. Null when it cannot be allocated.
Kinema::Mesh* MakeMesh(const MeshData& data, const std::vector<SubMeshSpec>& subMeshes,
                       const std::vector<std::vector<Influence>>* influences);

}  // namespace coach
