// The in-workout menu in a workout phase run on the demo disc: the phase's own menu host with its
// engine in the menu block, the feel question pushed on it and popped once answered; without
// "InGame.mgb" the workout asks and goes on with no page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/language.h"
#include "foundation/pakfile.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/core/pixmapfont.h"
#include "menu_engine/core/texture.h"
#include "menu_engine/document/material.h"
#include "menu_engine/widgets/text.h"
#include "menus/actions/gameflowactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "sdk/dvd/dvd.h"
#include "sound/game/sndmgr.h"
#include "sound/game/sndsys.h"
#include "tests/support/test_support.h"
#include "tests/support/workout_run.h"
#include "tools/lib/pak_writer.h"
#include "workout/exercise.h"
#include "workout/game.h"
#include "workout/workoutmgr.h"

namespace {

namespace fs = std::filesystem;

using SorvoCorvane::SorvoManager;

size_t Find(const std::string& text, const std::string& what, size_t from = 0) { return text.find(what, from); }

// The names of the pages on the host's stack.
std::vector<std::string> StackNames() {
    std::vector<std::string> names;
    const SorvoManager* host = SorvoManager::GetSingleton();
    sorvo::PageStack* stack = host ? host->poGetPageStack() : nullptr;
    for (int i = 0; stack && i < stack->GetNbPages(); ++i)
        names.push_back(SorvoManager::PageName(stack->GetManagedPage(i).poPage));
    return names;
}

// Until the feel question is up, then until the workout has left it; whether the question's page
// was on the host's stack while it was asked.
void RunThroughTheQuestion(WorkoutRun& run, bool& pageShown) {
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_QUESTION, 60 * 20));
    pageShown = false;
    for (long i = 0; i < 60 * 30 && CGame::m_iState == GS_WORKOUT_QUESTION; ++i) {
        ASSERT_TRUE(run.Frame());
        if (CMenuInGame::m_eQState == 1) pageShown |= StackNames() == std::vector<std::string>{"FQ_INIT_WO"};
    }
    ASSERT_NE(CGame::m_iState, GS_WORKOUT_QUESTION);
    EXPECT_TRUE(StackNames().empty());
}

TEST(InGameMenuInTheWorkout, TheFeelQuestionIsPushedOnThePhasesHostAndPoppedOnceAnswered) {
    WorkoutRun run;
    WorkoutRunSetup setup;
    std::string error;
    ASSERT_TRUE(run.Begin(setup, error)) << error;
    const SorvoManager* host = SorvoManager::GetSingleton();
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host->poGetEngine(), nullptr);
    EXPECT_EQ(host->iGetMemBlock(), 17);
    EXPECT_NE(CMenuInGame::m_poPackage, nullptr);
    bool sawPage = false;
    RunThroughTheQuestion(run, sawPage);
    EXPECT_TRUE(sawPage);
    const size_t push = Find(run.debug, "Menu page: push FQ_INIT_WO\n");
    ASSERT_NE(push, std::string::npos);
    EXPECT_NE(Find(run.debug, "Menu page: pop FQ_INIT_WO\n", push), std::string::npos);
    // The pages' actions have their factories.
    for (const char* action : {"FeelQuestion", "SetInGameMenuOptionsID", "TutorialButton", "TutorialExerciseName"})
        EXPECT_EQ(Find(run.debug, std::string("Menu action ") + action + " has no factory"), std::string::npos) << action;
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
}

