// The demo disc's body-scan pages, in the package "NewClient" (each behind the generic object of
// its name). The pages have no backdrop: the menus' virtual screen and the coach show around their
// texts. Each carries the subtitles "Titol_animation" and "Footer_animation", hidden until set.
//
//   P_VSCREEN_PRESENTATION  the coach presents the virtual screen ("VScreenPresentation" on
//                           entering, each tick and leaving); "Next" on to
//   P_SCAN_POSITION         the player steps into position ("MorphScanPresentation" on entering
//                           and each tick); "Skip_button", shown once the coach is ready, on to
//   P_MORPHSCAN             the scan ("MorphScan" on entering and each tick,
//                           "MorphScanSetBackButton" each tick); "Back_button", shown until the
//                           scan is done, back to the presentation. The scan page replaces itself
//                           with the body-part page once the model has appeared.
// The equipment page pushes the empty page kBodyScanBase, then the first page, both top-level.
// Built after the player-data pages, whose button look "B_PD" the buttons take.
#pragma once

namespace menuwriter {

class PackageWriter;

// The first page of the body scan, which the equipment page's "Next_Button" opens.
constexpr const char* kBodyScanFirstPage = "P_VSCREEN_PRESENTATION";
// An empty top-level page pushed under the scan, on which the body-part page lands when the scan
// replaces itself (not top-level): nothing of the pages before the scan shows through the
// body-part page's frame. The body-part page's "Next_button" pops it with itself.
constexpr const char* kBodyScanBase = "P_BODYSCAN_BASE";

void BuildBodyScan(PackageWriter& writer);

}  // namespace menuwriter
