// The demo disc's front-end packages ("Common", "Profile", "NewClient") loaded by a menu host
// over a flash-storage folder whose save data the game's save system has checked: the profile
// and password pages run as the game runs them, their pages and events found by name.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/action.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/package.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/editbox.h"
#include "menus/actionregister.h"
#include "menus/actions/bodypartactions.h"
#include "menus/actions/elementactions.h"
#include "menus/actions/gameflowactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/actions/passwordactions.h"
#include "menus/actions/profileactions.h"
#include "menus/actions/workoutbuttonactions.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/nand_fixture.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_profile.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "tools/lib/save_messages.h"
#include "workout/game.h"
#include "workout/loadsave.h"
#include "workout/profile.h"

// Builds a throwaway game folder, starts the menu engine over it, boots a save system and loads
// three generated packages, so that tests can drive pages by name and read back text, visibility,
// the page stack and notices. Pages can be shown through the host with Push, or their action lists
// run directly with Raise, which leaves the pushing to the actions themselves. The current
// profile, the profile lock, the save pointer, the notice sink and the manager singleton are
// global, so SetUp and TearDown must stay in step: what one sets, the other puts back.
class ProfilePages : public ::testing::Test {
protected:
    // Raise compares against this value as well as looking actions up by it: only this event gives
    // an action's OnEnter the first chance to run.
    static constexpr unsigned int EVENT_ENTER = 11;
    static constexpr unsigned int EVENT_ACTIVATE = 13;
    static constexpr const char* BASE = "data\\menus\\common\\";

    void SetUp() override {
        // Nine files, for language indexes 0 to 8 inclusive, are in the folder before the engine
        // starts and before the save system boots.
        for (int language = 0; language <= 8; ++language)
            disc.Write(SaveMessageFilePath(language), SaveMessageFileText(language));
        WritePackage("Common", menuwriter::BuildCommon);
        WritePackage("Profile", menuwriter::BuildProfile);
        WritePackage("NewClient", menuwriter::BuildNewClient);
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        ERR_SetNoticeSink(Note);
        // The global points at a member of this fixture, so TearDown must clear it before the
        // fixture is destroyed.
        g_pLoadSave = &save;
        save.Init();
        save.BootUp();
        ASSERT_TRUE(save.bIsVerified());
        SorvoCorvane::InstallElementActions();
        SorvoCorvane::InstallGameFlowActions();
        SorvoCorvane::InstallProfileActions();
        SorvoCorvane::InstallPasswordActions();
        SorvoCorvane::InstallWorkoutButtonActions();
        SorvoCorvane::InstallBodyPartActions();
        // Registration follows the Install calls and comes before any package is loaded, so the
        // custom actions are known by the time the pages are read.
        SorvoCorvane::ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        host = new SorvoCorvane::SorvoManager;
        host->m_poEngine = engine.Engine();
        // The loader is made here and deleted by TearDown, while the engine pointer above is only
        // borrowed from the engine member.
        host->m_poPackageLoader = new SorvoCorvane::SorvoPackageLoader(engine.Engine(), BASE);
        SorvoCorvane::SorvoManager::CreateSingleton(host);
        for (const char* package : {"Common.mgb", "Profile.mgb", "NewClient.mgb"})
            ASSERT_NE(host->m_poPackageLoader->LoadPackage(BASE, package), nullptr) << package;
        // Every page by its name, however it is pushed.
        for (const char* page :
             {"STARTPAGE", "P_PROFILE_LIST", "P_PROFILE_LIST_DELETE", "P_LOAD_CONFIRM",
              "P_DELETE_CONFIRM", "LOAD_WITH_PASSWORD", "P_PASSWORD_NEW", "P_PASSWORD_CONFIRM", "P_PASSWORD_CHANGE",
              "P_PASSWORD_SHORT", "P_PASSWORD_MISMATCH", "P_PASSWORD_OPTIONS", "WORKOUT_MENU", "P_NAME", "P_NAME_EMPTY",
              "P_NAME_TAKEN", "P_PASSWORD_CHOICE", "P_PLAYER_DATA", "P_BODY_WEIGHT", "P_ACTIVITY", "P_EQUIPMENT",
              "P_VSCREEN_PRESENTATION", "P_SCAN_POSITION", "P_MORPHSCAN", "P_WORKOUT_LENGTH", "P_OPTIONS",
              "P_TODAY_FOCUS", "SSPRESENTATION", "P_SHAPE_SELECTED_PHCH_PROFILE"})
            ASSERT_NE(PageNamed(page), nullptr) << page;
        sorvo::Package* common = host->m_poPackageLoader->GetPackage("Common");
        // This page is fetched from its package as an area and given its name by hand, which is
        // why it is missing from the list checked above.
        SorvoCorvane::SorvoManager::NamePage(sorvo::cast<sorvo::Page>(common->FindArea("P_KEYPAD_FULL")), "P_KEYPAD_FULL");
        // A whole copy taken after boot-up, which TearDown writes back, so a test may change
        // Current() freely.
        guest = CGame::m_oCurrentProfile;
        SorvoCorvane::ProfileLock::Set(false);
        // Emptied last: the buffer is static and would otherwise still hold lines from the
        // previous test, from boot-up and from loading.
        s_acNotices[0] = '\0';
    }
    void TearDown() override {
        ERR_SetNoticeSink(nullptr);
        g_pLoadSave = nullptr;
        SorvoCorvane::ProfileLock::Set(false);
        CGame::m_oCurrentProfile = guest;
        SorvoCorvane::KelvrinActionHelper::m_iWelcomeMenuOption = 0;
        // GoogleTest runs TearDown even when an ASSERT ended SetUp early, and host stays null
        // until the manager has been made.
        if (!host) return;
        // The loader goes while the engine is still alive, and both pointers are nulled so that
        // the manager holds neither when it is destroyed.
        delete host->m_poPackageLoader;
        host->m_poPackageLoader = nullptr;
        host->m_poEngine = nullptr;  // the tool's engine goes with it
        SorvoCorvane::SorvoManager::DestroySingleton();
    }

