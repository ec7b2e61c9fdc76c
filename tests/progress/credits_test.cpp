// Outside activities credited as workouts and the special challenge of the coming workout: the
// actions on a page of a small package with two list boxes, run by a menu host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/stringutil.h"
#include "menu_engine/document/actionexecuter.h"
#include "menu_engine/document/page.h"
#include "menu_engine/widgets/listbox.h"
#include "menus/actionregister.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "progress/creditactions.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "workout/dates.h"
#include "workout/profile.h"

namespace credits_test {

namespace {

using namespace SorvoCorvane;
using menuwriter::UserItem;
constexpr const char* kBase = "data\\menus\\common\\";

// The page's actions, in the executer's order.
enum { CREDIT, CREDIT_NO_SAVE, CREDIT_SAVE_MISSING, CREDIT_NO_LISTS, CREDIT_NOT_LISTS, CHALLENGE, CHALLENGE_MISSING };

// Page "P" of package "Cr": the lists "Type" and "Length", the text "Title", and the actions.
std::string CreditsPackage() {
    // The action list built here is read back by index, so what is added below has to keep the
    // order of the enum: "savemissing" comes third and is fetched as CREDIT_SAVE_MISSING, which is
    // 2.
    menuwriter::PackageWriter w("Cr");
    const uint32_t self = w.Id("Cr");
    w.AddArea("ITEM", "Area").box[1] = 100;
    menuwriter::Area& page = w.AddArea("P", "Page");
    page.box[1] = 640, page.box[3] = 480;
    for (const char* list : {"Type", "Length"})
        w.AddElement(page, list, "ListBox").item = {true, "NoTimingStrategy", self, true, w.Id("ITEM"), false};
    w.AddElement(page, "Title", "Text").text = "x";
    page.caller.hasExecuter = true;
    page.caller.executer.kind = "ActionExecuterPage";
    page.caller.executer.events.assign(16, {});
    // Binds one action parameter to an element of page P through an area link made of package,
    // page and element ids.
    auto element = [&](menuwriter::Action& action, const char* key, const char* name) {
        w.AddItem(action.data, key, UserItem::AREA_LINK).link = {{self, w.Id("P"), w.Id(name)}, "Element"};
    };
    // A null list name or a negative save leaves the parameter out of the action altogether, so a
    // missing "Save" can be told from one that is present and false.
    auto credit = [&](const char* name, const char* type, const char* length, int save) {
        menuwriter::Action& action = w.AddAction(page.caller.executer, name, "WorkoutCredit");
        if (type) element(action, "CreditType_Listbox", type);
        if (length) element(action, "CreditLength_Listbox", length);
        if (save >= 0) w.AddItem(action.data, "Save", UserItem::BOOL).i = save;
    };
    credit("credit", "Type", "Length", 1);
    credit("nosave", "Type", "Length", 0);
    credit("savemissing", "Type", "Length", -1);
    credit("nolists", nullptr, nullptr, 1);
    // Both parameters point to the Text element: the links resolve, but to something that is no
    // list box.
    credit("notlists", "Title", "Title", 1);
    w.AddItem(w.AddAction(page.caller.executer, "challenge", "SpecialChallenge").data, "Special_Challenge",
              UserItem::INT).i = 3;
    w.AddAction(page.caller.executer, "nochallenge", "SpecialChallenge");
    w.SetGenericTable("Cr");
    w.AddGenericObject("P", {{self, w.Id("P")}, "Page"});
    std::vector<uint8_t> bytes;
    std::string error;
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and cannot stand
    // in a function that returns a string.
    EXPECT_TRUE(w.Write(bytes, error)) << error;
    return std::string(bytes.begin(), bytes.end());
}

// Runs the actions for real on the pushed page. The current profile is global and outlives a test,
// so it is copied on the way in and put back on the way out; the engine, disc folder and page are
// new for each test.
class Credits : public ::testing::Test {
protected:
    void SetUp() override {
        saved = *Profile();
        Profile()->SetToDefaults();
        disc.Write("data/menus/common/Cr.mgb", CreditsPackage());
        std::string error;
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        // The credit actions have to be installed before RegisterCustomActions hands the action
        // table to the server, and both before the package that names them is loaded.
        InstallCreditActions();
        ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        // The singleton takes this host, so TearDown ends it with DestroySingleton and not with a
        // delete.
        host = new SorvoManager;
        host->m_poEngine = engine.Engine();
        host->m_poPackageLoader = new SorvoPackageLoader(engine.Engine(), kBase);
        SorvoManager::CreateSingleton(host);
        ASSERT_NE(host->m_poPackageLoader->LoadPackage(kBase, "Cr.mgb"), nullptr);
        page = SorvoManager::poFindPage("P");
        ASSERT_NE(page, nullptr);
        host->PushPage(page, false, 0);
        // The four kinds and one to eight quarter hours.
        for (const char* list : {"Type", "Length"}) {
            sorvo::ListBox* box = KelvrinActionHelper::GetListBox(page->FindElement(sorvo::Id::Hash(list)));
            ASSERT_NE(box, nullptr) << list;
            // The first letter picks the length: "Type" gets items 0 to 3 and "Length" items 0 to
            // 7.
            for (int i = 0; i < (list[0] == 'T' ? 4 : 8); ++i)
                box->AddItem(sorvo::StringUtil::ToUnicode(std::to_string(i).c_str()), nullptr);
        }
    }
    void TearDown() override {
        // The saved copy is of the base type, so the cast makes this assign the base part alone;
        // the three fields below are cleared by hand.
        static_cast<TPlayerProfile&>(*Profile()) = saved;
        Profile()->m_iCreditType = Profile()->m_iCreditLength = Profile()->m_iSpecialChallenge = 0;
        // gtest calls TearDown even when an ASSERT stopped SetUp, and then there may be no host
        // yet.
        if (!host) return;
        // The loader was made by the fixture and goes first. The engine belongs to the fixture's
        // member, so the host just lets go of its pointer before it is destroyed.
        delete host->m_poPackageLoader;
        host->m_poPackageLoader = nullptr;
        host->m_poEngine = nullptr;
        SorvoManager::DestroySingleton();
    }
    static CProfile* Profile() { return KelvrinActionHelper::GetCurrentProfile(); }
    void Choose(const char* list, int item) {
        KelvrinActionHelper::GetListBox(page->FindElement(sorvo::Id::Hash(list)))->SetCurrentItem(item, true, true);
    }
    void Run(int action) {
        bool output = false;
        EXPECT_FALSE(page->GetActionExecuter()->GetAction(action)->Execute(nullptr, output)) << action;
    }

