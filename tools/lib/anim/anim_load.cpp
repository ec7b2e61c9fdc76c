/*
 * Turns the bytes of an animation file into a loaded actor, motion or morph motion and keeps the
 * importer's report beside it. An ImportScope comes first: it installs the importer and starts the
 * libraries that AnimLoad reaches through the global gKinema. KindOfFile gives the kind by which
 * AnimLoad picks the importer call.
 */
#include "tools/lib/anim/anim_load.h"

#include <cctype>
#include <cstring>
#include <utility>

#include "animation/core/coordsys.h"
#include "animation/core/log.h"
#include "animation/core/memoryfile.h"
#include "animation/core/system.h"
#include "animation/import/install.h"
#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/motionevent.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/skeletalmotion.h"

namespace animfile {

namespace {

class CallbackLogTarget : public KCore::LogTarget {
public:
    explicit CallbackLogTarget(void (*onMessage)(const char*))
        : LogTarget(KCore::LOGLEVEL_ERROR | KCore::LOGLEVEL_WARNING | KCore::LOGLEVEL_INFO), m_onMessage(onMessage) {}
    void WriteLine(const char* text, unsigned int) override { m_onMessage(text); }

private:
    void (*m_onMessage)(const char*);
};

// Returns a value only so that it can run in the initializer of m_installed, which is declared
// ahead of m_libraries and so is set first.
bool InstallFirst() {
    Kinema::InstallImporter();
    return true;
}

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

ImportScope::ImportScope(bool identity, void (*onMessage)(const char*)) : m_installed(InstallFirst()) {
    // The lines below use gKCore unchecked, so a failed start must leave here.
    if (!IsStarted()) return;
    if (!identity) KCore::gKCore->GetCoordinateSystem()->InitSwapYZ();
    if (onMessage) KCore::gKCore->GetLogManager()->AddLogTarget(new CallbackLogTarget(onMessage));
}

// The order matters: gKinema is followed only once the libraries report that they started.
bool ImportScope::IsStarted() const { return m_libraries.IsStarted() && Kinema::gKinema->GetImporter(); }

// The magic wins over the name: bytes starting "XSM " in a file called a.xac give FILE_MOTION. The
// table index becomes the EFileKind, so both tables must keep the enum's order. On false, kind is
// left untouched.
bool KindOfFile(const std::vector<uint8_t>& bytes, const std::string& name, EFileKind& kind) {
    static const char* const kMagic[3] = {"XAC ", "XSM ", "XPM "};
    static const char* const kExtension[3] = {".xac", ".xsm", ".xpm"};
    for (int k = 0; k < 3; ++k)
        if (bytes.size() >= 4 && !std::memcmp(bytes.data(), kMagic[k], 4)) {
            kind = static_cast<EFileKind>(k);
            return true;
        }
    const std::string lower = Lower(name);
    for (int k = 0; k < 3; ++k)
        if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, kExtension[k]) == 0) {
            kind = static_cast<EFileKind>(k);
            return true;
        }
    return false;
}

void RegisterGameEventTypes() {
    Kinema::MotionEventManager* events = Kinema::gKinema ? Kinema::gKinema->GetMotionEventManager() : nullptr;
    static const std::pair<const char*, unsigned int> kTypes[] = {{"SOUND", 1},       {"SND_FOL", 2},
                                                                  {"SND_SYNC", 4},    {"ANIM_MORPH", 8},
                                                                  {"VS_ADVPAGE", 32}, {"VS_REWPAGE", 64}};
    for (const auto& type : kTypes)
        if (events) events->RegisterEventType(type.first, type.second);
}

const char* KindName(EFileKind kind) {
    return kind == FILE_ACTOR ? "actor" : kind == FILE_MOTION ? "motion" : "morph";
}

// The importer takes a writable pointer, so it works on the member copy and the caller's bytes
// stay as they were.
AnimLoad::AnimLoad(const std::vector<uint8_t>& bytes, EFileKind fileKind) : kind(fileKind), m_image(bytes) {
    Kinema::Importer* importer = Kinema::gKinema ? Kinema::gKinema->GetImporter() : nullptr;
    if (!importer) {
        report.mResult = Kinema::Importer::LoadReport::RESULT_REFUSED;
        std::strcpy(report.mReason, "the importer is not started");
        return;
    }
    // An empty image goes in as null with size 0.
    unsigned char* image = m_image.empty() ? nullptr : m_image.data();
    const unsigned int size = static_cast<unsigned int>(m_image.size());
    if (kind == FILE_ACTOR) {
        actor = importer->LoadActor(image, size);
    } else {
        KCore::MemoryFile file;
        file.Open(image, size);
        if (kind == FILE_MOTION)
            motion = importer->LoadSkeletalMotion(&file);
        else
            morph = importer->LoadPMorphMotion(&file);
    }
    // Copied here so that the result stays with this object whatever the importer loads next.
    report = importer->GetLastLoadReport();
}

// At most one of the three is set; deleting the null ones does nothing.
AnimLoad::~AnimLoad() {
    delete actor;
    delete motion;
    delete morph;
}

std::string AnimLoad::ResultText() const {
    switch (report.mResult) {
    case Kinema::Importer::LoadReport::RESULT_COMPLETE: return "complete";
    case Kinema::Importer::LoadReport::RESULT_PARTIAL: return std::string("partial \"") + report.mReason + "\"";
    default: return std::string("refused \"") + report.mReason + "\"";
    }
}

}  // namespace animfile
