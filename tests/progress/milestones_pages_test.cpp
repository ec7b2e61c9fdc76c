// The milestone pages of the demo disc's "InGame" package run by a menu host: the end page checks
// the profile's milestones and shows its next or close button, the next button pushes the
// congratulation page of each kind reached in turn, and each page writes the milestone reached.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/language.h"
#include "menu_engine/core/enginecorvane.h"
#include "menu_engine/core/pagestack.h"
#include "menu_engine/core/variant.h"
#include "menu_engine/document/focusable.h"
#include "menu_engine/document/page.h"
#include "menus/actionregister.h"
#include "menus/actions/elementactions.h"
#include "menus/actions/kelvrinactionhelper.h"
#include "menus/sorvomanager.h"
#include "menus/sorvopackageloader.h"
#include "progress/resultpages.h"
#include "tests/support/test_support.h"
#include "tools/lib/menu/mgb_ingame.h"
#include "tools/lib/menu/mgb_writer.h"
#include "tools/lib/menu_engine_host.h"
#include "workout/profile.h"

namespace {

using namespace SorvoCorvane;
using H = KelvrinActionHelper;
// Names the same folder that SetUp writes the package to with forward slashes.
constexpr const char* kBase = "data\\menus\\common\\";

// Gives each test a freshly built package, a running engine and a menu host. The profile, the
// rotation counters, the language settings and the host singleton are reached through globals, so
// SetUp resets what a test depends on and TearDown puts back what it may have changed.
class MilestonesOnPages : public ::testing::Test {
protected:
    void SetUp() override {
        profile = H::GetCurrentProfile();
        profile->SetToDefaults();
        profile->m_iMetricalSystem = 0;
        // The counters outlive a test. Without this, a test that expects a page ending in _1 could
        // get the next one of the rotation.
        for (int i = 0; i < 4; ++i) MilestonesRotation()[i] = 0;
        menuwriter::PackageWriter w("InGame");
        menuwriter::BuildInGame(w);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(w.Write(bytes, error)) << error;
        disc.Write("data/menus/common/InGame.mgb", std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(engine.Start(disc.Path(), error)) << error;
        InstallElementActions();
        InstallResultsActions();
        ActionRegister::RegisterCustomActions(sorvo::ActionServer::S());
        host = new SorvoManager;
        host->m_poEngine = engine.Engine();
        host->m_poPackageLoader = new SorvoPackageLoader(engine.Engine(), kBase);
        SorvoManager::CreateSingleton(host);
        // MilestonesWithoutPages clears this flag to run the same host with no page to find.
        if (loadInGame) {
            ASSERT_NE(host->m_poPackageLoader->LoadPackage(kBase, "InGame.mgb"), nullptr);
        }
    }
    void TearDown() override {
        sorvo::Variant data;
        // A test must not inherit "MilestonesData" from the one before:
        // WithoutTheFlagsOrThePagesNothingBreaks expects Flags() to be null.
        H::GetUserData("MilestonesData", data, true);
        CLanguageMgr::m_uiDefaultLanguage = savedLanguage;
        CLanguageMgr::m_pfConsoleLanguage = savedConsole;
        // TearDown also runs when an ASSERT in SetUp has failed, and host is still null then. The
        // language is restored above this line so that it happens in that case too.
        if (!host) return;
        delete host->m_poPackageLoader;
        host->m_poPackageLoader = nullptr;
        // The engine belongs to the fixture's own member, so the host lets go of it before the
        // singleton is destroyed.
        host->m_poEngine = nullptr;
        SorvoManager::DestroySingleton();
    }
    // One workout of the history with the distance run and the weight lifted.
    void AddWorkout(float metres, float kilograms) {
        TOneWorkout& record = profile->m_aoHistory[profile->m_iNumWorkouts++];
        record.m_fMetersRun = metres, record.m_fWeightLifted = kilograms;
    }
    sorvo::Page* Top() const { return engine.Engine()->GetPageStack().Peek(false, 0); }
    // The generic object's name of the top page among the congratulations, else "-".
    std::string TopName() const {
        // Compares page pointers, not names. The Top() test comes first because a page lookup can
        // give null, which would otherwise equal an empty stack's null top.
        for (const char* name : kMilestonePages)
            if (Top() && Top() == SorvoManager::poFindPage(name)) return name;
        return "-";
    }
    sorvo::Element* Find(const char* name) const {
        return Top() ? Top()->FindElement(sorvo::Id::Hash(name)) : nullptr;
    }
    std::string TextOf(const char* name) const {
        std::string out;
        const auto text = H::GetElementText(Find(name));
        // Narrows each character to a char, which is enough for the plain ASCII texts compared
        // here.
        for (size_t i = 0; i < text.size(); ++i) out += static_cast<char>(text[i]);
        return out;
    }
    // A missing element counts as not visible, so EXPECT_FALSE on this also passes when the page
    // has no such element.
    bool Visible(const char* name) const { return Find(name) && Find(name)->IsVisible(); }
    void Enter(const char* name) {
        sorvo::Page* page = SorvoManager::poFindPage(name);
        ASSERT_NE(page, nullptr) << name;
        host->PushPage(page, false, 0);
        // The push alone is not enough: the tests read flags, buttons and texts right after Enter,
        // so the page stack has to tick first. A failed ASSERT above leaves only this helper, and
        // the test itself goes on.
        engine.Engine()->GetPageStack().Tick(16);
    }
    // What the next button does: the page popped, the next congratulation pushed.
    void Next() {
        host->PopPage(false, 0, true);
        // Runs the link action directly instead of clicking the button. With no milestone left to
        // show it pushes nothing, and Top() is then null.
        ActionMilestonesLinkPage link;
        bool output = false;
        link.Execute(nullptr, output);
        engine.Engine()->GetPageStack().Tick(16);
    }
    // Null until a check has stored the data, otherwise a pointer to at least four bytes. Bytes 0
    // and 1 tell that a distance or a weight milestone was reached; bytes 2 and 3 tell that it was
    // an early one, which selects the 1STDIST or 1STWEIGHT pages instead of HISTDIST or
    // HISTWEIGHT.
    const unsigned char* Flags() const {
        sorvo::Variant data;
        return H::GetUserData("MilestonesData", data, false) ? static_cast<unsigned char*>(data.GetPointer()) : nullptr;
    }

    TempDir disc;
    // Declared after disc, so it is destroyed first, while the folder it was started on still
    // exists.
    ToolMenuEngine engine;
    SorvoManager* host = nullptr;
    CProfile* profile = nullptr;
    bool loadInGame = true;
    // Both language values are captured when the fixture is constructed, before SetUp or a test
    // can change them.
    unsigned int savedLanguage = CLanguageMgr::m_uiDefaultLanguage;
    int (*savedConsole)() = CLanguageMgr::m_pfConsoleLanguage;
};

TEST_F(MilestonesOnPages, AFirstWorkoutOf600MetresReachesTheEarlyMilestone500) {
    AddWorkout(600.0f, 0.0f);
    Enter("FNISH_WO_CONGRATULATIONS");
    // Early distance milestones lie 250 apart, and the highest one reached counts: 600 m passes
    // 250 and 500 but not 750.
    EXPECT_FLOAT_EQ(profile->m_fFirstMilestone, 500.0f);
    ASSERT_NE(Flags(), nullptr);
    EXPECT_EQ(std::vector<int>(Flags(), Flags() + 4), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_TRUE(Visible("Next_Button"));
    EXPECT_FALSE(Visible("Close_Button"));
    Next();
    EXPECT_EQ(TopName(), "CONGRAT_MIL_1STDIST_1");
    EXPECT_EQ(TextOf("Txt"), "500 m");
    EXPECT_FALSE(Visible("Next_Button"));  // nothing more to congratulate
    EXPECT_TRUE(Visible("Close_Button"));
}

TEST_F(MilestonesOnPages, EachRuleOfTheTwoKinds) {
    // Each row starts from stored milestones and one workout. From 1000 on, metric distance goes
    // in whole thousands, so 2999 m gives 2000. Weight goes in tens up to 50, so 47 kg leaves 40
    // in place and 50 kg is still early; from a stored 50 it goes in steps of 25, so 80 kg gives
    // 75.
    const struct {
        bool imperial;
        float distanceMilestone, metres, weightMilestone, kilograms;
        std::vector<int> flags;
        float distanceAfter, weightAfter;
        const char* page;   // the first congratulation, null for none
        const char* value;  // its text
    } cases[] = {
        {false, 1000.0f, 2999.0f, 0.0f, 0.0f, {1, 0, 0, 0}, 2000.0f, 0.0f, "CONGRAT_MIL_HISTDIST_1", "2.0 km"},
        {true, 1750.0f, 3600.0f, 0.0f, 0.0f, {1, 0, 0, 0}, 3520.0f, 0.0f, "CONGRAT_MIL_HISTDIST_1", "2.1 mi"},
        {false, 0.0f, 0.0f, 40.0f, 47.0f, {0, 0, 0, 0}, 0.0f, 40.0f, nullptr, nullptr},
        {false, 0.0f, 0.0f, 40.0f, 50.0f, {0, 1, 0, 1}, 0.0f, 50.0f, "CONGRAT_MIL_1STWEIGHT_1", "50.0 kg"},
        {true, 0.0f, 0.0f, 0.0f, 25.0f, {0, 1, 0, 1}, 0.0f, 20.0f, "CONGRAT_MIL_1STWEIGHT_1", "44.1 lbs"},
        {false, 50.0f, 100.0f, 50.0f, 80.0f, {0, 1, 0, 0}, 50.0f, 75.0f, "CONGRAT_MIL_HISTWEIGHT_1", "75.0 kg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page ? c.page : "none");
        // Has to empty the history as well, or the metres of the first two rows would reach a
        // distance milestone in the third, which expects none.
        profile->SetToDefaults();
        profile->m_iMetricalSystem = c.imperial;
        profile->m_fFirstMilestone = c.distanceMilestone, profile->m_fSecondMilestone = c.weightMilestone;
        AddWorkout(c.metres, c.kilograms);
        // An empty workout comes last, so a check that looked at the latest record alone would
        // find nothing to congratulate.
        AddWorkout(0.0f, 0.0f);
        // Rows 4 and 5 both expect CONGRAT_MIL_1STWEIGHT_1, which holds only if the rotation
        // starts again for each row.
        for (int i = 0; i < 4; ++i) MilestonesRotation()[i] = 0;
        Enter("FNISH_WO_CONGRATULATIONS");
        ASSERT_NE(Flags(), nullptr);
        EXPECT_EQ(std::vector<int>(Flags(), Flags() + 4), c.flags);
        EXPECT_FLOAT_EQ(profile->m_fFirstMilestone, c.distanceAfter);
        EXPECT_FLOAT_EQ(profile->m_fSecondMilestone, c.weightAfter);
        EXPECT_EQ(Visible("Next_Button"), c.page != nullptr);
        EXPECT_EQ(Visible("Close_Button"), c.page == nullptr);
        if (c.page) {
            Next();
            EXPECT_EQ(TopName(), c.page);
            EXPECT_EQ(TextOf("Txt"), c.value);
        }
        // Removes the congratulation, or the end page itself when no milestone was reached, so the
        // next row starts with an empty stack.
        host->PopPage(false, 0, true);
    }
}

TEST_F(MilestonesOnPages, BothKindsInTurnThenTheCloseButton) {
    // Reaches one early milestone of each kind: 300 m gives 250 and 12 kg gives 10.
    AddWorkout(300.0f, 12.0f);
    Enter("FNISH_WO_CONGRATULATIONSNEW");
    Next();
    EXPECT_EQ(TopName(), "CONGRAT_MIL_1STDIST_1");
    EXPECT_EQ(TextOf("Txt"), "250 m");
    // The weight is still to be congratulated, so the distance page offers the next button. The
    // weight page is the last and offers only the close button.
    EXPECT_TRUE(Visible("Next_Button"));
    Next();
    EXPECT_EQ(TopName(), "CONGRAT_MIL_1STWEIGHT_1");
    EXPECT_EQ(TextOf("Txt"), "10.0 kg");
    EXPECT_TRUE(Visible("Close_Button"));
    EXPECT_FALSE(Visible("Next_Button"));
}

TEST_F(MilestonesOnPages, TheEarlyDistancePagesRotateOverTheRun) {
    const char* const expected[] = {"CONGRAT_MIL_1STDIST_1", "CONGRAT_MIL_1STDIST_2", "CONGRAT_MIL_1STDIST_3",
                                    "CONGRAT_MIL_1STDIST_1"};
    // The fourth reaches 1000, the end of the early milestones.
    const char* const texts[] = {"250 m", "500 m", "750 m", "1.0 km"};
    // The distance is summed over the history, so four runs of 250 m reach 250, 500, 750 and 1000
    // in turn. The counters are not reset inside the loop, and with three pages the fourth round
    // is back at the first.
    for (int i = 0; i < 4; ++i) {
        AddWorkout(250.0f, 0.0f);
        Enter("FNISH_WO_CONGRATULATIONS");
        Next();
        EXPECT_EQ(TopName(), expected[i]) << i;
        EXPECT_EQ(TextOf("Txt"), texts[i]);
        host->PopPage(false, 0, true);
    }
}

TEST_F(MilestonesOnPages, GermanImperialWeightIsConvertedToPfund) {
    // With no console function set, the default language below decides. TearDown restores both.
    CLanguageMgr::m_pfConsoleLanguage = nullptr;
    CLanguageMgr::m_uiDefaultLanguage = 4;
    profile->m_iMetricalSystem = 1;
    // The page is entered without a check or a workout, so its text comes straight from this
    // stored value: 25 kg is about 55.1 pounds.
    profile->m_fSecondMilestone = 25.0f;
    Enter("CONGRAT_MIL_1STWEIGHT_2");
    EXPECT_EQ(TextOf("Txt"), "55.1 Pfund");
}

TEST_F(MilestonesOnPages, WithoutTheFlagsOrThePagesNothingBreaks) {
    // No "MilestonesData" yet: the congratulation page's buttons stay and the link pushes nothing.
    Enter("CONGRAT_MIL_HISTDIST_2");
    // With no flags to decide between them, neither button is hidden.
    EXPECT_TRUE(Visible("Next_Button"));
    EXPECT_TRUE(Visible("Close_Button"));
    Next();
    EXPECT_EQ(Top(), nullptr);
    EXPECT_EQ(Flags(), nullptr);
}

class MilestonesWithoutPages : public MilestonesOnPages {
protected:
    // The flag belongs to the base class, so it is set in the constructor's body. That is early
    // enough, since SetUp runs after construction.
    MilestonesWithoutPages() { loadInGame = false; }
};

TEST_F(MilestonesWithoutPages, ACongratulationNoPackageDefinesIsNotPushedAndTheRotationMoves) {
    AddWorkout(600.0f, 0.0f);
    // Without a package there is no end page to enter, so the check that page would make is run by
    // hand.
    ActionMilestonesNextButton check;
    bool output = false;
    check.Execute(nullptr, output);  // no buttons: skipped
    ASSERT_NE(Flags(), nullptr);
    Next();
    EXPECT_EQ(Top(), nullptr);
    // Counter 0 belongs to the early distance pages. It moves on even though the page it chose
    // could not be pushed.
    EXPECT_EQ(MilestonesRotation()[0], 1);
    // The reached flag and its early flag are both cleared, so another link would not try the same
    // milestone again.
    EXPECT_EQ(std::vector<int>(Flags(), Flags() + 4), (std::vector<int>{0, 0, 0, 0}));
}

}  // namespace
