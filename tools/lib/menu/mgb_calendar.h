// The demo disc's calendar pages.
//
// "Common" gains the day buttons' seven flat-coloured materials ("cal" to "cal_done", textures
// "data/menus/textures/<name>"). "Profile" holds "P_PROGRESS" (opened by the workout menu's
// "BProgress"; its "BCalendar" opens the month page), the month page "P_CALENDAR_PROFILE"
// ("day0" to "day41" in seven columns Sunday first, "Next_Month", "Previous_Month", "Txt_Month")
// and the day page "P_CALENDAR_DAY" ("Day", "Month_Txt", "time_ListBox" of 0 to 8 quarter hours
// stepped by "up" and "down", "FocusElement", the four special-workout icons, "BSave" and
// "Back"). "NewClient" holds the new player's month page "P_CALENDAR_NEWCLIENT", which plans the
// month on entry, and the information pages "P_INFO_CALENDAR_NEWCLIENT" and "P_INFO_CALENDAR_1".
#pragma once
#include <cstdint>

namespace menuwriter {

class PackageWriter;

struct CalendarMaterial {
    const char* name;
    uint8_t red, green, blue;
};
extern const CalendarMaterial kCalendarMaterialColours[7];
// The folder of the materials' textures, from the disc's root.
extern const char* const kCalendarTextureFolder;

void AddCalendarMaterials(PackageWriter& writer);
void BuildCalendarProfile(PackageWriter& writer);
void BuildCalendarNewClient(PackageWriter& writer);

}  // namespace menuwriter
