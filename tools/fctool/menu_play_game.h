// `fctool menu play --game`: the page player run by a menu host with the game's actions (the
// current profile from --profile-file IMAGE or, through the save-data flows, --nand DIR --profile
// NAME, else the game's first one; the day from --date YYYY-MM-DD and the console settings from
// --settings FILE; with --calories V,V,... a workout's calorie readings published as the workout
// statistics publish them, for the results page's chart) and the
// front end's packages ("Common.mgb", "Profile.mgb", "NewClient.mgb", "Credits.mgb" of
// "data/menus/common/"; "InGame.mgb" alone with --ingame), without scene or panels: pages go on
// and off the stack at once, each printed as "push NAME" or "pop NAME"; raster text as the game
// has it (the disc's global font handed down to the charts and current). Its script lines, besides
// the player's own:
//   push NAME              the page of the generic object NAME, through the host
//   click ELEMENT [N]      N times (1) press and release of the A button with the pointer at the
//                          element's centre, through the host's pointer path
//   wait N                 N frames of the host (16 ms each)
//   text ELEMENT           "text ELEMENT: TEXT", what the element displays
//   items ELEMENT          "items ELEMENT: CURRENT | ITEM | ...", a list box's current index and items
//   bake COLOUR.png [ALPHA.png]   the stack baked as the host bakes it (over the background), the
//                          colour and alpha targets written as pictures
#pragma once
#include <string>
#include <vector>

namespace sorvo {
class EngineCorvane;
class Page;
}  // namespace sorvo

namespace SorvoCorvane {
class SorvoManager;
}

namespace menuplay {

class GameHost {
public:
    GameHost() = default;
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // The host over the started engine, the actions registered and the packages loaded; false with
    // a message naming what failed.
    bool Start(sorvo::EngineCorvane& engine, bool inGame, std::string& error);
    // The current profile from a profile image file; false with a message naming the file.
    static bool LoadProfile(const std::string& path, std::string& error);
    // The current profile NAME read through the save-data flows from the flash storage folder;
    // false with a message for a missing folder, unusable save data, an unknown name or a damaged
    // profile.
    static bool LoadNandProfile(const std::string& dir, const std::string& name, std::string& error);
    // The game's save system over the flash storage folder, its save data checked (made on a first
    // run), so that the pages list, read, save and delete profiles there; its screens, should one
    // come up, are answered with A. False with a message for a missing folder or unusable save data.
    static bool StartSaveSystem(const std::string& dir, std::string& error);
    // The console's calendar at noon of the day (YYYY-MM-DD); false with a message for a text that
    // is no date.
    static bool SetDate(const std::string& date, std::string& error);
    static constexpr unsigned int kMaxCalorieReadings = 86400;
    // The calorie readings (whole kilocalories, comma-separated) into readings (room for
    // kMaxCalorieReadings; null only counts them); false with a message for a list that is not
    // numbers or holds more than 86400.
    static bool ParseCalories(const std::string& list, int* readings, unsigned int& count, std::string& error);
    // The same check alone, so that a wrong list is refused before the disc is mounted.
    static bool CheckCalories(const std::string& list, std::string& error);
    // The readings published as "CaloriesChartData" with the largest as the top, as the workout
    // statistics publish them; false as ParseCalories.
    static bool PublishCalories(const std::string& list, std::string& error);
    // Runs a line of the game's commands: false when the command is not one of them (bHandled
    // false) or, with bHandled true, when the line is wrong (error says why).
    bool RunLine(const std::string& command, const std::vector<std::string>& words, bool& bHandled,
                 std::string& error);

private:
    bool Bake(const std::string& colour, const std::string& alpha, std::string& error);

    sorvo::EngineCorvane* m_engine = nullptr;
    SorvoCorvane::SorvoManager* m_host = nullptr;
};

}  // namespace menuplay
