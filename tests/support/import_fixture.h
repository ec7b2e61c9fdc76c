// Tests of the animation file importer: the animation libraries started on the counting hooks
// with the importer installed, the library's log lines kept, and loads of written files that
// keep their result for the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/core/coordsys.h"
#include "animation/core/log.h"
#include "animation/core/memoryfile.h"
#include "animation/core/system.h"
#include "animation/import/importer.h"
#include "animation/import/install.h"
#include "animation/library/actor.h"
#include "animation/library/kinema.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/skeletalmotion.h"
#include "tests/support/kinema_fixture.h"
#include "tools/lib/anim/animfile_writer.h"

namespace fctest {

class LogLines : public KCore::LogTarget {
public:
    explicit LogLines(std::vector<std::string>* lines)
        : LogTarget(KCore::LOGLEVEL_ERROR | KCore::LOGLEVEL_WARNING | KCore::LOGLEVEL_INFO |
                    KCore::LOGLEVEL_DETAILEDINFO),
          m_lines(lines) {}
    void WriteLine(const char* text, unsigned int) override { m_lines->push_back(text); }

private:
    std::vector<std::string>* m_lines;
};

struct ActorDeleter {
    void operator()(Kinema::Actor* a) const { delete a; }
};
struct MotionDeleter {
    void operator()(Kinema::Motion* m) const { delete m; }
};
typedef std::unique_ptr<Kinema::Actor, ActorDeleter> ActorPtr;
typedef std::unique_ptr<Kinema::SkeletalMotion, MotionDeleter> SkeletalMotionPtr;
typedef std::unique_ptr<Kinema::PMorphMotion, MotionDeleter> PMorphMotionPtr;

class ImportTest : public KinemaTest {
protected:
    void SetUp() override {
        Kinema::InstallImporter();
        KinemaTest::SetUp();
        KCore::gKCore->GetLogManager()->AddLogTarget(new LogLines(&log));
    }

    Kinema::Importer& Importer() { return *Kinema::gKinema->GetImporter(); }
    const Kinema::Importer::LoadReport& Report() { return Importer().GetLastLoadReport(); }
    // The game's axis conversion (Y and Z swapped), as the game selects it at start-up.
    static void UseGameAxes() { KCore::gKCore->GetCoordinateSystem()->InitSwapYZ(); }

    // Each load reads a copy of its own size, so a read past the end is seen.
    ActorPtr LoadActor(const std::vector<uint8_t>& bytes, const Kinema::Importer::ActorSettings* settings = nullptr) {
        m_image = bytes;
        return ActorPtr(Importer().LoadActor(m_image.empty() ? nullptr : m_image.data(),
                                             static_cast<unsigned int>(m_image.size()), settings));
    }
    SkeletalMotionPtr LoadMotion(const std::vector<uint8_t>& bytes,
                                 const Kinema::Importer::SkeletalMotionSettings* settings = nullptr) {
        m_image = bytes;
        KCore::MemoryFile file;
        file.Open(m_image.empty() ? nullptr : m_image.data(), static_cast<unsigned int>(m_image.size()));
        return SkeletalMotionPtr(Importer().LoadSkeletalMotion(&file, settings));
    }
    PMorphMotionPtr LoadMorph(const std::vector<uint8_t>& bytes) {
        m_image = bytes;
        KCore::MemoryFile file;
        file.Open(m_image.empty() ? nullptr : m_image.data(), static_cast<unsigned int>(m_image.size()));
        return PMorphMotionPtr(Importer().LoadPMorphMotion(&file));
    }
    bool Logged(const std::string& line) const {
        for (const std::string& l : log)
            if (l == line) return true;
        return false;
    }
    bool LoggedContaining(const std::string& part) const {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> log;

private:
    std::vector<uint8_t> m_image;
};

}  // namespace fctest
