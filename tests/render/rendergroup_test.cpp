// Render groups: the fixed groups made on first use, custom groups, additions to groups that do
// not exist, the depth sort (transparent first, each nearest first) and drawing in both orders,
// clearing that keeps the storage, Reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "render/scene/graphcamera.h"
#include "render/scene/renderable.h"
#include "render/scene/rendergroup.h"
#include "tests/render/scene_support.h"

namespace {

// A renderable at a fixed squared depth that writes its name when drawn.
class Piece : public Renderable {
public:
    // The name and the log are kept as plain pointers, so both have to outlive the piece. The
    // tests pass string literals and the fixture's drawn string.
    Piece(const char* szName, float fDepth, bool bTransparent, std::string* poLog)
        : m_szName(szName), m_fDepth(fDepth), m_poLog(poLog) {
        SetTransparency(bTransparent);
    }
    // The camera is ignored, so a piece sits at exactly the depth it was built with, even one that
    // is not a number.
    float fGetSquaredDepth(GraphCamera*) override { return m_fDepth; }
    // A space follows each name, the last one too, which is why the expected strings end in a
    // space.
    void Render() override { *m_poLog += std::string(m_szName) + " "; }

    const char* m_szName;

private:
    float m_fDepth;
    std::string* m_poLog;
};

class RenderGroups : public scenetest::SceneTest {
protected:
    // Reset comes before the old block is ended, so groups left from an earlier test go while that
    // block still exists. TearDown only pops the current block and leaves slot kBlock filled, so
    // the next SetUp has to end it before MemBlockInit can fill the slot again.
    void SetUp() override {
        SceneTest::SetUp();
        RenderGroupManager::Reset();
        if (gpoMB[kBlock]) MemBlockEnd(kBlock, nullptr);
        MEMSys_ForceSuperBlock(1);
        ASSERT_TRUE(MemBlockInit(kBlock, 0x100000, nullptr, MEM_POLICY_LIST_FF, nullptr));
        MemBlockPush();
        MemBlockSet(kBlock);
        // A lambda without captures is needed to convert to the plain callback type, so it reaches
        // this test's list through a static pointer. The pointer is set before the callback is
        // installed, since the callback dereferences it unchecked.
        s_errors = &errors;
        m_savedCallback = gErrorCallback;
        gErrorCallback = [](char* szMessage) { s_errors->push_back(szMessage); };
    }
    // The groups go while the fixture's block is still current, and the pop then undoes the push
    // of SetUp. The saved callback is put back before the errors list is destroyed with the
    // fixture.
    void TearDown() override {
        RenderGroupManager::Reset();
        gErrorCallback = m_savedCallback;
        MemBlockPop();
    }
    // The downcast holds only because the tests of this fixture put nothing but Pieces into
    // groups.
    static std::vector<std::string> Names(RenderGroup* g) {
        std::vector<std::string> names;
        for (int i = 0; i < g->iGetNbRenderables(); ++i) names.push_back(static_cast<Piece*>(g->poGetRenderable(i))->m_szName);
        return names;
    }

