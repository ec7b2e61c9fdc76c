// The page stack's frame: ticks in sub-steps shorter than the fastest area's frame, walks that
// pages pushed or popped by a tick do not disturb, and the order in which pages and pointers are
// drawn with their packages' displays.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu_engine/core/displaystack.h"
#include "menu_engine/core/engine.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/package.h"
#include "tests/support/menu_page_journal.h"

namespace {

using menutest::PageWorld;
using menutest::Pop;
using menutest::Push;
using sorvo::InputType;
using sorvo::MouseInput;
using sorvo::Vector2D;
using Lines = std::vector<std::string>;

// The engine stand-in with its loaded packages, for the length of a test.
class Engine {
public:
    // An engine that only holds the packages: its services are the test's own.
    Engine() { sorvo::Engine::SetSingleton(new sorvo::Engine); }
    // The packages are the test's own: they leave the engine before it would unload them.
    ~Engine() {
        // Takes out the first package until none is left, since each removal shortens the list.
        sorvo::EngineRoot& root = sorvo::Engine::S()->GetRootObject();
        while (root.GetNbPackages() > 0) root.RemovePackage(root.GetPackage(0));
        // Frees the engine made in the constructor. It has to come last, because the root object
        // used above belongs to that engine.
        sorvo::Engine::DeleteSingleton();
    }
    void Load(sorvo::Package& package) { sorvo::Engine::S()->GetRootObject().AppendPackage(&package); }
};

TEST(MenuPageFrame, TicksGoInStepsShorterThanTheFastestAreasFrame) {
    struct Row {
        const char* what;
        unsigned int ms;
        // Set on the packages directly, without areas; -1 is what a package without areas reports.
        std::vector<int> minimums;  // one package each
        // The sub-steps that Tick must cut ms into; together they make up ms.
        std::vector<unsigned int> steps;
        bool engine = true;
    };
    // A step is one millisecond shorter than the shortest frame: 33 gives 32, and 100 is then 32 +
    // 32 + 32 + 4. A minimum of 1 would give a step of 0 and never get on, so such packages do not
    // count, and the time goes in one step.
    const std::vector<Row> rows = {
        {"100 ms with a fastest area of 33 ms", 100, {100, 33}, {32, 32, 32, 4}},
        {"no time: no step", 0, {33}, {}},
        {"only packages without areas or with 1 ms frames: one step", 100, {1, -1}, {100}},
        {"a frame shorter than the step: one step", 20, {33}, {20}},
        {"2 ms frames: steps of 1 ms", 5, {2, 33}, {1, 1, 1, 1, 1}},
        {"no engine: one step", 100, {}, {100}, false},
    };
    for (const Row& row : rows) {
        PageWorld world(false, true);
        // The row without an engine lists no packages either, so the loop below does not touch the
        // null pointer.
        std::unique_ptr<Engine> engine(row.engine ? new Engine : nullptr);
        std::vector<std::unique_ptr<sorvo::Package>> packages;
        for (int minimum : row.minimums) {
            packages.push_back(std::make_unique<sorvo::Package>());
            packages.back()->SetMinTimePerFrame(minimum);
            engine->Load(*packages.back());
        }
        // C is hidden under A.
        world.Run({Push("C"), Push("A", true), Push("B")});
        // Drops what the pushes wrote, so that only the tick's calls are compared.
        world.journal.Take();
        world.stack.Tick(row.ms);
        Lines expected;
        // The steps are the outer loop: each page gets the first step before any page gets the
        // second, which keeps pages level with each other in time.
        for (unsigned int step : row.steps)
            for (const char* page : {"A", "B"})
                expected.push_back(std::string(page) + ".Tick(" + std::to_string(step) + ")");
        // These two come once per tick with the whole time, after the sub-steps and one after the
        // other over the pages. They come even for 0 ms, when there is no step.
        for (const char* call : {"NotifyTick", "TickMouseCursor"})
            for (const char* page : {"A", "B"})
                expected.push_back(std::string(page) + "." + call + "(" + std::to_string(row.ms) + ")");
        EXPECT_EQ(world.journal.Take(), expected) << row.what;
    }
}

TEST(MenuPageFrame, APackagesShortestFrameComesFromItsAreas) {
    PageWorld world(false, true);
    sorvo::Package package;
    EXPECT_EQ(package.GetMinTimePerFrame(), -1) << "no areas";
    sorvo::Area& slow = *new sorvo::Area;  // the package frees both
    sorvo::Area& fast = *new sorvo::Area;
    package.AppendArea(&slow);
    // A fresh area has a frame of 100 ms.
    EXPECT_EQ(package.GetMinTimePerFrame(), 100);
    package.AppendArea(&fast);
    // Changed after the area was appended, and the package still answers 33: a package must not
    // keep the value that it saw when the area came in.
    fast.SetTimePerFrame(33);
    EXPECT_EQ(package.GetMinTimePerFrame(), 33);
    // Declared after the package, so it is destroyed first and takes the package out of the engine
    // while the package still exists.
    Engine engine;
    engine.Load(package);
    world.Run(Push("A"));
    world.journal.Take();
    world.stack.Tick(40);
    EXPECT_EQ(world.journal.Take(), (Lines{"A.Tick(32)", "A.Tick(8)", "A.NotifyTick(40)", "A.TickMouseCursor(40)"}));
    // The page's clock adds up the steps, 32 + 8. NotifyTick gets 40 as well but must not add it
    // again, or the clock would show 80.
    EXPECT_EQ(world["A"].GetTime(), 40u);
}

TEST(MenuPageFrame, PagesPushedOrPoppedByATickDoNotDisturbItsWalk) {
    PageWorld world(false, true);
    sorvo::Package package;
    package.SetMinTimePerFrame(33);
    Engine engine;
    engine.Load(package);
    world.Run({Push("A"), Push("B"), Push("D")});
    // Runs inside A's first Tick, when the walk still has B and D ahead: D, the top page, is
    // popped and C takes its place.
    world["A"].onFirstTick = [&world] {
        world.Run(Pop());
        world.Run(Push("C"));
    };
    world.journal.Take();
    // Two steps of 32 ms. C is on the stack before the second one and still gets no call, so the
    // pages to tick are settled once for the whole tick and not once per step.
    world.stack.Tick(64);
    EXPECT_EQ(world.journal.Take(),
              (Lines{"A.Tick(32)", "D.Exit", "B.UnOverlapped(D)", "A.UnOverlapped(D)", "B.Overlapped(C)",
                     "A.Overlapped(C)", "C.Enter", "B.Tick(32)", "A.Tick(32)", "B.Tick(32)", "A.NotifyTick(64)",
                     "B.NotifyTick(64)", "A.TickMouseCursor(64)", "B.TickMouseCursor(64)"}))
        << "D went and is skipped; C came and waits for the next frame";
    // C now takes part from the start, and 1 ms is shorter than the step, so it goes as a whole.
    world.stack.Tick(1);
    EXPECT_EQ(world.journal.Take(),
              (Lines{"A.Tick(1)", "B.Tick(1)", "C.Tick(1)", "A.NotifyTick(1)", "B.NotifyTick(1)", "C.NotifyTick(1)",
                     "A.TickMouseCursor(1)", "B.TickMouseCursor(1)", "C.TickMouseCursor(1)"}));
}

TEST(MenuPageFrame, PagesDrawInOrderWithTheirPackagesDisplayAndThePointersOnTop) {
    PageWorld world(false, true);
    // The render belongs to the singleton from here on and is freed by DeleteSingleton below.
    menutest::JournalRender* render = new menutest::JournalRender(world.journal);
    sorvo::Render::CreateSingleton(render);
    sorvo::DisplayStack::CreateSingleton(new sorvo::DisplayStack);
    sorvo::Package full, inset;
    // The full package keeps the defaults, 640x480 at 0,0, so the journal shows which package a
    // page is drawn with.
    inset.SetDisplaySize(320, 240);
    inset.SetDisplayOffset(100, 50);
    // The pages are the world's: the packages hand them back before they go.
    full.AppendArea(&world["A"]);
    inset.AppendArea(&world["B"]);
    inset.AppendArea(&world["C"]);
    for (const auto& name : {"A", "B", "C"}) world[name].SetStaticBox(sorvo::Rect2D<short>(-1000, 1000, -1000, 1000));

    // A frame is begun and ended even with nothing to draw.
    world.stack.Draw();
    EXPECT_EQ(world.journal.Take(), (Lines{"Render.BeginRendering(1)", "Render.EndRendering"})) << "an empty stack";

    world.Run({Push("A"), Push("B", true), Push("C")});
    // Controller 0 is active from the start, and 2 is left inactive with its pointer on. It gets
    // no move either, so its pointer stays at (-1,-1).
    world.stack.SetActiveController(InputType(1), true);
    for (unsigned int c : {0u, 1u, 2u}) world.stack.EnableControllerPointer(InputType(c), true);
    world.stack.MouseMove(MouseInput(InputType(0), 1, Vector2D<short>(10, 20)));
    world.stack.MouseMove(MouseInput(InputType(1), 1, Vector2D<short>(30, 40)));
    // Leaves masks and last modes as an earlier frame might, to show that Draw resets them itself.
    sorvo::DisplayStack* display = sorvo::DisplayStack::S();
    display->SetMaskMode(sorvo::MASKMODE_SETMASK);
    display->SetLastBlendingMode(sorvo::BLENDING_ADD, true);
    display->SetLastAddressingMode(sorvo::ADDRESSING_CLAMP, sorvo::ADDRESSING_CLAMP);
    world.journal.Take();

    // B was pushed as top-level, so drawing starts there and goes up to C. The pointers come last,
    // drawn by the top page with its package's size but without the offset, since pointer
    // positions are not shifted by it.
    world.stack.Draw();
    EXPECT_EQ(world.journal.Take(),
              (Lines{"Render.BeginRendering(1)", "Render.BeginPageRendering 320x240+100,50", "B.Draw",
                     "Render.EndPageRendering", "Render.BeginPageRendering 320x240+100,50", "C.Draw",
                     "Render.EndPageRendering", "Render.BeginPageRendering 320x240+0,0", "C.DrawMouseCursor(10,20)",
                     "C.DrawMouseCursor(30,40)", "C.DrawMouseCursor(-1,-1)", "Render.EndPageRendering",
                     "Render.EndRendering"}))
        << "A is hidden; controller 2's pointer is drawn though the controller is not active";
    EXPECT_EQ(display->GetMaskMode(), sorvo::MASKMODE_NOMASK) << "masks cleared for the frame";
    EXPECT_EQ(display->GetLastBlendingMode(), -1);
    EXPECT_EQ(display->GetLastAddressingModeU(), -1);

    // Takes off C and B, which uncovers A.
    world.Run(Pop());
    world.Run(Pop());
    world.journal.Take();
    world.stack.Draw();
    // The same pointers now belong to A, and the area they are drawn in has followed to A's
    // package size.
    EXPECT_EQ(
        world.journal.Take(),
        (Lines{"Render.BeginRendering(1)", "Render.BeginPageRendering 640x480+0,0", "A.Draw", "Render.EndPageRendering",
               "Render.BeginPageRendering 640x480+0,0", "A.DrawMouseCursor(10,20)", "A.DrawMouseCursor(30,40)",
               "A.DrawMouseCursor(-1,-1)", "Render.EndPageRendering", "Render.EndRendering"}));
    // Both go while the world still exists, as the render was built on its journal.
    sorvo::DisplayStack::DeleteSingleton();
    sorvo::Render::DeleteSingleton();
    // A package frees the areas it still holds, and these pages are the world's, so they have to
    // be out before the packages are destroyed.
    full.RemoveArea(&world["A"]);
    for (const char* name : {"B", "C"}) inset.RemoveArea(&world[name]);
}

}  // namespace
