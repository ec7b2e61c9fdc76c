/*
 * Keeps each node's local transform, derives its world transform from the parent's and caches the
 * world matrix. A setter changes local values and calls SetDirty, whose request climbs the
 * ancestors through RequestUpdate; I_UpdateNode later walks down from the root and has
 * I_UpdateFromParent refill the derived values, parent before child. Until that pass runs, the
 * world getters and oGetDerivedMatrix still use the earlier derived values. Parent and child hold
 * plain pointers to each other, which AddChild, RemoveChild and the destructor keep in step; the
 * children are unlinked here, not deleted.
 */
#include "render/scene/node.h"

#include <strings.h>

#include <cstdio>

#include "foundation/error.h"
#include "sdk/mtx/mtx.h"

int Node::ms_iNextAutomaticName = 0;

namespace {

MTH_CPoint3 oScaled(const MTH_CPoint3& a, const MTH_CPoint3& b) { return MTH_CPoint3(a.x * b.x, a.y * b.y, a.z * b.z); }

}  // namespace

Node::Node() {
    char szName[NAME_SIZE];
    std::snprintf(szName, sizeof szName, "UnnamedNode#%d", ms_iNextAutomaticName);
    ++ms_iNextAutomaticName;
    SetName(szName);
    m_oCachedMatrix.Identity();
    // oGetDerivedMatrix multiplies by this at every rebuild, so it has to be neutral until
    // TransformByMatrix replaces it.
    m_oExtraTransform.Identity();
    SetDirty(false);
}

Node::Node(const char* szName) {
    SetName(szName);
    m_oCachedMatrix.Identity();
    m_oExtraTransform.Identity();
    SetDirty(false);
}

Node::~Node() {
    RemoveAllChildren();
    // A link made by SetParent alone is in no child list; RemoveChild then only warns.
    if (m_poParent) m_poParent->RemoveChild(this);
}

void Node::SetName(const char* szName) { std::snprintf(m_szName, sizeof m_szName, "%s", szName ? szName : ""); }

// ---- Values ----------------------------------------------------------------------------------------

void Node::SetParent(Node* poParent) {
    if (poParent == m_poParent) return;
    // Stored before SetDirty, so that any request it sends goes to the new parent.
    m_poParent = poParent;
    SetDirty(false);
}

void Node::SetOrientation(const MTH_Quaternion& q) {
    m_oOrientation = q;
    SetDirty(false);
}

void Node::SetPosition(const MTH_CPoint3& p) {
    m_oPosition = p;
    SetDirty(false);
}

void Node::SetPosition(float fX, float fY, float fZ) { SetPosition(MTH_CPoint3(fX, fY, fZ)); }

void Node::SetScale(const MTH_CPoint3& s) {
    m_oScale = s;
    SetDirty(false);
}

void Node::SetScale(float fX, float fY, float fZ) { SetScale(MTH_CPoint3(fX, fY, fZ)); }

void Node::SetInheritOrientation(bool bInherit) {
    m_bInheritOrientation = bInherit;
    SetDirty(false);
}

void Node::SetInheritScale(bool bInherit) {
    m_bInheritScale = bInherit;
    SetDirty(false);
}

// ---- Hierarchy -------------------------------------------------------------------------------------

Node* Node::poCreateChild(const MTH_CPoint3& oPosition, const MTH_Quaternion& oOrientation) {
    Node* poChild = I_poCreateSpecializedChild();
    // The fields are written directly, past the virtual setters. This relies on the new node still
    // carrying the dirty flags that the Node constructor set.
    poChild->m_oPosition = oPosition;
    poChild->m_oOrientation = oOrientation;
    AddChild(poChild);
    return poChild;
}

Node* Node::poCreateChild(const char* szName, const MTH_CPoint3& oPosition, const MTH_Quaternion& oOrientation) {
    Node* poChild = I_poCreateSpecializedChild(szName);
    poChild->m_oPosition = oPosition;
    poChild->m_oOrientation = oOrientation;
    AddChild(poChild);
    return poChild;
}

