// The game-flow actions that hand answers on, run from the demo disc's in-workout package and a
// page of keyless actions: the options and feel buttons give their values to the in-workout menu,
// the tutorial button follows the workout's previous state, the music track steps with wrap-round,
// the welcome and main-menu options reach the helpers, a missing key changes nothing, and every
// front-end button clicks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menus/actionregister.h"
#include "menus/actions/gameflowactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/menuingame.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "sound/game/sndmgr.h"
#include "tests/support/menu_disc_host.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/script_tools.h"
#include "workout/game.h"
#include "workout/script.h"

namespace {

using SorvoCorvane::KelvrinActionHelper;
using SorvoCorvane::SorvoManager;
using menuwriter::UserItem;

// The folder the tests write to as data/menus/common/, in the backslash spelling that the package
// loader is given. Both spellings have to name the same place, or LoadPackage finds nothing of
// what was written.
constexpr const char* kBase = "data\\menus\\common\\";

// The demo package, and the page P_FLOW whose actions are the classes with the integer keys
// given (none: the key is left out).
std::string Package(const std::vector<std::pair<std::string, std::string>>& actions, const std::vector<int>& values) {
    menuwriter::PackageWriter w("InGame");
    menuwriter::BuildInGame(w);
    menuwriter::Area& page = w.AddArea("P_FLOW", "Page");
    page.box[1] = 640, page.box[3] = 480;
    page.caller.hasExecuter = true;
    for (size_t i = 0; i < actions.size(); ++i) {
        // An action's place in the list is also the index that Run takes later, so adding an
        // action in the middle of a Load call shifts the indices used by that test.
        menuwriter::Action& action = w.AddAction(page.caller.executer, "f" + std::to_string(i), actions[i].first);
        // "KEY" an integer of the value; "KEY='TEXT" a string, "KEY=true" a bool, "KEY=~F" a float,
        // "KEY=#NAME" a text reference into the package's table "InGame".
        std::string key = actions[i].second;
        // The split is at the first equals sign, and the character after it picks the item's type.
        // "ScriptLine='wait animation 'run%s%d'" gives the key ScriptLine and, with the leading
        // quote dropped as the type mark, the text wait animation 'run%s%d' with its inner quotes
        // kept.
        const size_t equals = key.find('=');
        if (equals != std::string::npos) {
            std::string item = key.substr(equals + 1);
            key = key.substr(0, equals);
            if (item[0] == '#') {
                UserItem& reference = w.AddItem(action.data, key, UserItem::STRING_ID);
                reference.table = w.Id("InGame"), reference.resource = w.Id(item.substr(1));
            } else if (item[0] == '\'') w.AddItem(action.data, key, UserItem::STRING).text = item.substr(1);
            else if (item[0] == '~') w.AddItem(action.data, key, UserItem::FLOAT).f = std::stof(item.substr(1));
            else w.AddItem(action.data, key, UserItem::BOOL).i = item == "true";
        } else if (!key.empty()) {
            // A bare key takes its number from the same index as its action, so the values must
            // reach at least as far as the last bare key. For an action with an empty key or a
            // typed item the entry is not read and just holds the place.
            w.AddItem(action.data, key, UserItem::INT).i = values[i];
        }
    }
    // The texts that "#CLICK" and "#VOICE" refer to. A reference to a name not added here, such as
    // "#NONE", is how a test gets an action whose text cannot be found.
    w.AddString("CLICK", "MenuClick");
    w.AddString("VOICE", "ConvOpen_02");
    return menutest::PackageBytes(w);
}

// Fixture for actions run inside a real package: Load builds the InGame package with the page
// P_FLOW, and the tests then run P_FLOW's actions by index with Run or press a named button with
// Activate. Much of what the actions change is static game state that outlives a test, so each
// test puts back what it replaced.
class Flow : public menutest::DiscHostTest {
protected:
    // The order matters: the package file is written first, the engine starts on that disc, and
    // the custom action classes are registered before the package that names them is loaded. Tests
    // that need more files on the disc write them before calling Load.
    void Load(const std::vector<std::pair<std::string, std::string>>& actions = {}, const std::vector<int>& values = {}) {
        disc.Write("data/menus/common/InGame.mgb", Package(actions, values));
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        // Silences the notices for the test; a test that wants to read them installs its own sink
        // after Load.
        ERR_SetNoticeSink([](const char*) {});
        SorvoCorvane::InstallGameFlowActions();
        SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        MakeHost(kBase);
        package = host->m_poPackageLoader->LoadPackage(kBase, "InGame.mgb");
        ASSERT_NE(package, nullptr);
    }
    void TearDown() override {
        // The sink is a static hook, so it is taken out here and does not stay installed for the
        // next test.
        ERR_SetNoticeSink(nullptr);
        StopHost();
    }
    sorvo::Page* PageNamed(const char* name) const {
        return sorvo::cast<sorvo::Page>(package->FindArea(sorvo::Id::Hash(name)));
    }
    // Runs one action straight from its executer, without going through an event, so a test can
    // try each action alone. The false result is part of the check: true would keep the actions
    // after it from running.
    static void Run(const sorvo::ActionExecuter* executer, unsigned int i) {
        ASSERT_NE(executer, nullptr);
        sorvo::Action* action = executer->GetAction(i);
        ASSERT_NE(action, nullptr) << i;
        bool output = false;
        EXPECT_FALSE(action->Execute(nullptr, output)) << "the event's later actions run";
    }
    // What a click on the button runs: its activation's actions in order. The click sound is
    // played on the effects line first (its event set there).
    static void Activate(sorvo::Focusable* button) {
        ASSERT_NE(button, nullptr);
        auto* executer = sorvo::cast<sorvo::ActionExecuterEvent>(button->GetActionExecuter());
        ASSERT_NE(executer, nullptr);
        // A button here carries exactly two activation actions, the click sound and then the one
        // under test. Adding a third to a demo button breaks this check even if the button still
        // works.
        ASSERT_EQ(executer->GetNbActionsForEvent(kActivate), 2u);
        sorvo::Action* click = executer->GetActionForEvent(0, kActivate);
        ASSERT_NE(click, nullptr);
        EXPECT_NE(sorvo::cast<SorvoCorvane::ActionAddZorvEvent>(click), nullptr);
        // 77 is a marker that no effect is expected to store: if the entry still holds it after
        // the actions ran, the click set no event. The entry goes to -1 afterwards so that the
        // marker does not leak into later checks.
        CQVZSndMgr::m_S32LineEvent[3] = 77;
        bool output = false;
        executer->ExecuteActions(kActivate, nullptr, output);
        EXPECT_NE(CQVZSndMgr::m_S32LineEvent[3], 77) << "the click names its effect";
        CQVZSndMgr::m_S32LineEvent[3] = -1;
    }
    static constexpr unsigned int kActivate = 13;
    // Gives null for a missing page as well as for an element that is not focusable, so callers
    // check the result before they use it.
    sorvo::Focusable* Button(const char* page, const char* name) const {
        sorvo::Page* p = PageNamed(page);
        return p ? sorvo::cast<sorvo::Focusable>(p->FindElement(sorvo::Id::Hash(name))) : nullptr;
    }

