// The profile pages of the demo disc over a flash-storage folder: the start page and the list
// show the saved profiles in the save data's order, a slot is remembered until its confirmation
// deletes or reads it, a new profile is named (empty, taken and over-long names), a profile that
// cannot be read leaves the defaults, and the menus choose the profile of a scripted run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rvl_nandhelper.h"
#include "tests/support/menu_profile_pages.h"

namespace {

using SorvoCorvane::ProfileLock;

static_assert(SorvoCorvane::PROFILE_NAME_MAX_CHARS == NAND_PROFILE_NAME_MAX, "a name is what an index entry holds");

TEST_F(ProfilePages, TheListShowsTheSavedProfilesInTheirOrder) {
    const std::vector<std::string> all = {"Zoe", "Ann", "Bob", "Cy"};
    // Four first: the names of a longer list do not stay behind on a shorter one.
    for (size_t count : {4u, 0u, 2u}) {
        for (const std::string& name : Saved()) ASSERT_TRUE(save.bDeleteGameProfile(name.c_str()));
        for (size_t i = 0; i < count; ++i) SaveProfile(all[i]);
        Current().m_iMusicVolume = 9;
        Enter("STARTPAGE");
        EXPECT_EQ(Current().m_iMusicVolume, PROFILE_MAX_VOLUME) << "the defaults, for a profile made from here";
        EXPECT_TRUE(Current().bIsVisitor());
        EXPECT_EQ(Button("STARTPAGE", "BNewPlayer")->IsEnabled(), count < 4) << count;
        EXPECT_EQ(Button("STARTPAGE", "BDeletePlayer")->IsEnabled(), count > 0) << count;
        Enter("P_PROFILE_LIST");
        for (size_t i = 0; i < 4; ++i) {
            const std::string slot = "Slot" + std::to_string(i);
            EXPECT_EQ(Visible("P_PROFILE_LIST", slot.c_str()), i < count) << count << " " << slot;
            EXPECT_EQ(Text("P_PROFILE_LIST", slot.c_str()), i < count ? all[i] : "") << count << " " << slot;
            EXPECT_EQ(Button("P_PROFILE_LIST", (slot + "Button").c_str())->IsEnabled(), i < count) << count << " " << slot;
        }
    }
}

TEST_F(ProfilePages, OnlyTheLastChosenSlotIsDeletedAndOnlyOnce) {
    for (const char* name : {"Ann", "Bob", "Cy"}) SaveProfile(name);
    Enter("P_PROFILE_LIST_DELETE");
    Click("P_PROFILE_LIST_DELETE", "Slot2Button");
    Click("P_PROFILE_LIST_DELETE", "Slot1Button");
    EXPECT_STREQ(Current().m_szName, "Bob") << "read for its confirmation";
    EXPECT_TRUE(Visible("P_DELETE_CONFIRM", "OK"));
    EXPECT_FALSE(Visible("P_DELETE_CONFIRM", "OKPassword"));
    Click("P_DELETE_CONFIRM", "OK");
    EXPECT_EQ(Saved(), (std::vector<std::string>{"Ann", "Cy"}));
    EXPECT_TRUE(Current().bIsVisitor()) << "the deleted profile does not stay current";
    // A second confirmation has no name left.
    SorvoCorvane::ActionDeleteConfirm confirm;
    bool output = false;
    EXPECT_FALSE(confirm.Execute(nullptr, output));
    EXPECT_EQ(Saved(), (std::vector<std::string>{"Ann", "Cy"}));
    SorvoCorvane::ActionLoadConfirm load;
    Current().m_iMusicVolume = 7;
    EXPECT_FALSE(load.Execute(nullptr, output));
    EXPECT_EQ(Current().m_iMusicVolume, 7);
    EXPECT_EQ(Notices(), "");
}

TEST_F(ProfilePages, ANewNameIsTakenBoundedAndRefusedWhenEmptyOrSaved) {
    SaveProfile("Ann");
    const std::string longest(SorvoCorvane::PROFILE_NAME_MAX_CHARS, 'x');
    const struct {
        std::string typed;
        bool refused;
        const char* page;  // pushed on refusal
        std::string name;  // the current profile's name afterwards
    } cases[] = {
        {"ann", false, nullptr, "ann"},
        {"Ann", true, "P_NAME_TAKEN", "before"},
        {"", true, "P_NAME_EMPTY", "before"},
        {std::string(150, 'x'), false, nullptr, longest},
        {longest + "y", false, nullptr, longest},
    };
    for (const auto& c : cases) {
        Enter("P_NAME");
        std::snprintf(Current().m_szName, sizeof Current().m_szName, "before");
        SetText("P_NAME", "Source", c.typed);
        const size_t pages = engine.Engine()->GetPageStack().GetNbPages();
        SorvoCorvane::ActionPlayerNameToProfile* take = nullptr;
        sorvo::ActionExecuterEvent* executer =
            sorvo::cast<sorvo::ActionExecuterEvent>(ElementOf("P_NAME", "OK")->GetActionExecuter());
        take = sorvo::cast<SorvoCorvane::ActionPlayerNameToProfile>(executer->GetActionForEvent(0, EVENT_ACTIVATE));
        ASSERT_NE(take, nullptr);
        bool output = false;
        EXPECT_EQ(take->Execute(nullptr, output), c.refused) << c.typed.size();
        EXPECT_EQ(std::string(Current().m_szName), c.name) << c.typed.size();
        EXPECT_EQ(engine.Engine()->GetPageStack().GetNbPages(), pages + (c.page ? 1 : 0)) << c.typed.size();
        if (c.page) { EXPECT_EQ(Top(), c.page); }
        if (!c.refused) { EXPECT_FALSE(Current().bIsVisitor()) << "a named profile is saved"; }
    }
    // The keyboard stops at the longest name.
    Enter("P_NAME");
    for (int i = 0; i < 70; ++i) Click("P_NAME", "KeyB");
    EXPECT_EQ(Text("P_NAME", "Source"), std::string(SorvoCorvane::PROFILE_NAME_MAX_CHARS, 'B'));
}

// A computer's keyboard types through the page's own keys: a letter of either case presses the
// letter's key, a digit the keypad's, Backspace the deleting key; a character without a key, a
// disabled key and a page without keys type nothing.
TEST_F(ProfilePages, TypedCharactersPressThePagesOwnKeys) {
    const unsigned int kBackspace = SorvoCorvane::TYPED_BACKSPACE;
    const struct {
        const char* page;
        std::vector<unsigned int> typed;
        std::string text;   // the field's afterwards
        int pressed;        // keys pressed
    } cases[] = {
        {"P_NAME", {'z', 'O', 'e'}, "ZOE", 3},
        {"P_NAME", {'a', 'n', kBackspace, 'm', ' ', 'b'}, "AM B", 6},
        {"P_NAME", {'1', '-', 0xE9, 'x'}, "X", 1},
        {"P_NAME", {kBackspace, 'q'}, "Q", 2},
        {"P_PASSWORD_NEW", {'4', '2', 'a', kBackspace, '7'}, "47", 4},
    };
    for (const auto& c : cases) {
        Enter(c.page);
        sorvo::Page* page = PageNamed(c.page);
        EXPECT_TRUE(SorvoCorvane::bPageTakesTyping(page)) << c.page;
        int pressed = 0;
        for (unsigned int typed : c.typed) pressed += SorvoCorvane::bTypeOnPage(page, typed) ? 1 : 0;
        EXPECT_EQ(Text(c.page, "Source"), c.text) << c.page;
        EXPECT_EQ(pressed, c.pressed) << c.page;
    }
    // A disabled key is not pressed; pages without keys take no typing.
    Enter("P_NAME");
    Button("P_NAME", "KeyZ")->Enable(false);
    EXPECT_FALSE(SorvoCorvane::bTypeOnPage(PageNamed("P_NAME"), 'z'));
    EXPECT_EQ(Text("P_NAME", "Source"), "");
    Button("P_NAME", "KeyZ")->Enable(true);
    for (const char* page : {"STARTPAGE", "WORKOUT_MENU", "P_PASSWORD_CHOICE"})
        EXPECT_FALSE(SorvoCorvane::bPageTakesTyping(PageNamed(page))) << page;
}

TEST_F(ProfilePages, AProfileThatCannotBeReadLeavesTheDefaultsAndStopsTheFlow) {
    SaveProfile("Ann");
    SaveProfile("Bob");
    // Ann's slot holds a history count no profile can have.
    std::string slot = nand.Read("slot_0_0.sav");
    slot[146810] = 0x13;
    nand.Write("slot_0_0.sav", slot);
    Enter("P_PROFILE_LIST");
    EXPECT_EQ(Text("P_PROFILE_LIST", "Slot0"), "Ann");
    EXPECT_EQ(Text("P_PROFILE_LIST", "Slot1"), "Bob") << "the others are listed";
    Click("P_PROFILE_LIST", "Slot0Button");
    Current().m_iMusicVolume = 9;
    const size_t pages = engine.Engine()->GetPageStack().GetNbPages();
    EXPECT_TRUE(Click("P_LOAD_CONFIRM", "OK")) << "the flow stops";
    EXPECT_EQ(engine.Engine()->GetPageStack().GetNbPages(), pages) << "no next page";
    EXPECT_TRUE(Current().bIsVisitor());
    EXPECT_STREQ(Current().m_szName, "");
    EXPECT_EQ(Current().m_iMusicVolume, PROFILE_MAX_VOLUME);
    EXPECT_NE(Notices().find("The profile Ann cannot be read"), std::string::npos) << Notices();
    // The other profile still loads.
    Click("P_PROFILE_LIST", "Slot1Button");
    EXPECT_FALSE(Click("P_LOAD_CONFIRM", "OK"));
    EXPECT_STREQ(Current().m_szName, "Bob");
    EXPECT_EQ(Current().m_iMusicVolume, 3);
    EXPECT_EQ(Top(), "WORKOUT_MENU");
}

TEST_F(ProfilePages, AFailedSaveIsReportedAndTheFlowStops) {
    Enter("P_NAME");
    SetText("P_NAME", "Source", "Ann");
    EXPECT_FALSE(Click("P_NAME", "OK"));
    EXPECT_FALSE(Click("P_PASSWORD_CHOICE", "BSkipPassword"));
    EXPECT_EQ(Top(), "P_PLAYER_DATA");
    EXPECT_EQ(Saved(), std::vector<std::string>{}) << "saved with the equipment";
    EXPECT_FALSE(Click("P_BODY_WEIGHT", "OK"));
    EXPECT_EQ(Top(), "P_ACTIVITY");
    EXPECT_EQ(Saved(), std::vector<std::string>{}) << "saved with the equipment";
    // The save data are gone behind the save system's back: the write fails.
    g_pLoadSave = nullptr;
    EXPECT_TRUE(Click("P_EQUIPMENT", "Next_Button"));
    g_pLoadSave = &save;
    EXPECT_NE(Top(), "WORKOUT_MENU");
    EXPECT_NE(Top(), "P_VSCREEN_PRESENTATION");
    EXPECT_EQ(Notices(), "The profile Ann is not saved\n");
    EXPECT_FALSE(Click("P_EQUIPMENT", "Next_Button"));
    EXPECT_EQ(Saved(), std::vector<std::string>{"Ann"});
    // The body scan, then the workout menu.
    EXPECT_EQ(Top(), "P_VSCREEN_PRESENTATION");
    EXPECT_FALSE(Click("P_VSCREEN_PRESENTATION", "Next"));
    EXPECT_EQ(Top(), "P_SCAN_POSITION");
    EXPECT_FALSE(Click("P_SCAN_POSITION", "Skip_button"));
    EXPECT_EQ(Top(), "P_MORPHSCAN");
    host->PopPage(true, 0, false);  // the scan's end: its page in place of the scan page
    Push("SSPRESENTATION");
    EXPECT_FALSE(Click("SSPRESENTATION", "Next_button"));
    EXPECT_EQ(Top(), "WORKOUT_MENU");
    EXPECT_EQ(Text("WORKOUT_MENU", "PlayerName"), "Ann");
}

TEST_F(ProfilePages, AScriptedRunChoosesItsProfileAsThePagesDo) {
    SaveProfile("Ann", "2468");
    // A new name: the defaults, saved at once.
    EXPECT_TRUE(SorvoCorvane::ChooseProfile("Bob"));
    EXPECT_FALSE(Current().bIsVisitor());
    EXPECT_EQ(Saved(), (std::vector<std::string>{"Ann", "Bob"}));
    // A saved one with a password is read and waits for it.
    EXPECT_TRUE(SorvoCorvane::ChooseProfile("Ann"));
    EXPECT_EQ(Current().m_iMusicVolume, 3);
    EXPECT_TRUE(ProfileLock::bIsLocked());
    // The list page lets it go.
    Enter("STARTPAGE");
    EXPECT_FALSE(ProfileLock::bIsLocked());
    EXPECT_TRUE(Current().bIsVisitor());
    EXPECT_FALSE(SorvoCorvane::ChooseProfile(std::string(64, 'n').c_str()));
    EXPECT_EQ(Saved(), (std::vector<std::string>{"Ann", "Bob"}));
}

}  // namespace