// A click on a feel answer, as the pointer and A give it: the button's activation plays the
// click, an effect of the disc's sound list whose sound the workout's archive holds, and the
// workout takes the answer.
TEST(InGameMenuInTheWorkout, AFeelButtonClicksAndAnswers) {
    WorkoutRun run;
    WorkoutRunSetup setup;
    setup.script = "answer feel 2 after 30\n";  // later than the click
    std::string error;
    ASSERT_TRUE(run.Begin(setup, error)) << error;
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_QUESTION, 60 * 20));
    // The panels bring the page in over a few frames.
    for (long i = 0; i < 60 * 10 && StackNames().empty(); ++i) ASSERT_TRUE(run.Frame());
    ASSERT_EQ(StackNames(), std::vector<std::string>{"FQ_INIT_WO"});
    ASSERT_EQ(CMenuInGame::m_eQState, 1);
    sorvo::Page* page = SorvoManager::poFindPage("FQ_INIT_WO");
    ASSERT_NE(page, nullptr);
    auto* button = sorvo::cast<sorvo::Focusable>(page->FindElement(sorvo::Id::Hash("BFeel1")));
    ASSERT_NE(button, nullptr);
    auto* executer = sorvo::cast<sorvo::ActionExecuterEvent>(button->GetActionExecuter());
    ASSERT_NE(executer, nullptr);
    const long click = CSndSys::GetEventID("MENU_click");
    ASSERT_NE(click, -1) << "the click is in the disc's sound list";
    bool output = false;
    executer->ExecuteActions(13, nullptr, output);  // the activation
    EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[3], click);
    EXPECT_EQ(CMenuInGame::m_iFeelQuestionResult, 1);
    char file[32];
    std::snprintf(file, sizeof file, "data/sound/%08lx.bao", click);
    EXPECT_TRUE(CPAKFileMgr::bExists(file)) << file;
    // The answer is taken and the page goes.
    CGame::m_oCurrentProfile.m_iStartFeelAnswer = -1;
    for (long i = 0; i < 60 * 3 && !(CMenuInGame::m_eQState == 0 && StackNames().empty()); ++i)
        ASSERT_TRUE(run.Frame());
    EXPECT_EQ(CGame::m_oCurrentProfile.m_iStartFeelAnswer, 1);
    EXPECT_EQ(CMenuInGame::m_eQState, 0);
    EXPECT_TRUE(StackNames().empty());
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
}

// "End workout" on the options page: the options page goes as the workout leaves the pause, and
// the end's page is the only one on the host's stack.
TEST(InGameMenuInTheWorkout, EndingFromTheOptionsPageLeavesOnlyTheEndPage) {
    WorkoutRun run;
    WorkoutRunSetup setup;
    setup.workoutFile = WorkoutFileText({{"Step Touch", 60}});
    setup.script = "at 20 press ToggleMenuInGame\nanswer option 5 after 2\nanswer option 0 after 3\n";
    std::string error;
    ASSERT_TRUE(run.Begin(setup, error)) << error;
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_PAUSE, 60 * 40));
    for (long i = 0; i < 60 * 3 && StackNames().empty(); ++i) ASSERT_TRUE(run.Frame());
    ASSERT_EQ(StackNames(), std::vector<std::string>{"STARTPAGEINGAME_OPTIONS"});
    ASSERT_TRUE(run.RunUntilState(GS_WORKOUT_END, 60 * 10));
    // Both panels' motions are over within two seconds.
    for (long i = 0; i < 60 * 2; ++i) ASSERT_TRUE(run.Frame());
    EXPECT_EQ(CGame::m_iState, GS_WORKOUT_END);
    EXPECT_EQ(StackNames(), std::vector<std::string>{"FNISH_WO_ENDEARLY"});
    EXPECT_EQ(CMenuInGame::m_eQState, 1);
    const size_t pop = Find(run.debug, "Menu page: pop STARTPAGEINGAME_OPTIONS\n");
    ASSERT_NE(pop, std::string::npos) << run.debug;
    EXPECT_NE(Find(run.debug, "Menu page: push FNISH_WO_ENDEARLY\n", pop), std::string::npos);
    ASSERT_TRUE(run.RunToEnd(60 * 20));
    EXPECT_TRUE(StackNames().empty());
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
}

