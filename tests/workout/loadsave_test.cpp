// Game-side saving: profiles saved, listed, read and deleted through the save-data flows on a
// flash-storage folder, the flows' screens shown in a frame loop of their own and answered by
// input scripts, and the profile the menus play by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "menus/actions/profileactions.h"
#include "platform/console.h"
#include "platform/rvl_control.h"
#include "platform/rvl_screen.h"
#include "sdk/demo/demo.h"
#include "sdk/dvd/dvd.h"
#include "sdk/gx/gx.h"
#include "sdk/nand/nand.h"
#include "sdk/os/alloc_scope.h"
#include "sdk/os/os.h"
#include "sdk/sc/sc.h"
#include "sdk/vi/vi.h"
#include "sdk/wpad/wpad_host.h"
#include "sound/game/sndmixer.h"
#include "tests/support/game_disc.h"
#include "tests/support/nand_fixture.h"
#include "tools/lib/save_messages.h"
#include "workout/game.h"
#include "workout/loadsave.h"
#include "workout/profile.h"
#include "workout/profile_image.h"
#include "workout/workoutcheck.h"
#include "workout/workoutmgr.h"

namespace {

// What a frame of a screen showed.
struct Frame {
    // A negative number from iGetShownMessage means that no screen is up; OnRetrace records no
    // such frame, so the values here are real message numbers.
    int message;
    int selected;
    bool dimming;
    float level0;  // sound line 0 of the first fade state
};
// Filled by OnRetrace while a flow runs its own frame loop, and read once the flow has returned.
// Script does not empty it, so a test that looks at a later screen clears it itself.
std::vector<Frame> s_frames;

// Called after each retrace, also while a save flow blocks inside its screen, which is the only
// way to look at that screen from a test. The push can allocate in the middle of that loop, hence
// the HostAllocScope around it.
void OnRetrace(u32) {
    if (!g_pLoadSave || g_pLoadSave->iGetShownMessage() < 0) return;
    HostAllocScope host;
    s_frames.push_back({g_pLoadSave->iGetShownMessage(), g_pLoadSave->iGetSelectedChoice(), VIHostIsDimming(),
                        CSndMixer::m_oMFS[0].m_afCurVols[0]});
}

// The messages shown, each once per screen.
std::vector<int> Messages() {
    std::vector<int> shown;
    // An entry is added only where the number changes: frames 2 2 7 7 2 give {2, 7, 2}. Two
    // screens in a row with the same message would count as one.
    for (size_t i = 0; i < s_frames.size(); ++i)
        if (i == 0 || s_frames[i].message != s_frames[i - 1].message) shown.push_back(s_frames[i].message);
    return shown;
}

void Fault(const char* spec) {
    NANDHostFault f;
    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // without a scheduled fault.
    ASSERT_TRUE(NANDHostParseFault(spec, f)) << spec;
    NANDHostScheduleFault(f);
}

// Holds a flash-storage folder, a disc with the message files and a LoadSave reached through
// g_pLoadSave. SetUp only initialises the save system: a test calls BootUp itself, since before it
// each operation is refused. Faults are scheduled after the script is set, right before the
// operation they should hit.
class LoadSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        OSHostSetGameThread(false);
        GXHostSetThreads(1);
        RVL_Screen::Init();
        // The message files of all nine languages have to be on the disc before save.Init, which
        // reads the one for the console's language and stops the game if it is missing.
        for (int language = 0; language <= 8; ++language)
            disc.Write(SaveMessageFilePath(language), SaveMessageFileText(language));
        // Once a screen has closed, the flow reads this file; its contents do not matter here.
        disc.Write("data/system/HomeButton2/config.txt", std::string(40, 'c'));
        Script("");
        g_pLoadSave = &save;
        save.Init();
        s_frames.clear();
    }
    void TearDown() override {
        RVL_Home::HostReset();
        // The retrace callback goes first because it looks at g_pLoadSave, which is about to be
        // cleared. The calls after it undo global state that would otherwise leak into the next
        // test.
        VISetPostRetraceCallback(nullptr);
        g_pLoadSave = nullptr;
        NANDHostClearFaults();
        WPADHostReset();
        RVL_Control::HostReset();
        GXHostSetThreads(0);
    }
    // The remotes from retrace 0, played by a script.
    static void Script(const std::string& text) {
        // The remotes, the controls and the retrace counter start over, so "at 5" means the fifth
        // retrace after this call, not after SetUp. A test may call it repeatedly; each call
        // replaces the former script.
        WPADHostReset();
        RVL_Control::HostReset();
        VIHostReset();
        OSHostSetFixedStep(true);
        std::vector<WPADScriptEvent> events;
        std::string error;
        ASSERT_TRUE(WPADHostParseScript(text, "test", events, error)) << error;
        WPADHostSetScript(events);
        RVL_Control::Init();
        // Registered after VIHostReset, so that each new script is recorded from its first retrace
        // on.
        VISetPostRetraceCallback(OnRetrace);
    }
    bool Save(const char* name, const std::string& bytes) {
        TPlayerProfile* profile = new TPlayerProfile;
        std::snprintf(profile->m_szName, sizeof profile->m_szName, "%s", name);
        // bSaveGameProfile takes a pointer to bytes that are not const, so it gets a copy and the
        // caller's string stays as it was.
        std::string data = bytes;
        const bool saved = save.bSaveGameProfile(profile, reinterpret_cast<unsigned char*>(&data[0]),
                                                 static_cast<int>(data.size()));
        delete profile;
        return saved;
    }
    std::vector<std::string> List() {
        std::vector<std::string> names;
        const int count = save.GetListOfProfiles(names);
        // The returned count and the filled vector have to agree, checked here for each test that
        // lists.
        EXPECT_EQ(count, static_cast<int>(names.size()));
        return names;
    }
    // Every file of the folder and its bytes.
    std::map<std::string, std::string> Folder() const {
        // Keyed by file name, so two snapshots compare equal whatever order the directory was read
        // in, and a change to one byte of one file makes them differ.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(nand.Path()))
            files[entry.path().filename().string()] = ReadFileText(entry.path().string());
        return files;
    }

    NandFixture nand;
    TestDisc disc;
    LoadSave save;
};

