// Meshes of the demo set, made in host memory: grids (floors, walls), boxes, spheres and a figure
// of capsules the size of the coach (Z up, feet on z = 0, about 172 units tall, facing -Y). Every
// face is wound counter-clockwise seen from outside (the side its normal points to); strips start
// so that their first triangle is too. DemoGroup copies meshes into a geometry group in the
// current memory block.
#pragma once
#include <string>
#include <vector>

#include "render/display/displaycontext.h"

class GEOM_CompositeGeometry;
class GEOM_Mat;

struct DemoMesh {
    E3D_EFaceType faceType = E3D_FT_TRIANGLES;
    std::vector<float> points;   // x, y, z a vertex
    std::vector<float> normals;  // x, y, z a vertex
    std::vector<float> uvs;      // s, t a vertex
    std::vector<float> uvs2;     // s, t a vertex; empty for one set
    std::vector<float> tangents; // x, y, z, handedness a vertex; empty for none
    std::vector<int> colors;     // RGBA bytes a vertex (red first); empty for none
    std::vector<unsigned short> indices;  // empty: the vertices in order
    std::vector<int> strips;              // empty: one primitive

    int Vertices() const { return static_cast<int>(points.size() / 3); }
    // Triangles drawn (degenerate ones included).
    int Triangles() const;
    // Minimum x, maximum x, minimum y, maximum y, minimum z, maximum z of the points.
    void Box(float out[6]) const;
    // Appends another mesh of the same kind (lists present in both, same face type, both with or
    // both without indices and strips).
    void Append(const DemoMesh& m);
};

// A grid of cellsU x cellsV quads from origin along u and v (normal u x v), as an indexed
// triangle list. Coordinates: the first set is the position along u and v divided by uvScale;
// the second runs 0 to 1 over the grid (when withUV2).
DemoMesh DemoGrid(const float origin[3], const float u[3], const float v[3], int cellsU, int cellsV, float uvScale,
                  bool withUV2);
// A box centred on c with half extents h: six one-cell grids in one indexed list.
DemoMesh DemoBox(const float c[3], const float h[3], float uvScale);
// A sphere of `segments` around and `rings` from pole to pole, an indexed list with a colour per
// vertex (a band of the two colours, packed RGBA, red in the low byte).
DemoMesh DemoSphere(const float c[3], float radius, int segments, int rings, unsigned colorA, unsigned colorB);

// The figure's parts, all with positions, normals and both coordinate sets: head and trunk as
// strips over an index list (with tangents), arms as an indexed list, legs as strips over their
// vertices, feet as a plain list. Capsules have `segments` around and `capRings` rings in each
// half sphere; 30 and 7 give about 15,000 triangles.
std::vector<DemoMesh> DemoFigure(int segments, int capRings);
// The same capsules, coarse, in one indexed list (a second level of detail).
DemoMesh DemoFigureCoarse();

// The group's parts in the current block: the lists copied there and passed in place (the
// second coordinates and the tangents as well), each part with the material. The group's box
// encloses every part. False with a message when the group or a part is refused.
bool DemoGroup(const char* name, const std::vector<DemoMesh>& meshes, GEOM_Mat* material,
               GEOM_CompositeGeometry& group, std::string& error);
