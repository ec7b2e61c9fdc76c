// The "lists" demo package: page "P_LISTS" with the vertical list "LIST" (the page's default: 4
// places spaced 4, auto-centred, the button area "L_ITEM" with a text showing the item's label,
// the header "L_HEADER" and the footer "L_FOOTER") scrolled by the vertical slider "LIST_SL"; the
// horizontal slider "SL" (0..10 with header, footer, knob and track); and the text "NOTES"
// scrolled by the vertical slider "TEXT_SL". Every part is a button area of six state colours.
// The texts' font is "fonts/sans16.mft".
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildLists(PackageWriter& writer);

}  // namespace menuwriter
