// Kinema::Mesh: the triangles one node carries at one level of detail.
//
// Per-vertex data lives in typed layers (owned); data indexed by original vertex (the skin
// influences) lives in shared layers. Several vertices may come from one original vertex. The
// mesh is split into sub-meshes, one per material, and keeps two output arrays (deformed
// positions and normals, 32-byte aligned) that the deformers write and the game draws from.
#pragma once

#include "animation/core/array.h"
#include "animation/core/box.h"
#include "animation/core/matrix.h"
#include "animation/core/memory.h"
#include "animation/core/vector.h"

namespace Kinema {

class Actor;
class Node;
class SubMesh;
class VertexAttributeLayer;

class Mesh {
public:
    KCORE_MEMORY_CATEGORY(202)

    // An index array of 3 x numPolygons entries (none without polygons), no layers, no
    // sub-meshes, and the two output arrays (contents undefined).
    Mesh(unsigned int numVertices, unsigned int numPolygons, unsigned int numOrgVertices);
    ~Mesh();

    // Deletes the layers and sub-meshes, frees the index and output arrays, zeroes the counts.
    void ReleaseData();

    unsigned int GetNumVertices() const { return mNumVertices; }
    unsigned int GetNumOrgVertices() const { return mNumOrgVerts; }
    unsigned int GetNumIndices() const { return mNumIndices; }
    unsigned int* GetIndices() const { return mIndices; }
    KCore::TVector3<float>* GetOutPositions() const { return mOutPositions; }
    KCore::TVector3<float>* GetOutNormals() const { return mOutNormals; }
    // Bytes of each output array: vertices x 12 rounded up to a multiple of 32.
    unsigned int GetOutArraySize() const { return mOutArraySize; }

    // Sub-meshes (the mesh owns them).
    void AddSubMesh(SubMesh* subMesh) {
        if (subMesh) mSubMeshes.Add(subMesh);
    }
    // Sizes the list; new entries are null until SetSubMesh.
    void SetNumSubMeshes(unsigned int n) { mSubMeshes.Resize(n); }
    void SetSubMesh(unsigned int i, SubMesh* subMesh) { mSubMeshes[i] = subMesh; }
    unsigned int GetNumSubMeshes() const { return mSubMeshes.GetLength(); }
    SubMesh* GetSubMesh(unsigned int i) const { return mSubMeshes[i]; }

    // Layers (the mesh owns them; null is ignored).
    void AddVertexAttributeLayer(VertexAttributeLayer* layer) {
        if (layer) mVertexAttributes.Add(layer);
    }
    void AddSharedVertexAttributeLayer(VertexAttributeLayer* layer) {
        if (layer) mSharedVertexAttributes.Add(layer);
    }
    void ReserveVertexAttributeLayers(unsigned int n) { mVertexAttributes.Reserve(n); }
    unsigned int GetNumVertexAttributeLayers() const { return mVertexAttributes.GetLength(); }
    VertexAttributeLayer* GetVertexAttributeLayer(unsigned int i) const { return mVertexAttributes[i]; }
    unsigned int GetNumSharedVertexAttributeLayers() const { return mSharedVertexAttributes.GetLength(); }
    VertexAttributeLayer* GetSharedVertexAttributeLayer(unsigned int i) const { return mSharedVertexAttributes[i]; }

    // The occurrence-th layer (from 0) of a type, or null.
    VertexAttributeLayer* FindVertexAttributeLayer(unsigned int type, unsigned int occurrence = 0) const;
    VertexAttributeLayer* FindSharedVertexAttributeLayer(unsigned int type, unsigned int occurrence = 0) const;
    // Its current or original data, or null.
    void* FindVertexData(unsigned int type, unsigned int occurrence = 0) const;
    void* FindOriginalVertexData(unsigned int type, unsigned int occurrence = 0) const;
    // The current (or original) data of the first layer of a type when it holds an attribute of at
    // least `attributeSize` bytes for every vertex, else null: the deformers read no further.
    void* FindCheckedVertexData(unsigned int type, unsigned int attributeSize, bool original = false) const;

    // Copies a position or normal layer's current data into the matching output array.
    void UpdateBufferedLayer(VertexAttributeLayer* layer);
    // Deformers call it before the first of them runs; the mesh keeps its data as it is.
    void ResetToOriginalData() {}

    // Tangents from the uvSet-th UV layer, the original positions and normals: into the first
    // tangent layer (made when missing, keeping originals), current and original parts alike,
    // handedness in w. Nothing changes without that UV layer, positions or normals. A vertex that
    // gathers no tangent (it is in no triangle) gets (1, 0, 0, 1); triangles naming a vertex
    // beyond the mesh are skipped.
    void CalcTangents(unsigned int uvSet);
    // Tangent and (when asked) binormal of one triangle from its corners and their UVs.
    static void CalcTangentAndBiNormalForFace(const KCore::TVector3<float>& p0, const KCore::TVector3<float>& p1,
                                              const KCore::TVector3<float>& p2, const KCore::TVector2<float>& uv0,
                                              const KCore::TVector2<float>& uv1, const KCore::TVector2<float>& uv2,
                                              KCore::TVector3<float>* tangent, KCore::TVector3<float>* binormal);
    // The box of every vertexFrequency-th current position (0, n, 2n, ...; 0 counts as 1) through
    // the matrix as points; empty without positions.
    void CalcAABB(KCore::TAABB<float>* box, const KCore::TMatrix<float>& matrix, unsigned int vertexFrequency) const;
    // A mesh with copies of the indices, sub-meshes and layers (output arrays not copied); null
    // when it cannot be allocated.
    Mesh* Clone(Actor* actor, Node* node) const;

private:
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    KCore::Array<SubMesh*> mSubMeshes;
    unsigned int* mIndices;
    unsigned int mNumOrgVerts;
    unsigned int mNumVertices;
    unsigned int mNumIndices;
    KCore::Array<VertexAttributeLayer*> mSharedVertexAttributes;
    KCore::Array<VertexAttributeLayer*> mVertexAttributes;
    KCore::TVector3<float>* mOutPositions;
    KCore::TVector3<float>* mOutNormals;
    unsigned int mOutArraySize;
};

}  // namespace Kinema