// ---- Operations ---------------------------------------------------------------------------------

TEST_F(LoadSaveTest, EveryOperationFailsUntilBootUpHasVerifiedTheSaveData) {
    // Filled with 'o' so that a refused read which still wrote to the buffer would show; the last
    // line of the test compares it.
    std::string out(TEST_SLOT_SIZE, 'o');
    auto everyOperationFails = [&](const char* when) {
        EXPECT_FALSE(Save("A", SlotBytes(1))) << when;
        EXPECT_FALSE(save.bReadGameProfile("A", reinterpret_cast<unsigned char*>(&out[0]), TEST_SLOT_SIZE)) << when;
        EXPECT_FALSE(save.bDeleteGameProfile("A")) << when;
        // A refused listing has to empty the vector too, not merely return 0, or the caller would
        // show old names.
        std::vector<std::string> names{"stale"};
        EXPECT_EQ(save.GetListOfProfiles(names), 0) << when;
        EXPECT_TRUE(names.empty()) << when;
    };
    everyOperationFails("before the boot-up");
    EXPECT_TRUE(Folder().empty());

    // Too little room: the player goes on without the save data.
    NANDHostSetQuota(10, 10);
    Script("at 2 remote 0 press a\n");
    // The A at retrace 2 answers message 0 on its first choice, going on without the save data.
    // BootUp returns normally then, but the save data stays unverified and the operations stay
    // refused.
    save.BootUp();
    EXPECT_EQ(Messages(), std::vector<int>{0});
    EXPECT_FALSE(save.bIsVerified());
    everyOperationFails("after going on without the save data");
    EXPECT_TRUE(Folder().empty());

    NANDHostSetQuota(-1, -1);
    // With the limits lifted, a second BootUp verifies the save data without a question; a first
    // refusal is not final.
    save.BootUp();
    EXPECT_TRUE(save.bIsVerified());
    EXPECT_TRUE(Save("A", SlotBytes(1)));
    EXPECT_EQ(out, std::string(TEST_SLOT_SIZE, 'o'));
}

