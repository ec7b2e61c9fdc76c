// The 3-D panels: a page arriving on an empty stack slides in (the other panel exits), the real
// push half-way, input off until an animation ends; pages asked for meanwhile join it in order,
// however many; pushes over a page and pops that leave pages are at once; the last page's pop is
// animated and stops the coach's speech in the front end; the look parameter through the
// animations. The panel is the coach's actor and both animations stand still for one second,
// played in frames of 1/16 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/animmgr.h"
#include "animation/library/actor.h"
#include "animation/library/skeletalmotion.h"
#include "menu_engine/core/pagestack.h"
#include "menus/sorvo3dcontroller.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/document/package.h"
#include "tests/animation/actors_support.h"
#include "tests/support/menu_heap.h"
#include "tests/support/menu_host.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach_motions.h"

namespace {

using SorvoCorvane::Sorvo3DController;
using SorvoCorvane::SorvoManager;

constexpr float kFrame = 1.0f / 16.0f;

int g_stops = 0;

class Panels : public actorstest::ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        std::unique_ptr<Kinema::Actor> actor(Coach());
        const std::vector<uint8_t> panel = animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, false).bytes;
        disc.Write(Sorvo3DController::PANEL_ACTOR, std::string(panel.begin(), panel.end()));
        std::unique_ptr<Kinema::SkeletalMotion> still(coach::BuildStillMotion("still", 1.0f, 1));
        const std::vector<uint8_t> motion =
            animfile::WriteSkeletalMotionFile(*still, KCore::Endian::ENDIAN_LITTLE, "m").bytes;
        for (const char* path : {Sorvo3DController::ENTER_ANIM, Sorvo3DController::EXIT_ANIM})
            disc.Write(path, std::string(motion.begin(), motion.end()));
        Index();
        CAnimMgr::Init(actorstest::kMain);
        hw = std::make_unique<menutest::HostWorld>();
        for (const char* name : {"P1", "P2", "P3", "P4", "P5", "P6"}) {
            pages.push_back(&hw->world.AddPage(name));
            SorvoManager::NamePage(pages.back(), name);
        }
        Panel().Init(hw->engine, &graph, actorstest::kMain);
        hw->Stack().SetPushPopHook(SorvoManager::OnPushPop);
        g_stops = 0;
        Sorvo3DController::ms_pfnStopSpeech = [] { ++g_stops; };
    }
    void TearDown() override {
        Sorvo3DController::ms_pfnStopSpeech = nullptr;
        SceneNode* node = Panel().poGetPanelNode();
        hw.reset();
        heap.reset();
        CAnimMgr::Finish();
        ActorsTest::TearDown();
        // Outside the graph, the panels' nodes are the test's to delete.
        DeleteChildren(node);
        delete node;
    }
    Sorvo3DController& Panel() { return hw->host->Get3DController(); }
    void Step() {
        CActorMgr::Update(kFrame);
        Panel().Update(kFrame);
    }
    // The pages on the stack, bottom first.
    std::string Stack() {
        std::string names;
        for (int i = 0; i < hw->Stack().GetNbPages(); ++i)
            names += (names.empty() ? "" : " ") + hw->world.trace.NameOf(hw->Stack().GetManagedPage(i).poPage);
        return names;
    }
    // Frames until no panel animates (at most 3 s).
    void Settle() {
        for (int frame = 0; frame < 48 && Panel().bIsAnimating(); ++frame) Step();
        ASSERT_FALSE(Panel().bIsAnimating());
    }
    // Times the debug text holds the text.
    int Count(const std::string& what) const {
        int n = 0;
        for (size_t at = trace.find(what); at != std::string::npos; at = trace.find(what, at + 1)) ++n;
        return n;
    }
    bool Input() const { return hw->host->bIsInputEnabled(); }

    std::unique_ptr<MenuTestHeap> heap;
    std::unique_ptr<menutest::HostWorld> hw;
    std::vector<sorvo::Page*> pages;
};

