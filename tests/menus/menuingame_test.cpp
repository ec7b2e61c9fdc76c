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
#include "tests/support/test_support.h"
#include "tools/lib/game_memory.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "vision/vscreen.h"
#include "vision/vscreenfx.h"

namespace {

using SorvoCorvane::SorvoManager;
using SorvoCorvane::SorvoPackageLoader;

std::string Bytes(menuwriter::PackageWriter& writer) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(writer.Write(bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

// "InGame" with three of the pages; the options page is missing.
std::string InGame() {
    menuwriter::PackageWriter writer("InGame");
    const uint32_t self = writer.Id("InGame");
    const char* const pages[] = {"FQ_INIT_WO", "RESULTS_PERFORMANCE", "TUTORIAL"};
    for (const char* page : pages) writer.AddArea(page, "Page");
    writer.SetGenericTable("InGame");
    for (const char* page : pages) writer.AddGenericObject(page, {{self, writer.Id(page)}, "Page"});
    return Bytes(writer);
}

class InGameMenu : public ::testing::Test {
protected:
    // The package on the disc (unless one was written already), the engine and the host over
    // it, then Init. A host without its loader at Init cannot load the package then.
    void Start(bool withPackage, bool loaderAtInit = true) {
        if (withPackage) WritePackage(InGame());
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        ERR_SetNoticeSink([](const char*) {});
        host = new SorvoManager;
        host->m_poEngine = engine.Engine();
        if (loaderAtInit) AddLoader();
        SorvoManager::CreateSingleton(host);
        CMenuInGame::Init(ToolMenuEngine::kiEngineBlock);
        CMenuInGame::HostSetScript(nullptr);
    }
    void AddLoader() { host->m_poPackageLoader = new SorvoPackageLoader(engine.Engine(), CMenuInGame::BASE_PATH); }
    void WritePackage(const std::string& bytes) { disc.Write("data/menus/common/InGame.mgb", bytes); }
    void TearDown() override {
        if (host) {
            delete host->m_poPackageLoader;
            host->m_poPackageLoader = nullptr;
            host->m_poEngine = nullptr;  // the tool's engine goes with it
            SorvoManager::DestroySingleton();
        }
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

    struct BlockLetGo {
        ~BlockLetGo() { ToolMenuEngine::ReleaseBlock(); }
    } block;
    TempDir disc;
    ToolMenuEngine engine;
    SorvoManager* host = nullptr;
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
    WritePackage(Bytes(writer));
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