void Node::AddChild(Node* poChild) {
    // Any parent link counts, even one to this node: calling SetParent before AddChild makes the
    // add fail. Because of this check a linked child cannot enter a second list.
    if (poChild->m_poParent) {
        error_expanded(ERR_FILE, __LINE__,
                       "TolvekNode: Can't assign child node \"%s\" to node \"%s\" because it is a child of another node "
                       "(%s)\n",
                       poChild->m_szName, m_szName, poChild->m_poParent->m_szName);
        return;
    }
    m_aoChildren.iAdd(poChild);
    poChild->m_poParent = this;
}

void Node::RemoveChild(Node* poChild) {
    if (!poChild) {
        error_expanded(ERR_FILE, __LINE__, "TolvekNode: Tried to remove a NULL child node");
        return;
    }
    Node** apoChildren = m_aoChildren.poData();
    const int iCount = m_aoChildren.iGetNbElem();
    int iFound = 0;
    while (iFound < iCount && apoChildren[iFound] != poChild) ++iFound;
    if (iFound == iCount) {
        warning_expanded(ERR_FILE, __LINE__, "TolvekNode: Node %s is not a child of %s", poChild->m_szName, m_szName);
        return;
    }
    // The later children move down one place, then the list is refilled one entry shorter.
    for (int i = iFound; i + 1 < iCount; ++i) apoChildren[i] = apoChildren[i + 1];
    // apoChildren still points into the array's own storage, so the refill needs DeleteAll to
    // leave that storage and its contents in place. With A, B, C and B removed, the shift gives A,
    // C, C and the refill adds A, C.
    m_aoChildren.DeleteAll();
    for (int i = 0; i + 1 < iCount; ++i) m_aoChildren.iAdd(apoChildren[i]);
    poChild->m_poParent = nullptr;
}

// The former children lose their parent link too, so none of them later reaches back to this node.
void Node::RemoveAllChildren() {
    for (int i = 0; i < m_aoChildren.iGetNbElem(); ++i) {
        Node* poChild = *m_aoChildren.poGetAt(i);
        // A child whose link was since moved by SetParent keeps its new parent.
        if (poChild && poChild->m_poParent == this) poChild->m_poParent = nullptr;
    }
    m_aoChildren.DeleteAll();
}

Node* Node::poGetChildNode(int i) {
    Node** ppoChild = m_aoChildren.poGetAt(i);
    return ppoChild ? *ppoChild : nullptr;
}

// Of several nodes with the same name the first in list order wins, a child's whole subtree being
// searched before its next sibling. szName must not be null, and a name longer than 63 characters
// finds nothing, since stored names are cut.
Node* Node::poFindNodeByName(const char* szName) {
    for (int i = 0; i < m_aoChildren.iGetNbElem(); ++i) {
        Node* poChild = *m_aoChildren.poGetAt(i);
        if (strcasecmp(poChild->m_szName, szName) == 0) return poChild;
        if (Node* poFound = poChild->poFindNodeByName(szName)) return poFound;
    }
    return nullptr;
}

// ---- Transforms ------------------------------------------------------------------------------------

void Node::Translate(const MTH_CPoint3& d, ETolvekTransformSpace eSpace) {
    switch (eSpace) {
        // The local orientation turns d from the node's own axes into the parent's, in which
        // m_oPosition is measured. A node turned 90 degrees about Z and moved by (1, 0, 0) goes
        // one unit along the parent's Y.
        case TRANSFORM_SPACE_LOCAL: m_oPosition = m_oPosition + m_oOrientation * d; break;
        case TRANSFORM_SPACE_PARENT: m_oPosition = m_oPosition + d; break;
        case TRANSFORM_SPACE_WORLD: m_oPosition = m_oPosition + m_oDerivedOrientation * d; break;
        default: break;
    }
    SetDirty(false);
}

