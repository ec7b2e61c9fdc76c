// The activity, equipment and workout-menu buttons on one page "P_GB" of a package from the menu
// writer: the three level buttons and the workout menu's buttons as check boxes and buttons, the
// actions run as the engine runs them (OnEnter, then Execute) with the page on top of the host.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/focusable.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/actions/workoutbuttonactions.h"
#include "tests/support/menu_disc_host.h"
#include "workout/game.h"
#include "workout/profile.h"

namespace {

using menuwriter::UserItem;

constexpr const char* kBase = "data\\menus\\common\\";
// These spellings, mixed case included, serve as element names in the package, as keys of the
// actions and as input to the hash that finds the elements, so they must agree in all three uses.
constexpr const char* kLevels[] = {"Sedentary_button", "Moderate_Button", "Active_Button"};
constexpr const char* kMenuButtons[] = {"Next_Button", "BWorkout", "BPhysical", "BOutdoorActivities",
                                        "BSpecialChallenge", "BExtraWorkout"};

// The page's actions, one a line: the class, then KEY (an element of the same name) or KEY=true.
std::string Package(const std::vector<std::vector<std::string>>& actions) {
    menuwriter::PackageWriter w("gb");
    const uint32_t self = w.Id("gb");
    menuwriter::AddStateLook(w, "C", "C face", "CheckBox", 40, 40, std::vector<uint32_t>(12, 0xFF808080u), 0, 1);
    menuwriter::AddStateLook(w, "B", "B face", "Button", 40, 40, std::vector<uint32_t>(6, 0xFF808080u), 0, 1);
    menuwriter::Area& page = w.AddArea("P_GB", "Page");
    page.box[1] = 640, page.box[3] = 480;
    // The running x places the nine elements side by side: the check boxes at 50, 100 and 150, the
    // buttons from 200 to 450.
    int16_t x = 0;
    for (const char* name : kLevels) {
        menuwriter::Element& box = w.AddElement(page, name, "CheckBoxInstance");
        box.link = {true, "NoTimingStrategy", self, true, w.Id("C"), false};
        box.keyframes[0].state.position[0] = x += 50;
    }
    for (const char* name : kMenuButtons) {
        menuwriter::Element& button = w.AddElement(page, name, "ButtonInstance");
        button.link = {true, "NoTimingStrategy", self, true, w.Id("B"), false};
        button.keyframes[0].state.position[0] = x += 50;
    }
    page.caller.hasExecuter = true;
    // The position in the list becomes the index that ActionAt takes. Entry 0 is the class;
    // "Step_Button=true" is split at the sign into a key and a BOOL of 1, and any word other than
    // "true" stores 0. The key is written even then, so present but false can be tested.
    for (size_t i = 0; i < actions.size(); ++i) {
        menuwriter::Action& action = w.AddAction(page.caller.executer, "a" + std::to_string(i), actions[i][0]);
        for (size_t k = 1; k < actions[i].size(); ++k) {
            const std::string& key = actions[i][k];
            const size_t equals = key.find('=');
            if (equals != std::string::npos) {
                w.AddItem(action.data, key.substr(0, equals), UserItem::BOOL).i = key.substr(equals + 1) == "true";
            } else {
                w.AddItem(action.data, key, UserItem::AREA_LINK).link = {{self, w.Id("P_GB"), w.Id(key)}, "Element"};
            }
        }
    }
    return menutest::PackageBytes(w);
}

// The first string is the action's class and the rest are its element keys, in the form Package
// expects.
const std::vector<std::string> kActivity = {"SetActivityLevelButton", "Sedentary_button", "Moderate_Button",
                                            "Active_Button", "Next_Button"};
const std::vector<std::string> kWorkout = {"SetWorkoutButton",   "BWorkout",          "BPhysical",
                                           "BOutdoorActivities", "BSpecialChallenge", "BExtraWorkout"};

// The profile is a global of the game, so the fixture saves a copy before a test and puts it back
// afterwards, also when an assertion has failed. Without that, a level or flag set here would leak
// into later tests.
class GameButtons : public menutest::DiscHostTest {
protected:
    GameButtons() : DiscHostTest(false) {}
    void SetUp() override {
        saved = CGame::m_oCurrentProfile;
        Profile().SetToDefaults();
    }
    void TearDown() override {
        CGame::m_oCurrentProfile = saved;
        StopHost();
    }
    static CProfile& Profile() { return *SorvoCorvane::KelvrinActionHelper::GetCurrentProfile(); }

