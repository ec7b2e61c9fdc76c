// A scene node: a scene-graph node that carries movable objects (lights, cameras, geometry), the
// union of their world boxes, and a visible flag that hides the node's objects and its whole
// subtree from the visibility pass. The graph performs no frustum culling: what is drawn is what
// the visible flags and each object's UpdateRenderGroup let through.
#pragma once
#include "foundation/dynarray.h"
#include "render/scene/bv_axisaligned.h"
#include "render/scene/node.h"

class GraphCamera;
class MovableObject;
class SceneGraphManager;

class SceneNode : public Node {
public:
    explicit SceneNode(SceneGraphManager* poManager);
    SceneNode(SceneGraphManager* poManager, const char* szName);

    // A new scene node of this node's graph manager (not entered in the manager's node list).
    Node* I_poCreateSpecializedChild() override;
    Node* I_poCreateSpecializedChild(const char* szName) override;
    // The node pass, then the world box again, whether or not the transform changed.
    void I_UpdateNode(bool bForce, bool bParentChanged) override;
    using Node::Clone;

    virtual SceneNode* poCreateChildSceneNode(const MTH_CPoint3& oPosition, const MTH_Quaternion& oOrientation);
    virtual SceneNode* poCreateChildSceneNode(const char* szName, const MTH_CPoint3& oPosition,
                                              const MTH_Quaternion& oOrientation);
    // The object is placed by this node from now on and takes its graph manager. Nothing checks
    // whether it hangs on another node already.
    virtual void AttachObject(MovableObject* poObject);
    // Objects stay attached for the life of the node: these change nothing.
    virtual void DetachObject(int iIndex) {}
    virtual void DetachObject(MovableObject* poObject) {}
    // i below the count is the caller's obligation (null otherwise).
    virtual MovableObject* poGetAttachedObject(unsigned int i);
    // The first object with that name, ignoring case; null when none has it.
    virtual MovableObject* poGetAttachedObject(const char* szName);
    virtual void DetachAllObjects() {}
    virtual SceneGraphManager* poGetGraphManager() { return m_poGraphManager; }
    virtual bool bIsInSceneGraph() { return m_bInSceneGraph; }
    virtual void SetInSceneGraph() { m_bInSceneGraph = true; }
    // Unless hidden: UpdateRenderGroup on every attached object, then the same on every child.
    virtual void I_CalculateVisibleObjects(GraphCamera* poCamera);
    // The node's world box becomes the union of its objects' world boxes.
    virtual void UpdateAABB();
    virtual BV_AxisAligned oGetWorldAABB() { return m_oWorldAABB; }
    virtual void I_RenderDebugAxis(bool) {}
    virtual void Hide() { m_bVisible = false; }
    virtual void Show() { m_bVisible = true; }
    virtual bool bIsVisible() { return m_bVisible; }
    // The node part as Node::Clone, the world box, graph manager and flags; the clone starts a
    // new, empty object list of the source's capacity.
    virtual void Clone(const char* szName, SceneNode* poSource);

    int iGetNbAttachedObjects() const { return m_aoObjects.iGetNbElem(); }

protected:
    BV_AxisAligned m_oWorldAABB;
    SceneGraphManager* m_poGraphManager = nullptr;
    bool m_bInSceneGraph = false;
    bool m_bVisible = true;
    MEM_DynamicArray<MovableObject*> m_aoObjects{0, 10};
};
