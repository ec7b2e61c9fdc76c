/*
 * Sets up a sub-mesh's ranges and bone list, and copies both for another mesh.
 */
#include "animation/library/submesh.h"

namespace Kinema {

SubMesh::SubMesh(Mesh* mesh, unsigned int startVertex, unsigned int startIndex, unsigned int numVertices,
                 unsigned int numIndices, unsigned int material, unsigned int numBones)
    : mBones(202),
      mStartVertex(startVertex),
      mStartIndex(startIndex),
      mNumVertices(numVertices),
      mNumIndices(numIndices),
      mMaterial(material),
      mMesh(mesh) {
    mBones.Resize(numBones);
}

SubMesh* SubMesh::Clone(Mesh* newMesh) const {
    // Built with 0 bones because the assignment below brings the whole list, its length included;
    // only the mesh pointer differs.
    SubMesh* clone = new SubMesh(newMesh, mStartVertex, mStartIndex, mNumVertices, mNumIndices, mMaterial, 0);
    if (clone) clone->mBones = mBones;
    return clone;
}

}  // namespace Kinema