void Node::Rotate(MTH_CPoint3& roAxis, float fAngle, ETolvekTransformSpace eSpace) {
    // A caller that passes the same axis variable to a second local-space call starts from the
    // axis already turned. Yaw, Pitch and Roll avoid this by making a new axis each time.
    if (eSpace == TRANSFORM_SPACE_LOCAL) roAxis = m_oDerivedOrientation * roAxis;
    const Vec oAxis = {roAxis.x, roAxis.y, roAxis.z};
    Quaternion oTurn;
    C_QUATRotAxisRad(&oTurn, &oAxis, fAngle);
    const MTH_Quaternion q(oTurn.x, oTurn.y, oTurn.z, oTurn.w);
    switch (eSpace) {
        case TRANSFORM_SPACE_LOCAL:
        case TRANSFORM_SPACE_PARENT: m_oOrientation = q * m_oOrientation; break;
        case TRANSFORM_SPACE_WORLD: m_oOrientation = q * m_oDerivedOrientation; break;
        default: break;
    }
    SetDirty(false);
}

namespace {

float fRadians(float fAngle, bool bDegrees) { return bDegrees ? fAngle * 3.1415927f / 180.0f : fAngle; }

}  // namespace

void Node::Yaw(float fAngle, ETolvekTransformSpace eSpace, bool bDegrees) {
    MTH_CPoint3 oAxis(0.0f, 1.0f, 0.0f);
    Rotate(oAxis, fRadians(fAngle, bDegrees), eSpace);
}

void Node::Pitch(float fAngle, ETolvekTransformSpace eSpace, bool bDegrees) {
    MTH_CPoint3 oAxis(1.0f, 0.0f, 0.0f);
    Rotate(oAxis, fRadians(fAngle, bDegrees), eSpace);
}

void Node::Roll(float fAngle, ETolvekTransformSpace eSpace, bool bDegrees) {
    MTH_CPoint3 oAxis(0.0f, 0.0f, 1.0f);
    Rotate(oAxis, fRadians(fAngle, bDegrees), eSpace);
}

void Node::TransformByMatrix(const MTH_CMat4x4& m) {
    // This shows at the next oGetDerivedMatrix call without waiting for an update pass, as the
    // matrix is marked stale. The derived position, orientation and scale do not include it.
    m_oExtraTransform = m;
    SetDirty(false);
}

// ---- Update ----------------------------------------------------------------------------------------

void Node::SetDirty(bool bForce) {
    m_bMatrixStale = true;
    m_bNeedParentUpdate = true;
    m_bNeedChildUpdate = true;
    // One request per pass is enough: SetPosition followed by SetScale asks the parent once.
    // I_UpdateNode clears the notified flag, which allows the next request.
    if (m_poParent && (!m_bParentNotified || bForce)) {
        m_poParent->RequestUpdate(this, bForce);
        m_bParentNotified = true;
    }
}

// A node already asked to update its children has passed the request up already.
void Node::RequestUpdate(Node*, bool bForce) {
    if (m_bNeedChildUpdate) return;
    if (m_poParent && (!m_bParentNotified || bForce)) {
        m_poParent->RequestUpdate(this, bForce);
        m_bParentNotified = true;
    }
    m_bNeedChildUpdate = true;
}

void Node::I_UpdateNode(bool bForce, bool bParentChanged) {
    // Cleared before the early return, so that a node with nothing to do can still notify its
    // parent after this pass.
    m_bParentNotified = false;
    if (!bForce && !m_bNeedParentUpdate && !m_bNeedChildUpdate && !bParentChanged) return;
    // The node's own values must be refilled before the loop below, because the children read
    // them. The loop passes true for both flags, so the whole subtree is recomputed, not only the
    // nodes that were marked.
    if (m_bNeedParentUpdate || bParentChanged) I_UpdateFromParent();
    if (m_bNeedChildUpdate || bParentChanged)
        for (int i = 0; i < m_aoChildren.iGetNbElem(); ++i) (*m_aoChildren.poGetAt(i))->I_UpdateNode(true, true);
    m_bNeedChildUpdate = false;
}

