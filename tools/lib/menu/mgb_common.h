// The demo disc's front-end menu packages: "Common" with the start page "STARTPAGE" (its generic
// object of that name links to it): a title "fitcoach" in "SansBold32" at the top and the button
// "BStart" (look "B_START", six state colours, label "Start", in the same font) in the middle, on a page
// that lets the background show round them. "Profile", "NewClient" and "Credits" are empty yet.
#pragma once
#include <string>

namespace menuwriter {

class PackageWriter;

void BuildCommon(PackageWriter& writer);
// The names of the empty packages, in load order after "Common".
extern const char* const kEmptyFrontEndPackages[3];

}  // namespace menuwriter