    // A failed ASSERT in here leaves only this helper; SetUp carries on with its next line, though
    // the test body will not run.
    void WritePackage(const std::string& name, void (*build)(menuwriter::PackageWriter&)) {
        // The writer's growing buffers on the host heap: in a game block they would leave its
        // free space in pieces for the tests after.
        HostAllocScope host;
        menuwriter::PackageWriter w(name);
        build(w);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(w.Write(bytes, error)) << error;
        // This is the folder that BASE spells with backslashes, so the two must change together.
        // "Common" becomes data/menus/common/Common.mgb, the file name SetUp later asks the loader
        // for.
        disc.Write("data/menus/common/" + name + ".mgb", std::string(bytes.begin(), bytes.end()));
    }

    // The notices since the pages were loaded (kept out of the game's memory blocks).
    static std::string Notices() { return s_acNotices; }
    // Appends without a separator and cuts what does not fit: with 8000 characters held, 8192 -
    // 8000 - 1 leaves room for 191 more, and a full buffer takes none.
    static void Note(const char* line) {
        std::strncat(s_acNotices, line, sizeof s_acNotices - std::strlen(s_acNotices) - 1);
    }
    static inline char s_acNotices[8192] = {};
    static CProfile& Current() { return CGame::m_oCurrentProfile; }

    // A saved profile of that name with the defaults, and a password when one is given.
    void SaveProfile(const std::string& name, const char* password = nullptr) {
        // Text longer than a field is cut by snprintf to fit with its terminator. The current
        // profile is not touched here.
        CProfile* profile = new CProfile;
        std::snprintf(profile->m_szName, sizeof profile->m_szName, "%s", name.c_str());
        if (password) {
            std::snprintf(profile->m_szPassword, sizeof profile->m_szPassword, "%s", password);
            profile->m_bHasPassword = 1;
        }
        profile->m_iMusicVolume = 3;
        // EXPECT and not ASSERT, so that a failed write still reaches the delete below.
        EXPECT_TRUE(profile->bWriteProfile()) << name;
        delete profile;
    }
    std::vector<std::string> Saved() {
        std::vector<std::string> names;
        save.GetListOfProfiles(names);
        return names;
    }

