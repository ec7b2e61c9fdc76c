// Shared by the mesh, skinning and morph-target tests of actor files: a chain of nodes written
// as node chunks, a material, and small meshes of triangles on a node.
#pragma once

#include <string>
#include <vector>

#include "animation/library/mesh.h"
#include "animation/library/node.h"
#include "tests/support/import_fixture.h"

namespace xacmesh {

using animfile::MeshRecord;
using animfile::SubMeshRecord;
using animfile::VertexLayerRecord;
using animfile::Writer;
typedef KCore::Endian::EEndianType Order;

const Order kOrders[] = {KCore::Endian::ENDIAN_LITTLE, KCore::Endian::ENDIAN_BIG};

// A writer (values as given unless told) with `n` nodes "n0", "n1", ... (each the child of the one before) and (when asked)
// one material "m".
inline Writer Actor(unsigned int n, Order order = KCore::Endian::ENDIAN_LITTLE, bool material = true,
                    animfile::EAxes axes = animfile::AXES_AS_GIVEN) {
    Writer w(animfile::FILE_ACTOR, order, axes);
    for (unsigned int i = 0; i < n; ++i) {
        animfile::NodeRecord node;
        node.name = "n" + std::to_string(i);
        node.parent = i ? i - 1 : 0xFFFFFFFFu;
        w.NodeChunk(1, node);
    }
    if (material) {
        animfile::StdMaterialRecord m;
        m.name = "m";
        w.StdMaterialChunk(1, m, 0);
    }
    return w;
}

// Vertex v at (v, v^2, 3v), normal (0, 0, 1); sub-meshes of `perSubMesh` vertices, each one fan of
// triangles over its own vertices (local indices), bones {0}.
inline MeshRecord Mesh(uint32_t node, const std::vector<uint32_t>& perSubMesh, bool collision = false) {
    MeshRecord mesh;
    mesh.node = node;
    mesh.collision = collision;
    VertexLayerRecord positions{0, 0, true, {}, {}, {}};
    VertexLayerRecord normals{1, 0, true, {}, {}, {}};
    for (uint32_t count : perSubMesh) {
        SubMeshRecord sub;
        sub.numVertices = count;
        sub.bones = {0};
        for (uint32_t k = 1; k + 1 < count; ++k) sub.indices.insert(sub.indices.end(), {0, k, k + 1});
        mesh.subMeshes.push_back(sub);
        mesh.numVerts += count;
    }
    for (uint32_t v = 0; v < mesh.numVerts; ++v) {
        positions.values.insert(positions.values.end(), {float(v), float(v * v), 3.0f * v});
        normals.values.insert(normals.values.end(), {0, 0, 1});
    }
    mesh.numOrgVerts = mesh.numVerts;
    mesh.layers = {positions, normals};
    return mesh;
}

// Per vertex one attribute of `values` repeated.
inline VertexLayerRecord Layer(uint32_t type, uint32_t numVerts, const std::vector<float>& values) {
    VertexLayerRecord layer{type, 0, false, {}, {}, {}};
    for (uint32_t v = 0; v < numVerts; ++v) layer.values.insert(layer.values.end(), values.begin(), values.end());
    return layer;
}

inline Kinema::Mesh* MeshOf(Kinema::Actor& actor, unsigned int node, bool collision = false) {
    if (node >= actor.GetNumNodes()) return nullptr;
    Kinema::Node* n = actor.GetNode(node);
    return (collision ? n->GetCollisionMesh(0) : n->GetMesh(0)).GetPointer();
}

inline const float* Floats(Kinema::Mesh& mesh, unsigned int type, unsigned int occurrence = 0) {
    return static_cast<const float*>(mesh.FindVertexData(type, occurrence));
}

}  // namespace xacmesh
