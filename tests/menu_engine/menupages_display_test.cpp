// The display stack: mask depths and modes, colours, labels and materials per level, and what
// happens at the ends of its 10 levels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/displaystack.h"
#include "menu_engine/document/package.h"
#include "tests/support/menu_heap.h"

namespace {

using sorvo::DisplayStack;
using sorvo::MaskMode;
using sorvo::ScreenColor;

// One step on the masks and the state after it.
struct MaskStep {
    std::function<void(DisplayStack&)> act;
    MaskMode mode;
    // The three depths that a level keeps. maskZ is where a mask is drawn, useZ where masked
    // content is drawn, and zStep how far a mask set on this level lies in front of useZ: 1.0 -
    // 0.01 = 0.99 on the first level.
    float maskZ;
    float useZ;
    float zStep;
    // The depth in force for the current mode: maskZ under NOMASK and SETMASK, useZ under both use
    // modes. That is why going from SET to USE moves it from 0.99 back to 1.0 while maskZ stays
    // put.
    float z;  // GetZ
    // Whether this step alone set the mark, since the loop takes it off before each step.
    bool dirty;
};

// Captures the mode by value, because the returned function is kept in the table and called long
// after Set has returned.
std::function<void(DisplayStack&)> Set(MaskMode mode) {
    return [mode](DisplayStack& d) { d.SetMaskMode(mode); };
}
void PushMask(DisplayStack& d) { d.PushMaskMode(); }
void PopMask(DisplayStack& d) { d.PopMaskMode(); }

TEST(MenuDisplayStack, MasksLieOneStepNearerThanWhatTheyMask) {
    using namespace sorvo;
    const MaskMode NO = MASKMODE_NOMASK, SET = MASKMODE_SETMASK, USE = MASKMODE_USEMASK,
                   INV = MASKMODE_USEMASK_INVERTED;
    struct Row {
        const char* what;
        std::vector<MaskStep> steps;
    };
    // Each row starts from ClearMasks with the dirty mark taken off, as after the renderer applied it.
    const std::vector<Row> rows = {
        {"a mask cannot be used before one is set",
         {{Set(USE), NO, 1.0f, 1.0f, 0.01f, 1.0f, false}, {Set(INV), NO, 1.0f, 1.0f, 0.01f, 1.0f, false}}},
        {"setting a mask from 1.0, then using it",
         {{Set(SET), SET, 0.99f, 1.0f, 0.01f, 0.99f, true},
          {Set(USE), USE, 0.99f, 1.0f, 0.01f, 1.0f, true},
          {Set(INV), INV, 0.99f, 1.0f, 0.01f, 1.0f, true},
          {Set(NO), NO, 0.99f, 1.0f, 0.01f, 0.99f, true}}},
        {"the current mode again changes nothing", {{Set(NO), NO, 1.0f, 1.0f, 0.01f, 1.0f, false}}},
        {"a mask set inside a used mask lies between it and what it masks",
         {{Set(SET), SET, 0.99f, 1.0f, 0.01f, 0.99f, true},
          {Set(USE), USE, 0.99f, 1.0f, 0.01f, 1.0f, true},
          {PushMask, USE, 1.0f, 1.0f, 0.0001f, 1.0f, true},
          {Set(SET), SET, 0.9999f, 1.0f, 0.0001f, 0.9999f, true},
          {Set(USE), USE, 0.9999f, 1.0f, 0.0001f, 1.0f, true},
          {PopMask, USE, 0.99f, 0.9999f, 0.01f, 0.9999f, true}}},
    };
    for (const Row& row : rows) {
        DisplayStack display;
        // Gives each row the same start: no mask, both depths at 1.0 and a step of 0.01.
        display.ClearMasks();
        display.SetMaskModeDirty(false);
        int index = 0;
        for (const MaskStep& step : row.steps) {
            const std::string where = std::string(row.what) + ", step " + std::to_string(index++);
            // Without this, one step's mark would still stand at the next, and a step that should
            // leave the state alone, such as USE without a mask, could not be told from one that
            // changes it.
            display.SetMaskModeDirty(false);
            step.act(display);
            EXPECT_EQ(display.GetMaskMode(), step.mode) << where;
            // Compared as floats with a small tolerance, because a depth got by subtracting a step
            // need not have the same bits as the literal 0.99f or 0.9999f.
            EXPECT_FLOAT_EQ(display.GetMaskZ(), step.maskZ) << where;
            // A pop does not always put useZ back. In the last row the inner mask lay at 0.9999,
            // and after the pop the outer level goes on at that depth instead of 1.0.
            EXPECT_FLOAT_EQ(display.GetUseZ(), step.useZ) << where;
            EXPECT_FLOAT_EQ(display.GetZStep(), step.zStep) << where;
            EXPECT_FLOAT_EQ(display.GetZ(), step.z) << where;
            EXPECT_EQ(display.IsMaskModeDirty(), step.dirty) << where;
        }
    }
}

TEST(MenuDisplayStack, APushThenAPopRestoresTheDepthsInEveryMode) {
    using namespace sorvo;
    // The modes set before the push, in order. Both use modes come after a SETMASK, because they
    // are refused while no mask has been set.
    const std::vector<std::vector<MaskMode>> ways = {
        {},
        {MASKMODE_SETMASK},
        {MASKMODE_SETMASK, MASKMODE_USEMASK},
        {MASKMODE_SETMASK, MASKMODE_USEMASK_INVERTED},
    };
    for (const auto& way : ways) {
        DisplayStack display;
        for (MaskMode mode : way) display.SetMaskMode(mode);
        const MaskMode mode = display.GetMaskMode();
        const float maskZ = display.GetMaskZ(), useZ = display.GetUseZ(), zStep = display.GetZStep();
        // Nothing is set between this push and its pop, so useZ must come back as well. With an
        // inner mask it would end at that mask's depth, as the last row of the table above shows.
        display.PushMaskMode();
        EXPECT_EQ(display.GetMaskLevel(), 1);
        EXPECT_EQ(display.GetMaskMode(), mode) << "the new level starts in the same mode";
        // The mode before the current one is not inherited: even when the outer level went from
        // SETMASK to USEMASK, the new level reports NOMASK here.
        EXPECT_EQ(display.GetPreviousMaskMode(), MASKMODE_NOMASK);
        // The push marks the masks dirty too, so the mark is taken off for the check below to
        // speak of the pop alone.
        display.SetMaskModeDirty(false);
        display.PopMaskMode();
        // Expected although the mode is the same before and after the pop: going back a level is
        // itself a change that has to be applied again.
        EXPECT_TRUE(display.IsMaskModeDirty());
        EXPECT_EQ(display.GetMaskLevel(), 0);
        EXPECT_EQ(display.GetMaskMode(), mode) << way.size();
        EXPECT_FLOAT_EQ(display.GetMaskZ(), maskZ) << way.size();
        EXPECT_FLOAT_EQ(display.GetUseZ(), useZ) << way.size();
        EXPECT_FLOAT_EQ(display.GetZStep(), zStep) << way.size();
    }
}

TEST(MenuDisplayStack, ColoursModulateOnTheirOwnLevel) {
    DisplayStack display;
    EXPECT_EQ(display.GetColor().GetValue(), 0xFFFFFFFFu) << "opaque white";
    const ScreenColor outer(0xFF3264C8u);  // alpha 255, blue 50, green 100, red 200
    display.SetColor(outer);
    display.PushColor();
    EXPECT_EQ(display.GetColor(), outer) << "the new level starts as a copy";
    // Alpha 128, blue 255, green 0, red 128. Alpha gives 255 x 128 / 255 = 128 (0x80), blue keeps
    // its 50 (0x32) and green drops to 0.
    display.ModulateColor(ScreenColor(0x80FF0080u));
    // Each component times the other's, divided by 255 and cut: red 200 x 128 / 255 = 100.39.
    EXPECT_EQ(display.GetColor().GetValue(), 0x80320064u);
    // Shows that the divisor is 255 and not 256: 100 x 255 / 255 is 100 again, while 100 x 255 /
    // 256 would be cut to 99 and the colour would darken with each level.
    display.ModulateColor(ScreenColor(0xFFFFFFFFu));
    EXPECT_EQ(display.GetColor().GetValue(), 0x80320064u) << "white changes nothing";
    display.PopColor();
    EXPECT_EQ(display.GetColor(), outer);
}

TEST(MenuDisplayStack, LabelsAndMaterialsKeepTheOuterLevel) {
    // Declared first so that it is destroyed last, after the strings made below it.
    MenuTestHeap heap;
    DisplayStack display;
    const sorvo::BasicString<unsigned short> title(3, 'T'), inner(2, 'I');
    auto* info = reinterpret_cast<sorvo::TextDrawInfo*>(&display);  // only compared
    display.SetLabel(&title, info);
    display.PushLabel();
    // Starts as the outer info and not as null, so that the null found below proves that GetLabel
    // wrote it.
    sorvo::TextDrawInfo* got = info;
    EXPECT_EQ(display.GetLabel(got), &title) << "the new level shows the same text";
    EXPECT_EQ(got, nullptr) << "without the outer text's layout";
    // The info is refused together with the null text: a level does not pair the inherited text
    // with a layout that was meant for another.
    display.SetLabel(nullptr, info);
    EXPECT_EQ(display.GetLabel(got), &title) << "a null text replaces nothing";
    EXPECT_EQ(got, nullptr);
    display.SetLabel(&inner, nullptr);
    EXPECT_EQ(display.GetLabel(), &inner);
    // The outer level gets back its text and its info together, although the inner level showed
    // the same text without info at first.
    display.PopLabel();
    EXPECT_EQ(display.GetLabel(got), &title);
    EXPECT_EQ(got, info);

    sorvo::Material first, second;
    EXPECT_EQ(display.GetMaterial(), nullptr);
    display.SetMaterial(&first);
    display.PushMaterial();
    EXPECT_EQ(display.GetMaterial(), &first);
    // The inner level goes on with the material it copied from the outer one, so a caller may pass
    // null without checking first.
    display.SetMaterial(nullptr);
    EXPECT_EQ(display.GetMaterial(), &first) << "a null material replaces nothing";
    display.SetMaterial(&second);
    display.PopMaterial();
    EXPECT_EQ(display.GetMaterial(), &first);
}

TEST(MenuDisplayStack, InitializeResetsTheCurrentLevelAndTheLastModes) {
    MenuTestHeap heap;
    DisplayStack display;
    EXPECT_EQ(display.GetDisplayWidth(), 640);
    EXPECT_EQ(display.GetDisplayHeight(), 480);
    EXPECT_FALSE(display.IsTransparentObjectRenderingEnable());
    const sorvo::BasicString<unsigned short> text(1, 'x');
    sorvo::Material material;
    display.SetLabel(&text, nullptr);
    display.SetMaterial(&material);
    display.SetColor(ScreenColor(0x11223344u));
    // Puts the mask depth at 0.99, so that the 1.0 expected after Initialize shows a real reset.
    display.SetMaskMode(sorvo::MASKMODE_SETMASK);
    display.SetLastBlendingMode(sorvo::BLENDING_ADD, true);
    display.SetLastAddressingMode(sorvo::ADDRESSING_CLAMP, sorvo::ADDRESSING_MIRROR);
    // SetMaskMode above left the mark on. It is taken off so that the mark found later can only
    // come from Initialize.
    display.SetMaskModeDirty(false);
    display.Initialize();
    EXPECT_EQ(display.GetLabel(), nullptr);
    EXPECT_EQ(display.GetMaterial(), nullptr);
    EXPECT_EQ(display.GetColor().GetValue(), 0xFFFFFFFFu);
    EXPECT_EQ(display.GetMaskMode(), sorvo::MASKMODE_NOMASK);
    EXPECT_FLOAT_EQ(display.GetMaskZ(), 1.0f);
    EXPECT_TRUE(display.IsMaskModeDirty());
    // -1 stands for no last mode. The stored BLENDING_ADD and the two addressing modes must be
    // gone, or a later comparison with them would find a mode in force that Initialize had
    // dropped.
    EXPECT_EQ(display.GetLastBlendingMode(), -1);
    EXPECT_FALSE(display.GetLastBlendingFlag());
    EXPECT_EQ(display.GetLastAddressingModeU(), -1);
    EXPECT_EQ(display.GetLastAddressingModeV(), -1);
}

// At file scope because the sink is a plain function and has nowhere else to keep its text. Each
// use has to clear it first.
std::string s_notices;
// Appends instead of replacing, so that a notice given twice shows up as two lines.
void KeepNotice(const char* line) { s_notices += line; }

TEST(MenuDisplayStack, PushesBeyondTenLevelsShareTheTopAndPopsAtTheFirstAreIgnored) {
    MenuTestHeap heap;
    // Puts the four stacks behind the same calls, so that one loop can test them. The member
    // function pointers take the display as their first argument: push(display) runs, for
    // instance, display.PushLabel().
    struct Stack {
        const char* name;
        std::function<void(DisplayStack&)> push, pop;
        std::function<int(const DisplayStack&)> level;
        // Marks the current level with the number; reads the mark back.
        std::function<void(DisplayStack&, int)> mark;
        std::function<int(const DisplayStack&)> read;
    };
    // Static, so that the lambdas below can use the arrays without capturing them. The marks run
    // from 1 to 10, which 12 elements hold.
    static sorvo::BasicString<unsigned short> texts[12];
    static sorvo::Material materials[12];
    const Stack stacks[] = {
        {"labels", &DisplayStack::PushLabel, &DisplayStack::PopLabel, &DisplayStack::GetLabelLevel,
         [](DisplayStack& d, int i) { d.SetLabel(&texts[i], nullptr); },
         [](const DisplayStack& d) { return static_cast<int>(d.GetLabel() - texts); }},
        {"materials", &DisplayStack::PushMaterial, &DisplayStack::PopMaterial, &DisplayStack::GetMaterialLevel,
         [](DisplayStack& d, int i) { d.SetMaterial(&materials[i]); },
         [](const DisplayStack& d) { return static_cast<int>(d.GetMaterial() - materials); }},
        {"colours", &DisplayStack::PushColor, &DisplayStack::PopColor, &DisplayStack::GetColorLevel,
         [](DisplayStack& d, int i) { d.SetColor(ScreenColor(static_cast<unsigned int>(i))); },
         [](const DisplayStack& d) { return static_cast<int>(d.GetColor().GetValue()); }},
        {"masks", &DisplayStack::PushMaskMode, &DisplayStack::PopMaskMode, &DisplayStack::GetMaskLevel,
         [](DisplayStack& d, int i) {
             // A use mode is accepted only once a mask is set, so SETMASK has to come first on
             // every level. Odd marks then read back as 1 and even ones as 0: the first level,
             // marked 1, reads 1, and the tenth, marked 10, reads 0.
             d.SetMaskMode(sorvo::MASKMODE_SETMASK);
             d.SetMaskMode(i % 2 ? sorvo::MASKMODE_USEMASK : sorvo::MASKMODE_USEMASK_INVERTED);
         },
         [](const DisplayStack& d) { return d.GetMaskMode() == sorvo::MASKMODE_USEMASK ? 1 : 0; }},
    };
    for (const Stack& stack : stacks) {
        s_notices.clear();
        ERR_SetNoticeSink(KeepNotice);
        DisplayStack display;
        // Marks the first level, which exists without a push. For labels and materials this must
        // come before the first read, which measures the distance from the start of the array.
        stack.mark(display, 1);
        const int first = stack.read(display);
        // Nine pushes on top of the first level, numbered 1 to 9 and marked 2 to 10, fill the
        // stack exactly.
        for (int i = 1; i < DisplayStack::LEVELS; ++i) {
            stack.push(display);
            stack.mark(display, i + 1);
        }
        EXPECT_EQ(stack.level(display), 9) << stack.name;
        const int top = stack.read(display);
        // The tenth level is still allowed, so filling the stack must give no notice.
        EXPECT_EQ(s_notices, "") << stack.name;
        stack.push(display);  // the 11th level
        stack.push(display);
        EXPECT_EQ(stack.level(display), 9) << stack.name;
        // The refused pushes leave the top level as it was, so what is drawn deeper goes on with
        // the tenth level's values.
        EXPECT_EQ(stack.read(display), top) << stack.name;
        EXPECT_NE(s_notices.find(std::string("display stack's ") + stack.name + " nest deeper than 10 levels"),
                  std::string::npos)
            << s_notices;
        // The first line break is also the last character, so two refused pushes gave one line. An
        // empty text would pass as well, as npos equals 0 - 1, but then the check above has failed
        // already.
        EXPECT_EQ(s_notices.find('\n'), s_notices.size() - 1) << "reported once: " << s_notices;
        // Each refused push is still matched by a pop from its caller. If these two pops lowered
        // the level, the outer callers would lose their own levels too early.
        stack.pop(display);
        stack.pop(display);
        EXPECT_EQ(stack.level(display), 9) << stack.name << ": the pops of the refused pushes are absorbed";
        // Nine pops undo the nine accepted pushes, from level 9 down to 0.
        for (int i = 1; i < DisplayStack::LEVELS; ++i) stack.pop(display);
        EXPECT_EQ(stack.level(display), 0) << stack.name;
        EXPECT_EQ(stack.read(display), first) << stack.name;
        s_notices.clear();
        stack.pop(display);
        stack.pop(display);
        EXPECT_EQ(stack.level(display), 0) << stack.name;
        EXPECT_EQ(stack.read(display), first) << stack.name;
        // Compared with the whole text, so two pops at the first level must give exactly one line.
        EXPECT_EQ(s_notices, std::string("Menu engine: a pop of the display stack's ") + stack.name +
                                 " at the first level is ignored\n");
        // Takes the sink off so that later tests do not write into s_notices.
        ERR_SetNoticeSink(nullptr);
    }
}

}  // namespace