    TPlayerProfile saved;
    TempDir disc;
    ToolMenuEngine engine;
    SorvoManager* host = nullptr;
    sorvo::Page* page = nullptr;
};

// An item gives kind 8 + item and item + 1 quarter hours of 15 minutes: items 2 and 3 give kind
// 10, 4 quarters and a record of 60 minutes. Without a chosen kind the old one stays; without a
// chosen length the quarters become 0 and nothing is appended, even with Save set.
TEST_F(Credits, ListChoicesSetTheCreditAndSaveAppendsIt) {
    const struct {
        const char* what;
        int action, type, length;  // list items, -1 none
        int kind, quarters;        // the credit fields after
        int minutes;               // the record appended, -1 none
    } cases[] = {
        {"chosen", CREDIT, 2, 3, 10, 4, 60},
        {"first items", CREDIT, 0, 0, 8, 1, 15},
        {"last items", CREDIT, 3, 7, 11, 8, 120},
        {"no kind keeps the last", CREDIT, -1, 1, 9, 2, 30},
        {"no length", CREDIT, 1, -1, 9, 0, -1},
        {"not saved", CREDIT_NO_SAVE, 2, 3, 10, 4, -1},
        {"save missing", CREDIT_SAVE_MISSING, 2, 3, 10, 4, -1},
        {"no lists keep the fields", CREDIT_NO_LISTS, 0, 0, 9, 5, 75},
        {"no list boxes keep the fields", CREDIT_NOT_LISTS, 0, 0, 9, 5, 75},
    };
    for (const auto& c : cases) {
        CProfile* profile = Profile();
        profile->m_iNumWorkouts = 3, profile->m_iTotalWorkouts = 7;
        // No length chosen in the table gives 5 quarters, so a 5 afterwards means that the action
        // left the field alone; it then credits 5 * 15 = 75 minutes.
        profile->m_iCreditType = 9, profile->m_iCreditLength = 5, profile->m_iCreditDaysAgo = 0;
        // The lists are set for the actions without list boxes too: had these read them, items 0
        // and 0 would give 8 and 1 in place of 9 and 5.
        Choose("Type", c.type);
        Choose("Length", c.length);
        TDatetime today;
        GetDateAndTime(&today);
        Run(c.action);
        EXPECT_EQ(profile->m_iCreditType, c.kind) << c.what;
        EXPECT_EQ(profile->m_iCreditLength, c.quarters) << c.what;
        const bool added = c.minutes >= 0;
        EXPECT_EQ(profile->m_iNumWorkouts, added ? 4 : 3) << c.what;
        EXPECT_EQ(profile->m_iTotalWorkouts, added ? 8 : 7) << c.what;
        if (!added) continue;
        // The record lands at the index that was the count before the run, 3, behind the three
        // workouts the profile claims to hold.
        const TOneWorkout& record = profile->m_aoHistory[3];
        EXPECT_EQ(record.m_bOutsideActivity, 1) << c.what;
        EXPECT_EQ(record.m_iActivityType, c.kind) << c.what;
        EXPECT_EQ(record.m_iLength, c.minutes) << c.what;
        EXPECT_EQ(record.m_oDate.m_usYear, today.m_usYear) << c.what;
        EXPECT_EQ(record.m_oDate.m_usMonth, today.m_usMonth) << c.what;
        EXPECT_EQ(record.m_oDate.m_usDay, today.m_usDay) << c.what;
    }
}

TEST_F(Credits, SpecialChallengeIsStoredAndAMissingOneIsNone) {
    Profile()->m_iSpecialChallenge = 5;
    Run(CHALLENGE);
    EXPECT_EQ(Profile()->m_iSpecialChallenge, 3);
    // Runs after a 3 was stored, so the 0 shows that a missing parameter is written as no
    // challenge and not skipped.
    Run(CHALLENGE_MISSING);
    EXPECT_EQ(Profile()->m_iSpecialChallenge, 0);
    EXPECT_EQ(Profile()->m_iNumWorkouts, 0);  // nothing else changes
}

}  // namespace

}  // namespace credits_test
