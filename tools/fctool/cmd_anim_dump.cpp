// fctool anim dump: an animation file as the game gets it: its header and chunks, then what the
// game's importer builds (an actor's node tree, a motion's sub-motions, with --full their keys)
// and how the load ended; an actor's meshes, skins and morph targets, with --full their data.
// The library's messages go to stderr.
//   header actor|motion|morph 3.0 little|big mul M
//   chunk ID VERSION SIZE OFFSET
//   actor "NAME" nodes N roots R lods L
//   node I "NAME" parent P pos X Y Z rot X Y Z W      (P -1: none)
//   motion "NAME" fps F maxtime T submotions N
//   submotion "NAME" poskeys P rotkeys Q
//   poskey T X Y Z | rotkey T X Y Z W                  (--full; rotations as stored, 16-bit)
//   info repos NODE MASK offset F                      (NODE -1: none)
//   material I standard "NAME" diffuse R G B A doublesided D layers N
//   matlayer I "TEXTURE" maptype M amount A
//   material I fx "NAME" ints N floats N colors N bools N vectors N strings N
//   group "NAME" enabled E nodes I ...
//   limit NODE flags F
//   motionsources S ...                                (-1: none)
//   lod L nodes N meshes M
//   mesh NODE verts V orgverts O indices N submeshes S collision C   (level 0)
//   layer TYPE "NAME" SIZE
//   submesh K material M verts V indices N bones B     (M -1: none)
//   indices I ...                                      (--full: the mesh's absolute indices)
//   vertex I pos X Y Z normal X Y Z                    (--full)
//   skin NODE collision C influences T maxper K
//   influence ORGVERTEX NODE WEIGHT                    (--full, in table order)
//   morph "NAME" lod L range MIN MAX phonemes MASK deforms D transforms R
//   deform NODE verts N range MIN MAX
//   delta VERTEX PX PY PZ NX NY NZ                     (--full: stored compressed values)
//   morphmotion fps F maxtime T submotions N
//   morphsub "NAME" keys K pose W phonemes MASK
//   weightkey T VALUE                                  (--full; the stored 16-bit value)
//   event START END ID "TYPE" "PARAM"
// The game's six event types are registered first, as the game registers them.
//   result complete | result partial "REASON" | result refused "MESSAGE"
// Exit status 0 for a complete load, 1 otherwise.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "animation/library/actor.h"
#include "animation/library/idgenerator.h"
#include "animation/library/keytrack.h"
#include "animation/library/kinema.h"
#include "animation/import/importer.h"
#include "animation/library/material.h"
#include "animation/library/mesh.h"
#include "animation/library/motionevent.h"
#include "animation/library/node.h"
#include "animation/library/nodeattribute.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphmotion.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"
#include "animation/library/skeletalmotion.h"
#include "animation/library/skinninglayer.h"
#include "animation/library/submesh.h"
#include "animation/library/vertexlayer.h"
#include "animation/library/transformdata.h"
#include "tools/fctool/anim_command.h"
#include "tools/lib/anim/anim_load.h"
#include "tools/lib/anim/animfile_writer.h"
#include "tools/lib/tool_files.h"

