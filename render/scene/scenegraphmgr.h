// The scene-graph manager: owns one scene graph (its root "Root" and the scene nodes it made), the
// current graph camera and two render-to-texture units, and runs the frame passes: the update
// pass, the visibility pass that fills the render groups, and the drawing of the groups in a
// fixed order (solids, the reflection and shadow overlays, the solid shadow and reflection
// casters, transparent objects).
//
// Off-screen passes: a planar shadow (the shadow casters flattened onto a plane from the light
// nearest the origin, drawn in the shadow colour into a texture that the frame then multiplies
// the screen by), a planar reflection and a depth texture seen from a light. The shadow overlay
// is laid only once a shadow was baked: an unbaked texture would darken the whole screen.
#pragma once
#include "foundation/dynarray.h"
#include "foundation/maths.h"
#include "render/material/mattexunit.h"

class CTex;
class Camera;
class GEOM_MatShaderConsole;
class GraphCamera;
class Light;
class SceneNode;

// The planar shadow matrix of the plane (a, b, c, d) = (normal, distance) and the light
// position (x, y, z, w): with dot = plane . light and k = |dot|, element (i, j) is
// (dot [i = j] - plane[j] light[i]) / k, and (3, 3) is |dot - d w|. Row i of a point's column
// (El(i, 0..3)) puts its coordinate i: with w = 0 rows 0 to 2 project points onto the plane
// along the light's direction. False when dot is 0 (the light lies in the plane): no matrix.
bool bPlanarShadowMatrix(const MTH_CPlane& oPlane, const MTH_CPoint4& oLight, MTH_CMat4x4& roMatrix);

class SceneGraphManager {
public:
    static constexpr int NAME_SIZE = 64;  // names are cut to 63 characters

    // Shadow casters are drawn in this colour into the shadow texture.
    static const E3D_Color SHADOW_COLOR;

    explicit SceneGraphManager(const char* szName = "");
    // Frees the root when DestroyGraph has not (nothing else).
    virtual ~SceneGraphManager();
    SceneGraphManager(const SceneGraphManager&) = delete;
    SceneGraphManager& operator=(const SceneGraphManager&) = delete;

    virtual SceneNode* GetRootSceneNode() { return m_poRoot; }
    // A new scene node of this graph, entered in the node list; it has no parent yet.
    virtual SceneNode* CreateSceneNode();
    virtual SceneNode* CreateSceneNode(const char* szName);
    // Detaches every listed node of that name (any case) from its parent. The nodes stay listed.
    virtual void DestroySceneNode(const char* szName);
    // Update pass, visibility pass, the groups in the frame's order; then the node axes if asked.
    virtual void RenderScene();
    virtual void EnableRenderNodeAxis(bool bEnable) { m_bRenderNodeAxis = bEnable; }
    // Visibility pass, then the group sorted by depth and drawn backward. A group that does not
    // exist is the render groups' fatal error.
    virtual void RenderManualGroup(int iGroup);
    virtual void RenderShadowPlane(const MTH_CPlane& oPlane);
    virtual void DrawShadowTexture(GEOM_MatShaderConsole* poShader, CTex* poTexture);
    virtual void RenderReflectionPlane(const MTH_CPoint3& oScale);
    virtual void DrawReflectionTexture(float fBlend, GEOM_MatShaderConsole* poShader, CTex* poTexture);
    // The camera of the visibility pass, the depth sort and the lights.
    virtual void SetCurrentGraphCamera(GraphCamera* poCamera) { m_poCurrentCamera = poCamera; }
    virtual void UpdateCameraFromCorvane(Camera* poCamera);
    // Loads the shadow-casting shader (szShaderName, or "shadowcaster") and makes the shadow
    // texture. Without the shader's file: a warning, no shadow shader and no shadow texture.
    virtual void InitShadowTexture(int iWidth, int iHeight, const char* szShaderName);
    virtual void InitReflectionTexture(int iWidth, int iHeight);
    // Draws the shadow casters' depth from the light into the shadow unit and leaves the light's
    // view and projection in LightMgr.
    virtual void RenderDepthTexture(Light* poLight, const MTH_CPoint3& oTarget);
    // Sets the new-frame flag of the materials, empties every render group and fills them from
    // the root.
    virtual void I_CalculateVisibleObjects();
    virtual void I_RenderVisibleObjects();
    virtual void I_RenderNodesAsAxis();
    virtual void I_UpdateSceneGraph();

    // Forgets the node list (the nodes are not destroyed), destroys the root, empties the lights
    // and the render groups and disposes of the display lists. Nothing is drawn afterwards.
    void DestroyGraph();

    GraphCamera* poGetCurrentGraphCamera() const { return m_poCurrentCamera; }
    const char* szGetName() const { return m_szName; }
    int iGetNbSceneNodes() const { return m_aoSceneNodes.iGetNbElem(); }
    SceneNode* poGetSceneNode(int i) const;
    bool bIsRenderNodeAxisEnabled() const { return m_bRenderNodeAxis; }
    bool bIsShadowTextureReady() const { return m_bShadowTextureReady; }
    bool bIsShadowTextureBaked() const { return m_bShadowTextureBaked; }
    bool bIsReflectionTextureReady() const { return m_bReflectionTextureReady; }
    GEOM_MatTexUnitManual& roShadowUnit() { return m_oShadowUnit; }
    GEOM_MatTexUnitManual& roReflectionUnit() { return m_oReflectionUnit; }

    // Set by the game; not read here.
    float m_fShadowFactor = 0.0f;
    // What RenderScene gives DrawReflectionTexture once a reflection texture exists.
    float m_fReflectionBlend = 0.0f;
    CTex* m_poReflectionTexture = nullptr;
    GEOM_MatShaderConsole* m_poReflectionShader = nullptr;

private:
    char m_szName[NAME_SIZE] = "";
    MEM_DynamicArray<SceneNode*> m_aoSceneNodes{0, 10};
    SceneNode* m_poRoot = nullptr;
    bool m_bRenderNodeAxis = false;
    GraphCamera* m_poCurrentCamera = nullptr;
    GEOM_MatTexUnitManual m_oShadowUnit;
    bool m_bShadowTextureReady = false;
    bool m_bShadowTextureBaked = false;
    bool m_bShadowBakeEmpty = false;  // the last bake had no casters
    GEOM_MatTexUnitManual m_oReflectionUnit;
    bool m_bReflectionTextureReady = false;
};
