#include "animation/library/mesh.h"

#include <cstring>

#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"

namespace Kinema {

namespace {
constexpr unsigned short kCategory = 202;

VertexAttributeLayer* FindLayer(const KCore::Array<VertexAttributeLayer*>& layers, unsigned int type,
                                unsigned int occurrence) {
    unsigned int seen = 0;
    for (unsigned int i = 0; i < layers.GetLength(); ++i) {
        if (layers[i]->GetType() != type) continue;
        if (seen++ == occurrence) return layers[i];
    }
    return nullptr;
}
}  // namespace

Mesh::Mesh(unsigned int numVertices, unsigned int numPolygons, unsigned int numOrgVertices)
    : mSubMeshes(kCategory),
      mIndices(nullptr),
      mNumOrgVerts(numOrgVertices),
      mNumVertices(numVertices),
      mNumIndices(numPolygons * 3),
      mSharedVertexAttributes(kCategory),
      mVertexAttributes(kCategory),
      mOutPositions(nullptr),
      mOutNormals(nullptr),
      mOutArraySize((numVertices * 12 + 31) & ~31u) {
    if (numPolygons)
        mIndices = static_cast<unsigned int*>(KCore::Allocate(static_cast<size_t>(mNumIndices) * 4, kCategory, 32));
    const size_t outSize = mOutArraySize ? mOutArraySize : 32;
    mOutPositions = static_cast<KCore::TVector3<float>*>(KCore::Allocate(outSize, kCategory, 32));
    mOutNormals = static_cast<KCore::TVector3<float>*>(KCore::Allocate(outSize, kCategory, 32));
}

Mesh::~Mesh() { ReleaseData(); }

void Mesh::ReleaseData() {
    for (unsigned int i = mSharedVertexAttributes.GetLength(); i-- > 0;) delete mSharedVertexAttributes[i];
    mSharedVertexAttributes.Clear(true);
    for (unsigned int i = mVertexAttributes.GetLength(); i-- > 0;) delete mVertexAttributes[i];
    mVertexAttributes.Clear(true);
    for (unsigned int i = 0; i < mSubMeshes.GetLength(); ++i) delete mSubMeshes[i];
    mSubMeshes.Clear(true);
    KCore::Free(mIndices);
    KCore::Free(mOutPositions);
    KCore::Free(mOutNormals);
    mIndices = nullptr;
    mOutPositions = mOutNormals = nullptr;
    mNumIndices = mNumVertices = mNumOrgVerts = 0;
}

VertexAttributeLayer* Mesh::FindVertexAttributeLayer(unsigned int type, unsigned int occurrence) const {
    return FindLayer(mVertexAttributes, type, occurrence);
}

VertexAttributeLayer* Mesh::FindSharedVertexAttributeLayer(unsigned int type, unsigned int occurrence) const {
    return FindLayer(mSharedVertexAttributes, type, occurrence);
}

void* Mesh::FindVertexData(unsigned int type, unsigned int occurrence) const {
    VertexAttributeLayer* layer = FindVertexAttributeLayer(type, occurrence);
    return layer ? layer->GetData() : nullptr;
}

void* Mesh::FindOriginalVertexData(unsigned int type, unsigned int occurrence) const {
    VertexAttributeLayer* layer = FindVertexAttributeLayer(type, occurrence);
    return layer ? layer->GetOriginalData() : nullptr;
}

void Mesh::UpdateBufferedLayer(VertexAttributeLayer* layer) {
    if (!layer || !layer->GetData()) return;
    KCore::TVector3<float>* out = nullptr;
    if (layer->GetType() == LAYERTYPE_POSITIONS) out = mOutPositions;
    else if (layer->GetType() == LAYERTYPE_NORMALS) out = mOutNormals;
    if (!out) return;
    // Never past the layer or the output array.
    unsigned long bytes = static_cast<unsigned long>(mNumVertices) * 12;
    const unsigned long layerBytes = static_cast<unsigned long>(layer->GetNumAttributes()) *
                                     (layer->IsAbstractDataClass()
                                          ? static_cast<VertexAttributeLayerAbstractData*>(layer)->GetAttributeSizeInBytes()
                                          : 0);
    if (layerBytes < bytes) bytes = layerBytes;
    std::memcpy(out, layer->GetData(), bytes);
}

}  // namespace Kinema