    static constexpr int kBlock = 5;
    // Shared by all pieces of a test, so it shows the order of the Render calls across them.
    std::string drawn;
    std::vector<std::string> errors;

private:
    static inline std::vector<std::string>* s_errors = nullptr;
    TErrorCallback m_savedCallback = nullptr;
};

TEST_F(RenderGroups, TheFirstUseMakesTheFiveFixedGroupsThenCustomGroupsFollow) {
    Piece a("a", 1.0f, false, &drawn);
    EXPECT_FALSE(RenderGroupManager::m_bInitialized);
    // Nothing was created by hand: adding to a fixed group is itself the first use.
    // RG_SHADOWREFLECTIONCASTERS is index 4, the last fixed group, as the lookup below shows.
    RenderGroupManager::AddToGroup(&a, RenderGroupManager::RG_SHADOWREFLECTIONCASTERS);
    EXPECT_TRUE(RenderGroupManager::m_bInitialized);
    EXPECT_EQ(RenderGroupManager::iGetNbGroups(), 5);
    EXPECT_EQ(Names(RenderGroupManager::poGetGroup(4)), std::vector<std::string>{"a"});
    for (int g = 0; g < 4; ++g) EXPECT_EQ(RenderGroupManager::poGetGroup(g)->iGetNbRenderables(), 0);
    // Group 0 has received nothing, so the 500 places are reserved when the group is made and not
    // on the first addition.
    EXPECT_EQ(RenderGroupManager::poGetGroup(0)->m_aoRenderables.iGetCapacity(), 500);
    // The returned index is the number of groups before the call: 5 after the fixed ones, then 6.
    EXPECT_EQ(RenderGroupManager::CreateRenderGroup(), 5);
    EXPECT_EQ(RenderGroupManager::CreateRenderGroup(), 6);
    EXPECT_EQ(RenderGroupManager::iGetNbGroups(), 7);
}

TEST_F(RenderGroups, AGroupThatDoesNotExistGetsTheMessageAndNothing) {
    Piece a("a", 1.0f, false, &drawn);
    RenderGroupManager::CreateRenderGroup();
    RenderGroupManager::CreateRenderGroup();
    // Recording starts after the groups are made, because the whole text is compared and not
    // searched. With 5 fixed and 2 custom groups the valid indices are 0 to 6, so 7 is the first
    // one past the end.
    scenetest::TraceRecorder trace;
    for (int g : {7, 100, -1}) RenderGroupManager::AddToGroup(&a, g);
    EXPECT_EQ(trace.Text(), "RenderGroupManager:: Renderable can't be added to group 7. Inexistent group.\r\n"
                            "RenderGroupManager:: Renderable can't be added to group 100. Inexistent group.\r\n"
                            "RenderGroupManager:: Renderable can't be added to group -1. Inexistent group.\r\n");
    for (int g = 0; g < 7; ++g) EXPECT_EQ(RenderGroupManager::poGetGroup(g)->iGetNbRenderables(), 0) << g;
    // The message goes to the debug text only; the error callback is not called.
    EXPECT_TRUE(errors.empty());
}

TEST_F(RenderGroups, ASortPutsTransparentsFirstEachNearestFirstAndBackwardDrawsFarToNear) {
    Piece o4("O4", 4.0f, false, &drawn), t9("T9", 9.0f, true, &drawn), o1("O1", 1.0f, false, &drawn),
        t2("T2", 2.0f, true, &drawn);
    RenderGroup g;
    // The kinds and depths are mixed on purpose, so neither the order of addition nor depth alone
    // gives the sorted result.
    for (Piece* p : {&o4, &t9, &o1, &t2}) g.AddRenderable(p);
    GraphCamera camera;
    g.Sort(&camera);
    EXPECT_EQ(Names(&g), (std::vector<std::string>{"T2", "T9", "O1", "O4"}));
    // The comparer has no camera parameter and reads this static member, which still points at the
    // camera after the sort.
    EXPECT_EQ(RenderGroupSorter::m_poCurrentCamera, &camera);
    // Backward walks the sorted list from its end, so the opaque pieces come first, 4 then 1, and
    // the transparent ones after them, 9 then 2.
    g.Render(RenderGroup::RENDER_BACKWARD);
    EXPECT_EQ(drawn, "O4 O1 T9 T2 ");
    drawn.clear();
    g.Render(RenderGroup::RENDER_FORWARD);
    EXPECT_EQ(drawn, "T2 T9 O1 O4 ");
}

TEST_F(RenderGroups, WithoutCameraNothingIsSortedAndAnUnknownModeDrawsNothing) {
    Piece o4("O4", 4.0f, false, &drawn), t9("T9", 9.0f, true, &drawn), o1("O1", 1.0f, false, &drawn);
    RenderGroup g;
    for (Piece* p : {&o4, &t9, &o1}) g.AddRenderable(p);
    g.Sort(nullptr);
    EXPECT_EQ(Names(&g), (std::vector<std::string>{"O4", "T9", "O1"}));
    // Elements 0 and 2 are both opaque at depths 4 and 1, so only the missing camera can make them
    // equal.
    EXPECT_EQ(RenderGroupSorter::SortDepthComparer(&g.m_aoRenderables.poData()[0], &g.m_aoRenderables.poData()[2]), 0);
    g.Render(static_cast<RenderGroup::ERenderGroup_SortMode>(2));
    EXPECT_EQ(drawn, "");
}

TEST_F(RenderGroups, EqualDepthsAndDepthsThatAreNoNumberCompareEqual) {
    // Any ordered comparison with a NaN is false, so neither piece counts as nearer and the result
    // is 0 in both directions.
    Piece a("a", 3.0f, false, &drawn), b("b", 3.0f, false, &drawn), n("n", std::nanf(""), false, &drawn),
        t("t", std::nanf(""), true, &drawn);
    GraphCamera camera;
    RenderGroupSorter sorter;
    // The comparer is called directly below. Without a camera it would answer 0 for the depths
    // anyway and the checks would prove nothing.
    sorter.QuickSortGroup(nullptr, &camera);  // sets the camera, sorts nothing
    // The comparer takes the addresses of list elements, which are Renderable pointers, so each
    // piece needs a variable of that type.
    Renderable* pa = &a;
    Renderable* pb = &b;
    Renderable* pn = &n;
    Renderable* pt = &t;
    EXPECT_EQ(RenderGroupSorter::SortDepthComparer(&pa, &pb), 0);
    EXPECT_EQ(RenderGroupSorter::SortDepthComparer(&pa, &pn), 0);
    EXPECT_EQ(RenderGroupSorter::SortDepthComparer(&pn, &pa), 0);
    // Transparency decides before the depth does.
    EXPECT_EQ(RenderGroupSorter::SortDepthComparer(&pt, &pa), -1);
    EXPECT_EQ(RenderGroupSorter::SortDepthComparer(&pa, &pt), 1);
}

TEST_F(RenderGroups, ClearingKeepsTheStorageAndAGroupGrowsByAHundred) {
    Piece a("a", 1.0f, false, &drawn);
    // The same piece is added 501 times, as duplicates are accepted. The first 500 fill the
    // initial capacity and the last one makes it grow to 600.
    for (int i = 0; i < 501; ++i) RenderGroupManager::AddToGroup(&a, RenderGroupManager::RG_SOLIDS);
    RenderGroup* solids = RenderGroupManager::poGetGroup(RenderGroupManager::RG_SOLIDS);
    EXPECT_EQ(solids->m_aoRenderables.iGetCapacity(), 600);
    RenderGroupManager::AddToGroup(&a, RenderGroupManager::RG_TRANSPARENT);
    // The pointer taken above stays usable: clearing empties the groups but keeps the group
    // objects and their grown capacity.
    RenderGroupManager::ClearGroups();
    EXPECT_EQ(solids->iGetNbRenderables(), 0);
    EXPECT_EQ(solids->m_aoRenderables.iGetCapacity(), 600);
    EXPECT_EQ(RenderGroupManager::poGetGroup(RenderGroupManager::RG_TRANSPARENT)->iGetNbRenderables(), 0);
}

TEST_F(RenderGroups, AfterResetTheFixedGroupsAreNewAndCustomIndicesAreGone) {
    Piece a("a", 1.0f, false, &drawn);
    RenderGroupManager::AddToGroup(&a, RenderGroupManager::RG_TRANSPARENT);
    const int custom = RenderGroupManager::CreateRenderGroup();
    RenderGroupManager::Reset();
    EXPECT_FALSE(RenderGroupManager::m_bInitialized);
    RenderGroupManager::Reset();  // nothing more
    // The lookup counts as a first use as well, so it makes the five fixed groups anew after the
    // Reset.
    RenderGroup* transparent = RenderGroupManager::poGetGroup(RenderGroupManager::RG_TRANSPARENT);
    ASSERT_NE(transparent, nullptr);
    EXPECT_EQ(transparent->iGetNbRenderables(), 0);
    EXPECT_EQ(RenderGroupManager::iGetNbGroups(), 5);
    // No error so far, so the single one counted below comes from looking up the custom index.
    // That index was 5, one past the last of the new groups.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(RenderGroupManager::poGetGroup(custom), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("RenderGroupManager:: Group 5 nonexistant. Index out of bounds"), std::string::npos);
}

}  // namespace
