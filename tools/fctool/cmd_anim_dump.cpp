// fctool anim dump: an animation file as the game gets it: its header and chunks, then what the
// game's importer builds (an actor's node tree, a motion's sub-motions, with --full their keys)
// and how the load ended. The library's messages go to stderr.
//   header actor|motion|morph 3.0 little|big mul M
//   chunk ID VERSION SIZE OFFSET
//   actor "NAME" nodes N roots R lods L
//   node I "NAME" parent P pos X Y Z rot X Y Z W      (P -1: none)
//   motion "NAME" fps F maxtime T submotions N
//   submotion "NAME" poskeys P rotkeys Q
//   poskey T X Y Z | rotkey T X Y Z W                  (--full; rotations as stored, 16-bit)
//   result complete | result partial "REASON" | result refused "MESSAGE"
// Exit status 0 for a complete load, 1 otherwise.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/keytrack.h"
#include "animation/library/node.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/transformdata.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/anim/anim_load.h"
#include "tools/lib/anim/animfile_writer.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fctool anim dump FILE [--full] [--identity]\n");
    return 2;
}

void ToStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }

// A stored zero prints as 0 whatever its sign.
double Num(float value) { return value + 0.0; }

void PrintHeader(const std::vector<uint8_t>& bytes, animfile::EFileKind kind) {
    if (bytes.size() < 8) return;
    std::printf("header %s %d.%d ", animfile::KindName(kind), bytes[4], bytes[5]);
    if (bytes[6] <= 1)
        std::printf("%s", bytes[6] ? "big" : "little");
    else
        std::printf("%d", bytes[6]);
    std::printf(" mul %d\n", bytes[7]);
    std::vector<animfile::ChunkSpan> chunks;
    animfile::ListChunks(bytes, chunks);
    for (const animfile::ChunkSpan& c : chunks) std::printf("chunk %u %u %zu %zu\n", c.id, c.version, c.size, c.offset);
}

void PrintActor(Kinema::Actor& actor) {
    std::printf("actor \"%s\" nodes %u roots %u lods %u\n", actor.GetName(), actor.GetNumNodes(), actor.GetNumRootNodes(),
                actor.GetNumLODLevels());
    const Kinema::LocalTransform* bind = actor.GetTransformData().GetOrgTransforms();
    for (unsigned int i = 0; i < actor.GetNumNodes(); ++i) {
        const Kinema::Node* node = actor.GetNode(i);
        const Kinema::LocalTransform& t = bind[i];
        const long parent = node->GetParentIndex() == Kinema::Node::kNone ? -1 : static_cast<long>(node->GetParentIndex());
        std::printf("node %u \"%s\" parent %ld pos %g %g %g rot %g %g %g %g\n", i, node->GetName(), parent,
                    Num(t.mPosition.x), Num(t.mPosition.y), Num(t.mPosition.z), Num(t.mRotation.x), Num(t.mRotation.y),
                    Num(t.mRotation.z), Num(t.mRotation.w));
    }
}

void PrintMotion(const Kinema::SkeletalMotion& motion, bool full) {
    std::printf("motion \"%s\" fps %g maxtime %g submotions %u\n", motion.GetName(), motion.GetFPS(), motion.GetMaxTime(),
                motion.GetNumSubMotions());
    for (unsigned int i = 0; i < motion.GetNumSubMotions(); ++i) {
        const Kinema::SkeletalSubMotion* sub = motion.GetSubMotion(i);
        const Kinema::Vector3KeyTrack* pos = sub->GetPosTrack();
        const Kinema::QuaternionKeyTrack* rot = sub->GetRotTrack();
        std::printf("submotion \"%s\" poskeys %u rotkeys %u\n", sub->GetName(), pos ? pos->GetNumKeys() : 0u,
                    rot ? rot->GetNumKeys() : 0u);
        if (!full) continue;
        for (unsigned short k = 0; pos && k < pos->GetNumKeys(); ++k) {
            const KCore::TVector3<float> v = pos->GetKey(k).GetValue();
            std::printf("poskey %g %g %g %g\n", Num(pos->GetKey(k).GetTime()), Num(v.x), Num(v.y), Num(v.z));
        }
        for (unsigned short k = 0; rot && k < rot->GetNumKeys(); ++k) {
            const KCore::TCompressedQuaternion<float, short>& q = rot->GetKey(k).GetStorageValue();
            std::printf("rotkey %g %d %d %d %d\n", Num(rot->GetKey(k).GetTime()), q.x, q.y, q.z, q.w);
        }
    }
}

int RunDump(int argc, char** argv) {
    const char* path = nullptr;
    bool full = false, identity = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--full"))
            full = true;
        else if (!std::strcmp(argv[i], "--identity"))
            identity = true;
        else if (!path && argv[i][0] != '-')
            path = argv[i];
        else
            return Usage();
    }
    if (!path) return Usage();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fctool anim dump: cannot read %s\n", path);
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    animfile::EFileKind kind;
    if (!animfile::KindOfFile(bytes, path, kind)) {
        std::fprintf(stderr, "fctool anim dump: %s is neither an actor, a motion nor a morph file (.xac, .xsm, .xpm)\n",
                     path);
        return 1;
    }
    animfile::ImportScope scope(identity, ToStderr);
    if (!scope.IsStarted()) {
        std::fprintf(stderr, "fctool anim dump: the animation library cannot be started\n");
        return 1;
    }
    PrintHeader(bytes, kind);
    std::fflush(stdout);
    const animfile::AnimLoad load(bytes, kind);
    if (load.actor) PrintActor(*load.actor);
    if (load.motion) PrintMotion(*load.motion, full);
    std::printf("result %s\n", load.ResultText().c_str());
    return load.complete() ? 0 : 1;
}

}  // namespace

FCTOOL_ANIM_COMMAND(dump, "dump", "FILE [--full] [--identity]   an animation file as the game's importer reads it", RunDump);
