/*
 * Generates the demo scene's geometry and hands it to the renderer's part objects. Capsule and
 * DemoGrid lay vertices out as a ring grid, GridTriangles or GridStrips turn the grid into index
 * entries, and Append joins the pieces into one mesh. DemoGroup then copies finished meshes into
 * allocated blocks, one part a mesh. Indices are 16 bits wide, so an indexed mesh must stay within
 * 65536 vertices. The arrays of a mesh run in parallel: an optional one holds a value for every
 * vertex or is empty.
 */
#include "tools/lib/demo_meshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/memblock.h"
#include "render/geometry/simple.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Shapes are worked out in double; Push narrows to float when a value is stored.
struct V3 {
    double x, y, z;
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(double f) const { return {x * f, y * f, z * f}; }
};
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(const V3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A zero vector gives +z instead of a division by zero, so a grid with parallel edges still gets a
// finite normal.
V3 Unit(const V3& a) {
    const double l = Length(a);
    return l > 0 ? a * (1.0 / l) : V3{0, 0, 1};
}
V3 FromArray(const float a[3]) { return {a[0], a[1], a[2]}; }

void Push(std::vector<float>& list, const V3& v) {
    list.push_back(static_cast<float>(v.x));
    list.push_back(static_cast<float>(v.y));
    list.push_back(static_cast<float>(v.z));
}
void Push(std::vector<float>& list, double s, double t) {
    list.push_back(static_cast<float>(s));
    list.push_back(static_cast<float>(t));
}

// Rings of columns + 1 vertices (the last repeating the first): vertex (r, c) is r * (columns + 1)
// + c. Going along a ring, then to the next ring, turns counter-clockwise seen from outside.
struct RingGrid {
    // rings counts rows of vertices, so there are rings - 1 bands; columns counts quads. The
    // repeated last vertex lets the seam hold u = 1 while the first holds u = 0.
    int rings = 0, columns = 0;
    DemoMesh mesh;
    int At(int r, int c) const { return r * (columns + 1) + c; }
};

// The quads of a ring grid as an indexed triangle list, from base on.
void GridTriangles(const RingGrid& g, int base, std::vector<unsigned short>& out) {
    for (int r = 0; r + 1 < g.rings; ++r)
        for (int c = 0; c < g.columns; ++c) {
            const int a = base + g.At(r, c), b = base + g.At(r, c + 1);
            const int d = base + g.At(r + 1, c), e = base + g.At(r + 1, c + 1);
            // Both triangles share the diagonal a-e and turn counter-clockwise. With 4 columns the
            // first quad gives 0, 1, 6 and 0, 6, 5. At a capsule's poles a whole ring falls on one
            // point, so one triangle of each quad there has no area.
            for (int i : {a, b, e, a, e, d}) out.push_back(static_cast<unsigned short>(i));
        }
}

// One strip a band: (r + 1, c), (r, c) for c = 0 .. columns.
void GridStrips(const RingGrid& g, int base, std::vector<unsigned short>& out, std::vector<int>& lengths) {
    for (int r = 0; r + 1 < g.rings; ++r) {
        // The next ring's vertex comes first: this order makes the strip's triangles turn the same
        // way as GridTriangles' do, and swapping the two lines would show the inside. Ten columns
        // give 22 entries and 20 triangles. Bands are kept apart by their recorded lengths, not by
        // joining triangles.
        for (int c = 0; c <= g.columns; ++c) {
            out.push_back(static_cast<unsigned short>(base + g.At(r + 1, c)));
            out.push_back(static_cast<unsigned short>(base + g.At(r, c)));
        }
        lengths.push_back(2 * (g.columns + 1));
    }
}

// A capsule from a to b (a sphere when they meet; its axis is then z). Both coordinate sets and a
// tangent along the rings.
RingGrid Capsule(const V3& a, const V3& b, double radius, int segments, int capRings) {
    const V3 axis = Length(b - a) > 0 ? Unit(b - a) : V3{0, 0, 1};
    // The cross product below vanishes when helper and axis are parallel, so an axis near z takes
    // x as helper instead.
    const V3 helper = std::fabs(axis.z) < 0.9 ? V3{0, 0, 1} : V3{1, 0, 0};
    const V3 e1 = Unit(Cross(helper, axis));
    const V3 e2 = Cross(axis, e1);  // e1 x e2 = axis
    RingGrid g;
    // Each cap has capRings + 1 rings, its equator included, and the band between the two equators
    // is the straight side. With 3 cap rings, rings 0 to 3 lie round a and 4 to 7 round b. For a
    // sphere the equators coincide and that band has no area.
    g.rings = 2 * capRings + 2;
    g.columns = segments;
    for (int r = 0; r < g.rings; ++r) {
        const bool bLower = r <= capRings;
        // phi is the angle above the equator, from -90 to 90 degrees. With 3 cap rings, ring 1 is
        // at -60, rings 3 and 4 both at 0 and ring 5 at 30. capRings must be at least 1, as it
        // divides here.
        const double phi = bLower ? -kPi / 2 + (kPi / 2) * r / capRings : (kPi / 2) * (r - capRings - 1) / capRings;
        const V3 centre = bLower ? a : b;
        for (int c = 0; c <= segments; ++c) {
            const double theta = 2 * kPi * c / segments;
            const V3 around = e1 * std::cos(theta) + e2 * std::sin(theta);
            const V3 n = around * std::cos(phi) + axis * std::sin(phi);
            const V3 p = centre + n * radius;
            Push(g.mesh.points, p);
            Push(g.mesh.normals, n);
            Push(g.mesh.uvs, static_cast<double>(c) / segments, 1.0 - static_cast<double>(r) / (g.rings - 1));
            // The second set is projected from the position along y: x from -100 to 100 and z from
            // 0 to 200 map to 0 to 1. Capsules of one figure thus share a single layout, whichever
            // limb they form.
            Push(g.mesh.uvs2, p.x / 200.0 + 0.5, p.z / 200.0);
            // The derivative of around by theta: a unit vector at right angles to the normal,
            // pointing where u grows. A tangent takes four floats a vertex, hence the extra push
            // after it.
            const V3 t = e1 * -std::sin(theta) + e2 * std::cos(theta);
            Push(g.mesh.tangents, t);
            g.mesh.tangents.push_back(1.0f);
        }
    }
    return g;
}

// The figure's capsules, by body part.
struct Limb {
    // part is also the index into DemoFigure's list of meshes and picks the layout there.
    V3 a, b;
    double radius;
    int part;  // 0 head and trunk, 1 arms, 2 legs, 3 feet
};

// Heights run along z: the feet touch 0 (centre 4, radius 4) and the head ends at 162 + 10 = 172.
// The feet reach towards -y. Both versions of the figure are built from this list, so a change
// here moves them together.
std::vector<Limb> FigureLimbs() {
    std::vector<Limb> limbs = {
        {{-9, 0, 94}, {9, 0, 94}, 13, 0},        // pelvis
        {{0, 0, 100}, {0, 0, 128}, 15, 0},       // trunk
        {{-16, 0, 134}, {16, 0, 134}, 11, 0},    // chest and shoulders
        {{0, -1, 142}, {0, -1, 152}, 5.5, 0},    // neck
        {{0, -1, 157}, {0, -1, 162}, 10, 0},     // head
    };
    // s mirrors x and nothing else, so the two sides stay symmetrical.
    for (double s : {-1.0, 1.0}) {
        limbs.push_back({{s * 20, 0, 135}, {s * 27, -1, 110}, 5.5, 1});   // upper arm
        limbs.push_back({{s * 27, -1, 110}, {s * 32, -4, 87}, 4.5, 1});   // forearm
        limbs.push_back({{s * 32, -4, 85}, {s * 34, -5, 76}, 3.5, 1});    // hand
        limbs.push_back({{s * 9, 0, 88}, {s * 10, -1, 50}, 7.5, 2});      // thigh
        limbs.push_back({{s * 10, -1, 50}, {s * 10, 1, 10}, 5.5, 2});     // shin
        limbs.push_back({{s * 10, 2, 4}, {s * 10, -14, 4}, 4, 3});        // foot
    }
    return limbs;
}

// The vertices of the grid copied in the order of the given entries (an unindexed mesh).
DemoMesh Expand(const DemoMesh& m, const std::vector<unsigned short>& order) {
    // Carries over points, normals and both coordinate sets, which m must all have. Tangents,
    // colours, indices and strip lengths are left out; a caller that expands strips sets the
    // lengths itself.
    DemoMesh out;
    out.faceType = m.faceType;
    for (unsigned short i : order) {
        out.points.insert(out.points.end(), &m.points[3 * i], &m.points[3 * i] + 3);
        out.normals.insert(out.normals.end(), &m.normals[3 * i], &m.normals[3 * i] + 3);
        out.uvs.insert(out.uvs.end(), &m.uvs[2 * i], &m.uvs[2 * i] + 2);
        out.uvs2.insert(out.uvs2.end(), &m.uvs2[2 * i], &m.uvs2[2 * i] + 2);
    }
    return out;
}

// An empty list gives null, which matches the flag DemoGroup leaves unset for it. The bytes are
// copied with memcpy, so T must be a plain type.
template <class T>
T* CopyToBlock(const std::vector<T>& list) {
    if (list.empty()) return nullptr;
    const size_t bytes = list.size() * sizeof(T);
    T* p = static_cast<T*>(pAllocation(static_cast<int>(bytes), "demo_meshes", __LINE__));
    if (p) std::memcpy(p, list.data(), bytes);
    return p;
}

}  // namespace

