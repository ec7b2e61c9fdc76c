// The demo disc's in-workout menu package "InGame": the ten pages the workout shows, each linked
// from the generic object of its name. The options page "STARTPAGEINGAME_OPTIONS" holds the
// buttons "BResume", "BNextSong", "BPrevSong", "BTutorial" and "BEnd", each handing its option
// (6, 2, 3, 7, 5) to "SetInGameMenuOptionsID"; on entering, "TutorialButton" enables or
// disables "BTutorial". The feel questions "FQ_INIT_WO" and "FQ_FINISH_WO" hold "BFeel0" to
// "BFeel2" for "FeelQuestion" 0 to 2; the end-of-workout and results pages hold "BContinue",
// option 0; the tutorial page runs "TutorialExerciseName" on entering. The buttons are plain
// coloured boxes (the workout's archive holds no font).
// The results pages' values and leads and the twelve milestone pages: mgb_results.h.
#pragma once

namespace menuwriter {

class PackageWriter;

void BuildInGame(PackageWriter& writer);

}  // namespace menuwriter
