// The in-workout menu on a menu host over a package made by the package writer: pages shown by
// number (pushed, the virtual screen hidden but for the tutorial, numbers of no page), hidden
// again with a sweep, a package missing at the start loaded at the next page, and the new
// exercise's text kept as a copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "menu_engine/core/memory.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/page.h"
#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "tests/support/menu_disc_host.h"
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "render/cursor.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/kpad.h"
#include "sdk/wpad/wpad_host.h"
#include "vision/tracker_script.h"
#include "vision/vscreen.h"
#include "vision/vscreenfx.h"

namespace {

using SorvoCorvane::SorvoManager;
using SorvoCorvane::SorvoPackageLoader;

// "InGame" with three of the pages; the options page is missing.
std::string InGame() {
    menuwriter::PackageWriter writer("InGame");
    const uint32_t self = writer.Id("InGame");
    const char* const pages[] = {"FQ_INIT_WO", "RESULTS_PERFORMANCE", "TUTORIAL"};
    for (const char* page : pages) writer.AddArea(page, "Page");
    writer.SetGenericTable("InGame");
    for (const char* page : pages) writer.AddGenericObject(page, {{self, writer.Id(page)}, "Page"});
    return menutest::PackageBytes(writer);
}

class InGameMenu : public menutest::DiscHostTest {
protected:
    // The package on the disc (unless one was written already), the engine and the host over
    // it, then Init. A host without its loader at Init cannot load the package then.
    void Start(bool withPackage, bool loaderAtInit = true) {
        if (withPackage) WritePackage(InGame());
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        ERR_SetNoticeSink([](const char*) {});
        MakeHost(loaderAtInit ? CMenuInGame::BASE_PATH : nullptr);
        CMenuInGame::Init(ToolMenuEngine::kiEngineBlock);
        CMenuInGame::HostSetScript(nullptr);
    }
    void AddLoader() { host->m_poPackageLoader = new SorvoPackageLoader(engine.Engine(), CMenuInGame::BASE_PATH); }
    void WritePackage(const std::string& bytes) { disc.Write("data/menus/common/InGame.mgb", bytes); }
    void TearDown() override {
        StopHost();
        CMenuInGame::m_poPackage = nullptr;
        CMenuInGame::SetNewExerciseWOResults(nullptr);
        ERR_SetNoticeSink(nullptr);
        CGVirtualScreen::m_bBurnInSweeping = false;
    }
    std::vector<unsigned int> StackIds() {
        std::vector<unsigned int> ids;
        sorvo::PageStack& stack = engine.Engine()->GetPageStack();
        for (int i = 0; i < stack.GetNbPages(); ++i) ids.push_back(stack.GetManagedPage(i).poPage->GetId().GetValue());
        return ids;
    }
    static unsigned int IdOf(const char* name) { return sorvo::Id::Hash(name).GetValue(); }

};

TEST_F(InGameMenu, PagesArePushedByTheirNumberAndAllButTheTutorialHideTheVirtualScreen) {
    Start(true);
    ASSERT_NE(CMenuInGame::m_poPackage, nullptr);
    const struct {
        int page;
        const char* pushed;  // null: nothing
        bool hidesScreen;
    } cases[] = {
        {CMenuInGame::TUTORIAL, "TUTORIAL", false},
        {CMenuInGame::RESULTS_PERFORMANCE, "RESULTS_PERFORMANCE", true},
        {CMenuInGame::FQ_INIT_WO, "FQ_INIT_WO", true},
        {3, nullptr, false},
        {16, nullptr, false},
        {CMenuInGame::STARTPAGEINGAME_OPTIONS, nullptr, false},  // not in the package
    };
    for (const auto& c : cases) {
        CVirtualScreenFX::SetCurrentStreakLevel(2.5f);
        CMenuInGame::m_eQState = 0;
        CMenuInGame::m_iFeelQuestionResult = 2;
        CMenuInGame::ShowPage(c.page);
        const std::vector<unsigned int> expected =
            c.pushed ? std::vector<unsigned int>{IdOf(c.pushed)} : std::vector<unsigned int>{};
        EXPECT_EQ(StackIds(), expected) << c.page;
        EXPECT_EQ(CVirtualScreenFX::m_fCurrentStreakLevel, c.hidesScreen ? 0.0f : 2.5f) << c.page;
        EXPECT_EQ(CMenuInGame::m_eQState, 1) << c.page;
        EXPECT_EQ(CMenuInGame::m_iFeelQuestionResult, -1) << c.page;
        if (c.pushed) engine.Engine()->GetPageStack().Pop(true, 0, true);
    }
}

TEST_F(InGameMenu, HidingPopsThePageAndSweepsTheVirtualScreen) {
    Start(true);
    CMenuInGame::ShowPage(CMenuInGame::FQ_INIT_WO);
    ASSERT_EQ(StackIds(), std::vector<unsigned int>{IdOf("FQ_INIT_WO")});
    CGVirtualScreen::m_bBurnInSweeping = false;
    CMenuInGame::HidePage();
    EXPECT_TRUE(StackIds().empty());
    EXPECT_EQ(CMenuInGame::m_eQState, 0);
    EXPECT_TRUE(CGVirtualScreen::m_bBurnInSweeping);
}

TEST_F(InGameMenu, APackageThatFailedToLoadIsTriedAgainAtTheNextPage) {
    Start(true, false);
    ASSERT_EQ(CMenuInGame::m_poPackage, nullptr);
    CMenuInGame::ShowPage(CMenuInGame::RESULTS_PERFORMANCE);
    EXPECT_EQ(CMenuInGame::m_poPackage, nullptr);
    EXPECT_TRUE(StackIds().empty());
    EXPECT_EQ(CMenuInGame::m_eQState, 1);
    AddLoader();
    CMenuInGame::ShowPage(CMenuInGame::RESULTS_PERFORMANCE);
    EXPECT_NE(CMenuInGame::m_poPackage, nullptr);
    EXPECT_EQ(StackIds(), std::vector<unsigned int>{IdOf("RESULTS_PERFORMANCE")});
}

// The demo disc's package: every page of the table is pushed under its name; the options page
// holds its five buttons.
TEST_F(InGameMenu, TheDemoPackageHoldsEveryPage) {
    menuwriter::PackageWriter writer("InGame");
    menuwriter::BuildInGame(writer);
    WritePackage(menutest::PackageBytes(writer));
    Start(false);
    ASSERT_NE(CMenuInGame::m_poPackage, nullptr);
    int pages = 0;
    for (int page = 0; page <= 16; ++page) {
        const char* name = CMenuInGame::szPageName(page);
        CMenuInGame::ShowPage(page);
        if (!name) {
            EXPECT_TRUE(StackIds().empty()) << page;
            continue;
        }
        ++pages;
        EXPECT_EQ(StackIds(), std::vector<unsigned int>{IdOf(name)}) << name;
        CMenuInGame::HidePage();
    }
    EXPECT_EQ(pages, 10);
    CMenuInGame::ShowPage(CMenuInGame::STARTPAGEINGAME_OPTIONS);
    sorvo::Page* options = SorvoManager::poFindPage("STARTPAGEINGAME_OPTIONS");
    ASSERT_NE(options, nullptr);
    for (const char* button : {"BResume", "BNextSong", "BPrevSong", "BTutorial", "BEnd"})
        EXPECT_NE(options->FindElement(sorvo::Id::Hash(button)), nullptr) << button;
}

// The demo package's answers given on its pages: remote 0 at the centre of the button whose
// action carries the answer, A pressed when it is due; the button's action then hands it on.
class InGameAnswers : public InGameMenu {
protected:
    void SetUp() override {
        WPADHostReset();
        VIHostReset();
        OSHostSetFixedStep(true);
        KPADInit();
        KPADEnableDPD(0);
        CCursor::m_fAlpha = 1.0f;
        ERR_SetNoticeSink(nullptr);
        menuwriter::PackageWriter writer("InGame");
        menuwriter::BuildInGame(writer);
        WritePackage(menutest::PackageBytes(writer));
        Start(false);
        // The in-workout menu's own notices (the demo pages' font is not on the test's disc).
        ERR_SetNoticeSink([](const char* text) {
            if (std::strncmp(text, "In-workout", 10) != 0) return;
            HostAllocScope host;  // kept past the blocks
            std::string line = text;
            if (!line.empty() && line.back() == '\n') line.pop_back();
            notices.push_back(line);
        });
        notices.clear();
    }
    void TearDown() override {
        CMenuInGame::HostSetScript(nullptr);
        CMenuInGame::HostAnswerPages(true);
        InGameMenu::TearDown();
        WPADHostReset();
    }
    void Script(const std::string& text) {
        std::string error;
        script = TTrackerScript();
        ASSERT_TRUE(bParseTrackerScript(text, "t", script, error)) << error;
        CMenuInGame::HostSetScript(&script);
    }
    // A frame of the workout at 60 Hz: a retrace, remote 0 read, the cursor where it points, the
    // menu's update. The newest sample.
    KPADStatus Frame() {
        VIWaitForRetrace();
        KPADStatus s{};
        if (KPADRead(0, buf, KPAD_MAX_READ_BUFS) > 0) s = buf[0];
        CCursor::m_oCenter = MTH_CPoint3(320.0f * (1.0f + s.pos.x), 240.0f * (1.0f + s.pos.y), 0.0f);
        CMenuInGame::Update(1.0f / 60.0f);
        return s;
    }
    // Frames until A is newly held (at most n); the frames taken, n + 1 when never.
    int FramesUntilA(int n, KPADStatus& s) {
        for (int i = 1; i <= n; ++i)
            if ((s = Frame()).trig & WPAD_BUTTON_A) return i;
        return n + 1;
    }
    static std::vector<std::string> notices;
    TTrackerScript script;
    KPADStatus buf[KPAD_MAX_READ_BUFS];
};
std::vector<std::string> InGameAnswers::notices;

TEST_F(InGameAnswers, TheDueAnswerIsClickedOnTheButtonThatCarriesIt) {
    // The demo buttons: 200 x 44 at column 220, rows 120 + 60 i of the 640 x 480 page (the results
    // page's one at 412, under its chart) laid over the middle of the 16:9 picture: the pointer's
    // x 0, y from the button's centre.
    auto centreY = [](int top) { return (static_cast<float>(top) + 22.0f) / 240.0f - 1.0f; };
    const struct {
        const char* script;
        int page;
        int top;     // of the button pressed
        int frames;  // until A is held: three frames before the answer is due (the button acts on
                     // the release, two retraces after the press); after 0, once the pointer came
    } cases[] = {
        {"answer feel 2 after 0.5\n", CMenuInGame::FQ_INIT_WO, 240, 28},
        {"answer feel 0\n", CMenuInGame::FQ_FINISH_WO, 120, 118},
        {"answer option 5 after 0\n", CMenuInGame::STARTPAGEINGAME_OPTIONS, 360, 7},
        {"", CMenuInGame::STARTPAGEINGAME_OPTIONS, 120, 118},  // resume by default
        {"answer option 3 after 1\n", CMenuInGame::STARTPAGEINGAME_OPTIONS, 240, 58},
        {"answer option 0 after 1\n", CMenuInGame::RESULTS_PERFORMANCE, 412, 58},
    };
    for (const auto& c : cases) {
        Script(c.script);
        CMenuInGame::Init(ToolMenuEngine::kiEngineBlock);
        CMenuInGame::ShowPage(c.page);
        KPADStatus s{};
        const int frames = FramesUntilA(c.frames + 30, s);
        EXPECT_NEAR(frames, c.frames, 1) << c.script;
        EXPECT_FLOAT_EQ(s.pos.x, 0.0f) << c.script;
        EXPECT_NEAR(s.pos.y, centreY(c.top), 1e-4) << c.script;
        EXPECT_TRUE(Frame().hold & WPAD_BUTTON_A) << "held two retraces";
        EXPECT_FALSE(Frame().hold & WPAD_BUTTON_A);
        // Only the button's action gives the answer.
        EXPECT_EQ(CMenuInGame::m_iSelectedOption, -1) << c.script;
        EXPECT_EQ(CMenuInGame::m_iFeelQuestionResult, -1) << c.script;
        EXPECT_TRUE(notices.empty()) << c.script << (notices.empty() ? "" : notices.front());
        CMenuInGame::HidePage();
    }
}

TEST_F(InGameAnswers, AnAnswerWithoutItsButtonIsReportedOnceAndGivenAsItStands) {
    Script("answer option 7 after 0\nanswer option 7 after 0\nanswer option 0 after 0\n");
    for (int i = 0; i < 2; ++i) {
        CMenuInGame::ShowPage(CMenuInGame::RESULTS_PERFORMANCE);
        Frame();
        EXPECT_EQ(CMenuInGame::m_iSelectedOption, 7);
        CMenuInGame::m_iSelectedOption = -1;
        CMenuInGame::HidePage();
    }
    EXPECT_EQ(notices, std::vector<std::string>{
                           "In-workout page RESULTS_PERFORMANCE has no button giving 7: answered without the page"});
    // The tutorial page has no buttons at all: its default option too.
    CMenuInGame::ShowPage(CMenuInGame::TUTORIAL);
    Frame();
    EXPECT_EQ(CMenuInGame::m_iSelectedOption, 0);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(InGameAnswers, AClickThePageDoesNotTakeGivesTheAnswerASecondLater) {
    Script("answer feel 1 after 0\nanswer feel 2 after 0\n");
    CMenuInGame::ShowPage(CMenuInGame::FQ_INIT_WO);
    KPADStatus s{};
    ASSERT_LE(FramesUntilA(20, s), 20);
    for (int i = 0; i < 58; ++i) Frame();
    EXPECT_EQ(CMenuInGame::m_iFeelQuestionResult, -1);
    Frame(), Frame();
    EXPECT_EQ(CMenuInGame::m_iFeelQuestionResult, 1);
    EXPECT_EQ(notices, std::vector<std::string>{
                           "In-workout page FQ_INIT_WO did not take the click giving 1: answered without the page"});
    // Taken at once the next time: no more notices, and the next answer is the script's next.
    CMenuInGame::m_iFeelQuestionResult = -1;
    CMenuInGame::ShowPage(CMenuInGame::FQ_INIT_WO);
    ASSERT_LE(FramesUntilA(20, s), 20);
    EXPECT_NEAR(s.pos.y, 262.0f / 240.0f - 1.0f, 1e-4);
    CMenuInGame::SetFeelQuestionResult(2);
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(CMenuInGame::m_iFeelQuestionResult, 2);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(InGameAnswers, InAWindowWithoutAScriptThePlayerAnswers) {
    CMenuInGame::HostAnswerPages(false);
    CMenuInGame::ShowPage(CMenuInGame::STARTPAGEINGAME_OPTIONS);
    KPADStatus s{};
    EXPECT_EQ(FramesUntilA(300, s), 301);
    EXPECT_EQ(CMenuInGame::m_iSelectedOption, -1);
}

// A block without room for the engine, its panels and the package: a notice, no engine, and the
// workout's pages still count as shown and hidden, with no allocation failing on the way.
TEST(InGameMenuBlock, ABlockWithoutRoomForThePagesLeavesTheWorkoutWithoutThem) {
    static std::string notices;
    static int errors;
    constexpr int kSmallBlock = 29;
    ToolInitGameMemory();
    const sorvo::AllocFunction savedAlloc = sorvo::g_pfnSorvoAlloc;
    const sorvo::FreeFunction savedFree = sorvo::g_pfnSorvoFree;
    const TErrorCallback savedCallback = gErrorCallback;
    gErrorCallback = [](char*) { ++errors; };
    ERR_SetNoticeSink([](const char* line) { notices += line; });
    const int previous = MemBlockGet();
    if (gpoMB[kSmallBlock]) MemBlockEnd(kSmallBlock, nullptr);
    MEMSys_ForceSuperBlock(1);
    ASSERT_NE(MemBlockInit(kSmallBlock, 0x100000, "SMALL", MEM_POLICY_LIFO, nullptr), 0);
    MEMSys_ForceSuperBlock(-1);

    CMenuInGame::Init(kSmallBlock);
    SorvoManager* host = SorvoManager::GetSingleton();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->poGetEngine(), nullptr);
    EXPECT_EQ(CMenuInGame::m_poPackage, nullptr);
    EXPECT_NE(notices.find("In-workout menu: block 29 has"), std::string::npos) << notices;
    EXPECT_NE(notices.find("the workout goes on without pages"), std::string::npos) << notices;
    EXPECT_EQ(MemBlockGet(), previous);
    CVirtualScreenFX::SetCurrentStreakLevel(2.5f);
    CMenuInGame::ShowPage(CMenuInGame::FQ_INIT_WO);
    EXPECT_EQ(CMenuInGame::m_eQState, 1);
    EXPECT_EQ(CVirtualScreenFX::m_fCurrentStreakLevel, 0.0f);
    CMenuInGame::HidePage();
    EXPECT_EQ(CMenuInGame::m_eQState, 0);
    CMenuInGame::Finish();
    EXPECT_EQ(SorvoManager::GetSingleton(), nullptr);
    EXPECT_EQ(errors, 0);

    CGVirtualScreen::m_bBurnInSweeping = false;
    std::string().swap(notices);
    MemBlockEnd(kSmallBlock, nullptr);
    ERR_SetNoticeSink(nullptr);
    gErrorCallback = savedCallback;
    sorvo::g_pfnSorvoAlloc = savedAlloc;
    sorvo::g_pfnSorvoFree = savedFree;
}

// The workout logic may hand a text it frees right after.
TEST(InGameMenuText, TheNewExercisesTextIsACopy) {
    char* text = new char[4];
    std::strcpy(text, "XXX");
    CMenuInGame::SetNewExerciseWOResults(text);
    std::memset(text, 'z', 3);
    delete[] text;
    EXPECT_STREQ(CMenuInGame::m_szNewExerciseWOResults, "XXX");
    CMenuInGame::SetNewExerciseWOResults(nullptr);
    EXPECT_EQ(CMenuInGame::m_szNewExerciseWOResults, nullptr);
}

}  // namespace