TEST_F(LoadSaveTest, ListAfterSavingAAndBThenDeletingA) {
    save.BootUp();
    ASSERT_TRUE(Save("A", SlotBytes(1)));
    ASSERT_TRUE(Save("B", SlotBytes(2)));
    EXPECT_EQ(List(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(save.bDeleteGameProfile("A"));
    EXPECT_EQ(List(), std::vector<std::string>{"B"});
    // Deleting frees the entry in place: entry 0 is blank and B stays at index 1. Moving B up
    // would break its tie to slot_0_1.sav.
    EXPECT_EQ(nand.Read("index.dat"), NandFixture::IndexImage({{0, ""}, {1, "B"}}));
    // Saving A again takes the free entry; B keeps its slot.
    ASSERT_TRUE(Save("A", SlotBytes(3)));
    // The order is that of the entries, not of the saving: A was saved last but sits in entry 0
    // again.
    EXPECT_EQ(List(), (std::vector<std::string>{"A", "B"}));
    std::string out(TEST_SLOT_SIZE, '\0');
    ASSERT_TRUE(save.bReadGameProfile("B", reinterpret_cast<unsigned char*>(&out[0]), TEST_SLOT_SIZE));
    EXPECT_EQ(out, SlotBytes(2));
}

TEST_F(LoadSaveTest, DoneConfirmationsAreAnsweredAtOnceWithNothingDrawn) {
    save.BootUp();
    const u32 retraces = VIGetRetraceCount();
    std::string out(TEST_SLOT_SIZE, '\0');
    EXPECT_TRUE(Save("A", SlotBytes(1)));                                                                  // message 9
    EXPECT_TRUE(save.bReadGameProfile("A", reinterpret_cast<unsigned char*>(&out[0]), TEST_SLOT_SIZE));  // 10
    EXPECT_TRUE(save.bDeleteGameProfile("A"));                                                          // 8
    EXPECT_EQ(out, SlotBytes(1));
    // No retrace has passed, so the flows did not wait for a single frame; an unanswered
    // confirmation would have blocked the test here.
    EXPECT_EQ(VIGetRetraceCount(), retraces);
    EXPECT_TRUE(s_frames.empty());
    EXPECT_FALSE(save.bIsShowingNANDError());
}

TEST_F(LoadSaveTest, ReadAndDeleteOfAnUnknownNameFailWithTheFolderUnchanged) {
    save.BootUp();
    ASSERT_TRUE(Save("A", SlotBytes(1)));
    // Taken after A is saved, so the later comparison covers the index and the slot files,
    // contents included.
    const auto before = Folder();
    std::string out(TEST_SLOT_SIZE, 'o');
    EXPECT_FALSE(save.bReadGameProfile("Z", reinterpret_cast<unsigned char*>(&out[0]), TEST_SLOT_SIZE));
    EXPECT_FALSE(save.bDeleteGameProfile("Z"));
    // A null name is refused like an unknown one, for reading as well as for deleting.
    EXPECT_FALSE(save.bReadGameProfile(nullptr, reinterpret_cast<unsigned char*>(&out[0]), TEST_SLOT_SIZE));
    EXPECT_FALSE(save.bDeleteGameProfile(nullptr));
    EXPECT_EQ(out, std::string(TEST_SLOT_SIZE, 'o'));
    EXPECT_EQ(Folder(), before);
    EXPECT_TRUE(s_frames.empty());
    EXPECT_EQ(List(), std::vector<std::string>{"A"});
    // The unknown name took no entry: the next profile goes to the second slot.
    ASSERT_TRUE(Save("B", SlotBytes(2)));
    EXPECT_EQ(nand.Read("slot_0_1.sav"), SlotBytes(2));
}

TEST_F(LoadSaveTest, AFailedWriteShowsItsScreenAndTheSaveReturnsFalse) {
    // Screens without a choice are acknowledged with A; the save then fails and the index keeps
    // its entries.
    const struct {
        const char* fault;
        int message;
    } cases[] = {
        {"corrupt@write", 3}, {"other@write", 4}, {"maxblocks@write", 1}, {"maxfiles@write", 6}, {"ecc@write#2", 2},
    };
    for (const auto& c : cases) {
        // The newest NandFixture is the folder the save system works on, so each case starts on
        // empty flash storage and BootUp has to run again to verify it.
        NandFixture fresh;
        save.BootUp();
        ASSERT_TRUE(Save("A", SlotBytes(1)));
        const std::string index = fresh.Read("index.dat");
        // Set after A is saved, so the presses count from the failing save. A second press is
        // there in case the first screen is followed by another.
        Script("at 5 remote 0 press a\nat 9 remote 0 press a\n");
        s_frames.clear();
        Fault(c.fault);
        EXPECT_FALSE(Save("B", SlotBytes(2))) << c.fault;
        ASSERT_FALSE(Messages().empty()) << c.fault;
        // Only the first screen is compared, as it is the one that tells which error was met.
        EXPECT_EQ(Messages().front(), c.message) << c.fault;
        // The failed save must not leave an entry for B: an index naming a profile without a whole
        // slot would list something that cannot be read.
        EXPECT_EQ(fresh.Read("index.dat"), index) << c.fault;
        EXPECT_EQ(List(), std::vector<std::string>{"A"}) << c.fault;
        EXPECT_FALSE(save.bIsShowingNANDError()) << c.fault;
        // Leftover faults are dropped so that they cannot hit the first save of the next case.
        NANDHostClearFaults();
    }
}

TEST_F(LoadSaveTest, ADamagedSlotAsksThePlayerAndCostsNoOtherProfile) {
    save.BootUp();
    ASSERT_TRUE(Save("A", SlotBytes(1)));
    ASSERT_TRUE(Save("B", SlotBytes(2)));
    std::string out(TEST_SLOT_SIZE, 'o');
    // "Delete the save data", then "Yes".
    Script("at 3 remote 0 press down\nat 5 remote 0 press a\nat 9 remote 0 press down\nat 11 remote 0 press a\n");
    Fault("ecc@read");
    EXPECT_FALSE(save.bReadGameProfile("B", reinterpret_cast<unsigned char*>(&out[0]), TEST_SLOT_SIZE));
    // Message 2 offers going on or deleting, and Down picks the second. Message 7 opens on "no",
    // so it takes another Down before A means "yes".
    EXPECT_EQ(Messages(), (std::vector<int>{2, 7}));
    EXPECT_EQ(out, std::string(TEST_SLOT_SIZE, 'o'));
    // Here the deletion covers B's slot and entry only, while the same answers at boot-up make the
    // whole save data again.
    EXPECT_EQ(List(), std::vector<std::string>{"A"});
    ASSERT_TRUE(save.bReadGameProfile("A", reinterpret_cast<unsigned char*>(&out[0]), TEST_SLOT_SIZE));
    EXPECT_EQ(out, SlotBytes(1));
}

// ---- Screens ------------------------------------------------------------------------------------

TEST_F(LoadSaveTest, UpAndDownWrapAndASendsTheSelectedChoice) {
    // A short slot at boot-up: message 2 (go on without, delete), then message 7 (no, yes).
    const struct {
        const char* name;
        const char* script;
        std::vector<int> messages;
        bool verified;  // the save data was deleted and made again
    } cases[] = {
        {"up from the first selects the last: delete, then down: yes",
         "at 3 remote 0 press up\nat 5 remote 0 press a\nat 9 remote 0 press down\nat 11 remote 0 press a\n", {2, 7},
         true},
        {"down twice comes back to the first: go on", "at 3 remote 0 press down\nat 6 remote 0 press down\n"
                                                      "at 9 remote 0 press a\n",
         {2}, false},
        {"delete, no, back to the question", "at 3 remote 0 press up\nat 5 remote 0 press a\nat 9 remote 0 press a\n"
                                             "at 13 remote 0 press a\n",
         {2, 7, 2}, false},
    };
    for (const auto& c : cases) {
        NandFixture fresh;
        save.BootUp();
        ASSERT_TRUE(Save("A", SlotBytes(1)));
        // Five bytes instead of a full slot: the next BootUp finds the wrong size and asks the
        // player.
        fresh.Write("slot_0_0.sav", "short");
        Script(c.script);
        s_frames.clear();
        save.BootUp();
        EXPECT_EQ(Messages(), c.messages) << c.name;
        EXPECT_EQ(save.bIsVerified(), c.verified) << c.name;
        // The file's size tells what was done: a full slot after the save data was made again,
        // still the 5 bytes of "short" when the player went on without it.
        EXPECT_EQ(fresh.Read("slot_0_0.sav").size(), c.verified ? TEST_SLOT_SIZE : 5u) << c.name;
        // Each screen opens on its first choice.
        EXPECT_EQ(s_frames.front().selected, 0) << c.name;
    }
}

TEST_F(LoadSaveTest, SelectionsFollowTheRemote) {
    NandFixture fresh;
    save.BootUp();
    ASSERT_TRUE(Save("A", SlotBytes(1)));
    fresh.Write("slot_0_0.sav", "short");
    Script("at 3 remote 0 press up\nat 5 remote 0 press a\nat 9 remote 0 press down\nat 12 remote 0 press down\n"
           "at 15 remote 0 press a\nat 19 remote 0 press a\n");
    save.BootUp();
    // Message 2 selects its last choice (Up wrapped), message 7 goes 0 -> 1 -> 0 (Down wrapped)
    // and A sends "no", so message 2 comes back on its first choice.
    std::vector<std::pair<int, int>> seen;
    // Equal neighbours are merged as in Messages, but on the pair of message and choice, so each
    // move of the selection leaves a step of its own.
    for (const Frame& f : s_frames) {
        const std::pair<int, int> shown(f.message, f.selected);
        if (seen.empty() || seen.back() != shown) seen.push_back(shown);
    }
    // The A at retrace 19 takes the first choice of the returned message 2, which ends the
    // boot-up; without it the screen would wait on.
    const std::vector<std::pair<int, int>> expected = {{2, 0}, {2, 1}, {7, 0}, {7, 1}, {7, 0}, {2, 0}};
    EXPECT_EQ(seen, expected);
}

TEST(LoadSaveFatalDeathTest, MessageTwelveStaysUntilAScriptedResetEndsTheRun) {
    // In this style gtest starts the test binary again for the child instead of only forking it,
    // so the child does not inherit a process with running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child builds its whole setup inside the statement and saves with a fatal error. A at
    // retrace 3 and B at 5 must change nothing; the reset at 20 ends the process with
    // OS_EXIT_RESTART. Had a button closed the screen, the child would exit with 0 and the test
    // would fail.
    EXPECT_EXIT(
        {
            NandFixture nand;
            TestDisc disc;
            OSHostSetGameThread(false);
            disc.Write(SaveMessageFilePath(RVL_Messages::eGetLanguage()),
                       SaveMessageFileText(RVL_Messages::eGetLanguage()));
            GXHostSetThreads(1);
            RVL_Screen::Init();
            WPADHostReset();
            RVL_Control::HostReset();
            VIHostReset();
            std::vector<WPADScriptEvent> events;
            std::string error;
            WPADHostParseScript("at 3 remote 0 press a\nat 5 remote 0 press b\nat 20 console reset\n", "t", events,
                                error);
            WPADHostSetScript(events);
            RVL_Control::Init();
            LoadSave save;
            g_pLoadSave = &save;
            save.Init();
            save.BootUp();
            TPlayerProfile* profile = new TPlayerProfile;
            std::strcpy(profile->m_szName, "A");
            std::string data = SlotBytes(1);
            NANDHostFault f;
            NANDHostParseFault("fatal@write", f);
            NANDHostScheduleFault(f);
            save.bSaveGameProfile(profile, reinterpret_cast<unsigned char*>(&data[0]), TEST_SLOT_SIZE);
            // Not reached: A and B do not leave the screen.
            std::fprintf(stderr, "left at retrace %u\n", VIGetRetraceCount());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(OS_EXIT_RESTART), "");
}

TEST_F(LoadSaveTest, MutedScreensBringTheLinesDownAndEveryScreenGivesTheStatesBack) {
    save.BootUp();
    ASSERT_TRUE(Save("A", SlotBytes(1)));
    // Nine different levels, so that a line given back the level of its neighbour would be
    // noticed.
    const float levels[SND_LINE_COUNT] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
    for (bool mute : {true, false}) {
        CSndMixer::Set(levels, 0.0f, 0);
        // Dimming starts off, so the screen has to turn it on for itself and off again afterwards;
        // had it been on, the test could not tell whether the old state returned.
        RVL_Dimming::Disable();
        save.MuteSounds(mute);
        Script("at 5 remote 0 press a\n");
        RVL_Control::SetDPDState(0, 1);
        // The state asked for takes effect only after some steps of the controls. The loop gives
        // it up to five retraces, and the ASSERT below stops the test if it never arrives.
        for (int i = 0; i < 5 && RVL_Control::uiGetDPDState(0) != 1; ++i) {
            VIWaitForRetrace();
            RVL_Control::Step(0);
        }
        ASSERT_EQ(RVL_Control::uiGetDPDState(0), 1u);
        s_frames.clear();
        Fault("corrupt@write");
        EXPECT_FALSE(Save("B", SlotBytes(2)));
        ASSERT_FALSE(s_frames.empty());
        for (const Frame& f : s_frames) {
            EXPECT_TRUE(f.dimming) << mute;
            EXPECT_EQ(f.level0, mute ? 0.0f : 0.9f) << mute;
        }
        if (mute) {
            // While muted, the former levels are kept in gsfLines, from which they can be given
            // back.
            for (int i = 0; i < SND_LINE_COUNT; ++i) EXPECT_EQ(gsfLines[i], levels[i]) << i;
        }
        for (int i = 0; i < SND_LINE_COUNT; ++i) EXPECT_EQ(CSndMixer::m_oMFS[0].m_afCurVols[i], levels[i]) << mute << i;
        EXPECT_FALSE(RVL_Dimming::bEnabled()) << mute;
        EXPECT_FALSE(VIHostIsDimming()) << mute;
        // Remote 0 gets back the state it had before the screen and remote 1 stays at 0: the
        // states return per remote, not as one common value.
        EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[0], 1u) << mute;
        EXPECT_EQ(RVL_Control::s_a4sDPDDesiredState[1], 0u) << mute;
        NANDHostClearFaults();
    }
    // Muting and dimming outlast a single screen, so both are put back for the tests that follow.
    save.MuteSounds(false);
    RVL_Dimming::Enable();
}

TEST_F(LoadSaveTest, AfterAScreenTheHomeMenuConfigurationIsReadAndTheButtonsAreCleared) {
    // Static because the hook is a lambda without captures and can reach only objects of static
    // storage.
    static std::vector<std::pair<s32, s32>> s_reads;
    static s32 s_config;
    s_config = DVDConvertPathToEntrynum("data/system/HomeButton2/config.txt");
    ASSERT_GE(s_config, 0);
    s_reads.clear();
    DVDHostSetReadHook([](s32 entry, s32 offset, s32 length) {
        HostAllocScope host;
        if (entry == s_config) s_reads.emplace_back(offset, length);
    });
    save.BootUp();
    ASSERT_TRUE(Save("A", SlotBytes(1)));
    // A save whose confirmation is answered at once shows no screen, so the configuration is not
    // read either.
    EXPECT_TRUE(s_reads.empty());
    Script("at 5 remote 0 press a\n");
    Fault("corrupt@write");
    EXPECT_FALSE(Save("B", SlotBytes(2)));
    // Removed before the checks, so that a failing ASSERT cannot leave the hook in place for later
    // tests.
    DVDHostSetReadHook(nullptr);
    ASSERT_EQ(s_reads.size(), 1u);
    EXPECT_EQ(s_reads[0].first, 0);
    EXPECT_GE(s_reads[0].second, 32);
    // The A that answered does not reach the game as a new press.
    EXPECT_EQ(RVL_Control::sGetKPADStatus(0).trig, 0u);
    EXPECT_FALSE(RVL_Control::bIsAnyHomeJustPressed());
}

TEST_F(LoadSaveTest, HomeDuringAScreenOpensTheHomeMenu) {
    static std::vector<int> s_opened;  // the message on screen each time the menu opened
    static char s_acMem[64];
    save.BootUp();
    ASSERT_TRUE(Save("A", SlotBytes(1)));
    // Home at 3 opens the menu over the screen, B at 20 closes it, and A at 30 answers the screen.
    Script("at 3 remote 0 press home\nat 20 remote 0 press b\nat 30 remote 0 press a\n");
    RVL_Home::HostReset();
    RVL_Home::SetHomeRoot("data/system/HomeButton2");
    RVL_Home::InitHomeMenu(s_acMem, nullptr, nullptr);  // silent
    s_opened.clear();
    // Runs as the menu opens and notes the message on display at that moment, which shows that the
    // menu came up over the screen and not after it.
    RVL_Home::RegisterHomePreCallback([] {
        HostAllocScope host;
        s_opened.push_back(g_pLoadSave->iGetShownMessage());
        return 1;
    });
    Fault("maxblocks@write");
    EXPECT_FALSE(Save("B", SlotBytes(2)));
    EXPECT_EQ(s_opened, std::vector<int>{1});
    EXPECT_FALSE(RVL_Home::bIsInHome());
    // B closed the menu; A then answered the screen.
    EXPECT_EQ(Messages(), std::vector<int>{1});
    // The flow lasted until the A at retrace 30, so the B at 20 went to the home menu alone and
    // did not answer the message.
    EXPECT_GT(VIGetRetraceCount(), 30u);
}

TEST_F(LoadSaveTest, ScreensShowTheMessageLinesAndTwoLinesPerChoice) {
    save.BootUp();
    // The record holds the message number, the count of choices, the choices themselves and the
    // number for the text. Message 2 has no number to show, so its 0 goes unused.
    RVL_tt_SavError record = {2, 2, {NAND_CHOICE_CONTINUE_UNUSABLE, NAND_CHOICE_DELETE}, 0};
    save.BuildScreen(record);
    EXPECT_STREQ(save.szGetLine(0), "The save data cannot be used.");
    EXPECT_STREQ(save.szGetLine(1), "");
    EXPECT_STREQ(save.szGetChoiceLine(0, 0), "Go on without");
    EXPECT_STREQ(save.szGetChoiceLine(0, 1), "the save data");
    EXPECT_STREQ(save.szGetChoiceLine(1, 0), "Delete the save data");
    // The number a screen carries stands for "%d".
    record = {0, 2, {NAND_CHOICE_CONTINUE, NAND_CHOICE_LEAVE}, 8};
    save.BuildScreen(record);
    EXPECT_STREQ(save.szGetLine(2), "8 free blocks are needed. Free some");
}

TEST_F(LoadSaveTest, MessageFilesByLanguage) {
    // Languages 0 to 5 map to the eu files with the same number and 6 to 8 to the us files counted
    // from 0 again, so language 8 is us/2.
    const char* const expected[] = {"/data/system/nanddata/eu/0", "/data/system/nanddata/eu/1", "/data/system/nanddata/eu/2",
                                    "/data/system/nanddata/eu/3", "/data/system/nanddata/eu/4", "/data/system/nanddata/eu/5",
                                    "/data/system/nanddata/us/0", "/data/system/nanddata/us/1", "/data/system/nanddata/us/2"};
    for (int language = 0; language <= 8; ++language)
        EXPECT_STREQ(LoadSave::szGetMessageFile(language), expected[language]) << language;
    // The console's language picks the file: French on an NTSC console is language 8.
    SCHostSettings& settings = SCHostGetSettings();
    // The settings are global, so a copy is kept. It goes back right after Init, which has read
    // the language by then; BuildScreen works from the words already loaded.
    const SCHostSettings saved = settings;
    settings.language = SC_LANG_FRENCH;
    save.Init();
    settings = saved;
    const RVL_tt_SavError record = {7, 2, {NAND_CHOICE_NO, NAND_CHOICE_YES}, 0};
    save.BuildScreen(record);
    EXPECT_STREQ(save.szGetChoiceLine(1, 0), "Oui");
}

TEST_F(LoadSaveTest, WordsAFileLacksAreEmptyLines) {
    // Words 0 to 4 are present but empty, and word 5 is the first line of message 0. Everything
    // after it is absent from the file.
    disc.Write(SaveMessageFilePath(RVL_Messages::eGetLanguage()), "0 \r\n1 \r\n2 \r\n3 \r\n4 \r\n5 Only this\r\n");
    save.Init();
    RVL_tt_SavError record = {0, 2, {NAND_CHOICE_CONTINUE, NAND_CHOICE_LEAVE}, 8};
    save.BuildScreen(record);
    EXPECT_STREQ(save.szGetLine(0), "Only this");
    for (int i = 1; i < LoadSave::NB_LINES; ++i) EXPECT_STREQ(save.szGetLine(i), "") << i;
    EXPECT_STREQ(save.szGetChoiceLine(0, 0), "");
    save.ShowScreen();  // draws the empty lines without a fault
}

TEST(LoadSaveMessagesDeathTest, AMissingMessageFileStopsTheGame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestDisc disc;
    LoadSave save;
    // Nothing has been written to the disc. The file named in the panic, us/1, is that of language
    // 7, the one picked under the default settings.
    EXPECT_EXIT(save.Init(), ::testing::ExitedWithCode(OS_EXIT_PANIC),
                "Dictionary /data/system/nanddata/us/1.txt not found");
}

TEST(LoadSaveMessages, EveryLineFitsTheScreen) {
    TestUseGameMemory();
    OSHostSetGameThread(false);
    RVL_Screen::Init();
    DEMOSetROMFontSize(24);
    int widest = 0;
    for (int language = 0; language <= 8; ++language) {
        const std::string text = SaveMessageFileText(language);
        size_t start = 0;
        int words = 0;
        // Each line reads "number, space, word" and ends in CR LF; start moves past both
        // characters. Text after the last CR LF would not be looked at.
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2, ++words) {
            const std::string line = text.substr(start, end - start);
            // The word begins after the first space and may be empty, in which case its width is
            // that of an empty text.
            const std::string word = line.substr(line.find(' ') + 1);
            // The numbers have to run from 0 without a gap. Together with the count below, this
            // means that no word is left out or doubled.
            EXPECT_EQ(line.substr(0, line.find(' ')), std::to_string(words));
            const int width = DEMOGetRFTextWidth(word.c_str());
            EXPECT_LE(width, 600) << language << ": " << word;
            widest = std::max(widest, width);
        }
        EXPECT_EQ(words, SAVE_MESSAGE_WORDS);
    }
    EXPECT_GT(widest, 300);  // the measure works
}

// ---- Profiles -----------------------------------------------------------------------------------

TEST_F(LoadSaveTest, ASlotReadWholeButRefusedByTheProfileChecksLoadsNothing) {
    save.BootUp();
    CProfile* profile = new CProfile;
    std::strcpy(profile->m_szName, "Ann");
    ASSERT_TRUE(profile->bWriteProfile());
    // A workout count past 900, big-endian at byte 146808.
    std::string slot = nand.Read("slot_0_0.sav");
    // The four bytes become 00 00 13 88, which is 5000 and over the limit of 900. The slot keeps
    // its full size, so the save data accepts it and only the profile checks can refuse it.
    slot[146808] = 0;
    slot[146809] = 0;
    slot[146810] = 0x13;
    slot[146811] = static_cast<char>(0x88);
    nand.Write("slot_0_0.sav", slot);
    CProfile* other = new CProfile;
    std::strcpy(other->m_szName, "Bob");
    // Values unlike Ann's, so that a read which copied some fields before refusing would be seen
    // in the name or the volume.
    other->m_iMusicVolume = 3;
    static std::string s_notices;
    s_notices.clear();
    ERR_SetNoticeSink([](const char* line) { s_notices += line; });
    EXPECT_FALSE(other->bReadProfile("Ann"));
    ERR_SetNoticeSink(nullptr);
    // Told in one line, without the debug text.
    EXPECT_EQ(s_notices, "The saved profile Ann cannot be used: the history count is 5000 (0 to 900)\n");
    EXPECT_STREQ(other->m_szName, "Bob");
    EXPECT_EQ(other->m_iMusicVolume, 3);
    EXPECT_EQ(other->m_bLoadedFromSave, 0);
    // A refused profile is not deleted: it stays in the list.
    EXPECT_EQ(List(), std::vector<std::string>{"Ann"});
    delete profile;
    delete other;
}

// A record the profile reader would refuse is never written: the saved one stays, and the next
// read gives it back.
TEST_F(LoadSaveTest, AProfileTheReaderWouldRefuseIsNotSavedAndTheSavedOneStays) {
    save.BootUp();
    CProfile* profile = new CProfile;
    std::strcpy(profile->m_szName, "Ann");
    profile->m_iMusicVolume = 4;
    ASSERT_TRUE(profile->bWriteProfile());
    const std::map<std::string, std::string> before = Folder();
    // A challenge counted whose entry was never measured nor dated.
    profile->m_iNumPhysChal = 1;
    profile->m_iTotalPhysChal = 1;
    // A default TDatetime has year, month and day 0, outside the years 1900 to 2100 that the check
    // allows. The counters set to 1 are what make the check look at entry 0.
    profile->m_aoPhysChal[0].m_oDate = TDatetime();
    // Differs from the 4 already saved, so the volume read back at the end tells which of the two
    // records is on the flash storage.
    profile->m_iMusicVolume = 7;
    static std::string s_notices;
    s_notices.clear();
    ERR_SetNoticeSink([](const char* line) { s_notices += line; });
    EXPECT_FALSE(profile->bWriteProfile());
    ERR_SetNoticeSink(nullptr);
    EXPECT_EQ(s_notices,
              "The profile Ann is not saved: the date of challenge 0 is 0-0-0 (years 1900 to 2100); the profile saved "
              "before stays\n");
    EXPECT_EQ(Folder(), before);
    CProfile* read = new CProfile;
    ASSERT_TRUE(read->bReadProfile("Ann"));
    EXPECT_EQ(read->m_iMusicVolume, 4);
    EXPECT_EQ(read->m_iTotalPhysChal, 0);
    delete profile;
    delete read;
}

// A visitor never reaches the save data (before, this was tested without a save system, where
// every save fails); the same profile as a player of its own is saved.
TEST_F(LoadSaveTest, VisitorIsNeverSaved) {
    save.BootUp();
    const std::map<std::string, std::string> before = Folder();
    CProfile* profile = new CProfile;
    std::strcpy(profile->m_szName, "Guest");
    profile->m_bVisitor = 1;
    EXPECT_FALSE(profile->bWriteProfile());
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(Folder(), before);
    // Only the flag changes and the name stays "Guest", so it is the flag that decides about
    // saving, not the name.
    profile->m_bVisitor = 0;
    EXPECT_TRUE(profile->bWriteProfile());
    EXPECT_EQ(List(), std::vector<std::string>{"Guest"});
    EXPECT_NE(Folder(), before);
    delete profile;
}

// Two names that share their first 63 characters would share one entry if they were cut: names
// over 63 characters are refused, and one of 63 is saved and read back whole.
TEST_F(LoadSaveTest, NamesOverSixtyThreeCharactersAreRefusedAndSixtyThreeFit) {
    save.BootUp();
    static std::string s_notices;
    s_notices.clear();
    ERR_SetNoticeSink([](const char* line) { s_notices += line; });
    const std::string longest(63, 'n');
    // Lengths of 64, 64 and 99. The first two differ only in their last character, which a cut to
    // 63 would remove, leaving both with the same name.
    for (const std::string& name : {longest + "1", longest + "2", std::string(99, 'n')}) {
        CProfile* profile = new CProfile;
        std::snprintf(profile->m_szName, sizeof profile->m_szName, "%s", name.c_str());
        EXPECT_FALSE(profile->bWriteProfile()) << name.size();
        EXPECT_FALSE(profile->bReadProfile(name.c_str())) << name.size();
        EXPECT_FALSE(save.bDeleteGameProfile(name.c_str())) << name.size();
        delete profile;
    }
    // Three notices for nine refused calls: only the write tells the player, while reading and
    // deleting fail silently.
    EXPECT_EQ(s_notices, "A profile name has at most 63 characters; this one has 64 and is not saved\n"
                         "A profile name has at most 63 characters; this one has 64 and is not saved\n"
                         "A profile name has at most 63 characters; this one has 99 and is not saved\n");
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(nand.Read("index.dat"), NandFixture::IndexImage({}));

    CProfile* profile = new CProfile;
    std::snprintf(profile->m_szName, sizeof profile->m_szName, "%s", longest.c_str());
    profile->m_iMusicVolume = 6;
    ASSERT_TRUE(profile->bWriteProfile());
    EXPECT_EQ(List(), std::vector<std::string>{longest});
    CProfile* read = new CProfile;
    ASSERT_TRUE(read->bReadProfile(longest.c_str()));
    EXPECT_EQ(std::string(read->m_szName), longest);
    EXPECT_EQ(read->m_iMusicVolume, 6);
    // The menus keep the guest for a name that does not fit.
    CProfile& current = CGame::m_oCurrentProfile;
    // ChooseProfile changes the game's global profile, so a copy is kept and put back at the end
    // of the test.
    const CProfile guest = current;
    s_notices.clear();
    SorvoCorvane::ChooseProfile((longest + "1").c_str());
    EXPECT_TRUE(current.bIsVisitor());
    EXPECT_EQ(s_notices, "A profile name has at most 63 characters; this one has 64: the guest plays\n");
    EXPECT_EQ(List(), std::vector<std::string>{longest});
    ERR_SetNoticeSink(nullptr);
    current = guest;
    delete profile;
    delete read;
}

TEST_F(LoadSaveTest, TheMenusPlayTheNamedProfile) {
    save.BootUp();
    CProfile& current = CGame::m_oCurrentProfile;
    const CProfile guest = current;
    // No name: the guest stays.
    SorvoCorvane::ChooseProfile(nullptr);
    EXPECT_TRUE(current.bIsVisitor());
    EXPECT_TRUE(List().empty());
    // A new name: the defaults, saved at once.
    SorvoCorvane::ChooseProfile("Ann");
    EXPECT_FALSE(current.bIsVisitor());
    EXPECT_STREQ(current.m_szName, "Ann");
    EXPECT_EQ(List(), std::vector<std::string>{"Ann"});
    // The slot begins with the name and its terminator. The length of 4 is given because a string
    // built from the literal alone would stop before the zero byte.
    EXPECT_EQ(nand.Read("slot_0_0.sav").substr(0, 4), std::string("Ann\0", 4));
    // A saved name is read back.
    current.m_iMusicVolume = 4;
    ASSERT_TRUE(current.bWriteProfile());
    // Changed in memory only. Choosing Ann again has to bring back the saved 4, which proves that
    // the profile comes from the flash storage and not from what was in memory.
    current.m_iMusicVolume = 10;
    SorvoCorvane::ChooseProfile("Ann");
    EXPECT_EQ(current.m_iMusicVolume, 4);
    EXPECT_EQ(current.m_bLoadedFromSave, 1);
    // The end of a whole workout saves it (its physical challenge done).
    current.m_iVoiceVolume = 2;
    current.m_iTotalPhysChal = 1;
    CWorkoutCheck::m_oStats.Init();
    // Fifteen minutes, the 900 seconds of a whole workout. The time is global and goes back to 0
    // after the save.
    CWorkoutMgr::m_fTime = 15.0f * 60.0f;
    CGame::UpdateAndSaveProfile();
    CWorkoutMgr::m_fTime = 0.0f;
    // Read into a separate profile, so the values checked come from the save data and not from the
    // profile that was just written.
    CProfile* read = new CProfile;
    ASSERT_TRUE(read->bReadProfile("Ann"));
    EXPECT_EQ(read->m_iVoiceVolume, 2);
    EXPECT_EQ(read->m_iNumWorkouts, 1);
    delete read;
    // A saved profile that cannot be read leaves a guest with the defaults: its slot stays as it is.
    std::string slot = nand.Read("slot_0_0.sav");
    // The history count is 1 by now, so setting its third byte makes it 0x1301, which is 4865 and
    // over the limit of 900.
    slot[146810] = 0x13;
    nand.Write("slot_0_0.sav", slot);
    EXPECT_FALSE(SorvoCorvane::ChooseProfile("Ann"));
    EXPECT_TRUE(current.bIsVisitor());
    // Not only the flag is reset: the name is empty as well, so the guest does not go by the name
    // of the profile that could not be read.
    EXPECT_STREQ(current.m_szName, "");
    EXPECT_EQ(nand.Read("slot_0_0.sav"), slot);
    current = guest;
}

}  // namespace