// Entries are indices when there are any, else vertices. A strip of n entries makes n - 2
// triangles, so lengths {22, 22} give 40; without lengths all entries count as one strip.
// Triangles without area are counted too.
int DemoMesh::Triangles() const {
    const int entries = indices.empty() ? Vertices() : static_cast<int>(indices.size());
    if (faceType == E3D_FT_TRIANGLES) return entries / 3;
    if (strips.empty()) return std::max(entries - 2, 0);
    int n = 0;
    for (int s : strips) n += std::max(s - 2, 0);
    return n;
}

// The order is min x, max x, min y, max y, min z, max z. A mesh without points leaves each minimum
// above its maximum, which changes nothing when DemoGroup merges it.
void DemoMesh::Box(float out[6]) const {
    for (int k = 0; k < 3; ++k) {
        out[2 * k] = std::numeric_limits<float>::max();
        out[2 * k + 1] = -std::numeric_limits<float>::max();
    }
    for (size_t i = 0; i + 2 < points.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            out[2 * k] = std::min(out[2 * k], points[i + k]);
            out[2 * k + 1] = std::max(out[2 * k + 1], points[i + k]);
        }
}

// base has to be read before the points are added, or the new indices would point past their
// vertices. Adding a second box face to the first turns its 0, 1, 3 into 4, 5, 7. Both meshes must
// hold the same optional vertex arrays, else later values would belong to the wrong vertices. The
// face type stays that of the receiver.
void DemoMesh::Append(const DemoMesh& m) {
    const unsigned base = static_cast<unsigned>(Vertices());
    for (unsigned short i : m.indices) indices.push_back(static_cast<unsigned short>(base + i));
    points.insert(points.end(), m.points.begin(), m.points.end());
    normals.insert(normals.end(), m.normals.begin(), m.normals.end());
    uvs.insert(uvs.end(), m.uvs.begin(), m.uvs.end());
    uvs2.insert(uvs2.end(), m.uvs2.begin(), m.uvs2.end());
    tangents.insert(tangents.end(), m.tangents.begin(), m.tangents.end());
    colors.insert(colors.end(), m.colors.begin(), m.colors.end());
    strips.insert(strips.end(), m.strips.begin(), m.strips.end());
}

