/*
 * Turns a motion path into the bytes of a motion file. The constructor reads the disc's animation
 * table once into a map of lengths, so the table must be on the disc before a DemoMotions is made.
 * Motion() then finds the length and the pose, has the coach's motion built, writes it big-endian
 * and keeps the bytes for the next request. LipSync() needs none of that state.
 */
#include "tools/fctool/demo_motions.h"

#include "tools/fctool/demo_exercises.h"

#include <cctype>
#include <sstream>

#include "animation/library/skeletalmotion.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"
#include "tools/lib/demo_disc.h"

namespace {

constexpr float kUnlistedSeconds = 2.0f;

// Turns are played by upper-case paths ("EXERTRANSITIONS/KNEE_TURNLEFT"): names compare in lower case.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The table's name of a motion path: no folder, no ball twin suffix.
std::string TableName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const std::string twin = "_withBall";
    // The strict comparison leaves a name that is nothing but the suffix as it is, so the result
    // is not emptied.
    if (name.size() > twin.size() && name.compare(name.size() - twin.size(), twin.size(), twin) == 0)
        name.erase(name.size() - twin.size());
    return name;
}

}  // namespace

DemoMotions::DemoMotions(const DemoDisc& disc) {
    // "ANIM name file seconds"
    for (const std::string& line : disc.TableLines("data/gamedata/skelAnims.txt")) {
        std::istringstream words(line);
        std::string kind, name, file;
        float seconds = 0.0f;
        if (words >> kind >> name >> file >> seconds && kind == "ANIM" && seconds > 0.0f) m_seconds[Lower(name)] = seconds;
    }
}

DemoMotions::~DemoMotions() = default;

std::vector<uint8_t> DemoMotions::Motion(const std::string& path, std::string& error) {
    const auto listed = m_seconds.find(Lower(TableName(path)));
    const float seconds = listed == m_seconds.end() ? kUnlistedSeconds : listed->second;
    // The full path is in the key, so a motion and its "_withBall" twin share a length but are
    // built separately.
    const std::string key = path + "@" + std::to_string(seconds);
    const auto written = m_files.find(key);
    if (written != m_files.end()) return written->second;
    if (!m_libraries) m_libraries.reset(new coach::LibraryScope());
    // An exercise's motion takes the exercise's pose.
    int pose = 0;
    const std::string name = TableName(path);
    for (const DemoExercise& e : DemoExercises()) {
        const std::string id = DemoIdent(e.name);
        // The underscore ends the match at the whole identifier: "SunSalutationI_" does not match
        // "SunSalutationII_Rep", which would otherwise take the wrong exercise's pose.
        if (name.rfind(id + "_", 0) != 0) continue;
        const std::string p = e.pose;
        pose = p == "kneeling" ? 1 : p == "sitting" ? 2 : p.rfind("ballsit", 0) == 0 ? 3 : 0;
    }
    Kinema::SkeletalMotion* motion =
        m_libraries->IsStarted() ? coach::BuildDemoMotion(path, seconds, pose, &error) : nullptr;
    if (!motion) {
        if (error.empty()) error = "the coach's motion " + path + " cannot be built";
        return {};
    }
    std::vector<uint8_t> bytes = animfile::WriteSkeletalMotionFile(*motion, KCore::Endian::ENDIAN_BIG, name.c_str()).bytes;
    // The bytes are already held apart from the motion, which this method owns and must delete.
    delete motion;
    return m_files[key] = bytes;
}

std::vector<uint8_t> DemoMotions::LipSync() {
    return animfile::WriteLipSyncFile(KCore::Endian::ENDIAN_BIG, kLipSyncSeconds).bytes;
}
