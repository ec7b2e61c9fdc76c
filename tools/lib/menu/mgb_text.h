// The "text" demo package: a string table ("Title", "Back", "Zoë 😀"), a font request of "Sans16"
// from "fonts/sans16.mft", the family "F_SANS" naming it, and page "P_TEXT" with texts aligned
// LEFT, CENTER, RIGHT and JUSTIFY, wrapped, clipped, cut with an ellipsis, auto-sized (a string of
// the table and an own string), shadowed, with tracking and leading, from the string table, and
// scrolled by an offset. A dark panel marks the box of each text that keeps its box.
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildText(PackageWriter& writer);

}  // namespace menuwriter