TEST_F(Panels, TheStartPageEntersOnPanelOneAndIsPushedHalfWay) {
    ASSERT_GE(Panel().iGetPanel(0), 0);
    ASSERT_GE(Panel().iGetPanel(1), 0);
    EXPECT_EQ(Panel().fGetParameterA(0), 0.0f);
    EXPECT_EQ(Panel().fGetParameterB(1), 0.0f);
    hw->host->PushPage(pages[0], false, 0);
    ASSERT_EQ(Panel().roGetQueue().size(), 2u);
    EXPECT_EQ(Panel().roGetQueue()[0].eType, Sorvo3DController::AnimInfo::EXIT);
    EXPECT_EQ(Panel().roGetQueue()[0].iActor, Panel().iGetPanel(0));
    EXPECT_FALSE(Panel().roGetQueue()[0].bPopPending);
    EXPECT_EQ(Panel().roGetQueue()[1].eType, Sorvo3DController::AnimInfo::ENTER);
    EXPECT_EQ(Panel().roGetQueue()[1].iActor, Panel().iGetPanel(1));
    EXPECT_FALSE(Input());
    EXPECT_EQ(Stack(), "");
    int pushedAt = 0, inputAt = 0;
    for (int frame = 1; frame <= 24 && !inputAt; ++frame) {
        Step();
        if (!pushedAt && Stack() == "P1") pushedAt = frame;
        if (Input()) inputAt = frame;
        if (!inputAt) { EXPECT_EQ(Panel().roGetQueue().size(), 2u) << frame; }
    }
    EXPECT_EQ(pushedAt, 8);  // 0.5 s
    EXPECT_EQ(Count("Menu page: push P1\n"), 1) << trace;
    EXPECT_EQ(inputAt, 16);  // 1 s: both end in that frame
    EXPECT_FALSE(Panel().bIsAnimating());
    EXPECT_EQ(Stack(), "P1");
}

TEST_F(Panels, TheLookParameterFollowsEachAnimation) {
    hw->host->PushPage(pages[0], false, 0);
    const struct {
        int frame;
        float exitA, exitB, enterA, enterB;
    } cases[] = {{4, 0.5f, 0.5f, 1.0f, 0.5f}, {8, 1.0f, 0.0f, 1.0f, 1.0f}, {16, 1.0f, 0.0f, 0.0f, 1.0f}};
    int frame = 0;
    for (const auto& c : cases) {
        while (frame < c.frame) Step(), ++frame;
        EXPECT_FLOAT_EQ(Panel().fGetParameterA(0), c.exitA) << c.frame;
        EXPECT_FLOAT_EQ(Panel().fGetParameterB(0), c.exitB) << c.frame;
        EXPECT_FLOAT_EQ(Panel().fGetParameterA(1), c.enterA) << c.frame;
        EXPECT_FLOAT_EQ(Panel().fGetParameterB(1), c.enterB) << c.frame;
    }
}