    sorvo::Page* PageNamed(const char* name) const { return SorvoCorvane::SorvoManager::poFindPage(name); }
    // Null when either the page or the element is missing; the element is looked up by the hash of
    // its name.
    sorvo::Element* ElementOf(const char* page, const char* name) const {
        sorvo::Page* p = PageNamed(page);
        return p ? p->FindElement(sorvo::Id::Hash(name)) : nullptr;
    }
    sorvo::Focusable* Button(const char* page, const char* name) const {
        return sorvo::cast<sorvo::Focusable>(ElementOf(page, name));
    }
    // Each 16-bit unit is narrowed to one char, so only text in the single-byte range compares
    // reliably: 0x0041 gives "A", but 0x2019 keeps just 0x19.
    std::string Text(const char* page, const char* name) const {
        std::string out;
        for (unsigned short unit : SorvoCorvane::KelvrinActionHelper::GetElementText(ElementOf(page, name)))
            out.push_back(static_cast<char>(unit));
        return out;
    }
    void SetText(const char* page, const char* name, const std::string& text) {
        ASSERT_NE(ElementOf(page, name), nullptr) << page << "/" << name;
        SorvoCorvane::KelvrinActionHelper::SetElementText(ElementOf(page, name),
                                                          sorvo::StringUtil::ToUnicode(text.c_str()));
    }
    // Lets the field take more than its package allows, as a damaged package could.
    void Widen(const char* page, const char* name) {
        sorvo::Element* field = ElementOf(page, name);
        sorvo::EditBox* box = field ? sorvo::cast<sorvo::EditBox>(field->GetWidget()) : nullptr;
        ASSERT_NE(box, nullptr) << page << "/" << name;
        box->SetTextLimit(0);
    }
    // False for a missing element as well as a hidden one, so a false result does not prove that
    // the name is right.
    bool Visible(const char* page, const char* name) const {
        const sorvo::Element* e = ElementOf(page, name);
        return e && e->IsVisible();
    }

    // The page pushed through the host, its enter actions run as the engine runs them.
    void Push(const char* page) {
        ASSERT_NE(PageNamed(page), nullptr) << page;
        host->PushPage(PageNamed(page), false, 0);
    }
    std::string Top() const {
        const sorvo::PageStack& stack = engine.Engine()->GetPageStack();
        // The early return also keeps the unsigned count from wrapping at the index below; with
        // three pages the top one is index 2.
        if (stack.GetNbPages() == 0) return "-";
        return SorvoCorvane::SorvoManager::PageName(stack.GetManagedPage(stack.GetNbPages() - 1).poPage);
    }
    // The actions of the event of a page (element null) or of its element, run in order until one
    // stops the run; whether one did.
    bool Raise(const char* page, const char* element, unsigned int event) {
        sorvo::ActionExecuterEvent* executer = nullptr;
        if (element) {
            sorvo::Element* e = ElementOf(page, element);
            EXPECT_NE(e, nullptr) << page << "/" << element;
            if (e) executer = sorvo::cast<sorvo::ActionExecuterEvent>(e->GetActionExecuter());
        } else if (sorvo::Page* p = PageNamed(page)) {
            executer = sorvo::cast<sorvo::ActionExecuterEvent>(p->GetActionExecuter());
        }
        EXPECT_NE(executer, nullptr) << page << "/" << (element ? element : "");
        if (!executer) return false;
        for (unsigned int i = 0; i < executer->GetNbActionsForEvent(event); ++i) {
            sorvo::Action* action = executer->GetActionForEvent(i, event);
            bool output = false;
            // An action whose OnEnter returns true has dealt with the event, so its Execute is
            // skipped and the run goes on to the next action. For other events OnEnter is not
            // called at all.
            if (event == EVENT_ENTER && action->OnEnter()) continue;
            if (action->Execute(nullptr, output)) return true;
        }
        return false;
    }
    bool Click(const char* page, const char* element) { return Raise(page, element, EVENT_ACTIVATE); }
    bool Enter(const char* page) { return Raise(page, nullptr, EVENT_ENTER); }
    // Typing "12" clicks Key1 and then Key2. The results are ignored, so an action that stops its
    // own run does not stop the typing, and a character with no such element is recorded as a
    // failure.
    void Type(const char* page, const std::string& keys) {
        for (char key : keys) Click(page, (std::string("Key") + key).c_str());
    }

    // Members are destroyed in reverse order of declaration, so standing first makes this
    // destructor run last, after the engine, save and flash storage members are gone. Keep it
    // ahead of them.
    struct BlockLetGo {
        ~BlockLetGo() { ToolMenuEngine::ReleaseBlock(); }
    } block;
    // Declared before the engine that runs over its folder, and so destroyed after it.
    TempDir disc;
    NandFixture nand;
    LoadSave save;
    ToolMenuEngine engine;
    SorvoCorvane::SorvoManager* host = nullptr;
    CProfile guest;
};
