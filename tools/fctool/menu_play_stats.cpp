/*
 * Parses the KEY=VALUE list of workout statistics and writes it into the game's shared statistics
 * object. Checking and setting go through the same parser, which fills a local StatsValues, so a
 * list that passes the check is also accepted when it is set. The game's object is touched only
 * after the whole list has parsed.
 */
#include "tools/fctool/menu_play_stats.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "menus/menuingame.h"
#include "workout/workoutcheck.h"

namespace menuplay {

namespace {

// The whole text must be a number. strtod also accepts "inf" and "nan", hence the finite test; the
// 1e30 limit keeps the cast to float, and the later multiplication by 10, in range.
bool ParseFloat(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(d) || std::fabs(d) > 1e30) return false;
    value = static_cast<float>(d);
    return true;
}

// Digits only, so no sign; nine of them at most (999999999) keep atoi within an int.
bool ParseCount(const std::string& text, int& count) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return false;
    count = std::atoi(text.c_str());
    return true;
}

// The statistics an item list sets; keys not given stay 0.
struct StatsValues {
    float calories = 0.0f, cardio = 0.0f, strength = 0.0f, performance = 0.0f;
    int frames = 0;
    float areaSums[CWorkoutStats::NUM_AREAS] = {};
    int areaFrames[CWorkoutStats::NUM_AREAS] = {};
};

bool ParseWorkoutStats(const std::string& list, StatsValues& stats, std::string& error) {
    // The statistics' areas run cardio, upper body, core, lower body, warm-up.
    const char* const areas[CWorkoutStats::NUM_AREAS] = {"cardio", "upper", "core", "lower", "warmup"};
    std::istringstream items(list);
    std::string item;
    // An empty list has no items and leaves all values 0; a key given twice keeps its last value.
    while (std::getline(items, item, ',')) {
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
        // Set before the item is checked, so that every failing return below already carries the
        // message; cleared once all items are good.
        error = "--stats: bad item \"" + item + "\"";
        float number = 0.0f;
        if (key == "calories" || key == "metres" || key == "kg") {
            if (!ParseFloat(value, number)) return false;
            if (key == "calories") stats.calories = number;
            // Distance and weight are stored in tenths: metres=12.5 becomes 125.
            if (key == "metres") stats.cardio = number * 10.0f;
            if (key == "kg") stats.strength = number * 10.0f;
            continue;
        }
        // The rest are SUM/SAMPLES, kept undivided: upper=12.5/20 stores sum 12.5 and 20 frames at
        // area 1.
        const size_t slash = value.find('/');
        int count = 0;
        if (slash == std::string::npos || !ParseFloat(value.substr(0, slash), number) ||
            !ParseCount(value.substr(slash + 1), count))
            return false;
        if (key == "whole") {
            stats.performance = number, stats.frames = count;
            continue;
        }
        int area = 0;
        while (area < CWorkoutStats::NUM_AREAS && key != areas[area]) ++area;
        if (area == CWorkoutStats::NUM_AREAS) return false;
        stats.areaSums[area] = number, stats.areaFrames[area] = count;
    }
    error.clear();
    return true;
}

}  // namespace

bool CheckWorkoutStats(const std::string& list, std::string& error) {
    StatsValues values;
    return ParseWorkoutStats(list, values, error);
}

bool SetWorkoutStats(const std::string& list, std::string& error) {
    StatsValues values;
    if (!ParseWorkoutStats(list, values, error)) return false;
    CWorkoutStats& stats = CWorkoutCheck::m_oStats;
    // Every field is written, keys not given as 0, so a second call replaces the earlier
    // statistics and does not add to them.
    stats.m_fPerformanceSum = values.performance;
    stats.m_fCardioTotal = values.cardio;
    stats.m_fStrengthTotal = values.strength;
    stats.m_fCalories = values.calories;
    stats.m_iFramesCounted = values.frames;
    for (int i = 0; i < CWorkoutStats::NUM_AREAS; ++i)
        stats.m_afAreaSums[i] = values.areaSums[i], stats.m_aiAreaFrames[i] = values.areaFrames[i];
    return true;
}

void SetNewExercise(const std::string& text) { CMenuInGame::SetNewExerciseWOResults(text.c_str()); }

}  // namespace menuplay