    // Null until Load has run, and used by PageNamed without a check. The fixture does not delete
    // it; it was handed out by the host's package loader.
    sorvo::Package* package = nullptr;
};

TEST_F(Flow, TheInWorkoutButtonsClickAndHandTheirAnswersToTheMenu) {
    Load();
    // The feel flag tells which of the menu's two results the button must set: BFeel2 has to leave
    // the feel result at 2 and the selected option at -1, while BEnd has to leave the selected
    // option at 5 and the feel result at -1.
    const struct {
        const char* page;
        const char* button;
        bool feel;
        int value;
    } cases[] = {
        {"STARTPAGEINGAME_OPTIONS", "BResume", false, 6},  {"STARTPAGEINGAME_OPTIONS", "BNextSong", false, 2},
        {"STARTPAGEINGAME_OPTIONS", "BPrevSong", false, 3}, {"STARTPAGEINGAME_OPTIONS", "BTutorial", false, 7},
        {"STARTPAGEINGAME_OPTIONS", "BEnd", false, 5},     {"FQ_INIT_WO", "BFeel0", true, 0},
        {"FQ_FINISH_WO", "BFeel2", true, 2},               {"RESULTS_PERFORMANCE", "BContinue", false, 0},
        {"FNISH_WO_ENDEARLY2", "BContinue", false, 0},
    };
    for (const auto& c : cases) {
        // Both results start at -1 for every button, since an answer of 0, as from BFeel0 or
        // BContinue, could not be told from an untouched 0, and a value left by the previous
        // button could pass for this one's.
        CMenuInGame::m_iSelectedOption = CMenuInGame::m_iFeelQuestionResult = -1;
        sorvo::Focusable* button = Button(c.page, c.button);
        ASSERT_NE(button, nullptr) << c.page << " " << c.button;
        Activate(button);
        EXPECT_EQ(c.feel ? CMenuInGame::m_iFeelQuestionResult : CMenuInGame::m_iSelectedOption, c.value) << c.button;
        EXPECT_EQ(c.feel ? CMenuInGame::m_iSelectedOption : CMenuInGame::m_iFeelQuestionResult, -1) << c.button;
    }
}

TEST_F(Flow, TheTutorialButtonIsEnabledOnlyAfterAnExerciseOrTheTutorial) {
    Load();
    sorvo::Focusable* button = Button("STARTPAGEINGAME_OPTIONS", "BTutorial");
    ASSERT_NE(button, nullptr);
    const int saved = CGame::m_iLastState;
    for (const auto& c : std::vector<std::pair<int, bool>>{{14, true}, {15, false}, {20, true}, {0, false}}) {
        // The button starts in the opposite of the expected state, so the action has to write both
        // outcomes: after state 14 it must turn a disabled button on, after state 15 an enabled
        // one off.
        button->Enable(!c.second);
        CGame::m_iLastState = c.first;
        // The enabling is done by the page's own first action, not by one of the button's.
        Run(PageNamed("STARTPAGEINGAME_OPTIONS")->GetActionExecuter(), 0);
        EXPECT_EQ(button->IsEnabled(), c.second) << "after state " << c.first;
    }
    CGame::m_iLastState = saved;
}

TEST_F(Flow, TheMusicTrackStepsWithWrapRoundAndTheMenuOptionsAreStored) {
    // The values go to the actions by index: MusicTrackInc is 0, 1 and 2 for the first three, then
    // the welcome option is 5 and the main-menu option 3.
    Load({{"ChangeMusicTrack", "MusicTrackInc"},
          {"ChangeMusicTrack", "MusicTrackInc"},
          {"ChangeMusicTrack", "MusicTrackInc"},
          {"SetWelcomeMenuID", "WelcomeMenuID"},
          {"SetMainMenuID", "MainMenuID"}},
         {0, 1, 2, 5, 3});
    CProfile* profile = KelvrinActionHelper::GetCurrentProfile();
    const int saved = profile->m_iMusicTrack;
    // Tracks run from 0 to 63. The increment 0 steps back, so 5 becomes 4 and 0 wraps to 63; 1
    // steps forward, so 5 becomes 6 and 63 wraps to 0; 2 is neither and leaves the track alone, at
    // the upper end too.
    const struct {
        unsigned int action;
        int before, after;
    } cases[] = {{0, 0, 63}, {0, 5, 4}, {1, 63, 0}, {1, 5, 6}, {2, 5, 5}, {2, 63, 63}};
    for (const auto& c : cases) {
        profile->m_iMusicTrack = c.before;
        Run(PageNamed("P_FLOW")->GetActionExecuter(), c.action);
        EXPECT_EQ(profile->m_iMusicTrack, c.after) << "action " << c.action << " from " << c.before;
    }
    // The current profile is shared with whatever runs later in the process, so its track is put
    // back.
    profile->m_iMusicTrack = saved;
    Run(PageNamed("P_FLOW")->GetActionExecuter(), 3);
    Run(PageNamed("P_FLOW")->GetActionExecuter(), 4);
    EXPECT_EQ(KelvrinActionHelper::m_iWelcomeMenuOption, 5);
    EXPECT_EQ(KelvrinActionHelper::m_iMainMenuOption, 3);
}

// Keys without a default: a package that leaves them out changes nothing.
TEST_F(Flow, AMissingKeyChangesNothing) {
    // The integer actions among these are tested with their keys elsewhere. SceneControl and
    // TutorialButton have no stored value compared below; for them the loop shows that they run
    // without a key and let later actions follow.
    const std::vector<std::string> classes = {"FeelQuestion",  "SetInGameMenuOptionsID", "SetWelcomeMenuID",
                                              "SetMainMenuID", "ChangeMusicTrack",       "SceneControl",
                                              "TutorialButton"};
    std::vector<std::pair<std::string, std::string>> actions;
    for (const std::string& c : classes) actions.push_back({c, ""});
    Load(actions, std::vector<int>(classes.size(), 0));
    // Five different values, none of them 0 or -1, so that an action falling back to a zero
    // default, or writing to the wrong variable, shows up in the checks.
    CMenuInGame::m_iFeelQuestionResult = 1;
    CMenuInGame::m_iSelectedOption = 4;
    KelvrinActionHelper::m_iWelcomeMenuOption = 8;
    KelvrinActionHelper::m_iMainMenuOption = 9;
    CProfile* profile = KelvrinActionHelper::GetCurrentProfile();
    const int saved = profile->m_iMusicTrack;
    profile->m_iMusicTrack = 17;
    for (unsigned int i = 0; i < classes.size(); ++i) Run(PageNamed("P_FLOW")->GetActionExecuter(), i);
    EXPECT_EQ(CMenuInGame::m_iFeelQuestionResult, 1);
    EXPECT_EQ(CMenuInGame::m_iSelectedOption, 4);
    EXPECT_EQ(KelvrinActionHelper::m_iWelcomeMenuOption, 8);
    EXPECT_EQ(KelvrinActionHelper::m_iMainMenuOption, 9);
    EXPECT_EQ(profile->m_iMusicTrack, 17);
    profile->m_iMusicTrack = saved;
}

}  // namespace

