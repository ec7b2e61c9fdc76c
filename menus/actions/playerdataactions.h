// The player-data, weight-goal and sound-option pages: list boxes filled with years, days of the
// birth month, heights, body sizes and weights in the profile's units; the profile's units,
// gender, height and birth date moved between the profile and the page (ActionPlayerDataProfile,
// ActionPlayerDataWorkout in actiondirections.h); the body weight and the weight-loss goal; the
// three volume steps.
//
// The profile keeps pounds and inches whatever units are shown. Numbers are read from item texts
// without the C library's locale. A list without a current item, or whose current item is no
// number, leaves its field as it was; a profile value no item matches leaves the selection as it
// was. The current body weight is the profile's (CProfile::iGetCurrentWeight): entering these pages
// never dates an entry or drops the oldest, and a weight written never changes a recorded
// challenge. A write with "From_Profile" (bool) set seeds no default weight or height from the
// gender. Every Execute returns false.
#pragma once
#include "menu_engine/core/basicstring.h"
#include "menu_engine/document/action.h"

namespace sorvo {
class ListBox;
}

namespace SorvoCorvane {

#define SORVO_PLAYER_DATA_ACTION_(Class)                                     \
    class Class : public sorvo::Action {                                     \
        SORVO_OBJECT(Class, sorvo::Action)                                   \
    public:                                                                  \
        static sorvo::Action* CreateObject();                                \
        bool Execute(sorvo::ActionIOState* poPayload, bool& rbOutput) override; \
    };

// "Target" (list), "YearsBefore", "YearsAfter": "%d" from this year less the first to this year
// plus the second.
SORVO_PLAYER_DATA_ACTION_(ActionAddListboxYear)
// "Target": "%d" from 1 to the days of the profile's birth month (31 while it is not 1 to 12).
SORVO_PLAYER_DATA_ACTION_(ActionAddListboxDay)
// "Target", "FromCm", "ToCm": "1.75 m" (a comma in Spanish) or feet and inches 5'9".
SORVO_PLAYER_DATA_ACTION_(ActionAddListboxHeight)
// "Target", "FromCm", "ToCm": "80 cm" or quarter inches 31 1/4".
SORVO_PLAYER_DATA_ACTION_(ActionAddListboxSize)
// "Target", "Weight_goal", "FromKg", "ToKg": "70 kg" or "154 lbs"; with "Weight_goal" up to the
// body weight.
SORVO_PLAYER_DATA_ACTION_(ActionAddListboxWeight)
// "Weight_list", "Save", "Weight_type" (0 the goal, 1 the body weight).
SORVO_PLAYER_DATA_ACTION_(ActionWeightData)
// "Calendar_Page", "Info_Button", "Kilos_txt".
SORVO_PLAYER_DATA_ACTION_(ActionWeightDataInfo)
// "NewClient_package", "Profile_package", "Calendar": the page by the long-term goal ("Top_Level":
// on top level, hiding the pages below).
SORVO_PLAYER_DATA_ACTION_(ActionWeightLinks)
// "MusicTarget", "VoiceTarget", "EffectsTarget": the profile's step selected.
SORVO_PLAYER_DATA_ACTION_(ActionSetFocusListboxMusic)
SORVO_PLAYER_DATA_ACTION_(ActionSetFocusListboxVoice)
SORVO_PLAYER_DATA_ACTION_(ActionSetFocusListboxEffects)
// The three lists' current items stored as the steps.
SORVO_PLAYER_DATA_ACTION_(ActionSaveSoundOptionsToProfile)
#undef SORVO_PLAYER_DATA_ACTION_

// A filler adds at most this many items, whatever range the package gives.
constexpr int PLAYER_DATA_MAX_ITEMS = 1000;

// The first item whose text contains (bExact: equals) the text becomes current; false and
// nothing changes when none does.
bool bSelectItemWith(sorvo::ListBox* poList, const char* szText, bool bExact);
// Makes item i current when the list has it; false and nothing changes otherwise.
bool bSelectItem(sorvo::ListBox* poList, int i);
// The current item's text in 8 bits; false without a current item.
bool bCurrentText(const sorvo::ListBox* poList, sorvo::BasicString<char>& rText);
// A decimal integer at the start of the text after blanks, as atoi reads it but in any locale;
// false when no digit comes.
bool bParseInt(const char* szText, int& riValue);
// A decimal number with a full stop as its mark ("1.75"), in any locale; false without digits.
bool bParseDecimal(const char* szText, double& rdValue);

// Gives twelve rows of the game's action table their factories (at start-up); the player data's
// read and write rows get theirs from InstallDirectionActions.
void InstallPlayerDataActions();

}  // namespace SorvoCorvane