// origin is a corner; u and v are whole edges, not cell steps. The front is the side u x v points
// to, which agrees with GridTriangles' winding. Both cell counts must be at least 1 and uvScale
// not zero, since they divide.
DemoMesh DemoGrid(const float origin[3], const float u[3], const float v[3], int cellsU, int cellsV, float uvScale,
                  bool withUV2) {
    const V3 o = FromArray(origin), du = FromArray(u), dv = FromArray(v);
    const V3 n = Unit(Cross(du, dv));
    RingGrid g;
    g.rings = cellsV + 1;
    g.columns = cellsU;
    for (int r = 0; r <= cellsV; ++r)
        for (int c = 0; c <= cellsU; ++c) {
            const double s = static_cast<double>(c) / cellsU, t = static_cast<double>(r) / cellsV;
            Push(g.mesh.points, o + du * s + dv * t);
            Push(g.mesh.normals, n);
            // uvScale is the length one texture repeat covers: an edge of 400 with a scale of 100
            // repeats four times. The second set spans the grid once, from 0 to 1, whatever its
            // size.
            Push(g.mesh.uvs, s * Length(du) / uvScale, 1.0 - t * Length(dv) / uvScale);
            if (withUV2) Push(g.mesh.uvs2, s, 1.0 - t);
        }
    GridTriangles(g, 0, g.mesh.indices);
    return g.mesh;
}