namespace {

// Fixed storage: the hook runs with the engine's block selected.
int g_states[4];
// Counts the hook's calls and is the next free index of the array. It is shared by the tests
// below, so each sets it to 0 before installing its hook.
int g_stateCount = 0;

// The menu phase's states and the coach script's statements, as the actions leave them.
TEST_F(Flow, GameStateMovesTheMenuPhaseOnlyForItsTwoValues) {
    // Of the four actions, the values 0 and 3 are expected to reach the hook, as the workout and
    // the start page; 7 and the missing key must not call it at all, which is why the count is
    // checked before the entries.
    Load({{"GameState", "StateIndex"}, {"GameState", "StateIndex"}, {"GameState", "StateIndex"}, {"GameState", ""}},
         {0, 7, 3, 0});
    g_stateCount = 0;
    // The hook is a plain function pointer, so the lambda can capture nothing and records into the
    // globals. The bound keeps surplus calls from writing past the array; the count would then
    // stand at 4 and still fail the check.
    SorvoCorvane::ActionGameState::ms_pfnSetMenuState = [](int s) {
        if (g_stateCount < 4) g_states[g_stateCount++] = s;
    };
    for (unsigned int i = 0; i < 4; ++i) Run(PageNamed("P_FLOW")->GetActionExecuter(), i);
    // The pointer is static, so it is cleared here or actions run by later tests would go on
    // calling this recorder.
    SorvoCorvane::ActionGameState::ms_pfnSetMenuState = nullptr;
    ASSERT_EQ(g_stateCount, 2);
    EXPECT_EQ(g_states[0], SorvoCorvane::MENU_STATE_WORKOUT);
    EXPECT_EQ(g_states[1], SorvoCorvane::MENU_STATE_START_PAGE);
}

// The demo disc's start page: its button starts a workout.
TEST_F(Flow, TheStartPagesButtonClicksAndHandsTheMenusOverToAWorkout) {
    menuwriter::PackageWriter common("Common");
    menuwriter::BuildCommon(common);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(common.Write(bytes, error)) << error;
    disc.Write("data/menus/common/Common.mgb", std::string(bytes.begin(), bytes.end()));
    // Needed although this test uses nothing of the InGame package: it starts the engine,
    // registers the action classes and makes the host whose loader then reads Common.
    Load();
    sorvo::Package* start = host->m_poPackageLoader->LoadPackage(kBase, "Common.mgb");
    ASSERT_NE(start, nullptr);
    sorvo::Page* page = sorvo::cast<sorvo::Page>(start->FindArea(sorvo::Id::Hash("STARTPAGE")));
    ASSERT_NE(page, nullptr);
    sorvo::Focusable* button = sorvo::cast<sorvo::Focusable>(page->FindElement(sorvo::Id::Hash("BStart")));
    ASSERT_NE(button, nullptr);
    g_stateCount = 0;
    SorvoCorvane::ActionGameState::ms_pfnSetMenuState = [](int s) {
        if (g_stateCount < 4) g_states[g_stateCount++] = s;
    };
    Activate(button);
    SorvoCorvane::ActionGameState::ms_pfnSetMenuState = nullptr;
    ASSERT_EQ(g_stateCount, 1);
    EXPECT_EQ(g_states[0], SorvoCorvane::MENU_STATE_WORKOUT);
}

// The demo disc's front end: every button of its four packages clicks first when it is pressed,
// once, with the click's text in "Common" (loaded with them). (A suite of its own: a process of
// its own for the four packages' memory.)
class FrontEndClick : public Flow {};

TEST_F(FrontEndClick, EveryButtonClicksFirstAndOnceWithTheClickOfTheCommonPackage) {
    const char* const names[] = {"Common", "Profile", "NewClient", "Credits"};
    for (const char* name : names) {
        menuwriter::PackageWriter w(name);
        ASSERT_TRUE(menuwriter::BuildGamePackage(name, w));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(w.Write(bytes, error)) << error;
        disc.Write(std::string("data/menus/common/") + name + ".mgb", std::string(bytes.begin(), bytes.end()));
    }
    Load();
    // The four packages are loaded before the first button is tried, because a button in Profile
    // or Credits takes its click text from Common.
    std::vector<sorvo::Package*> packages;
    for (const char* name : names) {
        packages.push_back(host->m_poPackageLoader->LoadPackage(kBase, (std::string(name) + ".mgb").c_str()));
        ASSERT_NE(packages.back(), nullptr) << name;
    }
    int buttons = 0;
    for (size_t p = 0; p < packages.size(); ++p) {
        for (int a = 0; a < packages[p]->GetNbArea(); ++a) {
            const sorvo::Area* area = packages[p]->GetArea(a);
            for (int e = 0; area && e < area->GetNbElement(); ++e) {
                auto* button = sorvo::cast<sorvo::Focusable>(area->GetElement(e));
                auto* executer = button ? sorvo::cast<sorvo::ActionExecuterEvent>(button->GetActionExecuter()) : nullptr;
                // Leaves out elements that cannot take focus and focusable ones with nothing on
                // activation; what remains counts as a button.
                if (!executer || executer->GetNbActionsForEvent(kActivate) == 0) continue;
                ++buttons;
                int sounds = 0;
                for (unsigned int i = 0; i < executer->GetNbActionsForEvent(kActivate); ++i)
                    if (sorvo::cast<SorvoCorvane::ActionAddZorvEvent>(executer->GetActionForEvent(i, kActivate))) ++sounds;
                const std::string where = std::string(names[p]) + " element " + std::to_string(e) + " of area " + std::to_string(a);
                EXPECT_EQ(sounds, 1) << where;
                sorvo::Action* first = executer->GetActionForEvent(0, kActivate);
                ASSERT_NE(sorvo::cast<SorvoCorvane::ActionAddZorvEvent>(first), nullptr) << where << ": the click comes first";
                CQVZSndMgr::m_S32LineEvent[3] = 77;
                bool output = false;
                // Runs the sound alone, not the button's whole event, so that no page changes or
                // state requests are set off while the packages are being walked.
                first->Execute(nullptr, output);
                EXPECT_NE(CQVZSndMgr::m_S32LineEvent[3], 77) << where << ": its text found from any package";
            }
        }
    }
    // Keeps the test from passing on nothing: if the casts or the event number stopped matching,
    // the loops would skip every element and no check above would fail.
    EXPECT_GT(buttons, 40) << "the start page, the keyboard and keypad, the profile and new-player pages";
    CQVZSndMgr::m_S32LineEvent[3] = -1;
}

}  // namespace

