// Board "scenegraph": a hierarchy of lit boxes on scene nodes (turned, scaled, with an extra
// transform and a hidden branch), drawn through the engine camera with one pair light bound by
// the light registry.
#include <string>
#include <vector>

#include "render/camera/camera.h"
#include "render/display/displaycontext.h"
#include "render/scene/graphcamera.h"
#include "render/scene/light.h"
#include "render/scene/lightmgr.h"
#include "render/scene/renderable.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "tools/lib/board.h"

namespace board_scenegraph {

namespace {

// A box centred on its node, drawn lit in one material colour.
class BoardBox : public MovableObject, public Renderable {
public:
    BoardBox(const MTH_CPoint3& half, const E3D_Color& color, std::vector<BoardBox*>* drawList, GEOM_Frame* view)
        : m_half(half), m_oColor(color), m_drawList(drawList), m_view(view) {}

    BV_AxisAligned oGetAABB() override {
        return BV_AxisAligned(m_half, MTH_CPoint3(-m_half.x, -m_half.y, -m_half.z));
    }
    void UpdateRenderGroup() override {
        if (m_bRenderEnabled) m_drawList->push_back(this);
    }
    float fGetSquaredDepth(GraphCamera* poCamera) override {
        const MTH_CPoint3 d = m_poParentNode->oGetWorldPosition() - poCamera->roGetPosition();
        return d.x * d.x + d.y * d.y + d.z * d.z;
    }
    void Render() override;

private:
    MTH_CPoint3 m_half;
    E3D_Color m_oColor;
    std::vector<BoardBox*>* m_drawList;
    GEOM_Frame* m_view;
};

void BoardBox::Render() {
    // Lighting goes on first, so that loading the model-view also loads its normal matrix.
    LightMgr::iBindClosestLights(m_poParentNode->oGetWorldPosition(), 20.0f);
    gDC->GlobalAmbientColor(E3D_Color(0.22f, 0.22f, 0.28f, 1.0f));
    gDC->GlobalDiffuseColor(m_oColor);
    gDC->MatrixMode(E3D_MM_MODELVIEW);
    gDC->LoadMatrix(m_view->m_oMatrix);
    gDC->MultMatrix(m_poParentNode->oGetDerivedMatrix());
    const float x = m_half.x, y = m_half.y, z = m_half.z;
    struct Face {
        MTH_CPoint3 n;
        MTH_CPoint3 v[4];
    };
    // Each face wound clockwise seen from outside.
    const Face faces[6] = {
        {{1, 0, 0}, {{x, -y, -z}, {x, -y, z}, {x, y, z}, {x, y, -z}}},
        {{-1, 0, 0}, {{-x, y, -z}, {-x, y, z}, {-x, -y, z}, {-x, -y, -z}}},
        {{0, 1, 0}, {{x, y, -z}, {x, y, z}, {-x, y, z}, {-x, y, -z}}},
        {{0, -1, 0}, {{-x, -y, -z}, {-x, -y, z}, {x, -y, z}, {x, -y, -z}}},
        {{0, 0, 1}, {{-x, -y, z}, {-x, y, z}, {x, y, z}, {x, -y, z}}},
        {{0, 0, -1}, {{-x, y, -z}, {-x, -y, -z}, {x, -y, -z}, {x, y, -z}}},
    };
    gDC->BeginQuad();
    for (const Face& f : faces)
        for (const MTH_CPoint3& v : f.v) {
            gDC->Normal(f.n);
            gDC->Vertex(v);
        }
    gDC->EndQuad();
}

MTH_Quaternion Turn(float x, float y, float z, float degrees) {
    SceneNode scratch(nullptr);
    MTH_CPoint3 axis(x, y, z);
    scratch.Rotate(axis, degrees * 3.1415927f / 180.0f, Node::TRANSFORM_SPACE_PARENT);
    return scratch.oGetOrientation();
}

bool DrawSceneGraph(E3D_CDisplayContext* dc, std::string& error) {
    LightMgr::Reset();
    SceneGraphManager manager;
    GraphCamera graphCamera;
    manager.SetCurrentGraphCamera(&graphCamera);

    GEOM_Frame oView;
    Camera camera;
    camera.SetViewFrame(&oView);
    camera.Perspective(45.0f, 4.0f / 3.0f, 1.0f, 3000.0f);
    camera.LookAt(MTH_CPoint3(340.0f, -480.0f, 330.0f), MTH_CPoint3(0.0f, 0.0f, 60.0f), MTH_CPoint3(0.0f, 0.0f, 1.0f),
                   45.0f);
    graphCamera.UpdateFromCorvaneCamera(&camera);

    std::vector<BoardBox*> drawList;
    std::vector<BoardBox*> boxes;
    auto Box = [&](SceneNode* node, MTH_CPoint3 half, E3D_Color color) {
        boxes.push_back(new BoardBox(half, color, &drawList, &oView));
        node->AttachObject(boxes.back());
    };
    const MTH_Quaternion& q0 = MTH_Quaternion::Unitary;

    SceneNode root(&manager, "Root");
    SceneNode* base = root.poCreateChildSceneNode("Base", MTH_CPoint3(0, 0, -8), q0);
    Box(base, MTH_CPoint3(150, 150, 8), E3D_Color(0.55f, 0.55f, 0.6f, 1));

    // A tower turned about its vertical axis, an arm across it, hands at the arm's ends.
    SceneNode* tower = base->poCreateChildSceneNode("Tower", MTH_CPoint3(0, 0, 68), Turn(0, 0, 1, 30));
    Box(tower, MTH_CPoint3(18, 18, 60), E3D_Color(0.9f, 0.75f, 0.3f, 1));
    SceneNode* arm = tower->poCreateChildSceneNode("Arm", MTH_CPoint3(0, 0, 70), q0);
    arm->Roll(-25.0f, Node::TRANSFORM_SPACE_PARENT, true);
    Box(arm, MTH_CPoint3(100, 9, 9), E3D_Color(0.3f, 0.7f, 0.9f, 1));
    SceneNode* left = arm->poCreateChildSceneNode("HandLeft", MTH_CPoint3(100, 0, 0), q0);
    left->Pitch(35.0f, Node::TRANSFORM_SPACE_LOCAL, true);
    left->SetScale(1.6f, 1.6f, 1.6f);
    Box(left, MTH_CPoint3(14, 14, 14), E3D_Color(0.9f, 0.25f, 0.2f, 1));
    SceneNode* finger = left->poCreateChildSceneNode("Finger", MTH_CPoint3(0, 0, 24), q0);
    Box(finger, MTH_CPoint3(5, 5, 14), E3D_Color(0.95f, 0.9f, 0.3f, 1));
    SceneNode* right = arm->poCreateChildSceneNode("HandRight", MTH_CPoint3(-100, 0, 0), q0);
    right->Yaw(40.0f, Node::TRANSFORM_SPACE_PARENT, true);
    Box(right, MTH_CPoint3(14, 14, 14), E3D_Color(0.3f, 0.4f, 0.95f, 1));
    // A squashed cube on the right hand through an extra transform.
    SceneNode* pad = right->poCreateChildSceneNode("Pad", MTH_CPoint3(0, 0, -26), q0);
    MTH_CMat4x4 squash;
    squash.Scale(MTH_CPoint3(2.2f, 2.2f, 0.4f));
    pad->TransformByMatrix(squash);
    Box(pad, MTH_CPoint3(10, 10, 10), E3D_Color(0.75f, 0.4f, 0.85f, 1));

    // A ring of cubes round the tower, turned as one; a hidden branch that draws nothing.
    SceneNode* ring = base->poCreateChildSceneNode("Ring", MTH_CPoint3(0, 0, 22), Turn(0, 0, 1, 15));
    for (int i = 0; i < 6; ++i) {
        SceneNode* spoke = ring->poCreateChildSceneNode(MTH_CPoint3(0, 0, 0), Turn(0, 0, 1, 60.0f * i));
        SceneNode* cube = spoke->poCreateChildSceneNode(MTH_CPoint3(115, 0, 0), Turn(1, 1, 0, 20.0f * i));
        const float t = i / 5.0f;
        Box(cube, MTH_CPoint3(13, 13, 13), E3D_Color(0.25f + 0.6f * t, 0.8f - 0.4f * t, 0.35f, 1));
    }
    SceneNode* hidden = base->poCreateChildSceneNode("Hidden", MTH_CPoint3(0, -90, 60), q0);
    Box(hidden, MTH_CPoint3(40, 40, 40), E3D_Color(1, 1, 1, 1));
    hidden->Hide();

    // One light, far up to the left of the camera: it binds as a pair (two slots).
    SceneNode* lightNode = root.poCreateChildSceneNode("Light", MTH_CPoint3(-2500, -3500, 5000), q0);
    lightNode->AttachObject(LightMgr::poCreateLight());

    root.I_UpdateNode(true, false);
    root.I_CalculateVisibleObjects(&graphCamera);
    if (drawList.size() != boxes.size() - 1) {
        error = "the visibility pass did not give every shown box";
        return false;
    }
    dc->Disable(E3D_S_TEXTURE);
    camera.PrepareDC(dc);
    for (BoardBox* box : drawList) box->Render();
    LightMgr::Reset();
    return true;
}

}  // namespace

FC_BOARD(scenegraph, "scenegraph", "lit boxes on a hierarchy of scene nodes through the engine camera",
         DrawSceneGraph);

}  // namespace board_scenegraph