// Pages asked for while the start page enters arrive with it, in order; the slots of the entry
// have no bound, so a fifth page is kept too.
TEST_F(Panels, PagesAskedForDuringTheEnterArriveTogetherInOrder) {
    const struct {
        int pages;
        const char* stack;
    } cases[] = {{3, "P1 P2 P3"}, {5, "P1 P2 P3 P4 P5"}, {6, "P1 P2 P3 P4 P5 P6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        hw->host->PushPage(pages[0], false, 0);
        Step();
        for (int i = 1; i < c.pages; ++i) {
            hw->host->PushPage(pages[static_cast<size_t>(i)], false, 0);
            EXPECT_FALSE(Input());
        }
        EXPECT_EQ(Stack(), "");
        for (int frame = 2; frame <= 7; ++frame) Step();
        EXPECT_EQ(Stack(), "");
        Step();
        EXPECT_EQ(Stack(), c.stack);
        Settle();
        EXPECT_TRUE(Input());
        hw->Stack().SetPushPopHook(nullptr);
        while (hw->Stack().GetNbPages() > 0) hw->Stack().Pop(false, 0, false);
        hw->Stack().SetPushPopHook(SorvoManager::OnPushPop);
    }
}

TEST_F(Panels, APushOverAPageAndAPopThatLeavesOneAreAtOnce) {
    hw->host->PushPage(pages[0], false, 0);
    Settle();
    hw->host->PushPage(pages[1], false, 0);
    EXPECT_EQ(Stack(), "P1 P2");
    EXPECT_FALSE(Panel().bIsAnimating());
    hw->host->PopPage(false, 0, false);
    EXPECT_EQ(Stack(), "P1");
    EXPECT_EQ(Count("Menu page: push P2\nMenu page: pop P2\n"), 1) << trace;
    EXPECT_FALSE(Panel().bIsAnimating());
    EXPECT_TRUE(Input());
    EXPECT_EQ(g_stops, 0);
}

TEST_F(Panels, TheLastPagesPopIsAnimatedAndStopsTheCoachInTheFrontEnd) {
    hw->host->PushPage(pages[0], false, 0);
    Settle();
    hw->host->PopPage(false, 0, false);
    ASSERT_EQ(Panel().roGetQueue().size(), 1u);
    EXPECT_TRUE(Panel().roGetQueue()[0].bPopPending);
    EXPECT_EQ(Panel().roGetQueue()[0].iActor, Panel().iGetPanel(Panel().iGetFrontPanel()));
    EXPECT_EQ(Panel().fGetParameterA(Panel().iGetFrontPanel()), 0.0f);
    EXPECT_EQ(Panel().fGetParameterB(Panel().iGetFrontPanel()), 1.0f);
    EXPECT_FALSE(Input());
    EXPECT_EQ(g_stops, 1);
    for (int frame = 1; frame < 8; ++frame) {
        Step();
        EXPECT_EQ(Stack(), "P1") << frame;
    }
    EXPECT_EQ(Count("Menu page: pop"), 0);
    Step();
    EXPECT_EQ(Stack(), "");
    EXPECT_EQ(Count("Menu page: pop P1\n"), 1) << trace;
    Settle();
    EXPECT_TRUE(Input());
    EXPECT_EQ(g_stops, 1);
}

// The entries of the queue are one exit and one enter at most (a push animates only with no enter
// queued, a pop only with no exit queued): when the one ends before the other, it alone goes, the
// other runs on in place, and input is back as the first ends.
TEST_F(Panels, AnEntryThatEndsFirstGoesAloneAndTheOtherRunsOn) {
    hw->host->PushPage(pages[0], false, 0);
    Settle();
    hw->host->PopPage(false, 0, false);
    for (int frame = 1; frame <= 4; ++frame) Step();
    hw->host->PushPage(pages[1], false, 0);
    ASSERT_EQ(Panel().roGetQueue().size(), 2u);
    EXPECT_EQ(Panel().roGetQueue()[0].eType, Sorvo3DController::AnimInfo::EXIT);
    EXPECT_EQ(Panel().roGetQueue()[1].eType, Sorvo3DController::AnimInfo::ENTER);
    const int enterPanel = Panel().roGetQueue()[1].iActor;
    int exitEndedAt = 0, enterEndedAt = 0;
    for (int frame = 5; frame <= 24 && !enterEndedAt; ++frame) {
        Step();
        if (!exitEndedAt && Panel().roGetQueue().size() == 1u) {
            exitEndedAt = frame;
            EXPECT_EQ(Panel().roGetQueue()[0].eType, Sorvo3DController::AnimInfo::ENTER);
            EXPECT_EQ(Panel().roGetQueue()[0].iActor, enterPanel);
            EXPECT_TRUE(Input());
            EXPECT_EQ(Stack(), "P2");
        }
        if (!Panel().bIsAnimating()) enterEndedAt = frame;
    }
    EXPECT_EQ(exitEndedAt, 16);
    EXPECT_EQ(enterEndedAt, 20);
    EXPECT_EQ(Stack(), "P2");
}

// The last page's pop stops the coach only in the front end: not while the in-workout package is
// loaded, whatever else is.
TEST_F(Panels, TheCoachStopsOnlyWithoutTheInWorkoutPackage) {
    const struct {
        std::vector<std::string> packages;
        int stops;
    } cases[] = {{{}, 1}, {{"Common"}, 1}, {{"InGame"}, 0}, {{"Common", "InGame"}, 0}};
    heap = std::make_unique<MenuTestHeap>();  // the packages' memory, until the engine goes
    // Packages listed as loaded by the engine, as the loader finds them by name.
    std::vector<std::unique_ptr<sorvo::Package>> made;
    for (const char* name : {"Common", "InGame"}) {
        made.push_back(std::make_unique<sorvo::Package>());
        made.back()->SetId(sorvo::Id::Hash(name));
    }
    hw->host->m_poPackageLoader = new SorvoCorvane::SorvoPackageLoader(hw->engine, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packages.size() ? c.packages.back() : "none");
        for (const std::string& name : c.packages)
            hw->engine->GetRootObject().AppendPackage(made[name == "Common" ? 0 : 1].get());
        ASSERT_EQ(hw->host->m_poPackageLoader->GetPackage("InGame.mgb") != nullptr, c.stops == 0);
        hw->host->PushPage(pages[0], false, 0);
        Settle();
        g_stops = 0;
        hw->host->PopPage(false, 0, false);
        EXPECT_EQ(g_stops, c.stops);
        Settle();
        EXPECT_EQ(Stack(), "");
        for (const auto& package : made) hw->engine->GetRootObject().RemovePackage(package.get());
    }
    delete hw->host->m_poPackageLoader;
    hw->host->m_poPackageLoader = nullptr;
}

}  // namespace
