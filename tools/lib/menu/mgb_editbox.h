// The "editbox" demo package: page "P_EDIT" with the edit box "EDIT" (the page's default, limit
// 8) and the password box "PASS" (character '*', limit 8) below it, linked up and down, and the
// text "TYPED" under them. Both boxes show the button area "FIELD" (160 x 40, six state colours)
// whose text "FIELD_TEXT" uses the font "Sans16" of "fonts/sans16.mft", and a cursor area of
// their own ("CARET_EDIT", "CARET_PASS"), a 2-pixel bar over the line before the insert point
// that blinks (shown for 5 frames at 10 frames a second, hidden for 5)
// while its box is selected.
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildEditBox(PackageWriter& writer);

}  // namespace menuwriter
