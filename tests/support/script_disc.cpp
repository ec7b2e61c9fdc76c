/*
 * Builds the coach's actor, the still motions and the lip-sync motion in memory once, then hands
 * them out as strings or writes them onto a test disc. Everything goes through Made, whose first
 * call does the building, so that call decides when the animation libraries are started.
 */
#include "tests/support/script_disc.h"

#include <map>
#include <memory>

#include "animation/library/actor.h"
#include "animation/library/skeletalmotion.h"
#include "sdk/os/alloc_scope.h"
#include "tests/support/test_support.h"
#include "tools/lib/anim/animfile_objects.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/anim/coach.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"

namespace scriptdisc {

namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

struct Files {
    std::string coach;
    std::map<float, std::string> stills;
    std::string lipSync;
};

// Built on the first use; later stills are built with the libraries the game started.
Files& Made() {
    // The object is never deleted, so references handed out stay valid until the process ends.
    static Files* files = [] {
        HostAllocScope host;
        auto* f = new Files;
        coach::LibraryScope libraries;
        // Without the libraries the files stay empty: StillMotion and LipSync then return empty
        // strings.
        if (!libraries.IsStarted()) return f;
        // Declared after the library scope, the actor is destroyed before the scope closes.
        std::unique_ptr<Kinema::Actor> actor(coach::BuildCoach());
        f->coach = Bytes(animfile::WriteActorFile(*actor, KCore::Endian::ENDIAN_LITTLE, false).bytes);
        for (float seconds : {0.5f, 1.0f, 1.5f, 2.0f}) {
            std::unique_ptr<Kinema::SkeletalMotion> still(coach::BuildStillMotion("still", seconds, 1));
            f->stills[seconds] =
                Bytes(animfile::WriteSkeletalMotionFile(*still, KCore::Endian::ENDIAN_LITTLE, "still").bytes);
        }
        f->lipSync = Bytes(animfile::WriteLipSyncFile(KCore::Endian::ENDIAN_LITTLE, 1.5f).bytes);
        return f;
    }();
    return *files;
}

}  // namespace

const std::string& StillMotion(float seconds) {
    static const std::string none;
    // The key must match exactly, so only 0.5, 1, 1.5 and 2 seconds are found; 0.75 gives the
    // empty string.
    const auto it = Made().stills.find(seconds);
    return it == Made().stills.end() ? none : it->second;
}

const std::string& LipSync() { return Made().lipSync; }

void WriteActors(const TempDir& disc) {
    disc.Write("data/actors/models/Nerya_Grey/Nerya.xac", Made().coach);
    disc.Write("data/gamedata/models/ball/ball.xac", Made().coach);
}

}  // namespace scriptdisc