// A text element of the page: its text, and whether its font and the font's pages loaded.
struct PageText {
    std::string text;
    bool fontLoaded = false;
};
PageText TextOf(const sorvo::Area* page, const std::string& name) {
    PageText result;
    sorvo::Element* element = page ? page->FindElement(sorvo::Id::Hash(name.c_str())) : nullptr;
    auto* text = element ? sorvo::cast<sorvo::Text>(element->GetWidget()) : nullptr;
    if (!text) return result;
    for (const unsigned short unit : SorvoCorvane::KelvrinActionHelper::GetElementText(element))
        result.text += static_cast<char>(unit);
    const auto* font = sorvo::cast<sorvo::PixmapFont>(const_cast<sorvo::Font*>(text->GetFont()));
    result.fontLoaded = font && font->GetTexturePagesCount() > 0;
    for (int i = 0; font && i < font->GetTexturePagesCount(); ++i) {
        const sorvo::PixmapFont::TextureInfo* info = font->GetTexturePage(i);
        const sorvo::Texture* texture = info && info->m_poMaterial ? info->m_poMaterial->GetTexture() : nullptr;
        result.fontLoaded &= texture && texture->IsValid();
    }
    return result;
}

// Every page of the workout's package has a title, every button a label and every value its label,
// in a font whose page the workout's menu block holds beside the engine and the panels (a value
// written into a text with no font would not show).
TEST(InGameMenuInTheWorkout, EveryPageHasItsTitleAndEveryButtonAndValueItsLabelInALoadedFont) {
    WorkoutRun run;
    WorkoutRunSetup setup;
    std::string error;
    ASSERT_TRUE(run.Begin(setup, error)) << error;
    ASSERT_NE(CMenuInGame::m_poPackage, nullptr);
    using Names = std::vector<std::string>;
    const Names options = {"BResume", "BNextSong", "BPrevSong", "BTutorial", "BEnd"};
    const Names feel = {"BFeel0", "BFeel1", "BFeel2"};
    const Names next = {"BContinue"};
    const Names leads = {"BContinue"};
    const Names milestoneLeads;
    const Names none;
    const Names ended = {"Calories", "WorkoutNumber"};
    const Names congratulations = {"Calories", "WorkoutNumber", "Distance", "Weight", "Target"};
    const Names performances = {"Perf_WarmUp", "Perf_Cardio", "Perf_Upper", "Perf_Lower", "Perf_Core", "Perf_Whole"};
    const Names milestone = {"Txt"};
    struct Row {
        std::string page;
        const Names& buttons;
        const Names& values;
    };
    std::vector<Row> pages = {{"STARTPAGEINGAME_OPTIONS", options, none},
                              {"FQ_INIT_WO", feel, none},
                              {"FQ_FINISH_WO", feel, none},
                              {"FNISH_WO_CONGRATULATIONS", leads, congratulations},
                              {"FNISH_WO_CONGRATULATIONSNEW", leads, congratulations},
                              {"FNISH_WO_YOGA", next, ended},
                              {"FNISH_WO_ENDEARLY", next, ended},
                              {"FNISH_WO_ENDEARLY2", next, ended},
                              {"RESULTS_PERFORMANCE", next, performances}};
    for (const char* set : {"1STDIST", "HISTDIST", "1STWEIGHT", "HISTWEIGHT"})
        for (int i = 1; i <= 3; ++i)
            pages.push_back({std::string("CONGRAT_MIL_") + set + "_" + std::to_string(i), milestoneLeads, milestone});
    for (const Row& p : pages) {
        sorvo::Page* page = SorvoManager::poFindPage(p.page.c_str());
        ASSERT_NE(page, nullptr) << p.page;
        const PageText title = TextOf(page, "Title");
        EXPECT_FALSE(title.text.empty()) << p.page;
        EXPECT_TRUE(title.fontLoaded) << p.page;
        for (const Names* named : {&p.buttons, &p.values})
            for (const std::string& name : *named) {
                const PageText label = TextOf(page, name + " label");
                EXPECT_FALSE(label.text.empty()) << p.page << " " << name;
                EXPECT_TRUE(label.fontLoaded) << p.page << " " << name;
            }
        for (const std::string& value : p.values) EXPECT_TRUE(TextOf(page, value).fontLoaded) << p.page << " " << value;
    }
    // The results pages' leads carry their labels in their looks, so that a hidden lead hides its label.
    for (const char* look : {"B_INGAME_NEXT", "B_INGAME_CLOSE"}) {
        const sorvo::Area* area = CMenuInGame::m_poPackage->FindArea(sorvo::Id::Hash(look));
        ASSERT_NE(area, nullptr) << look;
        const PageText label = TextOf(area, std::string(look) + " label");
        EXPECT_FALSE(label.text.empty()) << look;
        EXPECT_TRUE(label.fontLoaded) << look;
    }
    EXPECT_TRUE(run.errors.empty()) << run.errors.front();
}

