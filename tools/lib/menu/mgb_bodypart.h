// The demo disc's body-part pages: the player's body model in the frame "Target", turned by
// "BTurnLeft" and "BTurnRight", a part clicked on it ("txt_title_SS" names it, "txt_over" names the
// part under the pointer, "Initial_Text_element" invites a click while none is chosen) and one of
// its programmes checked on "Button0" to "Button2"; "Next_button" saves the choice and leads on.
//
// "NewClient" holds "SSPRESENTATION" (a new player's long-term goal, then the workout menu and the
// page WeightLinks gives) and "P_TODAY_FOCUS" (today's focus, after "P_WORKOUT_LENGTH"; its
// "Next_button" hands over to the workout). "Profile" holds "P_SHAPE_SELECTED_PHCH_PROFILE" (the
// long-term goal again after a later challenge's scan, then the page WeightLinks gives). Each page
// runs the picker's actions on entry, on its ticks and after it is drawn. The scan replaces itself
// with the long-term goal's pages over the empty page of mgb_bodyscan.h, which their "Next_button"
// closes with them; today's focus is pushed top-level.
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildBodyPartNewClient(PackageWriter& writer);
void BuildBodyPartProfile(PackageWriter& writer);

}  // namespace menuwriter
