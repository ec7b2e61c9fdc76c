// The "nesting" demo package, pages inside pages: page "P_OUTER" with the buttons "TOP" (the
// default), the page instance "PI" and "BOTTOM" one under the other (neighbours both ways), then
// the page instance "PI_EMPTY"; "PI" shows page "P_INNER" with the buttons "IN_A" (its default),
// "IN_B" and "IN_C" one under the other, and takes "IN_B" when entered going down; "PI_EMPTY"
// shows page "P_EMPTY", which has no focusable element (so it is skipped). The buttons show the
// area "B_NEST", whose six state stretches (frames 0, 10, ..., 50) are six colours.
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildNesting(PackageWriter& writer);

}  // namespace menuwriter