    // The order matters: the package file must be on the disc before the engine starts, and the
    // custom actions must be registered before PushPage loads a page that names them by class. A
    // failed ASSERT leaves only this method, not the calling test.
    void Load(const std::vector<std::vector<std::string>>& actions) {
        disc.Write("data/menus/common/gb.mgb", Package(actions));
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        SorvoCorvane::InstallWorkoutButtonActions();
        SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        MakeHost(kBase);
        ASSERT_TRUE(PushPage(kBase, "gb.mgb", "P_GB", package, page));
    }
    sorvo::Action* ActionAt(unsigned int i) const { return page->GetActionExecuter()->GetAction(i); }
    // The page's enter: the hook, then Execute, as the engine runs an enter action.
    void Enter(unsigned int i = 0) {
        sorvo::Action* action = ActionAt(i);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->OnEnter()) << "Execute follows";
        Execute(i);
    }
    void Execute(unsigned int i = 0) {
        bool output = false;
        ASSERT_NE(ActionAt(i), nullptr);
        EXPECT_FALSE(ActionAt(i)->Execute(nullptr, output)) << "the event's later actions run";
    }
    // The look-up hashes the name as the package writer's Ids do. Enabled and Visible use the
    // result without a check, so they need a name that is on the page.
    sorvo::Focusable* Element(const char* name) const {
        return sorvo::cast<sorvo::Focusable>(page->FindElement(sorvo::Id::Hash(name)));
    }
    sorvo::Checkable* Box(const char* name) const { return sorvo::cast<sorvo::Checkable>(Element(name)); }
    bool Enabled(const char* name) const { return Element(name)->IsEnabled(); }
    bool Visible(const char* name) const { return Element(name)->IsVisible(); }
    // Selection is kept per input, so a test has to say whose selection it sets and reads; this is
    // input 0.
    static const sorvo::InputType kFirst;

    CProfile saved;
    sorvo::Package* package = nullptr;
    sorvo::Page* page = nullptr;
};
const sorvo::InputType GameButtons::kFirst(0);

TEST_F(GameButtons, EnteringTheActivityPageClearsTheChoiceAndDisablesNext) {
    Load({kActivity});
    Profile().m_iActivityLevel = 2;
    for (const char* name : kLevels) {
        Box(name)->SetChecked(true);
        Element(name)->SetSelected(kFirst, true);
    }
    // Makes sure the button starts out enabled, so that the disabled state seen below can only
    // come from entering.
    ASSERT_TRUE(Enabled("Next_Button"));
    Enter();
    EXPECT_FALSE(Enabled("Next_Button"));
    for (const char* name : kLevels) {
        EXPECT_FALSE(Box(name)->IsChecked()) << name;
        EXPECT_FALSE(Element(name)->IsSelected(kFirst)) << name;
    }
    EXPECT_EQ(Profile().m_iActivityLevel, 2) << "the profile keeps its level until one is chosen";
}

TEST_F(GameButtons, ACheckedLevelIsStoredAndEnablesNext) {
    // The pairs show that with several boxes checked the highest level wins, whatever the order of
    // checking: sedentary and moderate give 1, active and sedentary give 2.
    const struct {
        std::vector<const char*> checked;
        int level;  // -1: the profile's 7 stays
        bool next;
    } cases[] = {
        {{}, -1, false},
        {{"Sedentary_button"}, 0, true},
        {{"Moderate_Button"}, 1, true},
        {{"Active_Button"}, 2, true},
        {{"Sedentary_button", "Moderate_Button"}, 1, true},
        {{"Active_Button", "Sedentary_button"}, 2, true},
    };
    Load({kActivity, {"SetActivityLevelButton", "Moderate_Button"}});
    for (const auto& c : cases) {
        std::string name;
        for (const char* checked : c.checked) name += std::string(checked) + " ";
        // 7 is not one of the levels, so finding it afterwards proves that nothing was stored.
        // Enter then unchecks the boxes of the previous case and disables the next button again.
        Profile().m_iActivityLevel = 7;
        Enter();
        for (const char* checked : c.checked) Box(checked)->SetChecked(true);
        Execute();
        EXPECT_EQ(Profile().m_iActivityLevel, c.level < 0 ? 7 : c.level) << name;
        EXPECT_EQ(Enabled("Next_Button"), c.next) << name;
    }
    // Without the other elements only the moderate button counts; no next button, nothing to enable.
    Enter();
    Box("Active_Button")->SetChecked(true);
    Box("Moderate_Button")->SetChecked(true);
    Execute(1);
    // The last case left level 2, so a 1 can only have been stored by the second action, which
    // ignores the checked active box.
    EXPECT_EQ(Profile().m_iActivityLevel, 1);
    EXPECT_FALSE(Enabled("Next_Button"));
}

