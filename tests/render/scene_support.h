// Shared pieces of the scene-graph tests: memory for the nodes' lists, a concrete node that counts
// its recomputations and exposes its update flags, a movable object with a box of its own, and a
// recorder of warnings.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/error.h"
#include "render/scene/movableobject.h"
#include "render/scene/node.h"
#include "tests/render/render_support.h"

namespace scenetest {

class TestNode : public Node {
public:
    TestNode() = default;
    explicit TestNode(const char* szName) : Node(szName) {}

    Node* I_poCreateSpecializedChild() override { return new TestNode; }
    Node* I_poCreateSpecializedChild(const char* szName) override { return new TestNode(szName); }
    void I_UpdateFromParent() override {
        ++s_iRecomputed;
        Node::I_UpdateFromParent();
    }
    void RequestUpdate(Node* poChild, bool bForce) override {
        ++m_iRequests;
        Node::RequestUpdate(poChild, bForce);
    }

    bool bMatrixStale() const { return m_bMatrixStale; }
    bool bNeedParentUpdate() const { return m_bNeedParentUpdate; }
    bool bNeedChildUpdate() const { return m_bNeedChildUpdate; }
    bool bParentNotified() const { return m_bParentNotified; }
    int m_iRequests = 0;

    static inline int s_iRecomputed = 0;
};

// An object with a fixed box of its own that records its visits by the visibility pass.
class BoxObject : public MovableObject {
public:
    BoxObject() = default;
    explicit BoxObject(const BV_AxisAligned& oBox) : m_oBox(oBox) {}

    BV_AxisAligned oGetAABB() override { return m_oBox; }
    void UpdateRenderGroup() override {
        if (s_poVisits) s_poVisits->push_back(szGetName());
    }

    BV_AxisAligned m_oBox;
    static inline std::vector<std::string>* s_poVisits = nullptr;
};

inline BV_AxisAligned UnitBox() { return BV_AxisAligned(MTH_CPoint3(1, 1, 1), MTH_CPoint3(-1, -1, -1)); }

// The warnings and checks written to the debug text while it lives.
class TraceRecorder {
public:
    TraceRecorder() {
        s_text.clear();
        ERR_SetDebugSink([](const char* szText) { s_text += szText; });
    }
    ~TraceRecorder() { ERR_SetDebugSink(nullptr); }
    const std::string& Text() const { return s_text; }

private:
    static inline std::string s_text;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { rendertest::InitMemoryOnce(); }
};

}  // namespace scenetest