namespace cmd_anim_dump {

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fctool anim dump FILE... [--full] [--identity]\n");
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

// The actor's details after its nodes: information, materials of level 0 with their layers,
// node groups, limits, motion sources and the lower levels of detail.
void PrintActorDetails(Kinema::Actor& actor) {
    const unsigned int repos = actor.GetRepositioningNodeIndex();
    std::printf("info repos %ld %u offset %g\n", repos == Kinema::Actor::kNone ? -1L : static_cast<long>(repos),
                actor.GetRepositioningMask(), Num(actor.GetRetargetRootOffset()));
    for (unsigned int i = 0; i < actor.GetNumMaterials(0); ++i) {
        const Kinema::Material* material = actor.GetMaterial(0, i).GetPointer();
        if (material->GetType() == Kinema::MATERIAL_STANDARD) {
            const auto* m = static_cast<const Kinema::StandardMaterial*>(material);
            std::printf("material %u standard \"%s\" diffuse %g %g %g %g doublesided %d layers %u\n", i, m->GetName(),
                        Num(m->mDiffuse.r), Num(m->mDiffuse.g), Num(m->mDiffuse.b), Num(m->mDiffuse.a),
                        m->mDoubleSided ? 1 : 0, m->GetNumLayers());
            for (unsigned int k = 0; k < m->GetNumLayers(); ++k)
                std::printf("matlayer %u \"%s\" maptype %u amount %g\n", k, m->GetLayer(k).GetFileName(),
                            m->GetLayer(k).mMapType, Num(m->GetLayer(k).mAmount));
        } else {
            const auto* m = static_cast<const Kinema::FXMaterial*>(material);
            std::printf("material %u fx \"%s\" ints %u floats %u colors %u bools %u vectors %u strings %u\n", i,
                        m->GetName(), m->mIntParams.GetLength(), m->mFloatParams.GetLength(),
                        m->mColorParams.GetLength(), m->mBoolParams.GetLength(), m->mVector3Params.GetLength(),
                        m->mStringParams.GetLength());
        }
    }
    for (unsigned short g = 0; g < actor.GetNumNodeGroups(); ++g) {
        const Kinema::NodeGroup* group = actor.GetNodeGroup(g);
        std::printf("group \"%s\" enabled %d nodes", group->GetName(), group->IsEnabledOnDefault() ? 1 : 0);
        for (unsigned short k = 0; k < group->GetNumNodes(); ++k) std::printf(" %u", group->GetNode(k));
        std::printf("\n");
    }
    for (unsigned int i = 0; i < actor.GetNumNodes(); ++i) {
        const Kinema::Node* node = actor.GetNode(i);
        for (unsigned int a = 0; a < node->GetNumAttributes(); ++a)
            if (node->GetAttribute(a)->GetType() == Kinema::NodeLimitAttribute::TYPE_ID)
                std::printf("limit %u flags %u\n", i,
                            static_cast<const Kinema::NodeLimitAttribute*>(node->GetAttribute(a))->mFlags);
    }
    if (const unsigned short* sources = actor.GetNodeMotionSources()) {
        std::printf("motionsources");
        for (unsigned int i = 0; i < actor.GetNumNodes(); ++i)
            std::printf(" %ld", sources[i] == 0xFFFF ? -1L : static_cast<long>(sources[i]));
        std::printf("\n");
    }
    for (unsigned int level = 1; level < actor.GetNumLODLevels(); ++level) {
        unsigned int meshes = 0;
        for (unsigned int i = 0; i < actor.GetNumNodes(); ++i) {
            Kinema::Node* node = actor.GetNode(i);
            meshes += level < node->GetNumLODs() && !node->GetMesh(level).IsNull();
        }
        std::printf("lod %u nodes %u meshes %u\n", level, actor.GetNumNodes(), meshes);
    }
}

void PrintMesh(Kinema::Mesh& mesh, unsigned int node, bool collision, bool full) {
    std::printf("mesh %u verts %u orgverts %u indices %u submeshes %u collision %d\n", node, mesh.GetNumVertices(),
                mesh.GetNumOrgVertices(), mesh.GetNumIndices(), mesh.GetNumSubMeshes(), collision ? 1 : 0);
    for (unsigned int l = 0; l < mesh.GetNumVertexAttributeLayers(); ++l) {
        Kinema::VertexAttributeLayer* layer = mesh.GetVertexAttributeLayer(l);
        const unsigned int size =
            layer->IsAbstractDataClass()
                ? static_cast<Kinema::VertexAttributeLayerAbstractData*>(layer)->GetAttributeSizeInBytes()
                : 0;
        std::printf("layer %u \"%s\" %u\n", layer->GetType(),
                    Kinema::Importer::XACVertexAttributeLayerTypeToString(layer->GetType()), size);
    }
    for (unsigned int s = 0; s < mesh.GetNumSubMeshes(); ++s) {
        const Kinema::SubMesh* part = mesh.GetSubMesh(s);
        const long material =
            part->GetMaterial() == Kinema::SubMesh::kNoMaterial ? -1L : static_cast<long>(part->GetMaterial());
        std::printf("submesh %u material %ld verts %u indices %u bones %u\n", s, material, part->GetNumVertices(),
                    part->GetNumIndices(), part->GetNumBones());
    }
    if (full) {
        std::printf("indices");
        for (unsigned int k = 0; k < mesh.GetNumIndices(); ++k) std::printf(" %u", mesh.GetIndices()[k]);
        std::printf("\n");
        const auto* pos = static_cast<const float*>(mesh.FindVertexData(Kinema::LAYERTYPE_POSITIONS));
        const auto* nrm = static_cast<const float*>(mesh.FindVertexData(Kinema::LAYERTYPE_NORMALS));
        for (unsigned int v = 0; pos && nrm && v < mesh.GetNumVertices(); ++v)
            std::printf("vertex %u pos %g %g %g normal %g %g %g\n", v, Num(pos[3 * v]), Num(pos[3 * v + 1]),
                        Num(pos[3 * v + 2]), Num(nrm[3 * v]), Num(nrm[3 * v + 1]), Num(nrm[3 * v + 2]));
    }
    auto* skin = static_cast<Kinema::SkinningInfoVertexAttributeLayer*>(
        mesh.FindSharedVertexAttributeLayer(Kinema::SHAREDLAYERTYPE_SKINNINGINFO));
    if (!skin) return;
    const unsigned int rows = skin->GetArray2D().GetNumRows();
    unsigned int total = 0, most = 0;
    for (unsigned int o = 0; o < rows; ++o) {
        total += skin->GetNumInfluences(o);
        if (skin->GetNumInfluences(o) > most) most = skin->GetNumInfluences(o);
    }
    std::printf("skin %u collision %d influences %u maxper %u\n", node, collision ? 1 : 0, total, most);
    for (unsigned int o = 0; full && o < rows; ++o)
        for (unsigned int i = 0; i < skin->GetNumInfluences(o); ++i)
            std::printf("influence %u %u %g\n", o, skin->GetInfluence(o, i).mNodeNr, Num(skin->GetInfluence(o, i).mWeight));
}

void PrintMorphTarget(const Kinema::PMorphTargetStandard& target, unsigned int lod, bool full) {
    std::printf("morph \"%s\" lod %u range %g %g phonemes %u deforms %u transforms %u\n", target.GetName(), lod,
                Num(target.GetRangeMin()), Num(target.GetRangeMax()), target.GetPhonemeSets(),
                target.GetNumDeformDatas(), target.GetNumTransformations());
    for (unsigned int d = 0; d < target.GetNumDeformDatas(); ++d) {
        const Kinema::PMorphTargetStandard::DeformData* data = target.GetDeformData(d);
        std::printf("deform %u verts %u range %g %g\n", data->mNodeIndex, data->mNumVerts, Num(data->mMinValue),
                    Num(data->mMaxValue));
        for (unsigned int k = 0; full && k < data->mNumVerts; ++k) {
            const Kinema::PMorphTargetStandard::VertexDelta& delta = data->mDeltas[k];
            std::printf("delta %u %u %u %u %u %u %u\n", delta.mVertexNr, delta.mPosition.x, delta.mPosition.y,
                        delta.mPosition.z, delta.mNormal.x, delta.mNormal.y, delta.mNormal.z);
        }
    }
}

// The meshes of level 0 with their layers, sub-meshes and skins, then every level's morph targets.
void PrintGeometry(Kinema::Actor& actor, bool full) {
    for (unsigned int i = 0; i < actor.GetNumNodes(); ++i) {
        Kinema::Node* node = actor.GetNode(i);
        if (!node->GetNumLODs()) continue;
        if (Kinema::Mesh* mesh = node->GetMesh(0).GetPointer()) PrintMesh(*mesh, i, false, full);
        if (Kinema::Mesh* mesh = node->GetCollisionMesh(0).GetPointer()) PrintMesh(*mesh, i, true, full);
    }
    for (unsigned int lod = 0; lod < actor.GetNumLODLevels(); ++lod) {
        const Kinema::PMorphSetup* setup = actor.GetMorphSetup(lod).GetPointer();
        for (unsigned int t = 0; setup && t < setup->GetNumMorphTargets(); ++t)
            if (setup->GetMorphTarget(t)->GetType() == 1)
                PrintMorphTarget(*static_cast<const Kinema::PMorphTargetStandard*>(setup->GetMorphTarget(t)), lod, full);
    }
}

void PrintEvents(const Kinema::MotionEventTable& table) {
    const Kinema::MotionEventManager* manager = Kinema::gKinema->GetMotionEventManager();
    for (unsigned int i = 0; i < table.GetNumEvents(); ++i) {
        const Kinema::MotionEvent& e = table.GetEvent(i);
        const unsigned int at = manager->FindEventTypeIndex(e.mEventTypeID);
        std::printf("event %g %g %u \"%s\" \"%s\"\n", Num(e.mStartTime), Num(e.mEndTime), e.mEventTypeID,
                    at == Kinema::MotionEventManager::kNone ? "" : manager->GetEventTypeString(at),
                    table.GetParameter(e.mParameterIndex));
    }
}

void PrintMorph(const Kinema::PMorphMotion& motion, bool full) {
    std::printf("morphmotion fps %g maxtime %g submotions %u\n", Num(motion.GetFPS()), Num(motion.GetMaxTime()),
                motion.GetNumSubMotions());
    const Kinema::IDGenerator* ids = Kinema::gKinema->GetIDGenerator();
    for (unsigned int i = 0; i < motion.GetNumSubMotions(); ++i) {
        const Kinema::PMorphSubMotion* sub = motion.GetSubMotion(i);
        const Kinema::CompressedFloatKeyTrack& track = sub->GetKeyTrack();
        std::printf("morphsub \"%s\" keys %u pose %g phonemes %u\n", ids->GetName(sub->GetID()).AsChar(),
                    track.GetNumKeys(), Num(sub->GetPoseWeight()), sub->GetPhonemeSets());
        for (unsigned short k = 0; full && k < track.GetNumKeys(); ++k)
            std::printf("weightkey %g %u\n", Num(track.GetKey(k).GetTime()), track.GetKey(k).GetStorageValue().value);
    }
}

// One file's dump; 0 when it loaded complete.
int DumpFile(const char* path, bool full) {
    std::vector<uint8_t> bytes;
    if (!ReadToolFileOrSay("anim dump", path, bytes)) return 1;
    animfile::EFileKind kind;
    if (!animfile::KindOfFile(bytes, path, kind)) {
        std::fprintf(stderr, "fctool anim dump: %s is neither an actor, a motion nor a morph file (.xac, .xsm, .xpm)\n",
                     path);
        return 1;
    }
    PrintHeader(bytes, kind);
    std::fflush(stdout);
    const animfile::AnimLoad load(bytes, kind);
    if (load.actor) {
        PrintActor(*load.actor);
        PrintGeometry(*load.actor, full);
        PrintActorDetails(*load.actor);
    }
    if (load.motion) {
        PrintMotion(*load.motion, full);
        PrintEvents(load.motion->GetEventTable());
    }
    if (load.morph) {
        PrintMorph(*load.morph, full);
        PrintEvents(load.morph->GetEventTable());
    }
    std::printf("result %s\n", load.ResultText().c_str());
    return load.complete() ? 0 : 1;
}

// Several files are dumped one after the other, each after a line "file PATH"; the status is 1
// when any of them did not load complete.
int RunDump(int argc, char** argv) {
    std::vector<const char*> paths;
    bool full = false, identity = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--full"))
            full = true;
        else if (!std::strcmp(argv[i], "--identity"))
            identity = true;
        else if (argv[i][0] != '-')
            paths.push_back(argv[i]);
        else
            return Usage();
    }
    if (paths.empty()) return Usage();
    for (const char* path : paths)
        if (!CheckToolFileOrSay("anim dump", path)) return kToolFileRefused;
    animfile::ImportScope scope(identity, ToStderr);
    if (!scope.IsStarted()) {
        std::fprintf(stderr, "fctool anim dump: the animation library cannot be started\n");
        return 1;
    }
    animfile::RegisterGameEventTypes();
    int status = 0;
    for (const char* path : paths) {
        if (paths.size() > 1) std::printf("file %s\n", path);
        status |= DumpFile(path, full);
    }
    return status;
}

}  // namespace

FCTOOL_ANIM_COMMAND(dump, "dump", "FILE... [--full] [--identity]   animation files as the game's importer reads them", RunDump);

}  // namespace cmd_anim_dump
