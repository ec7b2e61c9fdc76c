/*
 * Builds meshes as plain double-precision arrays and turns the result into a library mesh. AddTube
 * appends one tube's vertices, UVs, triangles and part record to a shared MeshData, so it can be
 * called repeatedly to grow one mesh. ComputeNormals must run after the last tube, because
 * MakeMesh sends the normals array to a layer sized by the vertex count. The link between steps is
 * the original vertex number: vertices on a UV seam share one, so their normals and skin
 * influences agree.
 */
#include "tools/lib/anim/coach_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animation/library/mesh.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"

namespace coach {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// A vector of length zero comes back unchanged, which avoids dividing by zero when the face
// normals around a vertex cancel out.
D3 Normalized(const D3& v) {
    const double length = v.Length();
    return length > 0 ? v * (1.0 / length) : v;
}

// The quaternion holds half the angle: 90 degrees about Z gives (0, 0, 0.7071, 0.7071). The result
// has unit length only if the axis has.
DQ AxisAngle(const D3& axis, double angle) {
    const double s = std::sin(angle * 0.5);
    return DQ(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5));
}

DQ FromAxes(const D3& x, const D3& y, const D3& z) {
    KCore::TMatrix<double> m;
    m(0, 0) = x.x; m(0, 1) = x.y; m(0, 2) = x.z;
    m(1, 0) = y.x; m(1, 1) = y.y; m(1, 2) = y.z;
    m(2, 0) = z.x; m(2, 1) = z.y; m(2, 2) = z.z;
    DQ q;
    q.ConvertFromMatrix(m);
    return q.Normalize();
}

// Needs at least one segment when there are rings, since angles and original numbers are taken
// modulo S, and a callable point function.
void AddTube(MeshData& mesh, const Tube& tube, int tag) {
    MeshData::Part part;
    // The starts are taken before anything is appended; the counts at the end are the growth since
    // then.
    part.firstVertex = static_cast<unsigned int>(mesh.positions.size());
    part.firstIndex = static_cast<unsigned int>(mesh.indices.size());
    part.tag = tag;
    const unsigned int S = tube.segments, R = tube.rings;
    // Poles count as rows too, so that v is spread over them as well as over the rings.
    const unsigned int totalRings = R + (tube.startPole ? 1 : 0) + (tube.endPole ? 1 : 0);
    // Appends to positions, UVs and original numbers together, which keeps them in step: uv0 has
    // two entries for each position.
    auto addVertex = [&](const D3& p, double u, double v, unsigned int original) {
        mesh.positions.push_back(p);
        mesh.uv0.push_back(tube.u0 + u * (tube.u1 - tube.u0));
        mesh.uv0.push_back(tube.v0 + v * (tube.v1 - tube.v0));
        mesh.original.push_back(original);
    };
    // Returns the number before the increment, and records the tag at that same index in
    // originalTag.
    auto newOriginal = [&]() {
        mesh.originalTag.push_back(tag);
        return mesh.numOriginals++;
    };

    // Vertex rows, each a pole (one vertex) or a ring (S + 1 vertices).
    std::vector<unsigned int> rowStart;
    std::vector<bool> rowIsPole;
    unsigned int row = 0;
    // Rows are evenly spaced in v: two poles and three rings make five rows at 0, 0.25, 0.5, 0.75
    // and 1. A lone row gets 0 instead of a division by zero.
    auto vOf = [&](unsigned int r) { return totalRings > 1 ? static_cast<double>(r) / (totalRings - 1) : 0.0; };
    if (tube.startPole) {
        rowStart.push_back(static_cast<unsigned int>(mesh.positions.size()));
        rowIsPole.push_back(true);
        addVertex(tube.startPoleAt, 0.5, vOf(row++), newOriginal());
    }
    for (unsigned int r = 0; r < R; ++r, ++row) {
        rowStart.push_back(static_cast<unsigned int>(mesh.positions.size()));
        rowIsPole.push_back(false);
        // Remembered before the S new originals are made, so column j of this ring has original
        // firstOriginal + j.
        const unsigned int firstOriginal = mesh.numOriginals;
        for (unsigned int j = 0; j < S; ++j) newOriginal();
        for (unsigned int j = 0; j <= S; ++j) {
            // The modulo sends the closing column back to angle 0 exactly. With S = 8, column 8
            // has the position and original of column 0 but u = 1, so the texture does not run
            // backwards across the last quad.
            const double angle = kTwoPi * (j % S) / S;
            addVertex(tube.point(r, angle), static_cast<double>(j) / S, vOf(row), firstOriginal + j % S);
        }
    }
    if (tube.endPole) {
        rowStart.push_back(static_cast<unsigned int>(mesh.positions.size()));
        rowIsPole.push_back(true);
        addVertex(tube.endPoleAt, 0.5, vOf(row++), newOriginal());
    }

    // Quads between consecutive rows: (a, b, c) and (c, b, d), a pole collapsing one of them.
    // Seen from outside they wind clockwise, the graphics library's front faces.
    for (unsigned int k = 0; k + 1 < rowStart.size(); ++k) {
        // S quads use the S + 1 columns, so j + 1 needs no wrapping. With S = 8, two rings are
        // joined by 16 triangles, a ring and a pole by 8.
        for (unsigned int j = 0; j < S; ++j) {
            const unsigned int a = rowIsPole[k] ? rowStart[k] : rowStart[k] + j;
            const unsigned int c = rowIsPole[k] ? rowStart[k] : rowStart[k] + j + 1;
            const unsigned int b = rowIsPole[k + 1] ? rowStart[k + 1] : rowStart[k + 1] + j;
            const unsigned int d = rowIsPole[k + 1] ? rowStart[k + 1] : rowStart[k + 1] + j + 1;
            // If row k is a pole, a equals c and this triangle would have no area; if the next row
            // is a pole, b equals d and the second one would have none.
            if (!rowIsPole[k]) mesh.indices.insert(mesh.indices.end(), {a, b, c});
            if (!rowIsPole[k + 1]) mesh.indices.insert(mesh.indices.end(), {c, b, d});
        }
    }
    part.numVertices = static_cast<unsigned int>(mesh.positions.size()) - part.firstVertex;
    part.numIndices = static_cast<unsigned int>(mesh.indices.size()) - part.firstIndex;
    mesh.parts.push_back(part);
}

