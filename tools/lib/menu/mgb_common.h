// The demo disc's front-end menu packages: "Common" with the start page "STARTPAGE" (its generic
// object of that name links to it): a title "fitcoach" in "SansBold32" at the top and the button
// "BStart" (look "B_START", six state colours, label "Start", in the same font; the click through
// "AddZorvEvent", then "GameState" 0 hands the menus over to a workout) in the middle, on a page
// that lets the background show round them; the entry pages "P_KEYPAD" (digits "Key0" to "Key9"
// into the field "Source", seven at most, the eighth opening "P_KEYPAD_FULL") and "P_KEYBOARD"
// ("KeyA" to "KeyZ" and "Space", twenty characters), each with "Delete" and "OK"; the string
// table "Common" with the game's shared texts, the keyboard's letters and the click's name; the
// calendar's seven day materials. Under "BStart" the start page offers "BNewPlayer",
// "BChoosePlayer" and "BDeletePlayer", which open the pages of "NewClient" and "Profile"
// (mgb_profile.h); "Credits" is written by mgb_credits.h.
#pragma once
#include <cstdint>
#include <string>

namespace menuwriter {

class PackageWriter;
struct Area;
struct Element;

// 0xAABBGGRR, by state (enabled, pressed, disabled, selected, over, over and selected): the faces
// of small buttons whose labels are single thin glyphs ("<", ">", a key's letter), dark enough that
// their antialiased strokes stand at 4.5:1 or more.
constexpr uint32_t SMALL_BUTTON_COLOURS[6] = {0xFF98561Eu, 0xFF6A3A14u, 0xFF707070u,
                                              0xFF98561Eu, 0xFF7A4416u, 0xFF7A4416u};

void BuildCommon(PackageWriter& writer);
// The game's menu package of the name, as the demo disc holds it: "Common", "Profile",
// "NewClient", "Credits" or "InGame"; false for another name.
bool BuildGamePackage(const std::string& name, PackageWriter& writer);

// A text centred both ways in its box, in the font family "title" of the package file `file` ("":
// the writer's own).
Element& AddTitleText(PackageWriter& writer, Area& area, const std::string& name, const std::string& text,
                      const std::string& file, int16_t left, int16_t right, int16_t top, int16_t bottom);
// The same from another package, in Common's family.
inline Element& AddCommonTitleText(PackageWriter& writer, Area& area, const std::string& name, const std::string& text,
                                   int16_t left, int16_t right, int16_t top, int16_t bottom) {
    return AddTitleText(writer, area, name, text, "Common.mgb", left, right, top, bottom);
}

}  // namespace menuwriter
