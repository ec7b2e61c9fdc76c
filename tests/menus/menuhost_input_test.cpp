// The menu host's input: the cursor laid onto the 4:3 page in the middle of the 16:9 screen,
// clicks at (0, 0) while input is off or the cursor hidden, the A button's press, release and
// hold, and the auto-repeat that list-box arrows arm; then the user data and the frame time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/peripheral.h"
#include "menu_engine/core/pagestack.h"
#include "menus/rendertotex.h"
#include "menus/sorvomanager.h"
#include "render/cursor.h"
#include "tests/support/menu_host.h"

namespace {

using SorvoCorvane::SorvoManager;

constexpr int kButtonA = 7;

void SetA(bool pressed, bool down, bool released) {
    std::memset(&gaInput[0], 0, sizeof gaInput[0]);
    gaInput[0].m_aucPressed[kButtonA] = pressed;
    gaInput[0].m_aucDown[kButtonA] = down;
    gaInput[0].m_aucReleased[kButtonA] = released;
}

class HostInput : public ::testing::Test {
protected:
    void SetUp() override {
        SetA(false, false, false);
        CCursor::m_fAlpha = 1.0f;
        CCursor::m_oCenter = MTH_CPoint3(320.0f, 240.0f, 0.0f);
        sorvo::Page& page = hw.world.AddPage("PAGE");
        hw.world.AddElement(page, "B", {0, 639, 0, 479});
        hw.host->PushPage(&page, false, 0);
        hw.world.trace.Take();
    }
    void TearDown() override {
        SetA(false, false, false);
        CCursor::m_fAlpha = 0.0f;
    }
    // The lines of element B's widget in the frame.
    std::vector<std::string> Frame(unsigned int ms = 16) {
        hw.host->UpdateInput(ms);
        std::vector<std::string> lines;
        for (const std::string& line : hw.world.trace.Take())
            if (line.rfind("B.Mouse", 0) == 0 && line.rfind("B.MouseMove", 0) != 0 && line.rfind("B.MouseEnter", 0) != 0)
                lines.push_back(line);
        return lines;
    }