// The position goes through the parent's world scale and orientation whatever the inherit flags.
void Node::I_UpdateFromParent() {
    if (const Node* p = m_poParent) {
        m_oDerivedOrientation = m_bInheritOrientation ? p->m_oDerivedOrientation * m_oOrientation : m_oOrientation;
        m_oDerivedScale = m_bInheritScale ? oScaled(p->m_oDerivedScale, m_oScale) : m_oScale;
        // Scale first, then rotation, then the parent's position. With a parent at (10, 0, 0),
        // scaled by 2 and not rotated, a child at (1, 0, 0) lands at (12, 0, 0).
        m_oDerivedPosition = p->m_oDerivedOrientation * oScaled(p->m_oDerivedScale, m_oPosition) + p->m_oDerivedPosition;
    } else {
        m_oDerivedOrientation = m_oOrientation;
        m_oDerivedScale = m_oScale;
        m_oDerivedPosition = m_oPosition;
    }
    // Set again although SetDirty did so: a matrix read between the change and this pass was built
    // from the old derived values and cleared the flag.
    m_bMatrixStale = true;
    m_bNeedParentUpdate = false;
}

MTH_CMat4x4& Node::oGetDerivedMatrix() {
    if (!m_bMatrixStale) return m_oCachedMatrix;
    const MTH_Quaternion& q = m_oDerivedOrientation;
    MTH_CMat4x4 oRotation, oScale;
    oRotation.Quaternion(q.x, q.y, q.z, q.w);
    oScale.Scale(m_oDerivedScale);
    // The maths library's product a * b applies b first: scale, then rotation, then the
    // translation; the extra transform acts before all three.
    MTH_CMat4x4 m = oRotation * oScale;
    // Written after the product, so neither scale nor rotation touches the translation.
    m.m[12] = m_oDerivedPosition.x;
    m.m[13] = m_oDerivedPosition.y;
    m.m[14] = m_oDerivedPosition.z;
    m = m * m_oExtraTransform;
    // Forces the matrix to be affine whatever the extra transform held.
    // MovableObject::oGetWorldAABB compares these four elements exactly and skips its transform if
    // one is off.
    m.m[3] = m.m[7] = m.m[11] = 0.0f;
    m.m[15] = 1.0f;
    m_oCachedMatrix = m;
    m_bMatrixStale = false;
    return m_oCachedMatrix;
}

// ---- Copy ------------------------------------------------------------------------------------------

void Node::Clone(const char* szName, Node* poSource) {
    // The dirty flags are copied along with the cached values they describe, and SetDirty is not
    // called. A clone of an up-to-date node therefore returns the copied matrix without a rebuild.
    m_oOrientation = poSource->m_oOrientation;
    m_oPosition = poSource->m_oPosition;
    m_oScale = poSource->m_oScale;
    m_bInheritOrientation = poSource->m_bInheritOrientation;
    m_bInheritScale = poSource->m_bInheritScale;
    m_oDerivedOrientation = poSource->m_oDerivedOrientation;
    m_oDerivedPosition = poSource->m_oDerivedPosition;
    m_oDerivedScale = poSource->m_oDerivedScale;
    m_oCachedMatrix = poSource->m_oCachedMatrix;
    m_oExtraTransform = poSource->m_oExtraTransform;
    m_bMatrixStale = poSource->m_bMatrixStale;
    m_bNeedParentUpdate = poSource->m_bNeedParentUpdate;
    m_bParentNotified = poSource->m_bParentNotified;
    m_bNeedChildUpdate = poSource->m_bNeedChildUpdate;
    SetName(szName);
}
