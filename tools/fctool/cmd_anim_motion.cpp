// fctool anim motion: builds one of the coach's procedural motions and lists it: its length and
// its sub-motions with their keys, as text or as JSON (rotation keys as the stored 16-bit
// numbers).
#include <cstdio>
#include <cstring>
#include <memory>

#include "animation/library/skeletalmotion.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/anim/coach_motions.h"
#include "tools/lib/anim/library_scope.h"

namespace cmd_anim_motion {

namespace {

// Builds one named motion of the coach and lists its sub-motions on stdout. RunMotion reads the
// arguments, checks the name, starts the library and builds the motion, then passes it to
// PrintJson for the full key data or to PrintText for a summary with key counts. Both printers
// allow for a sub-motion that lacks a rotation or position track.
void PrintJson(const Kinema::SkeletalMotion& motion) {
    std::printf("{\"name\":\"%s\",\"length\":%.9g,\"submotions\":[", motion.GetName(), motion.GetMaxTime());
    for (unsigned int i = 0; i < motion.GetNumSubMotions(); ++i) {
        const Kinema::SkeletalSubMotion* sub = motion.GetSubMotion(i);
        std::printf("%s\n{\"node\":\"%s\",\"rot\":[", i ? "," : "", sub->GetName());
        // Without a track the loop is skipped and the array stays empty, so each sub-motion has
        // the same JSON fields.
        if (const Kinema::QuaternionKeyTrack* rot = sub->GetRotTrack())
            for (unsigned short k = 0; k < rot->GetNumKeys(); ++k) {
                const KCore::TCompressedQuaternion<float, short>& q = rot->GetKey(k).GetStorageValue();
                // A rotation key is [time, x, y, z, w], with the four components as stored
                // integers; a position key below is [time, x, y, z] in floats.
                std::printf("%s[%.9g,%d,%d,%d,%d]", k ? "," : "", rot->GetKey(k).GetTime(), q.x, q.y, q.z, q.w);
            }
        std::printf("],\"pos\":[");
        if (const Kinema::Vector3KeyTrack* pos = sub->GetPosTrack())
            for (unsigned short k = 0; k < pos->GetNumKeys(); ++k) {
                const KCore::TVector3<float>& p = pos->GetKey(k).GetStorageValue();
                std::printf("%s[%.9g,%.9g,%.9g,%.9g]", k ? "," : "", pos->GetKey(k).GetTime(), p.x, p.y, p.z);
            }
        const KCore::TQuaternion<float>& r = sub->GetPoseRot();
        const KCore::TVector3<float>& p = sub->GetPosePos();
        std::printf("],\"poseRot\":[%.9g,%.9g,%.9g,%.9g],\"posePos\":[%.9g,%.9g,%.9g]}", r.x, r.y, r.z, r.w, p.x, p.y, p.z);
    }
    std::printf("]}\n");
}

void PrintText(Kinema::SkeletalMotion& motion) {
    std::printf("motion \"%s\": length %g s, %u sub-motions, %u events\n", motion.GetName(), motion.GetMaxTime(),
                motion.GetNumSubMotions(), motion.GetEventTable().GetNumEvents());
    for (unsigned int i = 0; i < motion.GetNumSubMotions(); ++i) {
        const Kinema::SkeletalSubMotion* sub = motion.GetSubMotion(i);
        // A missing track counts as 0 keys. The 0u also makes a 16-bit count an unsigned int, as
        // %3u expects.
        std::printf("  %-18s rot keys %3u  pos keys %3u\n", sub->GetName(),
                    sub->GetRotTrack() ? sub->GetRotTrack()->GetNumKeys() : 0u,
                    sub->GetPosTrack() ? sub->GetPosTrack()->GetNumKeys() : 0u);
    }
}

int RunMotion(int argc, char** argv) {
    const char* name = nullptr;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json")) {
            json = true;
        } else if (!name && argv[i][0] != '-') {
            name = argv[i];
        } else {
            // The first bad argument ends the run here, so the check after the loop only has to
            // catch a missing name.
            std::fprintf(stderr, "usage: fctool anim motion NAME [--json]\n");
            return 2;
        }
    }
    if (!name) {
        std::fprintf(stderr, "usage: fctool anim motion NAME [--json]\n");
        return 2;
    }
    // Checked before the library starts, so a mistyped name costs no start-up and is told apart
    // from a failed build, which returns 1.
    if (!IsCoachMotion(name)) return UnknownMotion("motion", name);
    // Must stay above the motion: locals are destroyed in reverse order, so the motion is freed
    // while the library scope still exists.
    coach::LibraryScope library;
    // A library that did not start gives a null motion too, so one check covers both failures.
    std::unique_ptr<Kinema::SkeletalMotion> motion(library.IsStarted() ? coach::BuildMotion(name) : nullptr);
    if (!motion) {
        std::fprintf(stderr, "fctool anim motion: the motion cannot be built\n");
        return 1;
    }
    if (json)
        PrintJson(*motion);
    else
        PrintText(*motion);
    return 0;
}

}  // namespace

FCTOOL_ANIM_COMMAND(motion, "motion", "NAME [--json]   list one of the coach's procedural motions", RunMotion);

}  // namespace cmd_anim_motion
