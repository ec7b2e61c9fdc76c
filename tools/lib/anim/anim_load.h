// Loads animation file images through the game's importer for the tools (fctool anim dump and
// check, the importer's fuzzer): the libraries started with the importer installed and the
// game's axis conversion, the library's messages handed to a callback, and what a load gave.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animation/import/importer.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/library_scope.h"

namespace Kinema {
class Actor;
class PMorphMotion;
class SkeletalMotion;
}  // namespace Kinema

namespace animfile {

// The libraries for a tool's scope, with the importer; axes as the game sets them unless
// `identity` (no axis conversion). Messages of the library go to `onMessage` when given.
class ImportScope {
public:
    explicit ImportScope(bool identity = false, void (*onMessage)(const char* line) = nullptr);
    bool IsStarted() const;

private:
    bool m_installed;  // the importer's hooks, set before the libraries start
    coach::LibraryScope m_libraries;
};

// Registers the event types the game registers when it starts: "SOUND" 1, "SND_FOL" 2,
// "SND_SYNC" 4, "ANIM_MORPH" 8, "VS_ADVPAGE" 32 and "VS_REWPAGE" 64.
void RegisterGameEventTypes();

// The kind of a file by its magic, else by its name's extension (.xac, .xsm, .xpm in any case);
// false when neither says.
bool KindOfFile(const std::vector<uint8_t>& bytes, const std::string& name, EFileKind& kind);
const char* KindName(EFileKind kind);  // "actor", "motion", "morph"

// One load of an image as a kind; owns what it loaded.
struct AnimLoad {
    AnimLoad(const std::vector<uint8_t>& bytes, EFileKind kind);
    ~AnimLoad();
    AnimLoad(const AnimLoad&) = delete;
    AnimLoad& operator=(const AnimLoad&) = delete;

    EFileKind kind;
    Kinema::Actor* actor = nullptr;
    Kinema::SkeletalMotion* motion = nullptr;
    Kinema::PMorphMotion* morph = nullptr;
    Kinema::Importer::LoadReport report;
    bool complete() const { return report.mResult == Kinema::Importer::LoadReport::RESULT_COMPLETE; }
    // "complete", "partial \"REASON\"" or "refused \"MESSAGE\"".
    std::string ResultText() const;

private:
    std::vector<uint8_t> m_image;  // the loaded copy
};

}  // namespace animfile