// The tutorial page names the exercise being shown.
TEST(InGameMenuInTheWorkout, TheTutorialPageNamesTheExercise) {
    WorkoutRun run;
    WorkoutRunSetup setup;
    setup.workoutFile = WorkoutFileText({{"Step Touch", 60}});
    setup.script = "at 20 press ToggleTutorial\n";
    std::string error;
    ASSERT_TRUE(run.Begin(setup, error)) << error;
    ASSERT_TRUE(run.RunUntilState(GS_TUTORIAL, 60 * 40));
    for (long i = 0; i < 60 * 2 && StackNames().empty(); ++i) ASSERT_TRUE(run.Frame());
    ASSERT_EQ(StackNames(), std::vector<std::string>{"TUTORIAL"});
    CExercise* exercise = CWorkoutMgr::poGetCurExercise();
    ASSERT_NE(exercise, nullptr);
    const PageText name = TextOf(SorvoManager::poFindPage("TUTORIAL"), "Tutorial_txt");
    EXPECT_EQ(name.text, SorvoCorvane::ActionTutorialExerciseName::szExerciseName(exercise));
    EXPECT_FALSE(name.text.empty());
    EXPECT_TRUE(name.fontLoaded);
}

// The workout's menu archive of every language without "InGame.mgb", on the runs' own copy of
// the disc; put back at the end.
class ArchiveWithoutPackage {
public:
    ArchiveWithoutPackage() {
        const TempDir* disc = WorkoutRun::RunDisc();
        if (!disc) return;
        std::vector<uint8_t> bytes;
        std::string error;
        const std::string text = "no pages\n";
        EXPECT_TRUE(BuildPak({{"data/menus/readme.txt", std::vector<uint8_t>(text.begin(), text.end())}}, PakOptions(),
                             bytes, error))
            << error;
        for (unsigned int i = 0; i < CLanguageMgr::LANGUAGE_COUNT; ++i) {
            const std::string file = *disc / (std::string(CLanguageMgr::szGetLanguageFolder(i)) + "/data/menus/ingame.pak");
            std::error_code ec;
            fs::rename(file, file + ".saved", ec);
            if (ec) continue;
            m_saved.push_back(file);
            disc->Write(file.substr(disc->Path().size() + 1), std::string(bytes.begin(), bytes.end()));
        }
    }
    ~ArchiveWithoutPackage() {
        for (const std::string& file : m_saved) {
            std::error_code ec;
            fs::remove(file, ec);
            fs::rename(file + ".saved", file, ec);
        }
        std::string error;
        const std::string root = DVDHostGetRoot();
        EXPECT_TRUE(DVDHostSetRoot(root, error)) << error;
    }
    bool Done() const { return !m_saved.empty(); }

private:
    std::vector<std::string> m_saved;
};

TEST(InGameMenuInTheWorkout, WithoutTheInGamePackageTheQuestionKeepsItsDefaultAnswerWithNoPage) {
    ArchiveWithoutPackage archive;
    ASSERT_TRUE(archive.Done());
    WorkoutRun run;
    WorkoutRunSetup setup;
    setup.workoutFile = WorkoutFileText({{"Step Touch", 15}});
    std::string error;
    ASSERT_TRUE(run.Begin(setup, error)) << error;
    EXPECT_EQ(CMenuInGame::m_poPackage, nullptr);
    bool sawPage = false;
    RunThroughTheQuestion(run, sawPage);
    EXPECT_FALSE(sawPage);
    EXPECT_EQ(Find(run.debug, "Menu page: push"), std::string::npos);
    EXPECT_NE(Find(run.debug, "InGame.mgb not loaded"), std::string::npos) << run.debug;
    ASSERT_TRUE(run.RunToEnd(60 * 120));
    EXPECT_NE(run.lines.back().find("-> GS_MENUS"), std::string::npos) << run.lines.back();
}

}  // namespace