    menutest::HostWorld hw;
};

TEST(HostPointer, TheScreenFrom80To560IsThePageFrom0To640) {
    const struct {
        float x;
        short page;
    } cases[] = {{0.0f, -106}, {80.0f, 0}, {320.0f, 319}, {560.0f, 639}, {640.0f, 746}};
    for (const auto& c : cases) EXPECT_EQ(SorvoManager::sMapPointerX(c.x), c.page) << c.x;
}

TEST_F(HostInput, ThePageGetsTheMappedPointerOnlyWithInputOnAndTheCursorShown) {
    const struct {
        bool input;
        float alpha;
        short x, y;
    } cases[] = {{true, 1.0f, 319, 200}, {true, 0.5f, 319, 200}, {true, 0.49f, 0, 0}, {false, 1.0f, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.input) + " " + std::to_string(c.alpha));
        hw.host->EnableInput(c.input);
        CCursor::m_fAlpha = c.alpha;
        CCursor::m_oCenter = MTH_CPoint3(320.0f, 200.0f, 0.0f);
        hw.host->UpdateInput(16);
        const sorvo::Vector2D<short> at = hw.Stack().GetMousePosition(0);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
}

// Kept as the host's owner has it: with input off, presses still reach the page, at (0, 0).
TEST_F(HostInput, WithInputOffAPressStillClicksAtTheCorner) {
    hw.host->EnableInput(false);
    SetA(true, true, false);
    EXPECT_EQ(Frame(), std::vector<std::string>{"B.MouseDown 0,0"});
}

TEST_F(HostInput, APressReleaseAndHoldReachThePageOnceEach) {
    CCursor::m_oCenter = MTH_CPoint3(320.0f, 100.0f, 0.0f);
    SetA(true, true, false);
    EXPECT_EQ(Frame(), std::vector<std::string>{"B.MouseDown 319,100"});
    EXPECT_TRUE(hw.host->m_bButtonDown);
    SetA(false, true, false);
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(Frame(20).empty());
    EXPECT_EQ(hw.host->m_uiButtonTime, 36u);
    SetA(false, false, true);
    EXPECT_EQ(Frame(), std::vector<std::string>{"B.MouseUp 319,100"});
    EXPECT_FALSE(hw.host->m_bButtonDown);
    // A release that the input controller missed: the button is up while the host holds it down.
    SetA(true, true, false);
    Frame();
    SetA(false, false, false);
    EXPECT_EQ(Frame(), std::vector<std::string>{"B.MouseUp 319,100"});
    EXPECT_TRUE(Frame().empty());
}

// 400 ms over ten items: the interval shrinks by 8 ms a frame while it is at least 40 and then
// stays at 32; a repeat (release, press) fires when the time since the last one reaches it.
TEST_F(HostInput, AHeldRepeatShrinksItsIntervalTo32AndFiresWhenItIsReached) {
    SetA(true, true, false);
    Frame();
    sorvo::Focusable& target = *sorvo::cast<sorvo::Focusable>(hw.world.pages[0]->GetElement(0));
    hw.host->ArmRepeat(&target, 400, 40, 8);
    SetA(false, true, false);
    std::vector<unsigned int> intervals;
    std::vector<int> fired;
    for (int frame = 1; frame <= 50; ++frame) {
        const std::vector<std::string> lines = Frame(16);
        intervals.push_back(hw.host->uiGetRepeatInterval());
        if (!lines.empty()) {
            EXPECT_EQ(lines, (std::vector<std::string>{"B.MouseUp 319,240", "B.MouseDown 319,240"})) << frame;
            fired.push_back(frame);
        }
    }
    for (int frame = 1; frame <= 45; ++frame) EXPECT_EQ(intervals[frame - 1], 400u - 8u * frame) << frame;
    for (int frame = 46; frame <= 50; ++frame) EXPECT_EQ(intervals[frame - 1], 32u) << frame;
    EXPECT_EQ(fired, (std::vector<int>{17, 28, 36, 41, 44, 46, 48, 50}));
}

TEST_F(HostInput, ANewPressDisarmsTheRepeat) {
    SetA(true, true, false);
    Frame();
    hw.host->ArmRepeat(sorvo::cast<sorvo::Focusable>(hw.world.pages[0]->GetElement(0)), 400, 40, 8);
    // A second arming while one is armed changes nothing.
    hw.host->ArmRepeat(nullptr, 100, 10, 1);
    EXPECT_EQ(hw.host->uiGetRepeatInterval(), 400u);
    // A press whose release the input controller missed (the element still holds the first).
    SetA(true, true, false);
    Frame();
    EXPECT_TRUE(hw.host->m_bButtonDown);
    EXPECT_FALSE(hw.host->bIsRepeatArmed());
    EXPECT_EQ(hw.host->m_poRepeatTarget, nullptr);
    EXPECT_EQ(hw.host->uiGetRepeatInterval(), 0u);
    SetA(false, true, false);
    for (int frame = 0; frame < 40; ++frame) EXPECT_TRUE(Frame().empty());
}

// ---- User data -----------------------------------------------------------------------------------

std::vector<std::string> Keys(const SorvoManager& host) {
    std::vector<std::string> keys;
    for (const auto& entry : host.roGetUserData()) keys.emplace_back(entry.first.c_str());
    return keys;
}

sorvo::Variant Int(int i) {
    sorvo::Variant v;
    v.SetInt32(i);
    return v;
}

TEST(HostUserData, KeysOrderByTheirBytesThenShorterFirst) {
    menutest::HostWorld hw;
    for (const char* key : {"b", "abc", "ab", "\xE9t\xE9", "a", "LoadProfileName", "CalendarDate"})
        hw.host->SetUserData(key, Int(1));
    EXPECT_EQ(Keys(*hw.host),
              (std::vector<std::string>{"CalendarDate", "LoadProfileName", "a", "ab", "abc", "b", "\xE9t\xE9"}));
}

TEST(HostUserData, ReplacingKeepsOneEntryAndATakenValueIsGone) {
    menutest::HostWorld hw;
    hw.host->SetUserData("DeleteProfileName", Int(1));
    hw.host->SetUserData("DeleteProfileName", Int(2));
    EXPECT_EQ(hw.host->roGetUserData().size(), 1u);
    sorvo::Variant v = Int(7);
    EXPECT_FALSE(hw.host->GetUserData("Other", v, false));
    EXPECT_EQ(v.GetInt32(), 7);
    EXPECT_TRUE(hw.host->GetUserData("DeleteProfileName", v, false));
    EXPECT_EQ(v.GetInt32(), 2);
    v = Int(0);
    EXPECT_TRUE(hw.host->GetUserData("DeleteProfileName", v, true));
    EXPECT_EQ(v.GetInt32(), 2);
    EXPECT_FALSE(hw.host->GetUserData("DeleteProfileName", v, true));
    EXPECT_EQ(v.GetInt32(), 2);
    EXPECT_TRUE(hw.host->roGetUserData().empty());
}

// ---- Frame time and the off-screen pass's callbacks ------------------------------------------------

TEST(HostFrame, TheFrameTimeReachesThePagesInWholeMilliseconds) {
    const struct {
        float seconds;
        unsigned int ms;
    } cases[] = {{0.0165f, 16}, {0.0005f, 0}, {0.1f, 100}, {0.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(CRenderToTexMgr::uiFrameMs(c.seconds), c.ms) << c.seconds;
}

std::string g_calls;

TEST(HostFrame, TheSixthCallbackIsIgnoredAndInitEmptiesTheList) {
    CRenderToTexMgr::Init();
    const CRenderToTexMgr::TRenderFunc saved = CRenderToTexMgr::m_pfSceneOffscreen;
    CRenderToTexMgr::SetSceneOffscreenFunc(nullptr);
    CRenderToTexMgr::TRenderFunc funcs[] = {[] { g_calls += "1"; }, [] { g_calls += "2"; }, [] { g_calls += "3"; },
                                            [] { g_calls += "4"; }, [] { g_calls += "5"; }, [] { g_calls += "6"; }};
    for (auto f : funcs) CRenderToTexMgr::AddRenderToTexFunc(f);
    g_calls.clear();
    CRenderToTexMgr::Render();
    EXPECT_EQ(g_calls, "12345");
    CRenderToTexMgr::Init();
    g_calls.clear();
    CRenderToTexMgr::Render();
    EXPECT_EQ(g_calls, "");
    CRenderToTexMgr::SetSceneOffscreenFunc(saved);
}

}  // namespace
