// The demo disc's motions: the procedural coach's motion of each name (coach::BuildDemoMotion) for
// as long as the disc's animation table gives it, an exercise's in the exercise's pose, written as
// ".xsm"; and the lip-sync morph motion (animfile::WriteLipSyncFile, 1.5 s).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DemoDisc;
namespace coach {
class LibraryScope;
}

class DemoMotions {
public:
    explicit DemoMotions(const DemoDisc& disc);
    ~DemoMotions();
    DemoMotions(const DemoMotions&) = delete;
    DemoMotions& operator=(const DemoMotions&) = delete;

    // The file of a motion played by that path ("exercises/Squats_Rep", "Demo/Wave_withBall"):
    // the length of its name in data/gamedata/skelAnims.txt (without folder and "_withBall"), or
    // 2 s for a motion the table does not list. Empty with `error` set when the motion cannot be
    // built.
    std::vector<uint8_t> Motion(const std::string& path, std::string& error);
    static constexpr float kLipSyncSeconds = 1.5f;
    static std::vector<uint8_t> LipSync();

private:
    std::map<std::string, float> m_seconds;               // the table's lengths by name
    std::map<std::string, std::vector<uint8_t>> m_files;   // written files by path and length
    std::unique_ptr<coach::LibraryScope> m_libraries;      // from the first motion built on
};