namespace {

// The statements added since FROM: the command, and the animation a wait waits for.
std::vector<std::string> StatementsFrom(int from) {
    std::vector<std::string> out;
    for (int i = from; i < CScript::m_iNumScriptInst; ++i) {
        const TScrInst& inst = *CScript::poGetInst(i);
        std::string s = ScriptCommandName(inst.m_iCommand);
        // A wait without a target is listed by its command alone, so "wait" and "wait 'PROFCAL_1'"
        // can be told apart in the expected lists.
        if (inst.m_szWaitTarget[0]) s += std::string(" '") + inst.m_szWaitTarget + "'";
        out.push_back(s);
    }
    return out;
}

TEST_F(Flow, GameScriptAppendsItsLineBetweenTwoWaitsAndRunsACalibrationOnce) {
    Load({{"GameScript", "ScriptLine='wait animation 'run%s%d'"},
          {"GameScript", "ScriptLine='wait animation 'PROFCAL_1'"},
          {"GameScript", "Wait_Speech=true"}},
         {0, 0, 0});
    CScript::Clear(true);
    CProfile* profile = KelvrinActionHelper::GetCurrentProfile();
    const int saved = profile->m_iTotalPhysChal;
    // The count is fixed at 0 so that the result does not depend on what the shared profile held
    // before, and it is restored at the end.
    profile->m_iTotalPhysChal = 0;
    const sorvo::ActionExecuter* flow = PageNamed("P_FLOW")->GetActionExecuter();
    int from = CScript::m_iNumScriptInst;
    Run(flow, 0);
    // One script line becomes three statements, the line itself with a wait on each side. The %s%d
    // must come out unchanged, which shows that the text is not used as a format string.
    EXPECT_EQ(StatementsFrom(from), (std::vector<std::string>{"wait", "wait 'run%s%d'", "wait"}));
    from = CScript::m_iNumScriptInst;
    Run(flow, 0);  // other lines run every time
    EXPECT_EQ(CScript::m_iNumScriptInst - from, 3);
    from = CScript::m_iNumScriptInst;
    // The calibration line is run twice, yet the list below holds one group of three: the second
    // run must add nothing, not even the surrounding waits.
    Run(flow, 1);
    Run(flow, 1);
    EXPECT_EQ(StatementsFrom(from), (std::vector<std::string>{"wait", "wait 'PROFCAL_1'", "wait"}));
    profile->m_iTotalPhysChal = saved;
}

}  // namespace