DemoMesh DemoBox(const float c[3], const float h[3], float uvScale) {
    const float x = h[0], y = h[1], z = h[2];
    struct Face {
        float o[3], u[3], v[3];
    };
    // Each face's edges are ordered so that u x v points out of the box, as in y x z = x for the
    // first. Swapping two edges would turn that face inwards. Faces share no vertices, so every
    // corner keeps a separate normal for each of its three faces.
    const Face faces[6] = {
        {{x, -y, -z}, {0, 2 * y, 0}, {0, 0, 2 * z}},   {{-x, y, -z}, {0, -2 * y, 0}, {0, 0, 2 * z}},
        {{x, y, -z}, {-2 * x, 0, 0}, {0, 0, 2 * z}},   {{-x, -y, -z}, {2 * x, 0, 0}, {0, 0, 2 * z}},
        {{-x, -y, z}, {2 * x, 0, 0}, {0, 2 * y, 0}},   {{-x, y, -z}, {2 * x, 0, 0}, {0, -2 * y, 0}},
    };
    DemoMesh box;
    for (const Face& f : faces) {
        const float o[3] = {c[0] + f.o[0], c[1] + f.o[1], c[2] + f.o[2]};
        box.Append(DemoGrid(o, f.u, f.v, 1, 1, uvScale, false));
    }
    return box;
}

// Halving rounds down: 8 and 9 rings both give 4 a cap, so 10 rings of vertices. rings must be at
// least 2.
DemoMesh DemoSphere(const float c[3], float radius, int segments, int rings, unsigned colorA, unsigned colorB) {
    const V3 centre = FromArray(c);
    RingGrid g = Capsule(centre, centre, radius, segments, rings / 2);
    g.mesh.uvs2.clear();
    g.mesh.tangents.clear();
    // One colour a vertex, in the order Capsule stored the points. Rings 0 and 1 take colorA, 2
    // and 3 colorB, and so on; a band between different colours blends from one to the other.
    for (int r = 0; r < g.rings; ++r)
        for (int col = 0; col <= g.columns; ++col) g.mesh.colors.push_back(static_cast<int>((r / 2) % 2 ? colorB : colorA));
    GridTriangles(g, 0, g.mesh.indices);
    return g.mesh;
}

// The four meshes differ in layout: indexed strips, an indexed list, strips without indices and a
// list without indices. Limbs of a part share its layout, which keeps the parallel arrays in step
// as they are joined.
std::vector<DemoMesh> DemoFigure(int segments, int capRings) {
    std::vector<DemoMesh> parts(4);
    parts[0].faceType = E3D_FT_TRIANGLE_STRIP;
    parts[2].faceType = E3D_FT_TRIANGLE_STRIP;
    for (const Limb& limb : FigureLimbs()) {
        RingGrid g = Capsule(limb.a, limb.b, limb.radius, segments, capRings);
        DemoMesh& part = parts[limb.part];
        switch (limb.part) {
            case 0: {  // strips over an index list, with tangents
                // GridStrips gets the offset itself, so its entries go straight into the part.
                // Passing them through Append would add the offset a second time. base must be
                // taken before Append makes the part grow.
                const int base = part.Vertices();
                std::vector<unsigned short> order;
                GridStrips(g, base, order, part.strips);
                g.mesh.indices.clear();
                part.Append(g.mesh);
                part.indices.insert(part.indices.end(), order.begin(), order.end());
                break;
            }
            case 1:  // an indexed list
                GridTriangles(g, 0, g.mesh.indices);
                g.mesh.tangents.clear();
                part.Append(g.mesh);
                break;
            case 2: {  // strips over their own vertices
                std::vector<unsigned short> order;
                std::vector<int> lengths;
                GridStrips(g, 0, order, lengths);
                // The strips read vertices in sequence, so a vertex used by two bands is stored
                // twice. The result has no indices, and Append adds just vertices and lengths.
                DemoMesh strips = Expand(g.mesh, order);
                strips.strips = lengths;
                part.Append(strips);
                break;
            }
            default: {  // a plain list
                std::vector<unsigned short> order;
                GridTriangles(g, 0, order);
                part.Append(Expand(g.mesh, order));
                break;
            }
        }
    }
    return parts;
}

