// The transform node of the scene graph: a local orientation, position and scale relative to the
// parent, ordered children, a name, and the world ("derived") transform cached from the last
// update pass.
//
// Conventions: matrices are read in the row-vector form (a point p goes to p · M, row 3 holds
// the translation, A · B applies A first); quaternions are (x, y, z, w) with the Hamilton
// product, q · v rotating v.
//
// World transforms are brought up to date lazily. A change marks the node dirty and asks its
// ancestors, one by one and each at most once until its next pass, to schedule an update; the
// update pass (I_UpdateNode(true, false) on the root) then recomputes what was marked, and every
// node below a node whose children are visited. The world matrix is rebuilt only when read.
#pragma once
#include "foundation/dynarray.h"
#include "foundation/maths.h"

class Node {
public:
    enum ETolvekTransformSpace {
        TRANSFORM_SPACE_LOCAL = 0,   // along the node's own axes
        TRANSFORM_SPACE_PARENT = 1,  // along the parent's axes
        TRANSFORM_SPACE_WORLD = 2,   // along the world axes
    };
    static constexpr int NAME_SIZE = 64;  // names are cut to 63 characters

    // Named "UnnamedNode#N" by the automatic counter.
    Node();
    explicit Node(const char* szName);
    // Removes the children (clearing their parent links) and leaves the parent.
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual Node* poGetParent() { return m_poParent; }
    // Stores the parent link (marking the node dirty when it changes); no child list changes.
    virtual void SetParent(Node* poParent);
    // A child of the derived class's type at that position and orientation, added to this node.
    virtual Node* poCreateChild(const MTH_CPoint3& oPosition, const MTH_Quaternion& oOrientation);
    virtual Node* poCreateChild(const char* szName, const MTH_CPoint3& oPosition, const MTH_Quaternion& oOrientation);
    virtual Node* I_poCreateSpecializedChild() = 0;
    virtual Node* I_poCreateSpecializedChild(const char* szName) = 0;
    // A child that already has a parent is a fatal error.
    virtual void AddChild(Node* poChild);

    virtual MTH_Quaternion oGetOrientation() { return m_oOrientation; }
    virtual MTH_Quaternion oGetWorldOrientation() { return m_oDerivedOrientation; }
    virtual void SetOrientation(const MTH_Quaternion& q);
    virtual MTH_CPoint3 oGetPosition() { return m_oPosition; }
    virtual MTH_CPoint3 oGetWorldPosition() { return m_oDerivedPosition; }
    virtual void SetPosition(const MTH_CPoint3& p);
    virtual void SetPosition(float fX, float fY, float fZ);
    virtual MTH_CPoint3 oGetScale() { return m_oScale; }
    virtual void SetScale(const MTH_CPoint3& s);
    virtual void SetScale(float fX, float fY, float fZ);
    virtual bool bGetInheritOrientation() { return m_bInheritOrientation; }
    virtual void SetInheritOrientation(bool bInherit);
    virtual bool bGetInheritScale() { return m_bInheritScale; }
    virtual void SetInheritScale(bool bInherit);

    // Moves the node by d in the given space; any other space value only marks the node dirty.
    virtual void Translate(const MTH_CPoint3& d, ETolvekTransformSpace eSpace);
    // Turns the node by fAngle radians about the axis. In local space the axis is first turned
    // into the world by the node's world orientation, and that is written back into roAxis.
    virtual void Rotate(MTH_CPoint3& roAxis, float fAngle, ETolvekTransformSpace eSpace);
    // The extra transform, applied first in the world matrix (it replaces the previous one).
    virtual void TransformByMatrix(const MTH_CMat4x4& m);
    virtual MTH_CMat4x4& oGetExtraXFromMatrix() { return m_oExtraTransform; }

    // A null child is a fatal error; a node that is not a child is warned about.
    virtual void RemoveChild(Node* poChild);
    virtual void RemoveAllChildren();

    virtual void SetDirty(bool bForce);
    virtual void RequestUpdate(Node* poChild, bool bForce);
    // The world matrix: X · S · R with the world position as translation (X the extra transform).
    virtual MTH_CMat4x4& oGetDerivedMatrix();

    // About the node's Y, X and Z axes; bDegrees converts the angle from degrees first.
    virtual void Yaw(float fAngle, ETolvekTransformSpace eSpace, bool bDegrees);
    virtual void Pitch(float fAngle, ETolvekTransformSpace eSpace, bool bDegrees);
    virtual void Roll(float fAngle, ETolvekTransformSpace eSpace, bool bDegrees);

    virtual void I_UpdateNode(bool bForce, bool bParentChanged);
    virtual void I_UpdateFromParent();

    // Takes the source's transform, flags and cached values and the given name; the parent link
    // and the child list stay this node's own.
    virtual void Clone(const char* szName, Node* poSource);

    // 0 <= i < count is the caller's obligation (null otherwise).
    virtual Node* poGetChildNode(int i);
    virtual int iGetNbChildNode() { return m_aoChildren.iGetNbElem(); }
    // Depth-first, pre-order, ignoring case; the node itself is never matched.
    virtual Node* poFindNodeByName(const char* szName);

    const char* szGetName() const { return m_szName; }
    MTH_CPoint3 oGetWorldScale() const { return m_oDerivedScale; }

    static int ms_iNextAutomaticName;

protected:
    void SetName(const char* szName);

    Node* m_poParent = nullptr;
    MTH_Quaternion m_oOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    MTH_CPoint3 m_oPosition{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oScale{1.0f, 1.0f, 1.0f};
    bool m_bInheritOrientation = true;
    bool m_bInheritScale = true;
    MEM_DynamicArray<Node*> m_aoChildren{0, 10};
    MTH_Quaternion m_oDerivedOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    MTH_CPoint3 m_oDerivedPosition{0.0f, 0.0f, 0.0f};
    MTH_CPoint3 m_oDerivedScale{1.0f, 1.0f, 1.0f};
    MTH_CMat4x4 m_oCachedMatrix;
    MTH_CMat4x4 m_oExtraTransform;
    bool m_bMatrixStale = false;
    bool m_bNeedParentUpdate = false;
    bool m_bParentNotified = false;
    bool m_bNeedChildUpdate = false;
    char m_szName[NAME_SIZE] = "";
};