// The positions are a separate argument, so normals can be had for a moved copy of the mesh's
// vertices. They must be numbered like the mesh's own.
std::vector<D3> OriginalNormals(const MeshData& mesh, const std::vector<D3>& positions) {
    std::vector<D3> sums(mesh.numOriginals);
    for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        const unsigned int i0 = mesh.indices[k], i1 = mesh.indices[k + 1], i2 = mesh.indices[k + 2];
        // Outwards: the triangles wind clockwise seen from outside.
        const D3 n = (positions[i2] - positions[i0]).Cross(positions[i1] - positions[i0]);
        // The cross product is as long as twice the triangle's area, so adding it before
        // normalizing gives large triangles more weight.
        sums[mesh.original[i0]] += n;
        sums[mesh.original[i1]] += n;
        sums[mesh.original[i2]] += n;
    }
    for (D3& n : sums) n = Normalized(n);
    return sums;
}

void ComputeNormals(MeshData& mesh) {
    const std::vector<D3> perOriginal = OriginalNormals(mesh, mesh.positions);
    mesh.normals.resize(mesh.positions.size());
    for (size_t v = 0; v < mesh.positions.size(); ++v) mesh.normals[v] = perOriginal[mesh.original[v]];
}

namespace {

// A layer of raw attributes filled the importer's way: the originals first, then reset.
bool AddLayer(Kinema::Mesh* mesh, unsigned int type, unsigned int size, bool keepOriginals, const void* data) {
    // The size is in bytes per vertex and must match how the data is packed, for example 12 for
    // three floats.
    auto* layer = new Kinema::VertexAttributeLayerAbstractData(mesh->GetNumVertices(), type, size, keepOriginals);
    if (!layer || !layer->GetData()) {
        // The mesh has not been given the layer yet, so it is deleted here. Layers added earlier
        // are left to the mesh, which MakeMesh deletes on failure.
        delete layer;
        return false;
    }
    mesh->AddVertexAttributeLayer(layer);
    std::memcpy(layer->GetOriginalData(), data, layer->CalcTotalDataSizeInBytes(false));
    layer->ResetToOriginalData();
    mesh->UpdateBufferedLayer(layer);
    return true;
}

// Packs x, y, z without gaps, matching the 12 bytes per vertex given for positions and normals.
std::vector<float> Floats3(const std::vector<D3>& v) {
    std::vector<float> out;
    out.reserve(v.size() * 3);
    for (const D3& p : v) out.insert(out.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    return out;
}

std::vector<float> Floats(const std::vector<double>& v) { return std::vector<float>(v.begin(), v.end()); }

}  // namespace

Kinema::Mesh* MakeMesh(const MeshData& data, const std::vector<SubMeshSpec>& subMeshes,
                       const std::vector<std::vector<Influence>>* influences) {
    const unsigned int numVertices = static_cast<unsigned int>(data.positions.size());
    auto* mesh = new Kinema::Mesh(numVertices, static_cast<unsigned int>(data.indices.size() / 3), data.numOriginals);
    if (!mesh) return nullptr;
    // The chain stops at the first layer that fails. The temporary float arrays live until the
    // whole expression ends, so their pointers are valid while AddLayer copies from them.
    bool ok = AddLayer(mesh, Kinema::LAYERTYPE_POSITIONS, 12, true, Floats3(data.positions).data()) &&
              AddLayer(mesh, Kinema::LAYERTYPE_NORMALS, 12, true, Floats3(data.normals).data()) &&
              AddLayer(mesh, Kinema::LAYERTYPE_UVCOORDS, 8, false, Floats(data.uv0).data()) &&
              (data.uv1.empty() || AddLayer(mesh, Kinema::LAYERTYPE_UVCOORDS, 8, false, Floats(data.uv1).data())) &&
              AddLayer(mesh, Kinema::LAYERTYPE_ORGVTXNUMBERS, 4, false, data.original.data());
    if (!ok) {
        delete mesh;
        return nullptr;
    }

    for (const SubMeshSpec& spec : subMeshes) {
        // A spec must cover at least one part, as the last is found at firstPart + numParts - 1.
        // Parts are stored back to back, so one range covers them: parts of 20 and 30 vertices
        // starting at vertex 0 give start 0 and count 50.
        const MeshData::Part& first = data.parts[spec.firstPart];
        const MeshData::Part& last = data.parts[spec.firstPart + spec.numParts - 1];
        const unsigned int startVertex = first.firstVertex, startIndex = first.firstIndex;
        const unsigned int numPartVertices = last.firstVertex + last.numVertices - startVertex;
        const unsigned int numPartIndices = last.firstIndex + last.numIndices - startIndex;
        std::vector<unsigned int> bones;
        if (influences)
            for (unsigned int v = startVertex; v < startVertex + numPartVertices; ++v)
                for (const Influence& influence : (*influences)[data.original[v]]) bones.push_back(influence.node);
        // Unique drops only neighbouring duplicates, so the node numbers have to be sorted first.
        // Without influences the list stays empty and the sub-mesh gets no bones.
        std::sort(bones.begin(), bones.end());
        bones.erase(std::unique(bones.begin(), bones.end()), bones.end());
        auto* part = new Kinema::SubMesh(mesh, startVertex, startIndex, numPartVertices, numPartIndices, spec.material,
                                         static_cast<unsigned int>(bones.size()));
        if (!part) continue;
        for (unsigned int b = 0; b < bones.size(); ++b) part->SetBone(b, bones[b]);
        // Indices are copied as they are: they number vertices of the whole mesh, not from the
        // sub-mesh's startVertex.
        for (unsigned int k = 0; k < numPartIndices; ++k) mesh->GetIndices()[startIndex + k] = data.indices[startIndex + k];
        mesh->AddSubMesh(part);
    }
    // Tangents depend on positions, normals, UVs and triangles, so this comes after the layers and
    // the index copy.
    mesh->CalcTangents(0);

    if (influences) {
        auto* skin = new Kinema::SkinningInfoVertexAttributeLayer(data.numOriginals, false);
        if (skin) {
            // Room for every influence at once, then packed.
            size_t most = 1;
            // Starting from 1 keeps room for one influence even if the rows are all empty.
            for (const auto& row : *influences) most = std::max(most, row.size());
            skin->GetArray2D().SetNumPreCachedElements(static_cast<unsigned int>(most));
            skin->GetArray2D().Resize(data.numOriginals);
            // Influences are stored by original vertex, so the table needs numOriginals rows. Node
            // numbers must fit in 16 bits.
            for (unsigned int o = 0; o < data.numOriginals; ++o)
                for (const Influence& influence : (*influences)[o])
                    skin->AddInfluence(o, static_cast<unsigned short>(influence.node), static_cast<float>(influence.weight), 0);
            skin->OptimizeMemoryUsage();
            mesh->AddSharedVertexAttributeLayer(skin);
        }
    }
    return mesh;
}

}  // namespace coach
