// The "road" demo package, a small menu to play through: page "P_MAIN" with the buttons "NEXT"
// (its activation pushes "P_SECOND" and selects its defaults) and "OTHER" below it, and the text
// "TITLE"; page "P_SECOND" with a backdrop over the whole page, the button "BACK" (its activation
// pops the top page), the check box "CHECK" and the radio buttons "RADIO1" to "RADIO3". The buttons show the area "B_STD",
// whose six state stretches (frames 0, 10, ..., 50) are six colours; the check box and radio
// buttons show "C_STD", twelve stretches of twelve colours. Every default element is for any
// controller. The text's font is "fonts/sans16.mft".
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildRoad(PackageWriter& writer);

}  // namespace menuwriter
