/*
 * Adds a button to the progress page and builds the statistics page it opens. The page is a column
 * of label and value texts; the value texts start empty, and one action, run as the page is
 * entered, receives a link to each of them so that it can fill them. Both buttons come from the
 * same helper, which swaps the page shown instead of stacking a new one.
 */
#include "tools/lib/menu/mgb_statistics.h"

#include <string>

#include "tools/lib/menu/mgb_common.h"
#include "tools/lib/menu/mgb_writer.h"

namespace menuwriter {

namespace mgb_statistics {
namespace {

constexpr const char* kSelf = "Profile";
constexpr const char* kPage = "P_STATISTICS";
constexpr int16_t kWideWidth = 200, kWideHeight = 48;  // Common's "B_START"
// Six rows from 72 in steps of 44 end at 336, where the "No_Data" line begins; it ends at 376,
// just above "Back" at 380. A further row means moving both.
constexpr int16_t kRowTop = 72, kRowHeight = 44;

// The first string is at once the name of the value's text and the key under which the action gets
// its link, so the two cannot drift apart; the second is the label on screen.
const char* const kRows[6][2] = {
    {"Total_WO_completed", "Workouts completed"}, {"Total_calories_burned", "Calories burned"},
    {"Average_Calories", "Calories per workout"},  {"Preferred_Category", "Favourite workout"},
    {"PreferCat_Average", "Its performance"},      {"Global_Avg_Performance", "Average performance"},
};

// A button of Common's "B_START" look at (x, y) that replaces the page shown by TARGET.
Element& AddLink(PackageWriter& w, Area& page, const std::string& name, const std::string& label, int16_t x, int16_t y,
                 const std::string& target) {
    // The instance carries no wording of its own here, so the label is a separate text laid over
    // the same 200 x 48 box.
    Element& button = w.AddElement(page, name, "ButtonInstance");
    button.link = {true, "NoTimingStrategy", w.Id("Common"), true, w.Id("B_START"), false};
    button.keyframes[0].state.position[0] = x, button.keyframes[0].state.position[1] = y;
    AddCommonTitleText(w, page, name + " label", label, x, static_cast<int16_t>(x + kWideWidth), y,
                       static_cast<int16_t>(y + kWideHeight));
    ReplaceOnActivate(w, button, name, kSelf, target);
    return button;
}

}  // namespace
}  // namespace mgb_statistics

void AddStatisticsPage(PackageWriter& w, Area& progress) {
    using namespace mgb_statistics;
    AddLink(w, progress, "BStatistics", "Statistics", 220, 344, kPage);
    Area& page = w.AddArea(kPage, "Page");
    page.box[0] = 0, page.box[1] = 640, page.box[2] = 0, page.box[3] = 480;
    page.singleGlobalSelection = true;
    Element& backdrop = w.AddElement(page, "Backdrop", "RectShape");
    State& box = backdrop.keyframes[0].state;
    box.rect[1] = 640, box.rect[3] = 480;
    for (uint32_t& corner : box.corners) corner = 0xFF402818u;  // 0xAABBGGRR
    AddCommonTitleText(w, page, "Title", "Statistics", 40, 600, 8, 52);
    // A single action serves the whole page: the loop and the "No_Data" line below add their links
    // to it as further parameters.
    Action& stats = OnPage(w, page, {EVENT_ENTER}, std::string(kPage) + ".stats", "SetHistoricDeepStats");
    for (int i = 0; i < 6; ++i) {
        const int16_t top = static_cast<int16_t>(kRowTop + i * kRowHeight);
        const int16_t bottom = static_cast<int16_t>(top + kRowHeight);
        AddCommonTitleText(w, page, std::string(kRows[i][0]) + " label", kRows[i][1], 40, 360, top, bottom);
        AddCommonTitleText(w, page, kRows[i][0], "", 380, 600, top, bottom);
        ElementParam(w, stats, kRows[i][0], kSelf, kPage, kRows[i][0]);
    }
    // Said plainly before any workout.
    AddCommonTitleText(w, page, "No_Data", "No workout played yet", 40, 600, 336, 376);
    ElementParam(w, stats, "No_Data", kSelf, kPage, "No_Data");
    AddLink(w, page, "Back", "Back", 220, 380, "P_PROGRESS");
    page.defaultElements = {{255, w.Id("Back")}};
}

}  // namespace menuwriter
