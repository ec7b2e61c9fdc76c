/*
 * Builds small well-formed animation files from fixed records and adds the mutants of each.
 * AnimCorpus asks Bases for the files of one byte order; Bases writes the plain node and motion
 * files itself, then lets ActorDetailBases and MorphAndEventBases append to the same list. The
 * records depend on one another by index: skins, morph targets and meshes name nodes of Skeleton,
 * and skins and morphs also count on SmallMesh's vertices. A change to the skeleton or the mesh
 * must therefore be carried through to the others.
 */
#include "tools/lib/anim/animfile_corpus.h"

#include <functional>

#include "tools/lib/anim/animfile_mutations.h"
#include "tools/lib/anim/animfile_writer.h"

namespace animfile {

namespace {

// A parent of 0xFFFFFFFF marks a root, which stands at height 90; other nodes sit 10 above their
// parent. The rotation is 45 degrees about z: 0.38268343 and 0.92387953 are the sine and cosine of
// 22.5 degrees.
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

// Five nodes with two roots, 0 and 4. Parents come before their children, and the child counts
// must agree with the parent indices: node 0 has two children, nodes 1 and 3, and node 1 has one,
// node 2. Node 4 carries the meshes.
std::vector<NodeRecord> Skeleton() {
    return {Node("Long_Hips", 0xFFFFFFFFu, 2), Node("Long_Waist", 0, 1), Node("Long_Chest", 1, 0),
            Node("Long_Thigh_R", 0, 0), Node("mesh_nerya_body", 0xFFFFFFFFu, 0)};
}

// Four position and rotation keys a third of a second apart, from 0.25 to 1.25, and one key for
// each scale track. The phase shifts the values so that tracks differ: phase 0 gives a = 0, 0.2,
// 0.4, 0.6 and phase 1 gives 0.2, 0.4, 0.6, 0.8.
SubMotionRecord Sub(const char* name, float phase) {
    SubMotionRecord sub;
    sub.name = name;
    sub.posePos = Vec3(0, 0, 90);
    sub.bindPos = Vec3(0, 0, 90);
    sub.maxError = 0.01f;
    for (int k = 0; k < 4; ++k) {
        const float t = 0.25f + k / 3.0f, a = 0.2f * (k + phase);
        sub.posKeys.push_back({t, Vec3(a, 0, 90)});
        // Normalized because (0, a, 0, 1) is longer than one unit as soon as a is not zero.
        sub.rotKeys.push_back({t, Quat(0, a, 0, 1.0f).Normalized()});
    }
    sub.scaleKeys.push_back({0.0f, Vec3(1, 1, 1)});
    sub.scaleRotKeys.push_back({0.0f, Quat()});
    return sub;
}

// Two triangles of three vertices each on node `node`, one sub-mesh each, with every layer type
// the standard conversion knows.
MeshRecord SmallMesh(uint32_t node, bool collision) {
    MeshRecord mesh;
    mesh.node = node;
    // Six vertices come from four original ones because the triangles share an edge: vertices 3
    // and 5 repeat the positions of 1 and 2, which is why the originals layer reads 0, 1, 2, 1, 3,
    // 2.
    mesh.numVerts = 6;
    mesh.numOrgVerts = 4;
    mesh.collision = collision;
    VertexLayerRecord positions{0, 0, true, {0, 0, 0, 10, 0, 0, 0, 0, 10, 10, 0, 0, 10, 0, 10, 0, 0, 10}, {}, {}};
    VertexLayerRecord normals{1, 0, true, {}, {}, {}};
    VertexLayerRecord tangents{2, 0, false, {}, {}, {}};
    VertexLayerRecord uvs{3, 0, false, {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1}, {}, {}};
    VertexLayerRecord colours{4, 0, false, {}, std::vector<uint32_t>(6, 0xFF8040C0u), {}};
    VertexLayerRecord originals{5, 0, false, {}, {0, 1, 2, 1, 3, 2}, {}};
    for (int v = 0; v < 6; ++v) {
        normals.values.insert(normals.values.end(), {0, -1, 0});
        tangents.values.insert(tangents.values.end(), {1, 0, 0, 1});
    }
    mesh.layers = {positions, normals, tangents, uvs, colours, originals};
    // Only the mesh that is not for collision has this layer; its 24 words are four for each of
    // the six vertices.
    if (!collision) mesh.layers.push_back({6, 0, false, {}, std::vector<uint32_t>(24, 0x3F800000u), {}});
    // Indices start again at 0 in each sub-mesh, so 0, 1, 2 in the second one mean mesh vertices
    // 3, 4 and 5.
    mesh.subMeshes = {{0, 3, {0, 1, 2}, {0, 1}}, {0, 3, {0, 1, 2}, {1}}};
    return mesh;
}

// Influences of SmallMesh's four original vertices: one to three nodes each.
SkinRecord SmallSkin(uint32_t node, bool collision) {
    SkinRecord skin;
    skin.node = node;
    skin.collision = collision;
    skin.localBones = 3;
    // One list of weight and node pairs for each original vertex, not for each of the six mesh
    // vertices. The weights of a vertex add up to 1, as in 0.25 + 0.25 + 0.5, and the nodes used
    // are 0, 1 and 2, which makes the three of localBones.
    skin.vertices = {{{1.0f, 0}}, {{0.5f, 0}, {0.5f, 1}}, {{0.25f, 1}, {0.25f, 2}, {0.5f, 0}}, {{1.0f, 2}}};
    return skin;
}

// A target moving SmallMesh's vertices 1 and 4 and turning node 2.
MorphTargetRecord SmallMorph(const char* name, uint32_t node) {
    MorphTargetRecord target;
    target.name = name;
    target.phonemeSets = 0x6;
    DeformDataRecord deform;
    deform.node = node;
    deform.minimum = -0.2f;
    deform.maximum = 0.3f;
    // Must match SmallMesh's numVerts; the vertex number that ends each delta has to stay below
    // it.
    deform.numMeshVerts = 6;
    deform.deltas = {{{0, 30000, 65535}, {0, 128, 255}, {128, 128, 128}, 1},
                     {{65535, 13107, 0}, {255, 0, 128}, {128, 128, 128}, 4}};
    target.deforms = {deform};
    MorphTransformRecord turn;
    turn.node = 2;
    // A turn of 0.2 radians about x: the numbers are the sine and cosine of 0.1.
    turn.rotation = Quat(0.0998334f, 0, 0, 0.9950042f);
    turn.position = Vec3(0, 0, 1);
    target.transforms = {turn};
    return target;
}

MotionInfoRecord Info() {
    MotionInfoRecord info;
    info.fps = 30;
    info.maxAcceptableError = 0.05f;
    info.motionName = "corpus";
    info.originalFileName = "corpus.xsm";
    return info;
}

// Actor files of a three-node skeleton, each with one chunk kind of the actor's details or
// materials after it, by name.
void ActorDetailBases(KCore::Endian::EEndianType endian, std::vector<std::pair<std::string, AnimFile>>& bases) {
    const std::vector<NodeRecord> skeleton = Skeleton();
    const uint32_t n = static_cast<uint32_t>(skeleton.size());
    // Every file made through this helper begins with the whole skeleton, so the chunks that
    // follow can refer to nodes 0 to 4. The callback runs at once, before the file is taken, so
    // capturing locals by reference is fine.
    auto actor = [&](const std::string& name, const std::function<void(Writer&)>& chunks) {
        Writer w(FILE_ACTOR, endian);
        w.NodesChunk(skeleton);
        chunks(w);
        bases.push_back({name + ".xac", w.TakeFile()});
    };
    for (unsigned int version = 1; version <= 2; ++version) {
        ActorInfoRecord info;
        info.name = "corpus";
        info.repositioningMask = 5;
        info.repositioningNode = 0;
        info.retargetRootOffset = 90.0f;
        actor("actorinfo" + std::to_string(version), [&](Writer& w) { w.ActorInfoChunk(version, info); });
    }
    actor("groups", [&](Writer& w) { w.NodeGroupsChunk({{"spine", false, {1, 2}}, {"legs", true, {3}}}, n); });
    LimitRecord limit;
    limit.rotationMin = Vec3(-0.5f, -0.5f, -0.5f);
    limit.rotationMax = Vec3(0.5f, 0.5f, 0.5f);
    limit.flags = 0x38;
    limit.node = 2;
    actor("limit", [&](Writer& w) { w.LimitChunk(limit, n); });
    // Five entries, one for each node of the skeleton.
    actor("sources", [&](Writer& w) { w.MotionSourcesChunk({0, 1, 2, 0xFFFF, 4}); });
    actor("attachments", [&](Writer& w) { w.AttachmentNodesChunk({4}, n); });
    // The level of detail chunk carries a complete actor file, header included, in the same byte
    // order as the file around it.
    Writer level(FILE_ACTOR, endian);
    level.NodesChunk(skeleton);
    actor("lod", [&](Writer& w) { w.MeshLODChunk(1, level.GetFile().bytes); });
    StdMaterialRecord material;
    material.name = "corpus_skin";
    material.diffuse = Color(0.8f, 0.6f, 0.5f, 0.5f);
    material.doubleSided = 1;
    LayerRecord layer;
    layer.texture = "corpus_skin.tga";
    layer.extra = 1;
    material.layers = {layer};
    for (unsigned int version = 1; version <= 2; ++version) {
        actor("material" + std::to_string(version), [&](Writer& w) {
            w.MaterialInfoChunk(1, 1, 0);
            w.StdMaterialChunk(version, material, 0);
        });
        // The material is written first so that the separate layer chunk has one to belong to.
        actor("layer" + std::to_string(version), [&](Writer& w) {
            w.StdMaterialChunk(1, material, 0);
            w.StdMaterialLayerChunk(version, layer, 1);
        });
    }
    // Both meshes sit on node 4 and are told apart by their collision flag.
    actor("mesh", [&](Writer& w) {
        w.StdMaterialChunk(1, material, 0);
        w.MeshChunk(SmallMesh(4, false), n, 1);
        w.MeshChunk(SmallMesh(4, true), n, 1);
    });
    for (unsigned int version = 1; version <= 3; ++version)
        actor("skin" + std::to_string(version), [&](Writer& w) {
            // Material, meshes, then skins: each skin names node 4 and a collision flag, which
            // match it to one of the two meshes already written.
            w.StdMaterialChunk(1, material, 0);
            w.MeshChunk(SmallMesh(4, false), n, 1);
            w.MeshChunk(SmallMesh(4, true), n, 1);
            w.SkinningChunk(version, SmallSkin(4, false), n);
            w.SkinningChunk(version, SmallSkin(4, true), n);
        });
    // The two targets come as separate chunks, with the skin after them; morph12 below puts both
    // into one chunk and writes the skin before it.
    actor("morph9", [&](Writer& w) {
        w.StdMaterialChunk(1, material, 0);
        w.MeshChunk(SmallMesh(4, false), n, 1);
        w.MorphTargetChunk(SmallMorph("corpus_smile", 4), n, 1);
        w.MorphTargetChunk(SmallMorph("corpus_blink", 4), n, 1);
        w.SkinningChunk(3, SmallSkin(4, false), n);
    });
    actor("morph12", [&](Writer& w) {
        w.StdMaterialChunk(1, material, 0);
        w.MeshChunk(SmallMesh(4, false), n, 1);
        w.SkinningChunk(2, SmallSkin(4, false), n);
        w.MorphTargetsChunk(0, {SmallMorph("corpus_aa", 4), SmallMorph("corpus_mbp", 4)}, n, 1);
    });
    // One parameter of each type the record holds, so each list has an entry to write and to
    // mutate.
    FXMaterialRecord fx;
    fx.name = "corpus_fx";
    fx.effectFile = "skin.fx";
    fx.technique = "lit";
    fx.ints = {{"passes", 2}};
    fx.floats = {{"gloss", 0.5f}};
    fx.colors = {{"tint", Color(1, 0.5f, 0.5f, 1)}};
    fx.bools = {{"wet", true}};
    fx.vectors = {{"light", Vec3(0, 0, 1)}};
    fx.bitmaps = {{"diffuse", "skin.tga"}};
    for (unsigned int version = 1; version <= 2; ++version)
        actor("fx" + std::to_string(version), [&](Writer& w) { w.FXMaterialChunk(version, fx); });
}

// A weight that rises from zero to its 16-bit peak and falls back. The end argument is counted
// from the first key at 0.1, so 2.5 gives keys at 0.1, 1.35 and 2.6.
MorphSubMotionRecord MorphSub(const char* name, float end) {
    MorphSubMotionRecord sub;
    sub.name = name;
    sub.maxWeight = 0.5f;
    sub.phonemeSets = 2;
    sub.keys = {{0.1f, 0}, {0.1f + end / 2, 65535}, {0.1f + end, 0}};
    return sub;
}

// Event types, then parameters, then events as start, end, type index and parameter index: {1.0,
// 1.2, 2, 1} is SND_FOL with SND_STEP. Equal times make an instant event, the others span a range.
// Two types differ only in case, and CORPUS_TYPE is not among those RegisterGameEventTypes
// registers.
EventTableRecord Events() {
    return {{"SOUND", "sound", "SND_FOL", "CORPUS_TYPE"},
            {"SND_WAVE", "SND_STEP"},
            {{0.5f, 0.5f, 0, 0}, {1.0f, 1.2f, 2, 1}, {1.5f, 1.5f, 1, 0}, {1.75f, 2.0f, 3, 1}}};
}

// Morph motion files and the event tables of both motion kinds, by name.
void MorphAndEventBases(KCore::Endian::EEndianType endian, std::vector<std::pair<std::string, AnimFile>>& bases) {
    MotionInfoRecord info;
    info.fps = 25;
    info.motionName = "corpus";
    Writer morphInfo(FILE_MORPH, endian);
    morphInfo.MorphInfoChunk(info);
    bases.push_back({"morphinfo.xpm", morphInfo.TakeFile()});
    // Sub-motions in chunks of their own without an info chunk; the next file puts info, a joint
    // sub-motions chunk and events together.
    Writer one(FILE_MORPH, endian);
    one.MorphSubMotionChunk(MorphSub("mesh_morph_blink", 1.0f));
    one.MorphSubMotionChunk(MorphSub("mesh_morph_aa", 2.5f));
    bases.push_back({"morphsub.xpm", one.TakeFile()});
    Writer all(FILE_MORPH, endian);
    all.MorphInfoChunk(info);
    all.MorphSubMotionsChunk({MorphSub("mesh_morph_mbp", 1.0f), MorphSub("mesh_morph_aa", 2.5f)});
    all.EventTableChunk(2, Events());
    bases.push_back({"morphsubs.xpm", all.TakeFile()});
    for (unsigned int version = 1; version <= 2; ++version) {
        Writer w(FILE_MOTION, endian);
        w.SubMotionChunk(Sub("Long_Hips", 0));
        w.EventTableChunk(version, Events());
        bases.push_back({"events" + std::to_string(version) + ".xsm", w.TakeFile()});
    }
}

// The base files of one byte order, by name.
std::vector<std::pair<std::string, AnimFile>> Bases(KCore::Endian::EEndianType endian) {
    std::vector<std::pair<std::string, AnimFile>> bases;
    const std::vector<NodeRecord> skeleton = Skeleton();
    for (unsigned int version = 1; version <= 3; ++version) {
        Writer w(FILE_ACTOR, endian);
        // The first three nodes form a chain, so each parent index, 0 or 1, points to a node
        // already written.
        for (size_t i = 0; i < 3; ++i) w.NodeChunk(version, skeleton[i]);
        bases.push_back({"node" + std::to_string(version) + ".xac", w.TakeFile()});
    }
    // The one writer here that is given its axes and last argument explicitly; the others take the
    // defaults.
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
    // A file without chunks, so its mutants come only from the header bytes and from inserted
    // chunks.
    bases.push_back({"empty.xpm", Writer(FILE_MORPH, endian).TakeFile()});
    ActorDetailBases(endian, bases);
    MorphAndEventBases(endian, bases);
    return bases;
}

}  // namespace

std::vector<CorpusFile> AnimCorpus() {
    std::vector<CorpusFile> corpus;
    for (KCore::Endian::EEndianType endian : {KCore::Endian::ENDIAN_LITTLE, KCore::Endian::ENDIAN_BIG}) {
        const std::string order = endian == KCore::Endian::ENDIAN_BIG ? "-big" : "-little";
        for (const auto& base : Bases(endian)) {
            const size_t dot = base.first.rfind('.');
            // The extension stays last in mutant names too. KindOfFile needs that for the "magic"
            // mutants, whose first byte no longer matches a known magic.
            const std::string stem = base.first.substr(0, dot) + order, extension = base.first.substr(dot);
            corpus.push_back({stem + extension, base.second.bytes});
            // Only the name and bytes are kept; the mutant's damaged flag is not carried into the
            // corpus.
            for (const Mutant& m : Mutations(base.second)) corpus.push_back({stem + "." + m.name + extension, m.bytes});
        }
    }
    return corpus;
}

}  // namespace animfile
