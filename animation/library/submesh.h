// Kinema::SubMesh: the part of a mesh drawn with one material: its vertex and index ranges, its
// material index in the actor's list of that level of detail, and the nodes whose skin
// influences reach it.
#pragma once

#include "animation/core/array.h"
#include "animation/core/memory.h"

namespace Kinema {

class Mesh;

class SubMesh {
public:
    KCORE_MEMORY_CATEGORY(202)
    // The material index of a sub-mesh drawn with no material.
    static constexpr unsigned int kNoMaterial = 0xFFFFFFFFu;

    // numBones bone entries, left for the caller to write.
    SubMesh(Mesh* mesh, unsigned int startVertex, unsigned int startIndex, unsigned int numVertices,
            unsigned int numIndices, unsigned int material, unsigned int numBones);

    Mesh* GetMesh() const { return mMesh; }
    unsigned int GetStartVertex() const { return mStartVertex; }
    unsigned int GetStartIndex() const { return mStartIndex; }
    unsigned int GetNumVertices() const { return mNumVertices; }
    unsigned int GetNumIndices() const { return mNumIndices; }
    unsigned int GetMaterial() const { return mMaterial; }
    void SetMaterial(unsigned int material) { mMaterial = material; }
    unsigned int GetNumBones() const { return mBones.GetLength(); }
    unsigned int GetBone(unsigned int i) const { return mBones[i]; }
    void SetBone(unsigned int i, unsigned int nodeNumber) { mBones[i] = nodeNumber; }
    // A sub-mesh of newMesh with the same numbers and bones.
    SubMesh* Clone(Mesh* newMesh) const;

private:
    KCore::Array<unsigned int> mBones;
    unsigned int mStartVertex;
    unsigned int mStartIndex;
    unsigned int mNumVertices;
    unsigned int mNumIndices;
    unsigned int mMaterial;
    Mesh* mMesh;  // not owned
};

}  // namespace Kinema
