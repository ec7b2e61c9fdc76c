// A movable object: something hung on a scene node (a light, a camera, a geometry entity) and
// placed by that node's world matrix. It carries a world bounding box, the graph manager of the
// node it was attached to, and an optional custom render group.
#pragma once
#include "foundation/maths.h"
#include "render/scene/bv_axisaligned.h"

class Node;
class SceneGraphManager;

class MovableObject {
public:
    static constexpr int NAME_SIZE = 64;  // names are cut to 63 characters

    MovableObject() = default;
    virtual ~MovableObject() = default;
    MovableObject(const MovableObject&) = delete;
    MovableObject& operator=(const MovableObject&) = delete;

    // The stored world box; bUpdate first carries the object's own box into the world through
    // its node's matrix (a non-affine matrix leaves it in the object's own frame).
    virtual BV_AxisAligned oGetWorldAABB(bool bUpdate);
    // The object's box in its own frame.
    virtual BV_AxisAligned oGetAABB() = 0;
    // The parent node's world matrix, or the identity on no node.
    virtual MTH_CMat4x4 roGetNodeWorldTransform();
    virtual void SetParentNode(Node* poNode) { m_poParentNode = poNode; }
    virtual Node* poGetParentNode() { return m_poParentNode; }
    // Puts the object's renderables into the render groups of the frame.
    virtual void UpdateRenderGroup() = 0;
    // Groups above 1 become the object's custom group; 0, 1 and below clear it (the stored
    // index stays).
    virtual void SetCustomRenderGroup(int iGroup);

    void SetName(const char* szName);
    const char* szGetName() const { return m_szName; }
    SceneGraphManager* poGetGraphManager() const { return m_poGraphManager; }
    void SetGraphManager(SceneGraphManager* poManager) { m_poGraphManager = poManager; }
    bool bIsRenderEnabled() const { return m_bRenderEnabled; }
    void SetRenderEnabled(bool bEnabled) { m_bRenderEnabled = bEnabled; }
    bool bHasCustomRenderGroup() const { return m_bCustomGroup; }
    int iGetCustomRenderGroup() const { return m_iCustomGroup; }

protected:
    char m_szName[NAME_SIZE] = "";
    BV_AxisAligned m_oWorldAABB;
    SceneGraphManager* m_poGraphManager = nullptr;
    Node* m_poParentNode = nullptr;
    bool m_bRenderEnabled = true;
    bool m_bCustomGroup = false;
    int m_iCustomGroup = 0;
};
