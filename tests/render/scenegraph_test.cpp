// Scene-graph nodes (names, hierarchy, transforms, lazy update passes), scene nodes with their
// objects, boxes and visibility pass, and the graph camera with its frustum planes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/camera/camera.h"
#include "render/scene/graphcamera.h"
#include "render/scene/renderable.h"
#include "render/scene/scenegraphmgr.h"
#include "render/scene/scenenode.h"
#include "sdk/mtx/mtx.h"
#include "tests/render/scene_support.h"

using namespace scenetest;

namespace {

// For results that went through float trigonometry or matrix products. Values that are only copied
// are compared exactly.
constexpr float kEps = 1e-5f;

// The rotation is built by the SDK's own routine, so the expected values do not depend on the node
// code under test. The axis is a unit vector in each call here.
MTH_Quaternion Turn(float x, float y, float z, float fRadians) {
    Quaternion q;
    const Vec axis = {x, y, z};
    C_QUATRotAxisRad(&q, &axis, fRadians);
    return MTH_Quaternion(q.x, q.y, q.z, q.w);
}

// The point is copied once, so an argument that calls a getter is evaluated a single time and a
// returned temporary stays readable for all three checks. The loop form makes the macro one
// statement, and no message can be streamed into it.
#define EXPECT_POINT_NEAR(p, X, Y, Z)      \
    do {                                   \
        const MTH_CPoint3 _p = (p);        \
        EXPECT_NEAR(_p.x, (X), kEps);      \
        EXPECT_NEAR(_p.y, (Y), kEps);      \
        EXPECT_NEAR(_p.z, (Z), kEps);      \
    } while (0)

// Takes the list in child order, so one comparison checks both the members and their sequence.
std::vector<Node*> Children(Node& n) {
    std::vector<Node*> v;
    for (int i = 0; i < n.iGetNbChildNode(); ++i) v.push_back(n.poGetChildNode(i));
    return v;
}

// ---- Names and hierarchy ----------------------------------------------------------------------------

using SceneNodes = SceneTest;

TEST_F(SceneNodes, UnnamedNodesAreNumberedAndNamedNodesTakeNoNumber) {
    // The counter is static and other tests that create unnamed nodes advance it too, so it has to
    // start from a known value.
    Node::ms_iNextAutomaticName = 0;
    TestNode a;
    TestNode named("Hips");
    TestNode b;
    EXPECT_STREQ(a.szGetName(), "UnnamedNode#0");
    EXPECT_STREQ(named.szGetName(), "Hips");
    EXPECT_STREQ(b.szGetName(), "UnnamedNode#1");
    EXPECT_EQ(Node::ms_iNextAutomaticName, 2);
}

TEST_F(SceneNodes, NamesOver63CharactersAreCut) {
    const std::string longName(100, 'n');
    TestNode node(longName.c_str());
    EXPECT_EQ(std::string(node.szGetName()), std::string(63, 'n'));
    BoxObject object;
    object.SetName(longName.c_str());
    EXPECT_EQ(std::string(object.szGetName()), std::string(63, 'n'));
    // The temporary string is gone before the name is read, so the node must hold its own copy. At
    // 63 characters the name still fits whole.
    TestNode exact(std::string(63, 'e').c_str());
    EXPECT_EQ(std::strlen(exact.szGetName()), 63u);
}

TEST_F(SceneNodes, RemovingAChildKeepsTheOrderAndFreesItForAnotherParent) {
    TestNode parent("p"), other("o"), a("a"), b("b"), c("c");
    parent.AddChild(&a);
    parent.AddChild(&b);
    parent.AddChild(&c);
    EXPECT_EQ(Children(parent), (std::vector<Node*>{&a, &b, &c}));
    EXPECT_EQ(b.poGetParent(), &parent);
    // The children behind b move up, and b loses its parent link. Without that, the AddChild to
    // other below would be fatal.
    parent.RemoveChild(&b);
    EXPECT_EQ(Children(parent), (std::vector<Node*>{&a, &c}));
    EXPECT_EQ(b.poGetParent(), nullptr);
    other.AddChild(&b);
    EXPECT_EQ(b.poGetParent(), &other);
    EXPECT_EQ(Children(other), (std::vector<Node*>{&b}));
}

TEST_F(SceneNodes, RemovingANodeThatIsNotAChildWarnsAndChangesNothing) {
    TestNode parent("Spine"), a("a"), stranger("Hand");
    parent.AddChild(&a);
    // The recorder starts after the valid AddChild, so the warning it finds belongs to the
    // removal. A stranger only warns, whereas a null child ends the program.
    TraceRecorder trace;
    parent.RemoveChild(&stranger);
    EXPECT_NE(trace.Text().find("TolvekNode: Node Hand is not a child of Spine"), std::string::npos) << trace.Text();
    EXPECT_EQ(Children(parent), (std::vector<Node*>{&a}));
    EXPECT_EQ(a.poGetParent(), &parent);
}

TEST_F(SceneNodes, RemoveAllChildrenAlsoClearsTheirParentLinks) {
    TestNode other("o"), a("a"), b("b");
    {
        // The inner scope tests two ways of losing a parent: b is freed by RemoveAllChildren, and
        // a, which is added again, by the parent's destructor. A stale link in either would make
        // the additions to other fatal.
        TestNode parent("p");
        parent.AddChild(&a);
        parent.AddChild(&b);
        parent.RemoveAllChildren();
        EXPECT_EQ(parent.iGetNbChildNode(), 0);
        EXPECT_EQ(a.poGetParent(), nullptr);
        EXPECT_EQ(b.poGetParent(), nullptr);
        parent.AddChild(&a);
    }  // the parent's destruction frees a as well
    EXPECT_EQ(a.poGetParent(), nullptr);
    other.AddChild(&a);
    other.AddChild(&b);
    EXPECT_EQ(other.iGetNbChildNode(), 2);
}

// Nodes here live on the stack with the parent declared first. Destruction runs in reverse, so
// children go before their parent and take themselves out of a list that still exists.
TEST_F(SceneNodes, DestroyingAChildLeavesItsParentsList) {
    TestNode parent("p"), a("a"), c("c");
    parent.AddChild(&a);
    {
        TestNode b("b");
        parent.AddChild(&b);
        parent.AddChild(&c);
    }
    EXPECT_EQ(Children(parent), (std::vector<Node*>{&a, &c}));
}

TEST_F(SceneNodes, AddingAChildOfAnotherNodeIsFatal) {
    TestNode owner("Owner"), thief("Thief"), child("Child");
    owner.AddChild(&child);
    // The statement runs in a separate process, so the nodes of this one stay as they are. The
    // expected text is a regular expression, hence the escaped parentheses around the owner's
    // name.
    EXPECT_DEATH(thief.AddChild(&child),
                 "ERROR: TolvekNode: Can't assign child node \"Child\" to node \"Thief\" because it is a child of "
                 "another node \\(Owner\\)");
}

TEST_F(SceneNodes, RemovingANullChildIsFatal) {
    TestNode parent("p");
    EXPECT_DEATH(parent.RemoveChild(nullptr), "ERROR: TolvekNode: Tried to remove a NULL child node");
}

// The order of the search is Arm, Hand, the first x, Leg, the second x. Two nodes share a name so
// that the order decides which one is found.
TEST_F(SceneNodes, FindByNameSearchesTheDescendantsInPreOrderIgnoringCase) {
    TestNode root("Root"), arm("Arm"), hand("Hand"), finger("x"), leg("Leg"), toe("x");
    root.AddChild(&arm);
    arm.AddChild(&hand);
    hand.AddChild(&finger);
    root.AddChild(&leg);
    leg.AddChild(&toe);
    EXPECT_EQ(root.poFindNodeByName("ROOT"), nullptr);  // never the node itself
    EXPECT_EQ(arm.poFindNodeByName("ARM"), nullptr);
    EXPECT_EQ(root.poFindNodeByName("ARM"), &arm);
    EXPECT_EQ(root.poFindNodeByName("hand"), &hand);
    EXPECT_EQ(root.poFindNodeByName("X"), &finger);  // the arm's subtree comes before the leg
    // From the leg the arm's subtree is out of reach, so the same name now leads to the other
    // node.
    EXPECT_EQ(leg.poFindNodeByName("x"), &toe);
    EXPECT_EQ(root.poFindNodeByName("Tail"), nullptr);
}

TEST_F(SceneNodes, CreatedChildrenTakeTheDerivedTypePositionAndOrientation) {
    TestNode parent("p");
    const MTH_Quaternion q = Turn(0, 0, 1, 0.5f);
    Node* child = parent.poCreateChild("Elbow", MTH_CPoint3(1, 2, 3), q);
    // poCreateChild makes its node through the virtual I_poCreateSpecializedChild, so a TestNode
    // parent gets TestNode children. The cast would give null if the base class made the node
    // itself.
    TestNode* typed = dynamic_cast<TestNode*>(child);
    ASSERT_NE(typed, nullptr);
    EXPECT_STREQ(child->szGetName(), "Elbow");
    EXPECT_EQ(child->poGetParent(), &parent);
    EXPECT_EQ(parent.poGetChildNode(0), child);
    EXPECT_POINT_NEAR(child->oGetPosition(), 1, 2, 3);
    EXPECT_EQ(child->oGetOrientation().z, q.z);
    EXPECT_TRUE(typed->bNeedParentUpdate());
    // The parent does not delete its children: other tests give it nodes on the stack. A child
    // from poCreateChild is on the heap, so the caller deletes it, and its destructor takes it off
    // the parent's list.
    delete typed;
}

// ---- Transforms ------------------------------------------------------------------------------------

TEST_F(SceneNodes, NinetyDegreesAboutYTakesXToMinusZPlusTheParentsPosition) {
    TestNode parent("p"), child("c");
    parent.AddChild(&child);
    parent.SetOrientation(Turn(0, 1, 0, 3.14159265f / 2.0f));
    parent.SetPosition(5, 6, 7);
    child.SetPosition(1, 0, 0);
    // The setters change local values only, and the world values appear with this pass. The
    // child's (1, 0, 0) turns to (0, 0, -1), and adding (5, 6, 7) gives (5, 6, 6).
    parent.I_UpdateNode(true, false);
    EXPECT_POINT_NEAR(child.oGetWorldPosition(), 5, 6, 6);
    // The world matrix takes a point of the child's frame the same way.
    MTH_CPoint3 p;
    // The child adds no turn of its own, so its point (1, 0, 0) also becomes (0, 0, -1), now added
    // to the child's world position (5, 6, 6).
    child.oGetDerivedMatrix().MultVec3(MTH_CPoint3(1, 0, 0), p);
    EXPECT_POINT_NEAR(p, 5, 6, 5);
}

TEST_F(SceneNodes, WithoutInheritedScaleThePositionStillTakesTheParentsScale) {
    TestNode parent("p"), child("c");
    parent.AddChild(&child);
    parent.SetScale(2, 2, 2);
    parent.SetPosition(0, 0, 10);
    child.SetScale(3, 1, 1);
    child.SetPosition(1, 0, 0);
    // The flag affects only the scale handed down. The child's offset is still stretched by the
    // parent, 1 * 2 = 2 on x, and then moved by 10 on z.
    child.SetInheritScale(false);
    parent.I_UpdateNode(true, false);
    EXPECT_POINT_NEAR(child.oGetWorldScale(), 3, 1, 1);
    EXPECT_POINT_NEAR(child.oGetWorldPosition(), 2, 0, 10);
    // Changing the flag is enough for the next pass to recompute the child: its scale becomes (3,
    // 1, 1) times 2, that is (6, 2, 2).
    child.SetInheritScale(true);
    parent.I_UpdateNode(true, false);
    EXPECT_POINT_NEAR(child.oGetWorldScale(), 6, 2, 2);
}

TEST_F(SceneNodes, WithoutInheritedOrientationTheLocalOneIsTheWorldOne) {
    TestNode parent("p"), child("c");
    parent.AddChild(&child);
    parent.SetOrientation(Turn(0, 0, 1, 1.0f));
    const MTH_Quaternion own = Turn(1, 0, 0, 0.25f);
    child.SetOrientation(own);
    child.SetInheritOrientation(false);
    parent.I_UpdateNode(true, false);
    // Exact equality is intended: the local orientation is taken over without a multiplication, so
    // no rounding can enter.
    EXPECT_EQ(child.oGetWorldOrientation().x, own.x);
    EXPECT_EQ(child.oGetWorldOrientation().w, own.w);
}

TEST_F(SceneNodes, WorldMatrixScalesRotatesTranslatesAfterTheExtraTransform) {
    TestNode node("n");
    node.SetScale(2, 1, 1);
    node.SetOrientation(Turn(0, 0, 1, 3.14159265f / 2.0f));
    node.SetPosition(10, 0, 0);
    MTH_CMat4x4 extra;
    // The extra transform moves along z, which neither the scale on x nor the turn about Z
    // touches, so its 5 reaches the result unchanged.
    extra.Translate(MTH_CPoint3(0, 0, 5));
    node.TransformByMatrix(extra);
    node.I_UpdateNode(true, false);
    // (1, 0, 0) -> extra (1, 0, 5) -> scale (2, 0, 5) -> 90 degrees about Z (0, 2, 5) -> + (10, 0, 0).
    MTH_CPoint3 p;
    node.oGetDerivedMatrix().MultVec3(MTH_CPoint3(1, 0, 0), p);
    EXPECT_POINT_NEAR(p, 10, 2, 5);
    // An extra transform with a fourth column: the world matrix keeps (0, 0, 0, 1) there.
    extra.Identity();
    // Elements 3, 7, 11 and 15 form the fourth column, while the translation is in 12 to 14. Two
    // of them are disturbed to show that the world matrix does not take them over.
    extra.m[3] = 0.25f;
    extra.m[11] = -1.0f;
    node.TransformByMatrix(extra);
    const MTH_CMat4x4& m = node.oGetDerivedMatrix();
    EXPECT_EQ(m.m[3], 0.0f);
    EXPECT_EQ(m.m[7], 0.0f);
    EXPECT_EQ(m.m[11], 0.0f);
    EXPECT_EQ(m.m[15], 1.0f);
}

TEST_F(SceneNodes, TransformByMatrixReplacesThePreviousMatrix) {
    TestNode node("n");
    MTH_CMat4x4 first, second;
    first.Translate(MTH_CPoint3(1, 0, 0));
    second.Translate(MTH_CPoint3(0, 3, 0));
    node.TransformByMatrix(first);
    // Combining both matrices would give a translation of (1, 3, 0). The expected (0, 3, 0) shows
    // that the first one is dropped.
    node.TransformByMatrix(second);
    EXPECT_EQ(std::memcmp(node.oGetExtraXFromMatrix().m, second.m, sizeof second.m), 0);
    node.I_UpdateNode(true, false);
    EXPECT_POINT_NEAR(MTH_CPoint3(node.oGetDerivedMatrix().m[12], node.oGetDerivedMatrix().m[13], 0), 0, 3, 0);
}

TEST_F(SceneNodes, TranslateBySpace) {
    struct Case {
        int space;
        float x, y, z;  // the local position after moving by (1, 0, 0)
    };
    // The node's own orientation turns x to y; its world orientation (under a parent turned the
    // same way) turns x to -x.
    const Case cases[] = {{Node::TRANSFORM_SPACE_LOCAL, 0, 1, 0},
                          {Node::TRANSFORM_SPACE_PARENT, 1, 0, 0},
                          {Node::TRANSFORM_SPACE_WORLD, -1, 0, 0},
                          {3, 0, 0, 0}};
    for (const Case& c : cases) {
        // Each case needs fresh nodes, since a translation adds to the position and leaves the
        // update flags set.
        TestNode parent("p"), node("n");
        parent.AddChild(&node);
        parent.SetOrientation(Turn(0, 0, 1, 3.14159265f / 2.0f));
        node.SetOrientation(Turn(0, 0, 1, 3.14159265f / 2.0f));
        parent.I_UpdateNode(true, false);
        // Building the hierarchy already marks the node, so the pass has to clear it first.
        // Otherwise the checks after Translate would succeed without it.
        ASSERT_FALSE(node.bNeedParentUpdate());
        // The last case passes a value outside the enumeration: the position stays at the origin,
        // yet the node is marked like the others.
        node.Translate(MTH_CPoint3(1, 0, 0), static_cast<Node::ETolvekTransformSpace>(c.space));
        EXPECT_POINT_NEAR(node.oGetPosition(), c.x, c.y, c.z);
        EXPECT_TRUE(node.bNeedParentUpdate()) << c.space;  // dirty whatever the space
        EXPECT_TRUE(node.bMatrixStale()) << c.space;
    }
}

TEST_F(SceneNodes, LocalRotateWritesTheWorldAxisIntoTheCallersVector) {
    TestNode node("n");
    node.SetOrientation(Turn(0, 0, 1, 3.14159265f / 2.0f));
    node.I_UpdateNode(true, false);
    // The axis is a variable because Rotate takes it by reference and may overwrite it. In local
    // space the node's quarter turn about Z makes (1, 0, 0) into (0, 1, 0), so a caller who needs
    // the old axis again must keep a copy.
    MTH_CPoint3 axis(1, 0, 0);
    node.Rotate(axis, 0.5f, Node::TRANSFORM_SPACE_LOCAL);
    EXPECT_POINT_NEAR(axis, 0, 1, 0);
    MTH_CPoint3 parentAxis(1, 0, 0);
    // In parent space the axis is used as given and comes back unchanged.
    node.Rotate(parentAxis, 0.5f, Node::TRANSFORM_SPACE_PARENT);
    EXPECT_POINT_NEAR(parentAxis, 1, 0, 0);
}

TEST_F(SceneNodes, RotateBySpace) {
    // Parent turned 90 degrees about Z, node turned 90 degrees about X: a further quarter turn
    // about Y composed before the local, or before the world, orientation.
    const MTH_Quaternion parentTurn = Turn(0, 0, 1, 3.14159265f / 2.0f);
    const MTH_Quaternion own = Turn(1, 0, 0, 3.14159265f / 2.0f);
    const MTH_Quaternion q = Turn(0, 1, 0, 0.7f);
    struct Case {
        int space;
        MTH_Quaternion want;
    };
    // The new turn stands on the left of each product. Quaternion products do not commute, so own
    // * q would be another orientation. An unknown space leaves the node's own orientation.
    const Case cases[] = {{Node::TRANSFORM_SPACE_PARENT, q * own},
                          {Node::TRANSFORM_SPACE_WORLD, q * (parentTurn * own)},
                          {7, own}};
    for (const Case& c : cases) {
        TestNode parent("p"), node("n");
        parent.AddChild(&node);
        parent.SetOrientation(parentTurn);
        node.SetOrientation(own);
        parent.I_UpdateNode(true, false);
        MTH_CPoint3 axis(0, 1, 0);
        node.Rotate(axis, 0.7f, static_cast<Node::ETolvekTransformSpace>(c.space));
        const MTH_Quaternion got = node.oGetOrientation();
        // The components are compared one by one, so the sign counts too: the negated quaternion
        // means the same rotation but would fail here.
        EXPECT_NEAR(got.x, c.want.x, kEps) << c.space;
        EXPECT_NEAR(got.y, c.want.y, kEps) << c.space;
        EXPECT_NEAR(got.z, c.want.z, kEps) << c.space;
        EXPECT_NEAR(got.w, c.want.w, kEps) << c.space;
        EXPECT_TRUE(node.bNeedParentUpdate());
    }
}

TEST_F(SceneNodes, PitchYawRollTurnAboutXYZAndConvertDegrees) {
    TestNode pitch("p"), yaw("y"), roll("r"), radians("rad");
    pitch.Pitch(180.0f, Node::TRANSFORM_SPACE_PARENT, true);
    // The angle repeats the conversion from degrees with the same constant and the same order of
    // operations, because the two checks below ask for exact equality.
    const MTH_Quaternion pi = Turn(1, 0, 0, 180.0f * 3.1415927f / 180.0f);
    EXPECT_EQ(pitch.oGetOrientation().x, pi.x);
    EXPECT_EQ(pitch.oGetOrientation().w, pi.w);
    // A quaternion holds the sine and cosine of half the angle: 180 degrees give x = 1 and w = 0,
    // and 90 degrees give sin 45 = sqrt(0.5) for the other nodes.
    EXPECT_NEAR(pitch.oGetOrientation().x, 1.0f, kEps);
    EXPECT_NEAR(pitch.oGetOrientation().w, 0.0f, kEps);
    yaw.Yaw(90.0f, Node::TRANSFORM_SPACE_PARENT, true);
    EXPECT_NEAR(yaw.oGetOrientation().y, std::sqrt(0.5f), kEps);
    roll.Roll(90.0f, Node::TRANSFORM_SPACE_PARENT, true);
    EXPECT_NEAR(roll.oGetOrientation().z, std::sqrt(0.5f), kEps);
    // With the last argument false the angle is taken as radians, so a quarter turn ends at the
    // same z as the 90 degrees above.
    radians.Roll(3.14159265f / 2.0f, Node::TRANSFORM_SPACE_PARENT, false);
    EXPECT_NEAR(radians.oGetOrientation().z, std::sqrt(0.5f), kEps);
}

// ---- Update passes ---------------------------------------------------------------------------------

TEST_F(SceneNodes, WorldValuesStayThoseOfTheLastPass) {
    TestNode root("root");
    Node* child = root.poCreateChild(MTH_CPoint3(1, 2, 3), MTH_Quaternion::Unitary);
    child->SetPosition(4, 5, 6);
    // The child has had two local positions by now, but no pass has run, so its world position is
    // still the initial origin.
    EXPECT_POINT_NEAR(child->oGetWorldPosition(), 0, 0, 0);
    root.I_UpdateNode(true, false);
    EXPECT_POINT_NEAR(child->oGetWorldPosition(), 4, 5, 6);
    child->SetPosition(7, 8, 9);
    EXPECT_POINT_NEAR(child->oGetWorldPosition(), 4, 5, 6);
    delete static_cast<TestNode*>(child);
}

TEST_F(SceneNodes, OnePassAfterAChangeRecomputesEveryNodeBelowTheRootAndASecondNone) {
    TestNode root("root"), a("a"), a1("a1"), a2("a2"), b("b"), b1("b1");
    root.AddChild(&a);
    a.AddChild(&a1);
    a.AddChild(&a2);
    root.AddChild(&b);
    b.AddChild(&b1);
    // The counter is static and shared by all TestNodes, including those of earlier tests, so it
    // is cleared before each measurement.
    TestNode::s_iRecomputed = 0;
    root.I_UpdateNode(true, false);
    EXPECT_EQ(TestNode::s_iRecomputed, 6);  // everything starts dirty
    TestNode::s_iRecomputed = 0;
    root.I_UpdateNode(true, false);
    EXPECT_EQ(TestNode::s_iRecomputed, 0);

    // The setter marks the path up to the root but recomputes nothing. The root itself is
    // unchanged, so the pass leaves it out and recomputes the five nodes below it, the untouched b
    // and b1 included.
    a2.SetPosition(1, 0, 0);
    EXPECT_TRUE(root.bNeedChildUpdate());
    root.I_UpdateNode(true, false);
    EXPECT_EQ(TestNode::s_iRecomputed, 5);  // each child of the root is called as changed
    TestNode::s_iRecomputed = 0;
    root.I_UpdateNode(true, false);
    EXPECT_EQ(TestNode::s_iRecomputed, 0);
}

TEST_F(SceneNodes, MarkingTravelsUpOncePerPass) {
    TestNode root("root"), a("a"), leaf("leaf"), other("other");
    root.AddChild(&a);
    a.AddChild(&leaf);
    a.AddChild(&other);
    root.I_UpdateNode(true, false);
    // Adding the children has already produced requests, so counting starts after the pass, with
    // clean flags.
    root.m_iRequests = a.m_iRequests = 0;
    // The first change asks a, and a passes the request on to the root. The leaf then remembers
    // that its parent knows, which makes the second change silent. The change of other is the
    // second request to a.
    leaf.SetPosition(1, 0, 0);
    leaf.SetPosition(2, 0, 0);
    other.SetPosition(3, 0, 0);
    EXPECT_EQ(a.m_iRequests, 2);     // the second change of the leaf asks nobody
    EXPECT_EQ(root.m_iRequests, 1);  // a was already marked when other asked
    leaf.SetDirty(true);             // forced: asks again, but a has marked its children already
    EXPECT_EQ(a.m_iRequests, 3);
    EXPECT_EQ(root.m_iRequests, 1);
    root.I_UpdateNode(true, false);
    EXPECT_FALSE(leaf.bParentNotified());
    EXPECT_FALSE(a.bNeedChildUpdate());
    // The pass has cleared the marks along the whole path, so a change is reported all the way up
    // again and the root gets its second request.
    leaf.SetPosition(4, 0, 0);
    EXPECT_EQ(root.m_iRequests, 2);
}

TEST_F(SceneNodes, SetParentMarksOnlyAChange) {
    TestNode p("p"), node("n");
    node.I_UpdateNode(true, false);
    // The parent is already null, so nothing changes and the node stays clean.
    node.SetParent(nullptr);
    EXPECT_FALSE(node.bNeedParentUpdate());
    node.SetParent(&p);
    EXPECT_TRUE(node.bNeedParentUpdate());
    EXPECT_EQ(p.iGetNbChildNode(), 0);  // no child list changes
    // The link is taken back by hand because the parent's list does not hold this node. Otherwise
    // the node would be destroyed with a parent that does not know it as a child.
    node.SetParent(nullptr);
}

TEST_F(SceneNodes, CloneTakesTheSourcesTransformAndTheNewName) {
    TestNode parent("p"), source("s"), copy("c"), kid("k");
    parent.AddChild(&copy);
    copy.AddChild(&kid);
    source.SetPosition(1, 2, 3);
    source.SetScale(2, 2, 2);
    source.SetInheritScale(false);
    // The pass gives the source its world values. Clone copies them, and so the copy has a world
    // position without a pass of its own.
    source.I_UpdateNode(true, false);
    copy.Clone("Copy", &source);
    EXPECT_STREQ(copy.szGetName(), "Copy");
    EXPECT_POINT_NEAR(copy.oGetPosition(), 1, 2, 3);
    EXPECT_POINT_NEAR(copy.oGetWorldPosition(), 1, 2, 3);
    EXPECT_FALSE(copy.bGetInheritScale());
    // Only the node's own values are replaced: its place in the hierarchy, parent and children
    // alike, stays.
    EXPECT_EQ(copy.poGetParent(), &parent);
    EXPECT_EQ(Children(copy), (std::vector<Node*>{&kid}));
}

// ---- Scene nodes and movable objects ----------------------------------------------------------------

using SceneObjects = SceneTest;

TEST_F(SceneObjects, UnitBoxTurned45DegreesAboutZ) {
    SceneGraphManager manager;
    SceneNode node(&manager, "n");
    BoxObject box(UnitBox());
    node.AttachObject(&box);
    // At 45 degrees the half extent on x and y is |cos| * 1 + |sin| * 1 = sqrt(2), while z keeps
    // its 1.
    node.SetOrientation(Turn(0, 0, 1, 3.14159265f / 4.0f));
    node.I_UpdateNode(true, false);
    const BV_AxisAligned w = node.oGetWorldAABB();
    ASSERT_TRUE(w.bIsFinite());
    EXPECT_POINT_NEAR(w.m_oMax, std::sqrt(2.0f), std::sqrt(2.0f), 1);
    EXPECT_POINT_NEAR(w.m_oMin, -std::sqrt(2.0f), -std::sqrt(2.0f), -1);
    // Moved and scaled: the centre goes through the matrix, the half extents through |W|.
    node.SetPosition(10, 0, 0);
    node.SetScale(1, 2, 1);
    node.I_UpdateNode(true, false);
    // The scale acts before the turn, so the doubled y extent adds to both axes: 0.7071 * 1 +
    // 0.7071 * 2 = 2.1213. The move by 10 shifts the centre and does not change the extents.
    const float h = 3.0f / std::sqrt(2.0f);
    EXPECT_POINT_NEAR(node.oGetWorldAABB().m_oMax, 10 + h, h, 1);
}

TEST_F(SceneObjects, NonAffineTransformKeepsTheObjectsOwnBox) {
    SceneNode node(nullptr, "n");
    // The constructor takes the maximum corner first and the minimum second.
    BoxObject box(BV_AxisAligned(MTH_CPoint3(3, 2, 1), MTH_CPoint3(0, 0, 0)));
    node.AttachObject(&box);
    MTH_CMat4x4 projective;
    projective.Identity();
    projective.m[3] = 0.5f;
    MTH_CMat4x4 moved;
    moved.Translate(MTH_CPoint3(5, 5, 5));
    node.TransformByMatrix(moved);
    node.I_UpdateNode(true, false);
    // An affine transform does move the box: (3, 2, 1) plus 5 on each axis. This is the contrast
    // to the case below.
    EXPECT_POINT_NEAR(box.oGetWorldAABB(false).m_oMax, 8, 7, 6);
    // The node's matrix forces its fourth column, so go through an object that reads another.
    struct Skewed : BoxObject {
        using BoxObject::BoxObject;
        MTH_CMat4x4 roGetNodeWorldTransform() override { return m; }
        MTH_CMat4x4 m;
    } skewed(BV_AxisAligned(MTH_CPoint3(3, 2, 1), MTH_CPoint3(0, 0, 0)));
    skewed.m = projective;
    // The large translation would show at once if the matrix were used, as the box would then
    // reach x = 103 before any division.
    skewed.m.m[12] = 100.0f;
    const BV_AxisAligned w = skewed.oGetWorldAABB(true);
    EXPECT_TRUE(w.bIsFinite());
    EXPECT_POINT_NEAR(w.m_oMax, 3, 2, 1);
    EXPECT_POINT_NEAR(w.m_oMin, 0, 0, 0);
}

TEST_F(SceneObjects, ObjectOnNoNodeUsesTheIdentity) {
    // The box lies unevenly about the origin and the corners differ on each axis, so a swapped
    // axis or a wrong centre would be noticed.
    BoxObject box(BV_AxisAligned(MTH_CPoint3(3, 2, 1), MTH_CPoint3(-1, -2, -3)));
    MTH_CMat4x4 identity;
    identity.Identity();
    EXPECT_EQ(std::memcmp(box.roGetNodeWorldTransform().m, identity.m, sizeof identity.m), 0);
    const BV_AxisAligned w = box.oGetWorldAABB(true);
    EXPECT_POINT_NEAR(w.m_oMax, 3, 2, 1);
    EXPECT_POINT_NEAR(w.m_oMin, -1, -2, -3);
    EXPECT_EQ(box.poGetParentNode(), nullptr);
}

TEST_F(SceneObjects, UnionsOfEmptyFiniteAndInfiniteBoxes) {
    BV_AxisAligned infinite;
    infinite.SetInfinite();
    struct Case {
        std::vector<BV_AxisAligned> boxes;
        int extent;
    };
    // A null box adds nothing to the union, and an infinite one makes the result infinite wherever
    // it stands in the list. A node with no objects ends with a null box.
    const Case cases[] = {
        {{}, BV_AxisAligned::EXTENT_NULL},
        {{BV_AxisAligned(), BV_AxisAligned()}, BV_AxisAligned::EXTENT_NULL},
        {{BV_AxisAligned(), UnitBox()}, BV_AxisAligned::EXTENT_FINITE},
        {{UnitBox(), infinite, UnitBox()}, BV_AxisAligned::EXTENT_INFINITE},
        {{infinite, BV_AxisAligned()}, BV_AxisAligned::EXTENT_INFINITE},
    };
    for (const Case& c : cases) {
        SceneNode node(nullptr);
        // The vector gets its full size at once, because the node stores the addresses of its
        // elements and a later growth would move them.
        std::vector<BoxObject> objects(c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            objects[i].m_oBox = c.boxes[i];
            node.AttachObject(&objects[i]);
        }
        // Called directly, so the union is tested apart from the update pass.
        node.UpdateAABB();
        EXPECT_EQ(node.oGetWorldAABB().m_iExtent, c.extent) << c.boxes.size();
    }
    // Two finite boxes: the box around both.
    SceneNode node(nullptr);
    BoxObject a(BV_AxisAligned(MTH_CPoint3(1, 5, 0), MTH_CPoint3(0, 0, -2)));
    BoxObject b(BV_AxisAligned(MTH_CPoint3(3, 1, 1), MTH_CPoint3(-1, 2, 0)));
    node.AttachObject(&a);
    node.AttachObject(&b);
    node.UpdateAABB();
    // The corners are joined axis by axis: on x the maximum of 1 and 3 is 3 and the minimum of 0
    // and -1 is -1.
    EXPECT_POINT_NEAR(node.oGetWorldAABB().m_oMax, 3, 5, 1);
    EXPECT_POINT_NEAR(node.oGetWorldAABB().m_oMin, -1, 0, -2);
}

TEST_F(SceneObjects, UpdatePassRefreshesTheBoxEvenWithoutAMove) {
    SceneNode node(nullptr);
    BoxObject box(UnitBox());
    node.AttachObject(&box);
    node.I_UpdateNode(true, false);
    node.I_UpdateNode(true, false);
    // The node is not told about this change and no flag is set, so the new box can only be seen
    // if the pass asks the object again.
    box.m_oBox = BV_AxisAligned(MTH_CPoint3(4, 4, 4), MTH_CPoint3(0, 0, 0));
    node.I_UpdateNode(false, false);  // nothing marked: the node part returns at once
    EXPECT_POINT_NEAR(node.oGetWorldAABB().m_oMax, 4, 4, 4);
}

TEST_F(SceneObjects, HiddenNodeSkipsItsObjectsAndItsWholeSubtree) {
    SceneGraphManager manager;
    SceneNode root(&manager, "root");
    // Child nodes made this way take over the graph manager of their parent, which the check on
    // the grandchild confirms.
    SceneNode* shown = root.poCreateChildSceneNode("shown", MTH_CPoint3(0, 0, 0), MTH_Quaternion::Unitary);
    SceneNode* hidden = root.poCreateChildSceneNode("hidden", MTH_CPoint3(0, 0, 0), MTH_Quaternion::Unitary);
    SceneNode* below = hidden->poCreateChildSceneNode(MTH_CPoint3(0, 0, 0), MTH_Quaternion::Unitary);
    SceneNode* deeper = shown->poCreateChildSceneNode(MTH_CPoint3(0, 0, 0), MTH_Quaternion::Unitary);
    EXPECT_EQ(below->poGetGraphManager(), &manager);
    EXPECT_EQ(below->poGetParent(), hidden);
    BoxObject objects[5];
    const char* names[5] = {"r1", "r2", "s", "h", "b"};
    SceneNode* owners[5] = {&root, &root, shown, hidden, below};
    for (int i = 0; i < 5; ++i) {
        objects[i].SetName(names[i]);
        owners[i]->AttachObject(&objects[i]);
    }
    // The extra object under the shown node tells apart a walk that finishes one subtree first
    // from one that goes level by level.
    BoxObject deep;
    deep.SetName("d");
    deeper->AttachObject(&deep);
    std::vector<std::string> visits;
    // The static pointer is aimed at a local list and has to be cleared before that list goes. A
    // null pointer turns the recording off.
    BoxObject::s_poVisits = &visits;
    hidden->Hide();
    EXPECT_FALSE(hidden->bIsVisible());
    // No camera is needed, since BoxObject replaces UpdateRenderGroup with the recording. The node
    // below was not hidden itself; it is left out because the walk stops at its hidden parent.
    root.I_CalculateVisibleObjects(nullptr);
    EXPECT_EQ(visits, (std::vector<std::string>{"r1", "r2", "s", "d"}));
    visits.clear();
    hidden->Show();
    root.I_CalculateVisibleObjects(nullptr);
    // A node's own objects come first, in the order of attachment, then its children in the order
    // of creation, each with its whole subtree.
    EXPECT_EQ(visits, (std::vector<std::string>{"r1", "r2", "s", "d", "h", "b"}));
    BoxObject::s_poVisits = nullptr;
    // The nodes are deleted from the bottom up, so each one leaves the list of a parent that still
    // exists.
    delete deeper;
    delete below;
    delete hidden;
    delete shown;
}

TEST_F(SceneObjects, AttachingGivesTheObjectItsNodeAndGraphManager) {
    SceneGraphManager manager;
    SceneNode node(&manager, "n");
    BoxObject light, other;
    light.SetName("Light");
    node.I_UpdateNode(true, false);
    node.AttachObject(&light);
    node.AttachObject(&other);
    EXPECT_EQ(light.poGetParentNode(), &node);
    EXPECT_EQ(light.poGetGraphManager(), &manager);
    // Names are compared without regard to case, as in the search for nodes, and an unknown name
    // gives null.
    EXPECT_EQ(node.poGetAttachedObject("LIGHT"), &light);
    EXPECT_EQ(node.poGetAttachedObject("Lamp"), nullptr);
    // The unsigned argument selects the lookup by index instead of the one by name. The index
    // equal to the number of objects is the first to give null.
    EXPECT_EQ(node.poGetAttachedObject(1u), &other);
    EXPECT_EQ(node.poGetAttachedObject(2u), nullptr);
}

TEST_F(SceneObjects, DetachingChangesNothing) {
    SceneNode node(nullptr);
    BoxObject a(UnitBox()), b(UnitBox());
    node.AttachObject(&a);
    node.AttachObject(&b);
    node.I_UpdateNode(true, false);
    const BV_AxisAligned before = node.oGetWorldAABB();
    node.DetachAllObjects();
    node.DetachObject(0);
    node.DetachObject(&b);
    EXPECT_EQ(node.iGetNbAttachedObjects(), 2);
    EXPECT_EQ(node.poGetAttachedObject(0u), &a);
    EXPECT_EQ(a.poGetParentNode(), &node);
    EXPECT_EQ(node.oGetWorldAABB().m_iExtent, before.m_iExtent);
    EXPECT_POINT_NEAR(node.oGetWorldAABB().m_oMax, before.m_oMax.x, before.m_oMax.y, before.m_oMax.z);
}

TEST_F(SceneObjects, CustomGroupsAboveOneOnly) {
    BoxObject o;
    EXPECT_FALSE(o.bHasCustomRenderGroup());
    o.SetCustomRenderGroup(2);
    EXPECT_TRUE(o.bHasCustomRenderGroup());
    EXPECT_EQ(o.iGetCustomRenderGroup(), 2);
    // A group of 1 or less only switches the flag off and does not replace the stored index. Ask
    // bHasCustomRenderGroup before using the index, which may be an old one.
    o.SetCustomRenderGroup(1);
    EXPECT_FALSE(o.bHasCustomRenderGroup());
    EXPECT_EQ(o.iGetCustomRenderGroup(), 2);  // the stored index stays
    // A valid group first sets the flag again, so the negative value has something to switch off.
    o.SetCustomRenderGroup(7);
    o.SetCustomRenderGroup(-3);
    EXPECT_FALSE(o.bHasCustomRenderGroup());
    o.SetCustomRenderGroup(0);
    EXPECT_FALSE(o.bHasCustomRenderGroup());
}

TEST_F(SceneObjects, SceneNodeCloneStartsAnEmptyObjectList) {
    SceneGraphManager manager;
    SceneNode source(&manager, "s"), copy(nullptr, "c");
    BoxObject box(UnitBox());
    source.AttachObject(&box);
    source.Hide();
    source.SetInSceneGraph();
    // The pass gives the source a finite world box for Clone to copy.
    source.I_UpdateNode(true, false);
    copy.Clone("Copy", &source);
    EXPECT_STREQ(copy.szGetName(), "Copy");
    EXPECT_EQ(copy.poGetGraphManager(), &manager);
    EXPECT_FALSE(copy.bIsVisible());
    EXPECT_TRUE(copy.bIsInSceneGraph());
    // A node without objects would compute a null box, so this finite one can only come from the
    // source.
    EXPECT_TRUE(copy.oGetWorldAABB().bIsFinite());
    EXPECT_EQ(copy.iGetNbAttachedObjects(), 0);
    EXPECT_EQ(source.iGetNbAttachedObjects(), 1);
}

// ---- Renderables --------------------------------------------------------------------------------------

class TestRenderable : public Renderable {
public:
    // Neither the depth nor the drawing matters here; the class only serves to reach the
    // parameters and flags of the base class.
    float fGetSquaredDepth(GraphCamera*) override { return 0.0f; }
    void Render() override {}
};

TEST_F(SceneObjects, ShaderParametersOutsideZeroToThreeAreWarnedAndNotStored) {
    TestRenderable r;
    TraceRecorder trace;
    r.SetShaderParameter(static_cast<eShaderParamIndex>(4), MTH_CPoint4(1, 2, 3, 4));
    EXPECT_NE(trace.Text().find("Renderable:Setting out of bounds program parameter\n"), std::string::npos)
        << trace.Text();
    // The rejected index stores nothing, and no parameter array exists until the first valid one
    // is set. The next call checks the lower end of the range.
    EXPECT_EQ(r.poGetShaderParameters(), nullptr);
    r.SetShaderParameter(static_cast<eShaderParamIndex>(-1), MTH_CPoint4(1, 2, 3, 4));
    EXPECT_EQ(r.poGetShaderParameters(), nullptr);
    r.SetShaderParameter(SHADER_PARAM_CUSTOM2, MTH_CPoint4(5, 6, 7, 8));
    // A fatal check, because the next line reads through the pointer. SHADER_PARAM_CUSTOM2 is
    // index 3, the last valid one.
    ASSERT_NE(r.poGetShaderParameters(), nullptr);
    EXPECT_EQ(r.poGetShaderParameters()[3].z, 7.0f);
    EXPECT_EQ(r.oGetShaderParameter(SHADER_PARAM_CUSTOM2).w, 8.0f);
    // Reading out of range is tolerated as well and gives a value whose x is 0, even though the
    // array now exists.
    EXPECT_EQ(r.oGetShaderParameter(static_cast<eShaderParamIndex>(9)).x, 0.0f);
    r.SetTransparency(true);
    r.SetCastShadows(true);
    EXPECT_TRUE(r.bGetTransparency());
    EXPECT_TRUE(r.bGetCastsShadows());
}

// ---- Graph camera ---------------------------------------------------------------------------------

using SceneCamera = SceneTest;

class CountingCamera : public GraphCamera {
public:
    // Counts the call and then runs the base version, so the planes are still computed.
    // UpdateFrustum reaches it through the virtual call.
    void UpdateClippingPlanes() override {
        ++m_iComputed;
        GraphCamera::UpdateClippingPlanes();
    }
    int m_iComputed = 0;
};

TEST_F(SceneCamera, EngineCameraWithoutAFrameGivesAnIdentityViewAtTheOrigin) {
    Camera engine;
    engine.Perspective(60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    GraphCamera camera;
    // The camera first gets a view that is not the identity, so the identity found later must have
    // been written by the update.
    MTH_CMat4x4 junk;
    junk.Translate(MTH_CPoint3(1, 2, 3));
    camera.SetViewMatrix(junk);
    camera.UpdateFromCorvaneCamera(&engine);
    MTH_CMat4x4 identity, projection;
    identity.Identity();
    engine.GetProjectionMatrix(projection);
    EXPECT_EQ(std::memcmp(camera.roGetViewMatrix().m, identity.m, sizeof identity.m), 0);
    // Compared byte for byte: the projection is taken over as the engine camera delivers it, with
    // no further conversion.
    EXPECT_EQ(std::memcmp(camera.roGetProjectionMatrix().m, projection.m, sizeof projection.m), 0);
    EXPECT_POINT_NEAR(camera.roGetPosition(), 0, 0, 0);
    EXPECT_TRUE(camera.oGetAABB().bIsNull());
}

TEST_F(SceneCamera, EngineCameraWithAFrameGivesItsMatrixAndTranslation) {
    GEOM_Frame frame;
    Camera engine;
    engine.SetViewFrame(&frame);
    engine.LookAt(MTH_CPoint3(0, -500, 200), MTH_CPoint3(0, 0, 100), MTH_CPoint3(0, 0, 1), 60.0f);
    CountingCamera camera;
    camera.UpdateFromCorvaneCamera(&engine);
    // The expected values are read from the frame after LookAt, so the check covers the transfer
    // and does not repeat the mathematics of LookAt.
    EXPECT_EQ(std::memcmp(camera.roGetViewMatrix().m, frame.m_oMatrix.m, sizeof frame.m_oMatrix.m), 0);
    EXPECT_POINT_NEAR(camera.roGetPosition(), frame.m_oMatrix.m[12], frame.m_oMatrix.m[13], frame.m_oMatrix.m[14]);
    // The update only sets new matrices and marks the frustum. Code that reads planes has to call
    // UpdateFrustum first.
    EXPECT_EQ(camera.m_iComputed, 0);  // the planes wait for UpdateFrustum
    EXPECT_TRUE(camera.bIsFrustumDirty());
}

TEST_F(SceneCamera, IdentityMatricesGiveTheUnitCubesPlanes) {
    GraphCamera camera;
    MTH_CMat4x4 identity;
    identity.Identity();
    camera.SetViewMatrix(identity);
    camera.SetProjectionMatrix(identity);
    camera.UpdateFrustum();
    // Each row holds a normal and a distance, and a point is inside where normal * point +
    // distance is positive. Row 2 gives x > -1, row 3 x < 1, row 0 z < 1 and row 1 z > -1.
    const float want[6][4] = {{0, 0, -1, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        const MTH_CPlane& p = camera.roGetPlane(i);
        EXPECT_POINT_NEAR(p.normal, want[i][0], want[i][1], want[i][2]);
        EXPECT_EQ(p.distance, want[i][3]) << i;
    }
    EXPECT_FALSE(camera.bIsFrustumDirty());
}

TEST_F(SceneCamera, PlanesComeFromViewThenProjection) {
    // A view moving the world by -10 along z and a projection scaling x by 2: a point of the
    // world at x = 0.4, z = 10 lands at clip x = 0.8 inside; x = 0.6 lands outside the right plane.
    MTH_CMat4x4 view, projection;
    // The order shows on z: the projection before the view would give 0.05 * z - 10, and z = -9
    // would land far outside instead of at -0.95.
    view.Translate(MTH_CPoint3(0, 0, -10));
    projection.Scale(MTH_CPoint3(2, 1, 0.05f));
    GraphCamera camera;
    camera.SetViewMatrix(view);
    camera.SetProjectionMatrix(projection);
    camera.UpdateClippingPlanes();
    // Only the sign is used, positive meaning inside, so the checks hold whatever the length of
    // the plane's normal.
    auto side = [&](int plane, float x, float y, float z) {
        const MTH_CPlane& p = camera.roGetPlane(plane);
        return p.normal.x * x + p.normal.y * y + p.normal.z * z + p.distance;
    };
    // Plane 3 bounds x from above: 1 - 2 * 0.4 = 0.2 is inside and 1 - 2 * 0.6 = -0.2 is outside.
    // Plane 2 mirrors this for negative x.
    EXPECT_GT(side(3, 0.4f, 0, 10), 0.0f);
    EXPECT_LT(side(3, 0.6f, 0, 10), 0.0f);
    EXPECT_GT(side(2, -0.4f, 0, 10), 0.0f);
    EXPECT_LT(side(2, -0.6f, 0, 10), 0.0f);
    // z: clip z = 0.05 (z - 10); inside from z = -10 to 30.
    EXPECT_GT(side(0, 0, 0, 29), 0.0f);
    EXPECT_LT(side(0, 0, 0, 31), 0.0f);
    EXPECT_GT(side(1, 0, 0, -9), 0.0f);
    EXPECT_LT(side(1, 0, 0, -11), 0.0f);
}

TEST_F(SceneCamera, UpdateFrustumComputesOnlyAfterAChange) {
    CountingCamera camera;
    MTH_CMat4x4 identity;
    identity.Identity();
    camera.SetViewMatrix(identity);
    camera.SetProjectionMatrix(identity);
    camera.UpdateFrustum();
    // The first call has cleared the dirty mark, so this one returns without computing.
    camera.UpdateFrustum();
    EXPECT_EQ(camera.m_iComputed, 1);
    // The same matrix again still counts as a change: the setter marks the frustum without
    // comparing values.
    camera.SetViewMatrix(identity);
    camera.UpdateFrustum();
    EXPECT_EQ(camera.m_iComputed, 2);
}

TEST_F(SceneCamera, EveryBoxIsVisible) {
    GraphCamera camera;
    BV_AxisAligned empty, far(MTH_CPoint3(1e6f, 1e6f, 1e6f), MTH_CPoint3(9e5f, 9e5f, 9e5f));
    EXPECT_TRUE(camera.bIsVisible(empty));
    EXPECT_TRUE(camera.bIsVisible(far));
}

}  // namespace

#undef EXPECT_POINT_NEAR
