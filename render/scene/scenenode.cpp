/*
 * Hangs movable objects on the nodes of a transform tree and carries two passes to them. The
 * update pass runs the base class, then rebuilds the node's world box from its objects; the
 * visibility pass walks down the tree and lets each object enter its render group. Attached
 * objects and new child nodes take over this node's graph manager.
 */
#include "render/scene/scenenode.h"

#include <strings.h>

#include "render/scene/movableobject.h"

SceneNode::SceneNode(SceneGraphManager* poManager) : m_poGraphManager(poManager) { SetDirty(false); }

SceneNode::SceneNode(SceneGraphManager* poManager, const char* szName) : Node(szName), m_poGraphManager(poManager) {
    SetDirty(false);
}

Node* SceneNode::I_poCreateSpecializedChild() { return new SceneNode(m_poGraphManager); }

Node* SceneNode::I_poCreateSpecializedChild(const char* szName) { return new SceneNode(m_poGraphManager, szName); }

SceneNode* SceneNode::poCreateChildSceneNode(const MTH_CPoint3& oPosition, const MTH_Quaternion& oOrientation) {
    Node* poChild = poCreateChild(oPosition, oOrientation);
    poChild->SetParent(this);
    return static_cast<SceneNode*>(poChild);
}

SceneNode* SceneNode::poCreateChildSceneNode(const char* szName, const MTH_CPoint3& oPosition,
                                             const MTH_Quaternion& oOrientation) {
    Node* poChild = poCreateChild(szName, oPosition, oOrientation);
    poChild->SetParent(this);
    return static_cast<SceneNode*>(poChild);
}

void SceneNode::I_UpdateNode(bool bForce, bool bParentChanged) {
    // The base pass goes first: this node places its objects, so boxes merged earlier would belong
    // to the old transform.
    Node::I_UpdateNode(bForce, bParentChanged);
    UpdateAABB();
}

void SceneNode::AttachObject(MovableObject* poObject) {
    poObject->SetParentNode(this);
    poObject->SetGraphManager(m_poGraphManager);
    m_aoObjects.iAdd(poObject);
    SetDirty(false);
}

MovableObject* SceneNode::poGetAttachedObject(unsigned int i) {
    // A negative index is refused too: -1 arrives as 4294967295 with a 32-bit unsigned int.
    if (i >= static_cast<unsigned int>(m_aoObjects.iGetNbElem())) return nullptr;
    return *m_aoObjects.poGetAt(static_cast<int>(i));
}

MovableObject* SceneNode::poGetAttachedObject(const char* szName) {
    for (int i = 0; i < m_aoObjects.iGetNbElem(); ++i) {
        MovableObject* poObject = *m_aoObjects.poGetAt(i);
        if (strcasecmp(poObject->szGetName(), szName) == 0) return poObject;
    }
    return nullptr;
}

void SceneNode::UpdateAABB() {
    // Without the reset the box could only grow; a node without objects ends with a null box.
    // Child nodes' boxes are not merged in.
    m_oWorldAABB.SetNull();
    for (int i = 0; i < m_aoObjects.iGetNbElem(); ++i) m_oWorldAABB.Merge((*m_aoObjects.poGetAt(i))->oGetWorldAABB(true));
}

// The children of a scene node are scene nodes.
void SceneNode::I_CalculateVisibleObjects(GraphCamera* poCamera) {
    // The children's own flags are left alone, so a subtree shown again keeps its separately
    // hidden nodes hidden.
    if (!m_bVisible) return;
    for (int i = 0; i < m_aoObjects.iGetNbElem(); ++i) (*m_aoObjects.poGetAt(i))->UpdateRenderGroup();
    for (int i = 0; i < iGetNbChildNode(); ++i) static_cast<SceneNode*>(poGetChildNode(i))->I_CalculateVisibleObjects(poCamera);
}

void SceneNode::Clone(const char* szName, SceneNode* poSource) {
    Node::Clone(szName, poSource);
    m_oWorldAABB.m_iExtent = poSource->m_oWorldAABB.m_iExtent;
    // For a box that is not finite the clone's old corners stay, and only m_iExtent describes it.
    if (poSource->m_oWorldAABB.bIsFinite()) {
        m_oWorldAABB.m_oMax = poSource->m_oWorldAABB.m_oMax;
        m_oWorldAABB.m_oMin = poSource->m_oWorldAABB.m_oMin;
    }
    m_poGraphManager = poSource->m_poGraphManager;
    m_bInSceneGraph = poSource->m_bInSceneGraph;
    m_bVisible = poSource->m_bVisible;
    // The objects are not shared: a new list (the old storage goes with its memory block).
    m_aoObjects.Reset();
    m_aoObjects.Init(poSource->m_aoObjects.iGetCapacity(), 10);
}
