// The weight-goal pages: the body weight and the weight-loss goal between a weight list and the
// profile in pounds (kilograms rounded for the list, pounds truncated from it), the goal's text
// and information button, and the page the links lead to by the long-term goal. Reading never
// dates or drops a challenge entry; lists without a choice or a number change nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "menu_engine/document/area.h"
#include "sound/game/sndmixer.h"
#include "tests/menus/menupages_fixture.h"

namespace {

using menupages::Pages;

// Tests run these lines by their position, through the constants below. A line inserted in the
// middle shifts all later ones, so the constants have to move with it. Weight_type 0 is the goal
// and 1 the body weight; without Save the list is set from the profile, with it the profile is set
// from the list.
const char* const kWeightActions[] = {
    "WeightData Weight_list=@Weight_list Weight_type=0",
    "WeightData Weight_list=@Weight_list Weight_type=0 Save=true",
    "WeightData Weight_list=@Weight_list Weight_type=1",
    "WeightData Weight_list=@Weight_list Weight_type=1 Save=true",
    "WeightDataInfo Kilos_txt=@Kilos_txt Info_Button=@Info_Button",
    "WeightDataInfo Kilos_txt=@Kilos_txt Info_Button=@Info_Button Calendar_Page=true",
    "AddListboxWeight Target=@Weight_list FromKg=40 ToKg=150 Weight_goal=true",
    "WeightData Weight_list=@Weight_list Weight_type=2 Save=true",
    "WeightData Weight_type=0 Save=true",
    "WeightLinks NewClient_package=true",
    "WeightLinks Profile_package=true",
    "WeightLinks Calendar=true",
    "WeightLinks NewClient_package=true Calendar=true",
    "WeightLinks Profile_package=true NewClient_package=true",
    "WeightLinks",
};
// kLinks is the first of six link lines, and the others are reached as kLinks + 1 to kLinks + 5.
constexpr unsigned int kReadGoal = 0, kWriteGoal = 1, kReadBody = 2, kWriteBody = 3, kInfo = 4, kCalendarInfo = 5,
                       kGoalList = 6, kOtherType = 7, kNoList = 8, kLinks = 9;

class Weight : public Pages {
protected:
    // The base set-up runs first because loading and filling build on it. The list starts with 40
    // to 150 kg and no choice made.
    void SetUp() override {
        Pages::SetUp();
        Load(std::vector<std::string>(std::begin(kWeightActions), std::end(kWeightActions)));
        Fill("Weight_list", Numbers(40, 150, " kg"));
    }
    std::string CurrentText() const {
        const int i = Current("Weight_list");
        return i < 0 ? "none" : Items("Weight_list")[static_cast<size_t>(i)];
    }
    // The entry is looked up anew on each call, and the reference lets a test assign the weight
    // directly.
    int& BodyWeight() { return Profile().m_aoPhysChal[Profile().iPeekFirstEmptyPhysChal()].m_iWeight; }
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    void Choose(const std::string& text) { ASSERT_TRUE(SorvoCorvane::bSelectItemWith(List("Weight_list"), text.c_str(), true)) << text; }
};

// Pounds are cut off on writing: 70 kg is 154.3 and is kept as 154, 150 kg is 330.7 and is kept as
// 330. Reading rounds to the nearest kilogram, so 330 pounds, or 149.7 kg, shows as 150 kg again
// and the choice survives the round trip.
TEST_F(Weight, TheGoalIsKeptInPoundsAndShownInRoundedKilograms) {
    const struct {
        const char* chosen;
        int pounds;
        const char* readBack;
    } rows[] = {{"70 kg", 154, "70 kg"}, {"69 kg", 152, "69 kg"}, {"40 kg", 88, "40 kg"}, {"150 kg", 330, "150 kg"}};
    for (const auto& r : rows) {
        Choose(r.chosen);
        Run(kWriteGoal);
        EXPECT_EQ(Profile().m_iWeightLossGoal, r.pounds) << r.chosen;
        // The list is filled again with item 100, 140 kg, as its choice. None of the rows uses
        // that weight, so the expected text can only appear if the read moves the choice.
        Fill("Weight_list", Numbers(40, 150, " kg"), 100);
        Run(kReadGoal);
        EXPECT_EQ(CurrentText(), r.readBack);
    }
    Profile().m_iWeightLossGoal = 154;
    Run(kReadGoal);
    EXPECT_EQ(CurrentText(), "70 kg") << "(int)(69.85 + 0.5)";
}

TEST_F(Weight, WithoutAGoalTheGoalListShowsTheBodyWeight) {
    BodyWeight() = 180;  // 81.6 kg
    Run(kReadGoal);
    EXPECT_EQ(CurrentText(), "82 kg");

    // With this unit the list is in pounds and nothing is converted: a goal of 154 selects 154
    // lbs, and choosing 120 lbs stores 120. A goal of 0 still falls back to the body weight, 180.
    Profile().m_iMetricalSystem = 1;
    Fill("Weight_list", Numbers(88, 200, " lbs"), 0);
    const struct {
        int goal;
        const char* shown;
    } rows[] = {{0, "180 lbs"}, {154, "154 lbs"}, {300, "200 lbs"}};  // none found: the last item
    for (const auto& r : rows) {
        Profile().m_iWeightLossGoal = r.goal;
        Run(kReadGoal);
        EXPECT_EQ(CurrentText(), r.shown) << r.goal;
    }
    Choose("120 lbs");
    Run(kWriteGoal);
    EXPECT_EQ(Profile().m_iWeightLossGoal, 120);
}

TEST_F(Weight, TheBodyWeightIsTheCurrentChallengeEntrys) {
    // With two entries made, the current one is index 2. The write must land there and leave entry
    // 0 at its 150 pounds.
    Profile().m_iTotalWorkouts = 4, Profile().m_iNumPhysChal = 2;
    Profile().m_aoPhysChal[2].m_iWeight = 176;  // 79.8 kg
    Run(kReadBody);
    EXPECT_EQ(CurrentText(), "80 kg");
    Choose("70 kg");
    Run(kWriteBody);
    EXPECT_EQ(Profile().m_aoPhysChal[2].m_iWeight, 154);
    EXPECT_EQ(Profile().m_aoPhysChal[0].m_iWeight, 150);

    Profile().m_iMetricalSystem = 1;
    Fill("Weight_list", Numbers(88, 200, " lbs"), 0);
    Run(kReadBody);
    // This is the 154 stored by the kilogram write above, now shown without conversion.
    EXPECT_EQ(CurrentText(), "154 lbs");
    Choose("181 lbs");
    Run(kWriteBody);
    EXPECT_EQ(Profile().m_aoPhysChal[2].m_iWeight, 181);
}

// Unlike the goal list, the text does not fall back to the body weight: a goal of 0 is shown as 0.
// The language changes the word for pounds, as in Pfund for language 4.
TEST_F(Weight, TheGoalsTextAndTheInformationButton) {
    const struct {
        int units, language, goal;
        const char* text;
    } rows[] = {{0, 7, 0, "0 Kg"}, {0, 7, 154, "70 Kg"}, {1, 7, 154, "154 lbs"}, {1, 4, 154, "154 Pfund"},
                {1, 1, 0, "0 lbs"}};
    for (const auto& r : rows) {
        Profile().m_iMetricalSystem = r.units;
        Profile().m_iWeightLossGoal = r.goal;
        SetLanguage(r.language);
        Run(kInfo);
        EXPECT_EQ(TextOf("Kilos_txt"), r.text);
    }
    // The goal returns to 0 at the end, so the button has to come back after being hidden, not
    // just start out visible.
    for (int goal : {0, 2, 0}) {
        Profile().m_iLongTermGoal = goal;
        Run(kCalendarInfo);
        EXPECT_EQ(Named("Info_Button")->IsVisible(), goal == 0) << goal;
    }
}

// Reads on a full table (900 entries) date no entry and drop none; they show entry 899.
TEST_F(Weight, ReadsOfAFullChallengeTableChangeNothing) {
    Profile().m_iTotalWorkouts = 2000, Profile().m_iNumPhysChal = 900;
    for (int i = 0; i < 900; ++i) Profile().m_aoPhysChal[i].m_iWeight = 100 + i % 200;
    // The loop gave this entry 199 pounds. With 187 it differs from that pattern, and the expected
    // 85 kg points to the last entry.
    Profile().m_aoPhysChal[899].m_iWeight = 187;  // 84.8 kg
    const TPlayerProfile before = Profile();
    Run(kGoalList);
    // The action asks for 40 to 150 kg, but as a weight goal list it ends at the body weight.
    EXPECT_EQ(Items("Weight_list").back(), "85 kg");
    Run(kReadBody);
    EXPECT_EQ(CurrentText(), "85 kg");
    Run(kReadGoal);
    Run(kInfo);
    Run(kCalendarInfo);
    // The cast picks out the profile part of the fixture's object, which is compared byte for
    // byte, so a changed date or entry anywhere in it fails the test.
    EXPECT_EQ(std::memcmp(&before, static_cast<TPlayerProfile*>(&Profile()), sizeof before), 0);
}

TEST_F(Weight, ListsWithoutAChoiceOrANumberAndOtherTypesChangeNothing) {
    Profile().m_iWeightLossGoal = 140;
    const TPlayerProfile before = Profile();
    Fill("Weight_list", Numbers(40, 150, " kg"));
    Run(kWriteGoal), Run(kWriteBody);
    // One text has no number at all, the other has it behind the unit. Each is made the current
    // item in turn, and neither may be written.
    Fill("Weight_list", {"heavy", "kg 70"}, 0);
    Run(kWriteGoal), Run(kWriteBody);
    List("Weight_list")->SetCurrentItem(1, false, false);
    Run(kWriteGoal), Run(kWriteBody);
    // This time a valid item, 43 kg, is chosen, so only the unknown type or the missing list can
    // keep the profile unchanged.
    Fill("Weight_list", Numbers(40, 150, " kg"), 3);
    Run(kOtherType), Run(kNoList);
    EXPECT_EQ(std::memcmp(&before, static_cast<TPlayerProfile*>(&Profile()), sizeof before), 0);
}

// Which flag wins does not depend on the order in the action's text: Profile_package beats
// NewClient_package although it is written first, and Calendar beats it when written second.
TEST_F(Weight, TheLinksLeadByTheLongTermGoalAndALaterFlagWins) {
    const struct {
        unsigned int action;
        const char* weightGoal;
        const char* otherGoal;
    } rows[] = {{kLinks, "P_WEIGHT_GOAL_1ST_TIME", "P_CONTINUE_NEWCLIENT"},
                {kLinks + 1, "P_WEIGHT_GOAL_PROFILE", "P_CALENDAR_PROFILE"},
                {kLinks + 2, "P_WEIGHT_GOAL_CALENDAR", "P_CALENDAR_PROFILE"},
                {kLinks + 3, "P_WEIGHT_GOAL_CALENDAR", "P_CALENDAR_PROFILE"},
                {kLinks + 4, "P_WEIGHT_GOAL_PROFILE", "P_CALENDAR_PROFILE"},
                {kLinks + 5, "P_PD", "P_PD"}};  // no flag: nothing is shown
    for (const auto& r : rows)
        for (int goal : {0, 2}) {
            Profile().m_iLongTermGoal = goal;
            Run(r.action);
            EXPECT_TRUE(On(goal == 0 ? r.weightGoal : r.otherGoal)) << r.action << " goal " << goal << ": " << TopPage();
            // Each run has to start from the same page, otherwise the row without a flag would
            // find the previous row's page on top instead of P_PD.
            BackToPage();
        }
}

}  // namespace
