#include "tools/fctool/menu_play_stats.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "menus/menuingame.h"
#include "workout/workoutcheck.h"

namespace menuplay {

namespace {

bool ParseFloat(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(d) || std::fabs(d) > 1e30) return false;
    value = static_cast<float>(d);
    return true;
}

bool ParseCount(const std::string& text, int& count) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return false;
    count = std::atoi(text.c_str());
    return true;
}

}  // namespace

bool SetWorkoutStats(const std::string& list, std::string& error) {
    CWorkoutStats& stats = CWorkoutCheck::m_oStats;
    stats.m_fPerformanceSum = stats.m_fCardioTotal = stats.m_fStrengthTotal = stats.m_fCalories = 0.0f;
    stats.m_iFramesCounted = 0;
    for (int i = 0; i < CWorkoutStats::NUM_AREAS; ++i) stats.m_afAreaSums[i] = 0.0f, stats.m_aiAreaFrames[i] = 0;
    // The statistics' areas run cardio, upper body, core, lower body, warm-up.
    const char* const areas[CWorkoutStats::NUM_AREAS] = {"cardio", "upper", "core", "lower", "warmup"};
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
        error = "--stats: bad item \"" + item + "\"";
        float number = 0.0f;
        if (key == "calories" || key == "metres" || key == "kg") {
            if (!ParseFloat(value, number)) return false;
            if (key == "calories") stats.m_fCalories = number;
            if (key == "metres") stats.m_fCardioTotal = number * 10.0f;
            if (key == "kg") stats.m_fStrengthTotal = number * 10.0f;
            continue;
        }
        const size_t slash = value.find('/');
        int count = 0;
        if (slash == std::string::npos || !ParseFloat(value.substr(0, slash), number) ||
            !ParseCount(value.substr(slash + 1), count))
            return false;
        if (key == "whole") {
            stats.m_fPerformanceSum = number, stats.m_iFramesCounted = count;
            continue;
        }
        int area = 0;
        while (area < CWorkoutStats::NUM_AREAS && key != areas[area]) ++area;
        if (area == CWorkoutStats::NUM_AREAS) return false;
        stats.m_afAreaSums[area] = number, stats.m_aiAreaFrames[area] = count;
    }
    error.clear();
    return true;
}

void SetNewExercise(const std::string& text) { CMenuInGame::SetNewExerciseWOResults(text.c_str()); }

}  // namespace menuplay