// One indexed mesh for the whole body. A limb has 8 rings of 11 vertices, so the 17 limbs make
// 1496 vertices and 2380 triangles.
DemoMesh DemoFigureCoarse() {
    DemoMesh coarse;
    for (const Limb& limb : FigureLimbs()) {
        RingGrid g = Capsule(limb.a, limb.b, limb.radius, 10, 3);
        GridTriangles(g, 0, g.mesh.indices);
        g.mesh.tangents.clear();
        coarse.Append(g.mesh);
    }
    return coarse;
}

// Mesh i becomes part i, and all parts share the one material. On failure error names the group or
// part, and the parts before it stay created.
bool DemoGroup(const char* name, const std::vector<DemoMesh>& meshes, GEOM_Mat* material,
               GEOM_CompositeGeometry& group, std::string& error) {
    if (!group.Init(name, static_cast<int>(meshes.size()), 0, 0, 0, 0, 0)) {
        error = std::string("group ") + name + " refused";
        return false;
    }
    // Starts inside out so that the first part's box replaces it; with no meshes it stays so.
    for (int k = 0; k < 3; ++k) {
        group.m_afBox[2 * k] = std::numeric_limits<float>::max();
        group.m_afBox[2 * k + 1] = -std::numeric_limits<float>::max();
    }
    for (size_t i = 0; i < meshes.size(); ++i) {
        const DemoMesh& m = meshes[i];
        // The optional flags follow the lists that hold data, so they agree with the null pointers
        // CopyToBlock returns for empty ones.
        int flags = GEOM_Simple::FLAG_POINTS | GEOM_Simple::FLAG_NORMALS | GEOM_Simple::FLAG_UVS;
        if (!m.uvs2.empty()) flags |= GEOM_Simple::FLAG_UVS2;
        if (!m.colors.empty()) flags |= GEOM_Simple::FLAG_COLORS;
        if (!m.indices.empty()) flags |= GEOM_Simple::FLAG_INDICES;
        if (!m.strips.empty()) flags |= GEOM_Simple::FLAG_STRIPS;
        GEOM_Simple* part = group.poGetPart(static_cast<int>(i));
        part->m_poMaterial = material;
        const bool ok = part->Create(m.Vertices(), m.faceType, flags, CopyToBlock(m.points), CopyToBlock(m.uvs),
                                     CopyToBlock(m.uvs2), CopyToBlock(m.colors), CopyToBlock(m.normals),
                                     static_cast<int>(m.indices.size()), CopyToBlock(m.indices),
                                     static_cast<int>(m.strips.size()), CopyToBlock(m.strips));
        if (!ok) {
            error = std::string("part ") + std::to_string(i) + " of " + name + " refused";
            return false;
        }
        // Tangents are no argument of Create, so they are set once the part exists. No bitangents
        // are given.
        if (!m.tangents.empty()) part->SetTangentAndBitangent(CopyToBlock(m.tangents), nullptr);
        float box[6];
        m.Box(box);
        for (int k = 0; k < 3; ++k) {
            group.m_afBox[2 * k] = std::min(group.m_afBox[2 * k], box[2 * k]);
            group.m_afBox[2 * k + 1] = std::max(group.m_afBox[2 * k + 1], box[2 * k + 1]);
        }
    }
    return true;
}
