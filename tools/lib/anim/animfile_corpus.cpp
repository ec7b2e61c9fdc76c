#include "tools/lib/anim/animfile_corpus.h"

#include "tools/lib/anim/animfile_mutations.h"
#include "tools/lib/anim/animfile_writer.h"

namespace animfile {

namespace {

NodeRecord Node(const char* name, uint32_t parent, uint32_t children) {
    NodeRecord node;
    node.name = name;
    node.parent = parent;
    node.numChildren = children;
    node.position = Vec3(0, 0, parent == 0xFFFFFFFFu ? 90.0f : 10.0f);
    node.rotation = Quat(0, 0, 0.38268343f, 0.92387953f);
    node.box.mCenter = Vec3(0, 0, 5);
    node.box.mExtents = Vec3(4, 4, 6);
    return node;
}

std::vector<NodeRecord> Skeleton() {
    return {Node("Long_Hips", 0xFFFFFFFFu, 2), Node("Long_Waist", 0, 1), Node("Long_Chest", 1, 0),
            Node("Long_Thigh_R", 0, 0), Node("mesh_nerya_body", 0xFFFFFFFFu, 0)};
}

SubMotionRecord Sub(const char* name, float phase) {
    SubMotionRecord sub;
    sub.name = name;
    sub.posePos = Vec3(0, 0, 90);
    sub.bindPos = Vec3(0, 0, 90);
    sub.maxError = 0.01f;
    for (int k = 0; k < 4; ++k) {
        const float t = 0.25f + k / 3.0f, a = 0.2f * (k + phase);
        sub.posKeys.push_back({t, Vec3(a, 0, 90)});
        sub.rotKeys.push_back({t, Quat(0, a, 0, 1.0f).Normalized()});
    }
    sub.scaleKeys.push_back({0.0f, Vec3(1, 1, 1)});
    sub.scaleRotKeys.push_back({0.0f, Quat()});
    return sub;
}

MotionInfoRecord Info() {
    MotionInfoRecord info;
    info.fps = 30;
    info.maxAcceptableError = 0.05f;
    info.motionName = "corpus";
    info.originalFileName = "corpus.xsm";
    return info;
}

// The base files of one byte order, by name.
std::vector<std::pair<std::string, AnimFile>> Bases(KCore::Endian::EEndianType endian) {
    std::vector<std::pair<std::string, AnimFile>> bases;
    const std::vector<NodeRecord> skeleton = Skeleton();
    for (unsigned int version = 1; version <= 3; ++version) {
        Writer w(FILE_ACTOR, endian);
        for (size_t i = 0; i < 3; ++i) w.NodeChunk(version, skeleton[i]);
        bases.push_back({"node" + std::to_string(version) + ".xac", w.TakeFile()});
    }
    Writer nodes(FILE_ACTOR, endian, AXES_GAME, 0);
    nodes.NodesChunk(skeleton);
    bases.push_back({"nodes.xac", nodes.TakeFile()});
    for (unsigned int version = 1; version <= 2; ++version) {
        Writer w(FILE_MOTION, endian);
        w.MotionInfoChunk(version, Info());
        bases.push_back({"info" + std::to_string(version) + ".xsm", w.TakeFile()});
    }
    Writer one(FILE_MOTION, endian);
    one.SubMotionChunk(Sub("Long_Hips", 0));
    one.SubMotionChunk(Sub("Long_Waist", 1));
    bases.push_back({"submotion.xsm", one.TakeFile()});
    Writer all(FILE_MOTION, endian);
    all.MotionInfoChunk(2, Info());
    all.SubMotionsChunk({Sub("Long_Hips", 0), Sub("Long_Waist", 1), Sub("Long_Chest", 2)});
    bases.push_back({"submotions.xsm", all.TakeFile()});
    bases.push_back({"empty.xpm", Writer(FILE_MORPH, endian).TakeFile()});
    return bases;
}

}  // namespace

std::vector<CorpusFile> AnimCorpus() {
    std::vector<CorpusFile> corpus;
    for (KCore::Endian::EEndianType endian : {KCore::Endian::ENDIAN_LITTLE, KCore::Endian::ENDIAN_BIG}) {
        const std::string order = endian == KCore::Endian::ENDIAN_BIG ? "-big" : "-little";
        for (const auto& base : Bases(endian)) {
            const size_t dot = base.first.rfind('.');
            const std::string stem = base.first.substr(0, dot) + order, extension = base.first.substr(dot);
            corpus.push_back({stem + extension, base.second.bytes});
            for (const Mutant& m : Mutations(base.second)) corpus.push_back({stem + "." + m.name + extension, m.bytes});
        }
    }
    return corpus;
}

}  // namespace animfile