namespace {

// The first letter of the table found picks the position; "Back" picks A.
TEST(FlowCamera, TheFirstLetterFoundPicksThePosition) {
    // The letters are tried in the order A, B, C, D, in either case and anywhere in the text. "Db"
    // therefore gives 1, because B is tried before D, and "Back" gives 0, because its a is found
    // before its B is considered. A text with none of the four gives -1.
    const struct {
        const char* state;
        int position;
    } cases[] = {{"B", 1}, {"aB", 0}, {"Db", 1}, {"C", 2}, {"d", 3}, {"Back", 0}, {"xyz", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(SorvoCorvane::ActionCamera::iPositionOf(c.state), c.position) << c.state;
}

// The last request as position, script wait and cut, with the two flags kept as 0 or 1.
int g_camera[3];
int g_cameraCalls = 0;

TEST_F(Flow, TheCameraActionRequestsItsPositionWithTheScriptWait) {
    Load({{"Camera", "NewCameraState='aB"}, {"Camera", "NewCameraState='xyz"}, {"Camera", "Wait_Script=true"}},
         {0, 0, 0});
    g_cameraCalls = 0;
    SorvoCorvane::ActionCamera::ms_pfnRequestCamera = [](int p, bool wait, bool cut) {
        ++g_cameraCalls;
        g_camera[0] = p, g_camera[1] = wait, g_camera[2] = cut;
    };
    const sorvo::ActionExecuter* flow = PageNamed("P_FLOW")->GetActionExecuter();
    // A state without a Wait_Script key must ask for position 0 with no wait. The two runs that
    // follow, an unknown letter and a wait without a state, must leave the call count at 1.
    Run(flow, 0);
    EXPECT_EQ(g_cameraCalls, 1);
    EXPECT_EQ(g_camera[0], 0);
    EXPECT_EQ(g_camera[1], 0);
    Run(flow, 1);
    Run(flow, 2);  // no state: no request
    SorvoCorvane::ActionCamera::ms_pfnRequestCamera = nullptr;
    EXPECT_EQ(g_cameraCalls, 1);
}

}  // namespace

#include "foundation/dictionary.h"
#include "foundation/peripheral.h"
#include "render/movie/movie.h"
#include "sound/game/sndmixer.h"
#include "workout/exercise.h"
#include "workout/exercisedb.h"
#include "workout/timeline.h"
#include "workout/workoutmgr.h"

namespace {

using SorvoCorvane::ActionMovie;

// Fixed storage: the sink runs with the engine's block selected.
int g_tooLong = 0;

class MovieFlow : public Flow {
protected:
    // Runs the movie action i of P_FLOW once.
    ActionMovie* Step(unsigned int i) {
        // The action keeps its progress between runs, so each call is one step of the same movie;
        // the returned action lets the test read how far it has got.
        const sorvo::ActionExecuter* flow = PageNamed("P_FLOW")->GetActionExecuter();
        Run(flow, i);
        return sorvo::cast<ActionMovie>(flow->GetAction(i));
    }
    int Pages() const { return engine.Engine()->GetPageStack().GetNbPages(); }
    static bool MixFading(float target) {
        // True while a fade of the first mix is active with the action's own fade time and every
        // target volume equal to the given one, so a fade of some volumes only does not count.
        const TSndMixFadeState& state = CSndMixer::m_oMFS[0];
        for (float v : state.m_afTargetVols)
            if (v != target) return false;
        return state.m_bActive && state.m_fDuration == ActionMovie::FADE_TIME;
    }
    void TearDown() override {
        // A failed assertion can leave the test with A pressed or the movie marked as playing.
        // Both are static, so they are cleared here, before the base class stops the host.
        gaInput[0].m_aucPressed[7] = 0;
        CMovie::m_bPlaying = false;
        VidSetMemory(nullptr, nullptr);  // the hooks the action handed the kit
        Flow::TearDown();
    }
};

// Start, then the end (the movie stopped or A newly pressed), the pop, three runs of countdown;
// the master mix faded down only for the camera tutorial and given back only after a movie
// this action started.
TEST_F(MovieFlow, TheMoviePlaysUntilItEndsOrIsSkippedThenPopsItsPage) {
    // In order: no file name, the camera tutorial, some other movie, and a name of 300 characters,
    // which is refused with a notice.
    Load({{"Movie", ""},
          {"Movie", "Movie_File_Name='$LANG$/data/intro/Camera_Tutorial"},
          {"Movie", "Movie_File_Name='data/intro/other"},
          {"Movie", "Movie_File_Name='" + std::string(300, 'm')}},
         {0, 0, 0, 0});
    // The other movie, action 2, gets the mix given back at its end although it never faded it
    // down. Actions 0 and 3 start no movie, so they touch the mix at neither end, yet they still
    // go through the start, the pop and the countdown.
    const struct {
        unsigned int action;
        bool skipWithA;
        bool fadesDown, restores;
    } cases[] = {
        {0, false, false, false}, {1, false, true, true}, {1, true, true, true}, {2, true, false, true}, {3, false, false, false},
    };
    for (const auto& c : cases) {
        const int at = static_cast<int>(c.action) * 10 + c.skipWithA;  // action, then 1 when skipped
        // Gives each case a fresh mix, or a fade left by the previous case could satisfy
        // MixFading.
        CSndMixer::Init();
        // The action pops a page when it ends, so P_FLOW is pushed for each case and the count is
        // taken with it on the stack.
        host->PushPage(PageNamed("P_FLOW"), false, 0);
        const int pages = Pages();
        g_tooLong = 0;
        ERR_SetNoticeSink([](const char* line) { g_tooLong += std::strstr(line, "too long") != nullptr; });
        ActionMovie* movie = Step(c.action);
        ASSERT_NE(movie, nullptr) << " at " << at;
        EXPECT_TRUE(movie->m_bMovieStarted) << " at " << at;
        EXPECT_FALSE(host->bIsInputEnabled()) << " at " << at;
        EXPECT_EQ(MixFading(0.0f), c.fadesDown) << " at " << at;
        EXPECT_EQ(g_tooLong, c.action == 3 ? 1 : 0) << "only the long name is refused" << " at " << at;
        if (c.skipWithA) {
            CMovie::m_bPlaying = true;  // no file opens here: the movie is made to play
            Step(c.action);
            EXPECT_TRUE(movie->m_bMovieStarted) << "still playing" << " at " << at;
            EXPECT_EQ(Pages(), pages) << " at " << at;
            gaInput[0].m_aucPressed[7] = 1;
        }
        // Puts out the fade of the start, so that an active fade after the next step can only have
        // been begun by the ending.
        CSndMixer::m_oMFS[0].m_bActive = false;
        Step(c.action);
        gaInput[0].m_aucPressed[7] = 0;
        CMovie::m_bPlaying = false;
        EXPECT_FALSE(movie->m_bMovieStarted) << " at " << at;
        EXPECT_EQ(movie->m_iEndCountdown, 3) << " at " << at;
        EXPECT_EQ(Pages(), pages - 1) << "the page popped" << " at " << at;
        EXPECT_TRUE(host->bIsInputEnabled()) << " at " << at;
        EXPECT_EQ(MixFading(1.0f), c.restores) << " at " << at;
        // The end step left the counter at 3, and the runs here take it through 2, 1 and 0 to -1.
        // Each of them turns input off again, although the pop had turned it on, and starts no
        // movie. From -1 the action can start anew, which the second case of action 1 relies on.
        for (int countdown = 2; countdown >= -1; --countdown) {
            Step(c.action);
            EXPECT_EQ(movie->m_iEndCountdown, countdown) << " at " << at;
            EXPECT_FALSE(movie->m_bMovieStarted) << "the countdown starts nothing" << " at " << at;
            EXPECT_FALSE(host->bIsInputEnabled()) << " at " << at;
        }
        // Input goes back on for the next case, whose first step has to be seen turning it off.
        host->EnableInput(true);
    }
    ERR_SetNoticeSink([](const char*) {});
}

TEST(FlowZorv, ANameWithConvPlaysAsTheVoiceOthersOnTheEffectsLine) {
    using SorvoCorvane::ActionAddZorvEvent;
    const struct {
        const char* name;
        int line;
    } cases[] = {{"ConvOpen_02", ActionAddZorvEvent::VOICE}, {"MenuConv", ActionAddZorvEvent::VOICE},
                 {"conv_open", 3},                           {"MenuClick", 3},
                 {"", 3}};
    for (const auto& c : cases) EXPECT_EQ(ActionAddZorvEvent::iLineOf(c.name), c.line) << c.name;
}

TEST_F(Flow, AddZorvEventPlaysTheEventItsTextNames) {
    Load({{"AddZorvEvent", "ZorvId=#CLICK"}, {"AddZorvEvent", "ZorvId=#VOICE"}, {"AddZorvEvent", "ZorvId=#NONE"}},
         {0, 0, 0});
    const struct {
        unsigned int action;
        int line;  // the line whose event changes, -1 none
    } cases[] = {{0, 3}, {1, CQVZSndMgr::VOICE_LINE}, {2, -1}};
    for (const auto& c : cases) {
        // Both lines get the marker 77 before each action, and the loop then demands that the
        // expected line changed and the other did not. For the unknown text neither may change.
        CQVZSndMgr::m_S32LineEvent[3] = CQVZSndMgr::m_S32LineEvent[CQVZSndMgr::VOICE_LINE] = 77;
        Run(PageNamed("P_FLOW")->GetActionExecuter(), c.action);
        for (int line : {3, CQVZSndMgr::VOICE_LINE})
            EXPECT_EQ(CQVZSndMgr::m_S32LineEvent[line] != 77, line == c.line) << "action " << c.action << " line " << line;
    }
    CQVZSndMgr::m_S32LineEvent[3] = CQVZSndMgr::m_S32LineEvent[CQVZSndMgr::VOICE_LINE] = -1;
    CQVZSndMgr::m_bVoicePlaying = false;
}

// The dictionary's sentence at the record's database index; the record's own name without one
// and for a record outside the database.
TEST_F(Flow, TheTutorialsExerciseNameComesFromTheDictionaryElseTheRecord) {
    // The number after N is the database index, so N1 belongs to the second record. The three
    // spaces in its sentence are there on purpose: the expected name has a single one. No N2 is
    // given, which makes the third record fall back to its own name.
    disc.Write("names.dic", std::string("N0 Zero Name\nN1 Second   exercise\n"));
    Load();
    DIC_NewDictionary names;
    ASSERT_TRUE(names.bExec("names.dic"));
    CExercise db[3];
    // The second record's own name differs from its dictionary sentence, so the checks can tell
    // which of the two was returned.
    const char* own[] = {"First", "Second", "Third"};
    for (int i = 0; i < 3; ++i) std::snprintf(db[i].m_szName, sizeof db[i].m_szName, "%s", own[i]);
    CExercise outside;
    std::snprintf(outside.m_szName, sizeof outside.m_szName, "%s", "Outside");
    CExercise* const savedDb = CExerciseDB::m_poExercises;
    const int savedCount = CExerciseDB::m_iNumExercises;
    // The static pointers now refer to locals of this test and must be put back before it returns.
    // The checks from here on are EXPECTs, which carry on after a failure, so the lines that
    // restore them are reached.
    CExerciseDB::m_poExercises = db;
    CExerciseDB::m_iNumExercises = 3;
    CTimeline::ms_poExerDictionary = &names;
    const struct {
        CExercise* exercise;
        const char* name;
    } cases[] = {{&db[1], "Second exercise"}, {&db[2], "Third"}, {&outside, "Outside"}};
    for (const auto& c : cases)
        EXPECT_STREQ(SorvoCorvane::ActionTutorialExerciseName::szExerciseName(c.exercise), c.name) << c.name;
    CTimeline::ms_poExerDictionary = nullptr;
    EXPECT_STREQ(SorvoCorvane::ActionTutorialExerciseName::szExerciseName(&db[1]), "Second") << "no dictionary";
    CExerciseDB::m_poExercises = savedDb;
    CExerciseDB::m_iNumExercises = savedCount;
}

}  // namespace
