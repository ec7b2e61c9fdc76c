// fctool anim render [pose options] --png FILE: the coach posed as fctool anim pose poses it (its
// skinned and morphed meshes at level 0, an unskinned mesh through its node's world matrix),
// drawn straight through the graphics library into a 640 x 480 picture: camera at (0, -400,
// 100) looking at (0, 0, 100) with Z up, 60 degrees high, one light, plain grey on a plain
// background.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/actorinstance.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/transformdata.h"
#include "animation/library/vertexlayer.h"
#include "sdk/gx/gx.h"
#include "sdk/host/png.h"
#include "sdk/mtx/mtx.h"
#include "tools/fctool/anim_command.h"
#include "tools/fctool/anim_pose.h"

namespace cmd_anim_render {

namespace {

typedef KCore::TVector3<float> Vec3;

// The part of the frame buffer that is drawn and read back. Viewport, scissor, aspect ratio and
// the PNG all take their size from here.
constexpr int kWidth = 640, kHeight = 480;

// Sets all the drawing state for one picture and fills view with the camera matrix. It has to run
// before the first DrawMesh, which only hands over vertex arrays and sends triangles.
void SetUpFrame(Mtx view) {
    GXHostReset();
    // The copy is made for its side effect: GX_TRUE clears the frame buffer to the copy-clear
    // values as it copies out. Nothing reads scratch afterwards; it only has to be large enough,
    // at two bytes a pixel.
    static std::vector<u8> scratch(640 * 528 * 2);
    // 0xFFFFFF is the farthest 24-bit depth, so the first surface drawn at a pixel passes the
    // GX_LEQUAL test set below.
    GXSetCopyClear(GXColor{52, 60, 76, 255}, 0xFFFFFF);
    GXSetDispCopySrc(0, 0, 640, 528);
    GXSetDispCopyDst(640, 528);
    GXCopyDisp(scratch.data(), GX_TRUE);

    GXSetViewport(0, 0, kWidth, kHeight, 0, 1);
    GXSetScissor(0, 0, kWidth, kHeight);
    Mtx44 projection;
    // The cast comes before the division, giving 1.333; in integers 640 / 480 would be 1 and the
    // picture would be stretched.
    C_MTXPerspective(projection, 60.0f, static_cast<float>(kWidth) / kHeight, 10.0f, 2000.0f);
    GXSetProjection(projection, GX_PERSPECTIVE);
    Point3d eye{0, -400, 100}, target{0, 0, 100};
    Vec up{0, 0, 1};
    C_MTXLookAt(view, &eye, &up, &target);
    // DrawMesh sends vertices already in world space, so the view matrix alone takes them to eye
    // space. It only rotates and moves, so it serves for the normals too and keeps their length.
    GXLoadPosMtxImm(view, GX_PNMTX0);
    GXLoadNrmMtxImm(view, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);

    // One light, far up and to the front left of the coach, given in eye space.
    const float lx = -1500, ly = -3000, lz = 2500;
    GXLightObj light;
    // Each argument is one row of view times the point (lx, ly, lz, 1). With this camera the light
    // lands at (-1500, 2400, 2600) in eye space: right stays X, up is Z - 100, and the depth
    // towards the viewer is -Y - 400.
    GXInitLightPos(&light, view[0][0] * lx + view[0][1] * ly + view[0][2] * lz + view[0][3],
                   view[1][0] * lx + view[1][1] * ly + view[1][2] * lz + view[1][3],
                   view[2][0] * lx + view[2][1] * ly + view[2][2] * lz + view[2][3]);
    GXInitLightColor(&light, GXColor{255, 255, 255, 255});
    GXLoadLightObjImm(&light, GX_LIGHT0);
    GXSetNumChans(1);
    // Both colours come from registers because the vertices carry none. A face turned away from
    // the light gets only the ambient part, 190 * 70 / 255 or about 52; a fully lit one clamps at
    // 190.
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{70, 70, 70, 255});
    GXSetChanMatColor(GX_COLOR0A0, GXColor{190, 190, 190, 255});
    GXSetNumTexGens(0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    // Both sides of a triangle are drawn, so the winding order of the mesh does not matter and the
    // depth test alone decides what shows.
    GXSetCullMode(GX_CULL_NONE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_NRM, GX_INDEX16);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
}

// The node's level-0 mesh in world space: a deformed mesh from its output arrays through the
// world matrix of its node, an undeformed one from its layers.
void DrawMesh(Kinema::ActorInstance& instance, Kinema::Node& node) {
    Kinema::Mesh* mesh = node.GetMesh(0).GetPointer();
    const unsigned int n = mesh->GetNumVertices();
    // Vertices are sent by 16-bit index, which limits the mesh to 65535 of them. A larger or empty
    // mesh, or one without indices, is left out of the picture and is not an error.
    if (n == 0 || n > 0xFFFF || !mesh->GetIndices()) return;
    // A stack that exists but holds no deformers counts as undeformed, and the mesh is then read
    // from its layers.
    const bool deformed = !node.GetMeshDeformerStack(0).IsNull() && node.GetMeshDeformerStack(0)->GetNumDeformers();
    const Vec3* positions = deformed ? mesh->GetOutPositions()
                                     : static_cast<const Vec3*>(mesh->FindCheckedVertexData(Kinema::LAYERTYPE_POSITIONS, 12));
    const Vec3* normals = deformed ? mesh->GetOutNormals()
                                   : static_cast<const Vec3*>(mesh->FindCheckedVertexData(Kinema::LAYERTYPE_NORMALS, 12));
    if (!positions || !normals) return;
    const KCore::TMatrix<float>& world = instance.GetTransformData().GetWorldMatrices()[node.GetNodeIndex()];
    std::vector<Vec3> p(n), q(n);
    for (unsigned int v = 0; v < n; ++v) {
        p[v] = world.Mul(positions[v]);
        const Vec3 d = world.Mul3x3(normals[v]);
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The world matrix may carry a scale, which would change the brightness, so normals are
        // brought back to length 1. A zero normal cannot be divided by its length and points up
        // instead.
        q[v] = length > 0 ? d * (1.0f / length) : Vec3(0, 0, 1);
    }
    GXHostSetArray(GX_VA_POS, p.data(), 12, n * 12);
    GXHostSetArray(GX_VA_NRM, q.data(), 12, n * 12);
    const unsigned int* indices = mesh->GetIndices();
    // Drops a trailing incomplete triangle: 100 indices give 99.
    const unsigned int total = mesh->GetNumIndices() / 3 * 3;
    // GXBegin takes a 16-bit vertex count, and 21845 * 3 = 65535 is the largest one that still
    // ends on a whole triangle. 90000 indices go out as 65535 and then 24465.
    for (unsigned int first = 0; first < total; first += 21845 * 3) {
        const unsigned int count = std::min(total - first, 21845u * 3);
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, static_cast<u16>(count));
        for (unsigned int i = first; i < first + count; ++i) {
            // An index past the last vertex is replaced by 0, so the arrays are not read beyond
            // their end and GXBegin still gets the number of vertices it was promised.
            const u16 index = static_cast<u16>(indices[i] < n ? indices[i] : 0);
            GXPosition1x16(index);
            GXNormal1x16(index);
        }
        GXEnd();
    }
}

int RunRender(int argc, char** argv) {
    const std::string usage = std::string(kPoseUsage) + " --png FILE";
    PoseOptions options;
    if (const int code = ParsePoseOptions("render", argc, argv, POSE_PNG | POSE_LOOK, usage.c_str(), options)) return code;
    if (options.png.empty()) {
        std::fprintf(stderr, "usage: fctool anim render %s\n", usage.c_str());
        return 2;
    }
    PosedCoach coach;
    if (const int code = coach.Make("render", options)) return code;
    Mtx view;
    SetUpFrame(view);
    Kinema::Actor* actor = coach.Actor();
    for (unsigned int i = 0; i < actor->GetNumNodes(); ++i) {
        Kinema::Node* node = actor->GetNode(i);
        // The level count is tested first, so level 0 is only asked for on nodes that have one.
        if (node->GetNumLODs() && !node->GetMesh(0).IsNull()) DrawMesh(*coach.Instance(), *node);
    }
    std::vector<u8> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    GXHostReadEfb(0, 0, kWidth, kHeight, rgba.data(), nullptr);
    // Makes each pixel opaque whatever alpha the frame buffer held; alpha is the fourth byte of a
    // pixel, hence the start at 3.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    std::string error;
    if (!HostWritePng(options.png, rgba.data(), kWidth, kHeight, error)) {
        std::fprintf(stderr, "fctool anim render: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

FCTOOL_ANIM_COMMAND(render, "render", "[pose options] --png FILE   draw the posed coach into a 640 x 480 picture",
                    RunRender);

}  // namespace cmd_anim_render
