// The demo disc's in-workout menu package "InGame": the ten pages the workout shows, each linked
// from the generic object of its name. The options page "STARTPAGEINGAME_OPTIONS" holds the
// buttons "BResume", "BNextSong", "BPrevSong", "BTutorial" and "BEnd", each handing its option
// (6, 2, 3, 7, 5) to "SetInGameMenuOptionsID"; on entering, "TutorialButton" enables or
// disables "BTutorial". The feel questions "FQ_INIT_WO" and "FQ_FINISH_WO" hold "BFeel0" to
// "BFeel2" for "FeelQuestion" 0 to 2; the end-of-workout and results pages hold "BContinue",
// option 0; the tutorial page runs "TutorialExerciseName" on entering, which writes the
// exercise's name into its text "Tutorial_txt". Each page but the tutorial has a title and each
// button its label, in English, in the font INGAME_FONT (the file INGAME_FONT_FILE ".mft" of
// the folder "data/menus/fonts", one page of 256 pixels so that it fits the workout's menu
// block); each activation first plays the click through "AddZorvEvent" (the string table
// "InGame" holds its name).
// The results pages' values and leads and the twelve milestone pages: mgb_results.h.
#pragma once

#include <cstdint>
#include <string>

namespace menuwriter {

constexpr char INGAME_FONT[] = "SansBold20";
constexpr char INGAME_FONT_FILE[] = "sansbold20";
constexpr int INGAME_FONT_PX = 20;
constexpr int INGAME_FONT_PAGE = 256;
// The looks of the results pages' "Next_Button" and "Close_Button": the buttons' look with the
// label inside: name and label.
constexpr const char* INGAME_NEXT_LOOK[2] = {"B_INGAME_NEXT", "Next"};
constexpr const char* INGAME_CLOSE_LOOK[2] = {"B_INGAME_CLOSE", "Close"};
// The results page "RESULTS_PERFORMANCE" of the 640 x 480 page: under the title, the six
// performances in two columns of three from INGAME_RESULTS_ROWS_TOP, the calories chart's frame
// (left, right, top, bottom) under them and "BContinue" under the frame.
constexpr int16_t INGAME_RESULTS_ROWS_TOP = 112;
constexpr int16_t INGAME_RESULTS_FRAME[4] = {80, 560, 230, 400};
constexpr int16_t INGAME_RESULTS_CONTINUE_TOP = 412;

class PackageWriter;
struct Area;
struct Element;

void BuildInGame(PackageWriter& writer);

// The in-workout pages' look, for the pages other writers add to "InGame". A text NAME in the
// in-workout font, in the box LEFT..RIGHT x TOP..BOTTOM, centred vertically and aligned ALIGN_X
// (0 left, 1 centred, 2 right).
Element& AddInGameText(PackageWriter& writer, Area& page, const std::string& name, const std::string& text,
                       int16_t left, int16_t right, int16_t top, int16_t bottom, int32_t alignX = 1);
// The dark band the titles sit on, over the box, which keeps white text readable over the scene.
Element& AddInGameBand(PackageWriter& writer, Area& page, const std::string& name, int16_t left, int16_t right,
                       int16_t top, int16_t bottom);
// The title text NAME at the top of the page on its band NAME " band".
void AddInGameTitle(PackageWriter& writer, Area& page, const std::string& title, const std::string& name = "Title");

}  // namespace menuwriter
