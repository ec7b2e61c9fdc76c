/*
 * Builds, queries and copies the geometry of a mesh: its index array, typed vertex layers,
 * sub-meshes and two aligned output arrays. The constructor sizes the arrays and ReleaseData
 * undoes it, also on destruction. Code that reads raw attributes goes through a type lookup and
 * then a check of count and attribute size, so a missing or short layer ends the work early.
 * CalcTangents adds up per-triangle results at the vertices and then turns each sum into one
 * tangent, while CalcAABB and UpdateBufferedLayer read the current data of a layer.
 */
#include "animation/library/mesh.h"

#include <cmath>
#include <cstring>

#include "animation/core/kmath.h"

#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"

namespace Kinema {

namespace {
constexpr unsigned short kCategory = 202;

typedef KCore::TVector3<float> Vec3;
typedef KCore::TVector2<float> Vec2;

// The raw data of a layer holding at least `count` attributes of at least `size` bytes, or null.
VertexAttributeLayerAbstractData* RawLayer(VertexAttributeLayer* layer, unsigned int count, unsigned int size) {
    // The order of the tests matters: the downcast below is valid only once IsAbstractDataClass
    // has answered yes, and the null test must come before either call.
    if (!layer || !layer->IsAbstractDataClass() || layer->GetNumAttributes() < count) return nullptr;
    auto* raw = static_cast<VertexAttributeLayerAbstractData*>(layer);
    return raw->GetAttributeSizeInBytes() >= size && raw->GetData() ? raw : nullptr;
}

// Counts matching layers only, so occurrence is not an index into the list. With types 0, 1, 3, 3,
// asking for type 3 and occurrence 1 skips the first match (seen goes from 0 to 1) and returns the
// entry at index 3.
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

// The output size rounds 12 bytes a vertex up to the next multiple of 32: 10 vertices need 120
// bytes, and (120 + 31) & ~31 gives 128. Members are initialised in the order they are declared,
// and the index count is set before the body uses it.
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
    // A mesh without vertices still gets two real 32-byte blocks, while mOutArraySize itself stays
    // 0.
    const size_t outSize = mOutArraySize ? mOutArraySize : 32;
    mOutPositions = static_cast<KCore::TVector3<float>*>(KCore::Allocate(outSize, kCategory, 32));
    mOutNormals = static_cast<KCore::TVector3<float>*>(KCore::Allocate(outSize, kCategory, 32));
}

Mesh::~Mesh() { ReleaseData(); }

// Leaves empty lists, null pointers and zero counts behind, so the destructor finds no layer or
// sub-mesh to delete a second time when this was called by hand before. Sub-mesh slots that were
// sized but never set are null, and deleting null does nothing. Pointers handed out earlier by the
// getters dangle afterwards.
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

// Considers just the first layer of the type. It must hold at least mNumVertices attributes, so
// that a caller may loop over all the mesh's vertices without a bounds test of its own.
void* Mesh::FindCheckedVertexData(unsigned int type, unsigned int attributeSize, bool original) const {
    VertexAttributeLayer* layer = FindVertexAttributeLayer(type, 0);
    if (!layer || layer->GetNumAttributes() < mNumVertices) return nullptr;
    if (layer->IsAbstractDataClass() &&
        static_cast<VertexAttributeLayerAbstractData*>(layer)->GetAttributeSizeInBytes() < attributeSize)
        return nullptr;
    return original ? layer->GetOriginalData() : layer->GetData();
}

// Layers of other types, and a mesh whose output arrays were released, fall out at the null test
// on out.
void Mesh::UpdateBufferedLayer(VertexAttributeLayer* layer) {
    if (!layer || !layer->GetData()) return;
    KCore::TVector3<float>* out = nullptr;
    if (layer->GetType() == LAYERTYPE_POSITIONS) out = mOutPositions;
    else if (layer->GetType() == LAYERTYPE_NORMALS) out = mOutNormals;
    if (!out) return;
    // Never past the layer or the output array.
    unsigned long bytes = static_cast<unsigned long>(mNumVertices) * 12;
    // The layer's own size caps the copy: for 100 vertices and a layer of 80 attributes of 12
    // bytes, 960 bytes are copied instead of 1200 and the rest of the output keeps its old
    // contents. A layer that is not of the abstract data class counts as 0 bytes, so nothing is
    // copied from it.
    const unsigned long layerBytes = static_cast<unsigned long>(layer->GetNumAttributes()) *
                                     (layer->IsAbstractDataClass()
                                          ? static_cast<VertexAttributeLayerAbstractData*>(layer)->GetAttributeSizeInBytes()
                                          : 0);
    if (layerBytes < bytes) bytes = layerBytes;
    std::memcpy(out, layer->GetData(), bytes);
}

// Finds how position changes along u (tangent) and along v (binormal). For each axis, the two
// edges as (axis, u, v) vectors span a plane; its normal c gives the slopes -c.y / c.x and -c.z /
// c.x. With corners (0,0,0), (2,0,0), (0,2,0) and UVs (0,0), (1,0), (0,1), the x axis gives c =
// (1,-2,0), so slopes 2 and 0, and the y axis gives c = (1,0,-2), so slopes 0 and 2. After
// scaling, the tangent is (1,0,0) and the binormal (0,1,0).
void Mesh::CalcTangentAndBiNormalForFace(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec2& uv0,
                                         const Vec2& uv1, const Vec2& uv2, Vec3* tangent, Vec3* binormal) {
    const float eps = KCore::Math::epsilon;
    *tangent = Vec3(0, 0, 0);
    if (binormal) *binormal = Vec3(0, 0, 0);
    const Vec3 e1 = p1 - p0, e2 = p2 - p0;
    const float s1 = uv1.x - uv0.x, t1 = uv1.y - uv0.y, s2 = uv2.x - uv0.x, t2 = uv2.y - uv0.y;
    const float a1[3] = {e1.x, e1.y, e1.z}, a2[3] = {e2.x, e2.y, e2.z};
    float t[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    Vec3 cx;
    for (int a = 0; a < 3; ++a) {
        const Vec3 c = Vec3(a1[a], s1, t1).Cross(Vec3(a2[a], s2, t2));
        if (a == 0) cx = c;
        // c.x is s1 * t2 - t1 * s2, the same for all three axes: twice the signed area of the
        // triangle in UV space. When the UVs collapse to a line or a point it is near 0, the
        // division is skipped and the slopes stay 0.
        if (std::fabs(c.x) > eps) {
            t[a] = -c.y / c.x;
            b[a] = -c.z / c.x;
        }
    }
    *tangent = Vec3(t[0], t[1], t[2]);
    const float tangentLength = tangent->Length();
    // Zero slopes cannot be normalised, so such a triangle reports (0,0,1) as its tangent.
    if (tangentLength > eps)
        *tangent *= 1.0f / tangentLength;
    else
        *tangent = Vec3(0, 0, 1);
    if (!binormal) return;
    *binormal = Vec3(b[0], b[1], b[2]);
    const float binormalLength = binormal->Length();
    if (binormalLength > eps)
        *binormal *= 1.0f / binormalLength;
    else
        *binormal = tangent->Cross(cx);
}

// Works in two passes: the first adds each triangle's tangent and binormal to its three corners,
// the second makes each vertex sum perpendicular to the normal and works out the handedness. The
// minimum sizes asked for are two floats for a UV, three for a position or normal and four for a
// tangent.
void Mesh::CalcTangents(unsigned int uvSet) {
    const unsigned int n = mNumVertices;
    VertexAttributeLayerAbstractData* uvLayer = RawLayer(FindVertexAttributeLayer(LAYERTYPE_UVCOORDS, uvSet), n, 8);
    VertexAttributeLayerAbstractData* posLayer = RawLayer(FindVertexAttributeLayer(LAYERTYPE_POSITIONS), n, 12);
    VertexAttributeLayerAbstractData* nrmLayer = RawLayer(FindVertexAttributeLayer(LAYERTYPE_NORMALS), n, 12);
    if (!uvLayer || !posLayer || !nrmLayer) return;
    VertexAttributeLayer* found = FindVertexAttributeLayer(LAYERTYPE_TANGENTS);
    VertexAttributeLayerAbstractData* tanLayer = RawLayer(found, n, 16);
    // Adding another layer here would not help, since a lookup of the first tangent layer would
    // still return the small one.
    if (found && !tanLayer) return;  // a tangent layer too small to hold the result
    if (!tanLayer) {
        tanLayer = new VertexAttributeLayerAbstractData(n, LAYERTYPE_TANGENTS, 16, true);
        if (!tanLayer) return;
        // From here on the mesh owns the new layer, so the return below needs no delete.
        AddVertexAttributeLayer(tanLayer);
    }

    // Tangent and binormal sums, four floats a vertex each.
    float* sums = static_cast<float*>(KCore::Allocate(static_cast<size_t>(n ? n : 1) * 8 * sizeof(float), 204));
    if (!sums) return;
    // The fourth float of each entry is never added to, so it stays 0 and does not affect the
    // lengths computed in the second pass.
    std::memset(sums, 0, static_cast<size_t>(n) * 8 * sizeof(float));
    float* tanSum = sums;
    // Both sums share one block: for 3 vertices it holds 24 floats, with tangents at 0 to 11 and
    // binormals from 12 on.
    float* binSum = sums + static_cast<size_t>(n) * 4;
    const unsigned char* uvBase = static_cast<const unsigned char*>(uvLayer->GetData());
    // Positions and normals come from the original data, so the result does not depend on the pose
    // the deformers last left in the mesh.
    const unsigned char* posBase = static_cast<const unsigned char*>(posLayer->GetOriginalData());
    const unsigned char* nrmBase = static_cast<const unsigned char*>(nrmLayer->GetOriginalData());
    const unsigned int uvStride = uvLayer->GetAttributeSizeInBytes();
    const unsigned int posStride = posLayer->GetAttributeSizeInBytes();
    const unsigned int nrmStride = nrmLayer->GetAttributeSizeInBytes();
    auto pos = [&](unsigned int v) {
        // The byte stride is the layer's own attribute size, which may exceed the 12 bytes read
        // here.
        const float* f = reinterpret_cast<const float*>(posBase + static_cast<size_t>(v) * posStride);
        return Vec3(f[0], f[1], f[2]);
    };
    auto uv = [&](unsigned int v) {
        const float* f = reinterpret_cast<const float*>(uvBase + static_cast<size_t>(v) * uvStride);
        return Vec2(f[0], f[1]);
    };

    for (unsigned int k = 0; k + 2 < mNumIndices; k += 3) {
        const unsigned int i0 = mIndices[k], i1 = mIndices[k + 1], i2 = mIndices[k + 2];
        if (i0 >= n || i1 >= n || i2 >= n) continue;
        Vec3 t, b;
        CalcTangentAndBiNormalForFace(pos(i0), pos(i1), pos(i2), uv(i0), uv(i1), uv(i2), &t, &b);
        const unsigned int corners[3] = {i0, i1, i2};
        // The tangent added is of unit length, so a large triangle weighs no more than a small one
        // at a shared vertex.
        for (unsigned int v : corners) {
            float* ts = tanSum + static_cast<size_t>(v) * 4;
            float* bs = binSum + static_cast<size_t>(v) * 4;
            ts[0] += t.x; ts[1] += t.y; ts[2] += t.z;
            bs[0] += b.x; bs[1] += b.y; bs[2] += b.z;
        }
    }

    float* current = static_cast<float*>(tanLayer->GetData());
    float* original = static_cast<float*>(tanLayer->GetOriginalData());
    // Counted in floats because current and original are float pointers: a 16-byte attribute gives
    // 4, so vertex 2 starts at float 8.
    const unsigned int tanStride = tanLayer->GetAttributeSizeInBytes() / sizeof(float);
    for (unsigned int v = 0; v < n; ++v) {
        const float* ts = tanSum + static_cast<size_t>(v) * 4;
        const float* bs = binSum + static_cast<size_t>(v) * 4;
        const float* nf = reinterpret_cast<const float*>(nrmBase + static_cast<size_t>(v) * nrmStride);
        float result[4] = {1, 0, 0, 1};
        const float tLen = std::sqrt(ts[0] * ts[0] + ts[1] * ts[1] + ts[2] * ts[2] + ts[3] * ts[3]);
        // The default (1, 0, 0, 1) also stays when the tangents around a vertex cancel out
        // exactly.
        if (tLen > 0) {
            const Vec3 T = Vec3(ts[0], ts[1], ts[2]) * (1.0f / tLen);
            const float bLen = std::sqrt(bs[0] * bs[0] + bs[1] * bs[1] + bs[2] * bs[2] + bs[3] * bs[3]);
            const Vec3 B = bLen > 0 ? Vec3(bs[0], bs[1], bs[2]) * (1.0f / bLen) : Vec3(0, 0, 0);
            Vec3 N(nf[0], nf[1], nf[2]);
            const float nLen = N.Length();
            N = nLen > 0 ? N * (1.0f / nLen) : Vec3(0, 0, 0);
            // The sign tells whether the UVs are mirrored, so the binormal's direction can be
            // regained as N x T times w. With T = (1,0,0) and N = (0,0,1), B = (0,1,0) gives 1 and
            // B = (0,-1,0) gives -1. A zero B or N makes the dot product 0, which counts as 1.
            const float w = T.Cross(B).Dot(N) < 0 ? -1.0f : 1.0f;
            // Removes the part of T along N: T = (0.6, 0, 0.8) with N = (0,0,1) leaves (0.6, 0,
            // 0), scaled to (1,0,0) below. If T lies along N nothing is left, and the length test
            // avoids a division by zero.
            Vec3 t = T - N * N.Dot(T);
            const float len2 = t.SquareLength();
            if (len2 > 0) t *= 1.0f / std::sqrt(len2);
            result[0] = t.x;
            result[1] = t.y;
            result[2] = t.z;
            result[3] = w;
        }
        std::memcpy(current + static_cast<size_t>(v) * tanStride, result, sizeof result);
        std::memcpy(original + static_cast<size_t>(v) * tanStride, result, sizeof result);
    }
    KCore::Free(sums);
}

void Mesh::CalcAABB(KCore::TAABB<float>* box, const KCore::TMatrix<float>& matrix, unsigned int vertexFrequency) const {
    // Done before the layer check, so the caller gets an empty box rather than an old one on an
    // early return.
    box->Init();
    VertexAttributeLayerAbstractData* layer = RawLayer(FindVertexAttributeLayer(LAYERTYPE_POSITIONS), mNumVertices, 12);
    if (!layer) return;
    const unsigned char* base = static_cast<const unsigned char*>(layer->GetData());
    const unsigned int stride = layer->GetAttributeSizeInBytes();
    // A step of 0 would keep the loop on vertex 0 forever.
    const unsigned int step = vertexFrequency ? vertexFrequency : 1;
    for (unsigned long v = 0; v < mNumVertices; v += step) {
        const float* f = reinterpret_cast<const float*>(base + v * stride);
        box->Encapsulate(matrix.Mul(Vec3(f[0], f[1], f[2])));
    }
}

// The constructor takes polygons and multiplies by 3 again, hence the division. Every sub-mesh
// slot must have been set, because each entry is dereferenced. Sub-meshes and layers are cloned
// against the new mesh, which then owns the copies.
Mesh* Mesh::Clone(Actor* actor, Node* node) const {
    Mesh* clone = new Mesh(mNumVertices, mNumIndices / 3, mNumOrgVerts);
    if (!clone) return nullptr;
    if (mIndices && clone->mIndices) std::memcpy(clone->mIndices, mIndices, static_cast<size_t>(mNumIndices) * 4);
    clone->mSubMeshes.Reserve(mSubMeshes.GetLength());
    for (unsigned int i = 0; i < mSubMeshes.GetLength(); ++i) clone->AddSubMesh(mSubMeshes[i]->Clone(clone));
    for (unsigned int i = 0; i < mSharedVertexAttributes.GetLength(); ++i)
        clone->AddSharedVertexAttributeLayer(mSharedVertexAttributes[i]->Clone(actor, node, clone));
    clone->mVertexAttributes.Reserve(mVertexAttributes.GetLength());
    for (unsigned int i = 0; i < mVertexAttributes.GetLength(); ++i)
        clone->AddVertexAttributeLayer(mVertexAttributes[i]->Clone(actor, node, clone));
    return clone;
}

}  // namespace Kinema
