// The password pages of the demo disc over a flash-storage folder: creating a password in two
// entries (too short, too long, mismatched, matched), checking it (a record without a terminator,
// the default with the flag clear), emptying the field whole, changing and deleting it, the
// options page and the delete key, and a profile that stays locked until its password is checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/menu_profile_pages.h"
#include "tests/support/menu_tool.h"

namespace {

using SorvoCorvane::ProfileLock;

// Drives the password pages by entering pages, filling fields and clicking buttons, then checks
// the top page, the current profile, the lock and what was saved. A click that returns true means
// the page's action stopped, which these tests read as a refusal. A new password travels through
// two pages: the first entry is held until the confirmation matches it, and only then do the
// profile and the storage get it. Checking, changing and deleting work on the current profile,
// while the lock decides whether that profile may be used. The final test runs the same path
// through the command-line tool and looks at its output and the saved slot.
class PasswordPages : public ProfilePages {
protected:
    // A new profile named and given the password choice, as the pages make it.
    void NewProfile(const char* name) {
        // The order is that of the pages: the name has to be accepted before the password choice
        // is clicked. A failed ASSERT leaves only this helper, so the calling test runs on and
        // reports its own failures as well.
        Enter("P_NAME");
        SetText("P_NAME", "Source", name);
        ASSERT_FALSE(Click("P_NAME", "OK"));
        ASSERT_FALSE(Click("P_PASSWORD_CHOICE", "BCreatePassword"));
        Enter("P_PASSWORD_NEW");
    }
    // The entry typed on the keypad page, then its "OK" (or the named button); whether it stopped.
    bool Enter(const char* page) { return ProfilePages::Enter(page); }
    // Empties the field first, because typed keys add to what is already there. Digits go in
    // through the keypad and so meet its seven-digit limit; tests that need a longer entry write
    // the field with SetText instead.
    bool TypeAndOk(const char* page, const std::string& digits, const char* ok = "OK") {
        SetText(page, "Source", "");
        Type(page, digits);
        return Click(page, ok);
    }
    // The length is bounded by the array because a password that fills it has no terminator;
    // reading it as a plain C string would run on into the bytes behind it.
    std::string Password() const {
        return std::string(Current().m_szPassword, strnlen(Current().m_szPassword, sizeof Current().m_szPassword));
    }
};

// Covers both ends of the allowed length, with 3 digits refused and 4 and 7 taken, then tries 8 by
// two routes: written straight into the field, and typed on the keypad.
TEST_F(PasswordPages, TheFirstEntryTakesFourToSevenDigits) {
    NewProfile("Ann");
    const struct {
        std::string entry;
        bool refused;
    } cases[] = {{"123", true}, {"1234", false}, {"1234567", false}};
    for (const auto& c : cases) {
        // Counted before the click, so that the check below proves exactly one page was pushed, be
        // it the notice or the confirmation.
        const size_t pages = engine.Engine()->GetPageStack().GetNbPages();
        EXPECT_EQ(TypeAndOk("P_PASSWORD_NEW", c.entry), c.refused) << c.entry;
        EXPECT_EQ(Top(), c.refused ? "P_PASSWORD_SHORT" : "P_PASSWORD_CONFIRM") << c.entry;
        EXPECT_EQ(engine.Engine()->GetPageStack().GetNbPages(), pages + 1) << c.entry;
        // A refused entry never reaches the confirmation page, so there is nothing to confirm in
        // that round.
        if (c.refused) continue;
        // The confirmation stores exactly the first entry.
        EXPECT_FALSE(TypeAndOk("P_PASSWORD_CONFIRM", c.entry)) << c.entry;
        EXPECT_EQ(Password(), c.entry);
        EXPECT_EQ(Current().m_bHasPassword, 1);
    }
    // The field takes seven digits; an eighth put there some other way is refused all the same.
    Widen("P_PASSWORD_NEW", "Source");
    SetText("P_PASSWORD_NEW", "Source", "12345678");
    EXPECT_TRUE(Click("P_PASSWORD_NEW", "OK"));
    EXPECT_EQ(Top(), "P_PASSWORD_SHORT");
    sorvo::Variant first;
    // The round before stored and confirmed "1234567", so this shows two things: the confirmation
    // left no first entry behind, and the refused eight digits were not kept as one.
    EXPECT_FALSE(SorvoCorvane::KelvrinActionHelper::GetUserData("FirstPassword", first, false));
    SetText("P_PASSWORD_CONFIRM", "Source", "");
    // Keys one to seven fill the field; the eighth is dropped and brings up the notice, leaving
    // "1234567".
    Type("P_PASSWORD_CONFIRM", "12345678");
    EXPECT_EQ(Text("P_PASSWORD_CONFIRM", "Source"), "1234567");
    EXPECT_EQ(Top(), "P_KEYPAD_FULL");
}

// The entries differ in their last digit only. Retyping just the confirmation must then succeed,
// which proves that the first entry outlived the mismatch.
TEST_F(PasswordPages, AMismatchKeepsTheFirstEntryAndEmptiesTheConfirmation) {
    NewProfile("Ann");
    ASSERT_FALSE(TypeAndOk("P_PASSWORD_NEW", "2468"));
    EXPECT_TRUE(TypeAndOk("P_PASSWORD_CONFIRM", "2469"));
    EXPECT_EQ(Top(), "P_PASSWORD_MISMATCH");
    EXPECT_EQ(Current().m_bHasPassword, 0);
    // Has to be checked before the next TypeAndOk, which empties the field itself and would hide a
    // leftover entry.
    EXPECT_EQ(Text("P_PASSWORD_CONFIRM", "Source"), "");
    EXPECT_EQ(Saved(), std::vector<std::string>{}) << "nothing saved yet";
    EXPECT_FALSE(TypeAndOk("P_PASSWORD_CONFIRM", "2468"));
    EXPECT_EQ(Password(), "2468");
    EXPECT_EQ(Current().m_bHasPassword, 1);
    EXPECT_EQ(Top(), "P_PLAYER_DATA") << "the new player's data next";
    EXPECT_EQ(Saved(), std::vector<std::string>{"Ann"});
    EXPECT_EQ(Notices().find("2468"), std::string::npos) << Notices();
}

// Near misses on both sides of each stored password: one character short and one too long. For the
// unterminated "12345678", the entry "123456789" matters most, since comparing only the eight
// stored bytes would accept it. The rows without the flag show that the default "3520" is compared
// like any other password.
TEST_F(PasswordPages, TheCheckComparesTheWholeFieldAndEmptiesTheEntry) {
    const struct {
        const char* stored;  // eight bytes, not terminated when eight characters
        bool flag;
        const char* entry;
        bool match;
    } cases[] = {
        {"246810", true, "246810", true},   {"246810", true, "24681", false},  {"246810", true, "2468100", false},
        {"12345678", true, "12345678", true}, {"12345678", true, "1234567", false},
        {"12345678", true, "123456789", false},
        {"3520", false, "3520", true},       {"3520", false, "352", false},
    };
    // The entries run to nine characters, so the field is widened first to let them reach the
    // comparison uncut.
    Widen("LOAD_WITH_PASSWORD", "Source");
    for (const auto& c : cases) {
        // Cleared whole before each copy, as the copy brings no terminator: without this, "3520"
        // stored after "12345678" would read as "35205678".
        std::memset(Current().m_szPassword, 0, sizeof Current().m_szPassword);
        std::memcpy(Current().m_szPassword, c.stored, std::strlen(c.stored));
        Current().m_bHasPassword = c.flag;
        // Locked anew in each round, because a match unlocks: the first row would otherwise leave
        // the second, a mismatch, starting from an unlocked profile.
        ProfileLock::Set(true);
        SetText("LOAD_WITH_PASSWORD", "Source", c.entry);
        const size_t pages = engine.Engine()->GetPageStack().GetNbPages();
        EXPECT_EQ(Click("LOAD_WITH_PASSWORD", "BLoad"), !c.match) << c.stored << " " << c.entry;
        EXPECT_EQ(Top(), c.match ? "WORKOUT_MENU" : "P_PASSWORD_MISMATCH") << c.stored << " " << c.entry;
        EXPECT_EQ(engine.Engine()->GetPageStack().GetNbPages(), pages + 1);
        EXPECT_EQ(ProfileLock::bIsLocked(), !c.match);
        EXPECT_EQ(Text("LOAD_WITH_PASSWORD", "Source"), "") << c.entry;
    }
}

// The change page takes a single entry with no confirmation. The rows build on each other: the
// password expected after a refusal is the one left by the row before, so "12345678" must leave
// "13579" in place.
TEST_F(PasswordPages, ChangingTakesFourToSevenDigitsAndDeletingRestoresTheDefault) {
    NewProfile("Ann");
    ASSERT_FALSE(TypeAndOk("P_PASSWORD_NEW", "2468"));
    ASSERT_FALSE(TypeAndOk("P_PASSWORD_CONFIRM", "2468"));
    Enter("P_PASSWORD_OPTIONS");
    EXPECT_FALSE(Visible("P_PASSWORD_OPTIONS", "Button_Create"));
    EXPECT_TRUE(Visible("P_PASSWORD_OPTIONS", "Button_Change"));
    EXPECT_TRUE(Visible("P_PASSWORD_OPTIONS", "ChangePass_Info"));
    const struct {
        std::string entry;
        bool refused;
        std::string password;
    } cases[] = {{"135", true, "2468"}, {"", true, "2468"}, {"13579", false, "13579"}, {"12345678", true, "13579"}};
    Widen("P_PASSWORD_CHANGE", "Source");
    for (const auto& c : cases) {
        SetText("P_PASSWORD_CHANGE", "Source", c.entry);
        EXPECT_EQ(Click("P_PASSWORD_CHANGE", "OK"), c.refused) << c.entry;
        EXPECT_EQ(Password(), c.password) << c.entry;
        EXPECT_EQ(Current().m_bHasPassword, 1);
        if (!c.refused) { EXPECT_EQ(Text("P_PASSWORD_CHANGE", "Source"), ""); }
    }
    // A second profile object read back from storage, to show that the change was saved and not
    // merely made in the current profile.
    CProfile* saved = new CProfile;
    ASSERT_TRUE(saved->bReadProfile("Ann"));
    EXPECT_STREQ(saved->m_szPassword, "13579");
    // The options page is not entered again after this, so the click itself has to swap the
    // buttons and the info texts.
    Click("P_PASSWORD_OPTIONS", "Button_Delete");
    EXPECT_EQ(Password(), "3520");
    EXPECT_EQ(Current().m_bHasPassword, 0);
    EXPECT_TRUE(Visible("P_PASSWORD_OPTIONS", "Button_Create"));
    EXPECT_TRUE(Visible("P_PASSWORD_OPTIONS", "NewPass_Info"));
    EXPECT_FALSE(Visible("P_PASSWORD_OPTIONS", "Button_Delete"));
    EXPECT_FALSE(Visible("P_PASSWORD_OPTIONS", "ChangePass_Info"));
    ASSERT_TRUE(saved->bReadProfile("Ann"));
    EXPECT_EQ(saved->m_bHasPassword, 0);
    delete saved;
}

// Runs an even and an odd length, both wrong so that the check is refused. Since each write
// shortens the text, a loop comparing a rising index with the current length would stop early:
// from "123456" it would leave three characters.
TEST_F(PasswordPages, TheFieldIsEmptiedOneCharacterAWrite) {
    Current().m_bHasPassword = 1;
    std::snprintf(Current().m_szPassword, sizeof Current().m_szPassword, "2468");
    for (const char* entry : {"123456", "1234567"}) {
        SetText("LOAD_WITH_PASSWORD", "Source", entry);
        EXPECT_TRUE(Click("LOAD_WITH_PASSWORD", "BLoad"));
        EXPECT_EQ(Text("LOAD_WITH_PASSWORD", "Source"), "") << entry;
    }
}

// One digit is enough to enable the key, and deleting that digit must disable it again, so both
// changes are seen without entering the page anew.
TEST_F(PasswordPages, TheDeleteKeyFollowsTheField) {
    Enter("P_PASSWORD_NEW");
    EXPECT_FALSE(Button("P_PASSWORD_NEW", "Delete")->IsEnabled());
    Type("P_PASSWORD_NEW", "7");
    EXPECT_TRUE(Button("P_PASSWORD_NEW", "Delete")->IsEnabled());
    Click("P_PASSWORD_NEW", "Delete");
    EXPECT_EQ(Text("P_PASSWORD_NEW", "Source"), "");
    EXPECT_FALSE(Button("P_PASSWORD_NEW", "Delete")->IsEnabled());
    // Entering the page again empties the field and disables the key.
    Type("P_PASSWORD_NEW", "78");
    Enter("P_PASSWORD_NEW");
    EXPECT_EQ(Text("P_PASSWORD_NEW", "Source"), "");
    EXPECT_FALSE(Button("P_PASSWORD_NEW", "Delete")->IsEnabled());
}

TEST_F(PasswordPages, ALockedProfileIsNeitherPlayedNorSavedNorChanged) {
    SaveProfile("Ann", "2468");
    // The slot's raw bytes, compared whole at the end, so that a save by any of the refused pages
    // would show.
    const std::string slot = nand.Read("slot_0_0.sav");
    int menuState = -1;
    // A lambda used as a plain function pointer can't capture, so it reaches this test's local
    // through a static pointer.
    static int* s_state = nullptr;
    s_state = &menuState;
    SorvoCorvane::ActionGameState::ms_pfnSetMenuState = [](int state) { *s_state = state; };
    Enter("P_PROFILE_LIST");
    Click("P_PROFILE_LIST", "Slot0Button");
    EXPECT_FALSE(Click("P_LOAD_CONFIRM", "OK"));
    EXPECT_EQ(Top(), "LOAD_WITH_PASSWORD");
    EXPECT_TRUE(Visible("LOAD_WITH_PASSWORD", "BLoad")) << "not deleting: the load button";
    EXPECT_FALSE(Visible("LOAD_WITH_PASSWORD", "BDelete"));
    EXPECT_TRUE(ProfileLock::bIsLocked());
    // Backing out of the check page, then every road that would use the profile.
    host->PopPage(false, 0, false);
    // Changes the profile in memory, which gives an unwanted save something to write into the
    // slot.
    Current().m_iMusicVolume = 1;
    // Choosing the length starts nothing yet, so it goes through even while locked; the refusal
    // comes at the next page, where the workout would begin.
    EXPECT_FALSE(Click("P_WORKOUT_LENGTH", "OK")) << "on to today's focus";
    EXPECT_TRUE(Click("P_TODAY_FOCUS", "Next_button"));
    EXPECT_TRUE(Click("STARTPAGE", "BStart"));
    EXPECT_EQ(menuState, -1) << "no workout";
    EXPECT_TRUE(Click("P_EQUIPMENT", "Next_Button"));
    SetText("P_PASSWORD_CHANGE", "Source", "1357");
    EXPECT_TRUE(Click("P_PASSWORD_CHANGE", "OK"));
    EXPECT_TRUE(Click("P_PASSWORD_OPTIONS", "Button_Delete"));
    EXPECT_EQ(std::string(Current().m_szPassword), "2468");
    EXPECT_EQ(nand.Read("slot_0_0.sav"), slot) << "nothing saved";
    // The right password lets it play.
    SetText("LOAD_WITH_PASSWORD", "Source", "2468");
    EXPECT_FALSE(Click("LOAD_WITH_PASSWORD", "BLoad"));
    EXPECT_FALSE(Click("P_WORKOUT_LENGTH", "OK"));
    EXPECT_EQ(menuState, -1) << "today's focus first";
    EXPECT_FALSE(Click("P_TODAY_FOCUS", "Next_button"));
    EXPECT_EQ(menuState, SorvoCorvane::MENU_STATE_WORKOUT);
    // Taken out before the test returns, because the hook writes through a pointer to a local of
    // this test.
    SorvoCorvane::ActionGameState::ms_pfnSetMenuState = nullptr;
    EXPECT_EQ(Notices().find("2468"), std::string::npos) << Notices();
}

// Ann has a password and Bob has none. Bob also shows that only the chosen slot goes: a wrong
// password keeps both, the right one removes Ann alone.
TEST_F(PasswordPages, DeletingAProfileWithAPasswordGoesThroughTheCheck) {
    SaveProfile("Ann", "2468");
    SaveProfile("Bob");
    SorvoCorvane::KelvrinActionHelper::m_iWelcomeMenuOption = 5;
    Enter("P_PROFILE_LIST_DELETE");
    Click("P_PROFILE_LIST_DELETE", "Slot0Button");
    EXPECT_FALSE(Visible("P_DELETE_CONFIRM", "OK"));
    EXPECT_TRUE(Visible("P_DELETE_CONFIRM", "OKPassword"));
    Click("P_DELETE_CONFIRM", "OKPassword");
    EXPECT_EQ(Top(), "LOAD_WITH_PASSWORD");
    EXPECT_FALSE(Visible("LOAD_WITH_PASSWORD", "BLoad"));
    EXPECT_TRUE(Visible("LOAD_WITH_PASSWORD", "BDelete"));
    SetText("LOAD_WITH_PASSWORD", "Source", "1111");
    EXPECT_TRUE(Click("LOAD_WITH_PASSWORD", "BDelete"));
    EXPECT_EQ(Saved(), (std::vector<std::string>{"Ann", "Bob"}));
    SetText("LOAD_WITH_PASSWORD", "Source", "2468");
    EXPECT_FALSE(Click("LOAD_WITH_PASSWORD", "BDelete"));
    EXPECT_EQ(Saved(), std::vector<std::string>{"Bob"});
    // With the deleted profile gone, the current one is the visitor's and the lock is lifted, so
    // nothing of Ann's check lingers.
    EXPECT_TRUE(Current().bIsVisitor());
    EXPECT_FALSE(ProfileLock::bIsLocked());
}

// The pages through the tool on an empty flash folder: a new player "ANN" with the password
// 2468, saved in the first slot; neither the play nor the profile's print shows the digits.
TEST(PasswordPlay, ANewPlayerWithAPasswordIsSavedAndTheDigitsAreNeverPrinted) {
    TempDir dir;
    // Writing a file there makes the flash folder exist before the tool is pointed at it; no
    // profile is in it.
    dir.Write("flash/.keep", "");
    std::string script = "push STARTPAGE\nclick BNewPlayer\nclick KeyA\nclick KeyN\nclick KeyN\nclick OK\n"
                         "click BCreatePassword\n";
    // The same keys serve twice, first for the new password and then for its confirmation. The
    // field is printed before OK, while it still holds the digits, and must come out as four stars
    // each time.
    for (int round = 0; round < 2; ++round) script += "click Key2\nclick Key4\nclick Key6\nclick Key8\ntext Source\nclick OK\n";
    // The player data and body weight as they are, a moderate activity, no equipment.
    script += "click OK\nclick OK\nclick Moderate_Button\nclick Next_Button\nclick Next_Button\n";
    // The body scan's pages: the scan (its skip button waits for the coach) and the body-part page
    // (a pick on the model) stepped over.
    script += "click Next\npush SSPRESENTATION\npush WORKOUT_MENU\ntext PlayerName\n";
    dir.Write("s.txt", script);
    const CommandResult play = RunCommand(menutool::Tool("play --game --disc " + DemoDiscPath() + " --nand " +
                                                         dir / "flash" + " --script " + dir / "s.txt"));
    ASSERT_EQ(play.status, 0) << play.err;
    EXPECT_TRUE(menutool::InOrder(menutool::LinesOf(play.out),
                                  {"push P_NAME", "push P_PASSWORD_CHOICE", "push P_PASSWORD_NEW", "text Source: ****",
                                   "push P_PASSWORD_CONFIRM", "text Source: ****", "push P_PLAYER_DATA",
                                   "push P_BODY_WEIGHT", "push P_ACTIVITY", "push P_EQUIPMENT",
                                   "push P_VSCREEN_PRESENTATION", "push P_SCAN_POSITION", "push SSPRESENTATION",
                                   "push WORKOUT_MENU",
                                   "text PlayerName: ANN"}))
        << play.out;
    // Reads the slot back in a separate run, so the name and the password's presence come from the
    // saved file alone.
    const CommandResult profile = RunCommand(std::string(FC_FCTOOL) + " profile " + dir / "flash/slot_0_0.sav");
    ASSERT_EQ(profile.status, 0) << profile.err;
    EXPECT_NE(profile.out.find("name: \"ANN\""), std::string::npos) << profile.out;
    EXPECT_NE(profile.out.find("password: set"), std::string::npos) << profile.out;
    for (const std::string& text : {play.out, play.err, profile.out, profile.err})
        EXPECT_EQ(text.find("2468"), std::string::npos) << text;
    // The slot holds it as the save format does.
    EXPECT_NE(ReadFileText(dir / "flash/slot_0_0.sav").find(std::string("2468\0", 5)), std::string::npos);
}

}  // namespace