TEST_F(GameButtons, TheEquipmentButtonsToggleTheirOwnFlag) {
    Load({{"SetEquipmentButton"},
          {"SetEquipmentButton", "Step_Button=true"},
          {"SetEquipmentButton", "HeartMonitor_button=true", "Step_Button=true"},
          {"SetEquipmentButton", "StabilityBall_Button=true"},
          {"SetEquipmentButton", "HandWeights_Button=true"},
          {"SetEquipmentButton", "Step_Button=false"}});
    CProfile& p = Profile();
    p.m_bHeartMonitor = p.m_bStabilityBall = p.m_bStep = p.m_bHandWeights = 1;
    // The first action has no keys, so its OnEnter clears the four flags and its Execute finds
    // nothing to toggle.
    Enter();
    EXPECT_EQ(p.m_bHeartMonitor + p.m_bStabilityBall + p.m_bStep + p.m_bHandWeights, 0) << "entering clears all";
    Execute(1);
    EXPECT_EQ(p.m_bStep, 1);
    EXPECT_EQ(p.m_bHeartMonitor + p.m_bStabilityBall + p.m_bHandWeights, 0);
    Execute(1);
    EXPECT_EQ(p.m_bStep, 0);
    EXPECT_EQ(p.m_bHeartMonitor + p.m_bStabilityBall + p.m_bHandWeights, 0);
    // The first key set wins; each button its own flag; a key set false is no button.
    Execute(2);
    EXPECT_EQ(p.m_bHeartMonitor, 1);
    EXPECT_EQ(p.m_bStep, 0);
    // There is no Enter between these runs, so the flags add up: the heart monitor stays set while
    // the ball and the weights join it, and the last action, with its key false, toggles nothing.
    Execute(3);
    Execute(4);
    Execute(5);
    EXPECT_EQ(p.m_bStabilityBall, 1);
    EXPECT_EQ(p.m_bHandWeights, 1);
    EXPECT_EQ(p.m_bStep, 0);
}

TEST_F(GameButtons, TheWorkoutMenuOffersTheChallengeFirst) {
    // The challenge is due for a named profile that has taken none, and again after enough
    // workouts: with one challenge taken, 8 workouts are too few and 9 suffice. A guest is not
    // offered it.
    const struct {
        const char* what;
        const char* name;  // "": a guest
        int workouts, challenges;
        bool due;
    } cases[] = {
        {"a new profile", "Ann", 0, 0, true},
        {"the challenge taken", "Ann", 0, 1, false},
        {"nine workouts later", "Ann", 9, 1, true},
        {"eight workouts later", "Ann", 8, 1, false},
        {"a guest", "", 0, 0, false},
    };
    Load({kWorkout});
    for (const auto& c : cases) {
        CProfile& p = Profile();
        p.SetToDefaults();
        std::snprintf(p.m_szName, sizeof p.m_szName, "%s", c.name);
        p.m_bVisitor = c.name[0] == '\0';
        p.m_iTotalWorkouts = c.workouts, p.m_iTotalPhysChal = c.challenges;
        // Checks the set-up itself, so that a changed rule in the game fails here and not as a
        // puzzling button state below.
        ASSERT_EQ(CGame::bIsPhysicalChallenge(-1), c.due) << c.what;
        // OnEnter is called without Execute, unlike in Enter, to look at the state in between:
        // three buttons are hidden until Execute decides which of them to show.
        ASSERT_FALSE(ActionAt(0)->OnEnter());
        EXPECT_FALSE(Visible("BWorkout")) << c.what;
        EXPECT_FALSE(Visible("BPhysical")) << c.what;
        EXPECT_FALSE(Visible("BExtraWorkout")) << c.what;
        EXPECT_TRUE(Visible("BOutdoorActivities")) << c.what;
        EXPECT_TRUE(Visible("BSpecialChallenge")) << c.what;
        Execute();
        EXPECT_EQ(Visible("BWorkout"), !c.due) << c.what;
        EXPECT_EQ(Visible("BPhysical"), c.due) << c.what;
        EXPECT_TRUE(Visible("BExtraWorkout")) << c.what;
        // While the challenge is due these buttons remain in view but cannot be used, which leaves
        // the challenge as the way forward.
        for (const char* other : {"BOutdoorActivities", "BSpecialChallenge", "BExtraWorkout"})
            EXPECT_EQ(Enabled(other), !c.due) << c.what << " " << other;
    }
}

// The elements are on the page, but the actions reach them only through their keys, and none are
// given. So no button changes, and the level stays 2 because no checked box was found.
TEST_F(GameButtons, MissingElementsAreSkipped) {
    Load({{"SetActivityLevelButton"}, {"SetEquipmentButton"}, {"SetWorkoutButton"}});
    Profile().m_iActivityLevel = 2;
    for (unsigned int i = 0; i < 3; ++i) Enter(i);
    EXPECT_EQ(Profile().m_iActivityLevel, 2);
    for (const char* name : kMenuButtons) {
        EXPECT_TRUE(Enabled(name)) << name;
        EXPECT_TRUE(Visible(name)) << name;
    }
}

// Needs no engine or page, only the register. The rows get their creators from the install call,
// so it has to come before the look-up by name.
TEST(GameButtonsRegistry, TheThreeActionsAreMadeByTheirRows) {
    SorvoCorvane::InstallWorkoutButtonActions();
    for (const char* name : {"SetActivityLevelButton", "SetEquipmentButton", "SetWorkoutButton"}) {
        const SorvoCorvane::ActionRegister::TRow* row =
            SorvoCorvane::ActionRegister::poGetRow(SorvoCorvane::ActionRegister::iFindRow(name));
        ASSERT_NE(row, nullptr) << name;
        ASSERT_NE(row->pfCreate, nullptr) << name;
    }
}

}  // namespace
