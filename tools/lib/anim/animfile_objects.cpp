// Library objects written as the chunks of this writer: an actor's materials of a level, its
// information, node groups, limits, motion sources, attachments and levels of detail; motion
// event tables and morph motions.
#include "tools/lib/anim/animfile_objects.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "animation/library/actor.h"
#include "animation/library/idgenerator.h"
#include "animation/library/kinema.h"
#include "animation/library/material.h"
#include "animation/library/motionevent.h"
#include "animation/library/node.h"
#include "animation/library/nodeattribute.h"
#include "animation/library/nodegroup.h"
#include "animation/library/pmorphmotion.h"

namespace animfile {

namespace {

// Gives the name the library's ID generator holds for an ID. The result is empty when the library
// or its generator is not there, and for an ID at or past GetNumIDs. The range check has to stay
// in front of GetName, since callers pass in whatever ID a library object carries.
std::string IDName(unsigned int id) {
    Kinema::IDGenerator* ids = Kinema::gKinema ? Kinema::gKinema->GetIDGenerator() : nullptr;
    return ids && id < ids->GetNumIDs() ? ids->GetName(id).AsChar() : "";
}

// `number` is the material's index within its level. It is copied into every layer record, so a
// layer names the material it belongs to. Layers keep their order.
StdMaterialRecord StandardRecord(const Kinema::StandardMaterial& m, uint16_t number) {
    StdMaterialRecord r;
    r.name = m.GetName();
    r.ambient = m.mAmbient;
    r.diffuse = m.mDiffuse;
    r.specular = m.mSpecular;
    r.emissive = m.mEmissive;
    r.shine = m.mShine;
    r.shineStrength = m.mShineStrength;
    r.opacity = m.mOpacity;
    r.ior = m.mIOR;
    r.doubleSided = m.mDoubleSided;
    r.wireframe = m.mWireFrame;
    for (unsigned int i = 0; i < m.GetNumLayers(); ++i) {
        const Kinema::StandardMaterialLayer& layer = m.GetLayer(i);
        LayerRecord l;
        l.amount = layer.mAmount;
        l.uOffset = layer.mUOffset;
        l.vOffset = layer.mVOffset;
        l.uTiling = layer.mUTiling;
        l.vTiling = layer.mVTiling;
        l.rotation = layer.mRotationRadians;
        l.material = number;
        l.mapType = static_cast<uint8_t>(layer.mMapType);
        l.extra = layer.mExtra;
        l.texture = layer.GetFileName();
        r.layers.push_back(l);
    }
    return r;
}

// Appends one record per parameter, in the library's order, with the ID resolved to a name. The
// braces fill Record by position, so its first two members must stay the name and the value, in
// that order.
template <typename T, typename Record>
void Params(const KCore::Array<Kinema::FXMaterial::Parameter<T>>& in, std::vector<Record>& out) {
    for (unsigned int i = 0; i < in.GetLength(); ++i) out.push_back({IDName(in[i].mNameID), in[i].mValue});
}

FXMaterialRecord FXRecord(const Kinema::FXMaterial& m) {
    FXMaterialRecord r;
    r.name = m.GetName();
    // 0xFFFFFFFF marks an ID that was never set; the record then keeps its default text for the
    // effect file or technique.
    if (m.GetEffectFileID() != 0xFFFFFFFFu) r.effectFile = IDName(m.GetEffectFileID());
    if (m.GetShaderTechniqueID() != 0xFFFFFFFFu) r.technique = IDName(m.GetShaderTechniqueID());
    Params(m.mIntParams, r.ints);
    Params(m.mFloatParams, r.floats);
    Params(m.mColorParams, r.colors);
    Params(m.mBoolParams, r.bools);
    Params(m.mVector3Params, r.vectors);
    // String parameters cannot go through Params: their value has to be turned into plain
    // characters with AsChar first.
    for (unsigned int i = 0; i < m.mStringParams.GetLength(); ++i)
        r.bitmaps.push_back({IDName(m.mStringParams[i].mNameID), m.mStringParams[i].mValue.AsChar()});
    return r;
}

}  // namespace

// Declared here because WriteActorLevelChunks calls it before its definition and the header does
// not offer it.
void WriteMaterialChunks(Writer& writer, Kinema::Actor& actor, unsigned int level);

// The materials come ahead of the meshes whose sub-meshes refer to them by index. The geometry is
// written as level 0 whichever library level it is taken from, because each lower level becomes a
// file of its own.
void WriteActorLevelChunks(Writer& writer, Kinema::Actor& actor, unsigned int level, bool geometry) {
    WriteMaterialChunks(writer, actor, level);
    if (geometry) WriteActorGeometryChunks(writer, actor, level, 0);
}

void WriteMaterialChunks(Writer& writer, Kinema::Actor& actor, unsigned int level) {
    const unsigned int count = actor.GetNumMaterials(level);
    if (!count) return;
    unsigned int standard = 0;
    // A first pass counts the standard materials, since the information chunk with the totals
    // precedes the materials. With 5 materials of which 3 are standard it gets 5, 3 and 2.
    for (unsigned int i = 0; i < count; ++i)
        standard += actor.GetMaterial(level, i)->GetType() == Kinema::MATERIAL_STANDARD;
    writer.MaterialInfoChunk(count, standard, count - standard);
    for (unsigned int i = 0; i < count; ++i) {
        Kinema::Material* material = actor.GetMaterial(level, i).GetPointer();
        // Whatever is not a standard material is cast to an effect material, so a third material
        // type in the library would need its own branch here and its own count above. The chunks
        // follow the level's material order, which sub-mesh material indices depend on.
        if (material->GetType() == Kinema::MATERIAL_STANDARD)
            writer.StdMaterialChunk(2, StandardRecord(*static_cast<Kinema::StandardMaterial*>(material),
                                                      static_cast<uint16_t>(i)),
                                    i);
        else
            writer.FXMaterialChunk(2, FXRecord(*static_cast<Kinema::FXMaterial*>(material)));
    }
}

// Writes the information first, then groups, limits, motion sources and attachments. Limits go out
// during the walk over the nodes, while attachment marks are gathered on that walk and written as
// one chunk after it.
void WriteActorDetailChunks(Writer& writer, Kinema::Actor& actor) {
    const unsigned int numNodes = actor.GetNumNodes();
    ActorInfoRecord info;
    info.repositioningMask = actor.GetRepositioningMask();
    info.repositioningNode = actor.GetRepositioningNodeIndex();
    info.retargetRootOffset = actor.GetRetargetRootOffset();
    info.name = actor.GetName();
    info.originalFileName = info.name + ".xac";
    writer.ActorInfoChunk(2, info);

    std::vector<NodeGroupRecord> groups;
    for (unsigned short g = 0; g < actor.GetNumNodeGroups(); ++g) {
        const Kinema::NodeGroup* group = actor.GetNodeGroup(g);
        // The record stores the opposite of the library's flag: true means the group starts out
        // disabled.
        NodeGroupRecord r{group->GetName(), !group->IsEnabledOnDefault(), {}};
        for (unsigned short k = 0; k < group->GetNumNodes(); ++k) r.nodes.push_back(group->GetNode(k));
        groups.push_back(r);
    }
    if (!groups.empty()) writer.NodeGroupsChunk(groups, numNodes);

    std::vector<uint16_t> attachments;
    for (unsigned int i = 0; i < numNodes; ++i) {
        const Kinema::Node* node = actor.GetNode(i);
        // A node counts as an attachment here when it carries the no-mirror flag. Its index is
        // narrowed to 16 bits, so the indices hold only for actors of at most 65536 nodes.
        if (node->GetFlags() & Kinema::Node::FLAG_NOMIRROR) attachments.push_back(static_cast<uint16_t>(i));
        for (unsigned int a = 0; a < node->GetNumAttributes(); ++a) {
            // The type ID has to match before the cast below, because a node can carry attributes
            // of other types. A node with two limit attributes gives two chunks with the same node
            // index.
            if (node->GetAttribute(a)->GetType() != Kinema::NodeLimitAttribute::TYPE_ID) continue;
            const auto* limit = static_cast<const Kinema::NodeLimitAttribute*>(node->GetAttribute(a));
            LimitRecord r;
            r.translationMin = limit->mTranslationMin;
            r.translationMax = limit->mTranslationMax;
            r.rotationMin = limit->mRotationMin;
            r.rotationMax = limit->mRotationMax;
            r.scaleMin = limit->mScaleMin;
            r.scaleMax = limit->mScaleMax;
            r.flags = limit->mFlags;
            r.node = i;
            writer.LimitChunk(r, numNodes);
        }
    }
    // A null array means the actor has no motion sources. Otherwise the array is read as one entry
    // per node, so its length must equal the node count.
    if (const unsigned short* sources = actor.GetNodeMotionSources())
        writer.MotionSourcesChunk(std::vector<uint16_t>(sources, sources + numNodes));
    if (!attachments.empty()) writer.AttachmentNodesChunk(attachments, numNodes);
}

// Builds a complete file with its own header and skeleton. The node list is the whole actor's,
// whatever the level, so node indices in the level's meshes and skins mean the same as in the
// outer file.
AnimFile WriteActorLevelFile(Kinema::Actor& actor, unsigned int level, KCore::Endian::EEndianType endian,
                             bool geometry) {
    Writer writer(FILE_ACTOR, endian, AXES_GAME, static_cast<uint8_t>(actor.GetMultiplicationOrder()));
    writer.NodesChunk(NodeRecords(actor));
    WriteActorLevelChunks(writer, actor, level, geometry);
    return writer.TakeFile();
}

// Starts at 1 because level 0 is written directly into the outer file; an actor with one level
// adds nothing. Each embedded file takes the outer file's byte order.
void WriteLODChunks(Writer& writer, Kinema::Actor& actor, bool geometry) {
    for (unsigned int level = 1; level < actor.GetNumLODLevels(); ++level)
        writer.MeshLODChunk(level, WriteActorLevelFile(actor, level, writer.GetFile().endian, geometry).bytes);
}

// Turns event type IDs into indices into a list of type names, built in order of first use. Events
// of types A, B, A give the types A, B and the indices 0, 1, 0. Parameters are copied unchanged,
// so each event's parameter index stays valid.
EventTableRecord EventTableRecords(const Kinema::MotionEventTable& table) {
    EventTableRecord r;
    Kinema::MotionEventManager* manager = Kinema::gKinema ? Kinema::gKinema->GetMotionEventManager() : nullptr;
    for (unsigned int i = 0; i < table.GetNumParameters(); ++i) r.params.push_back(table.GetParameter(i));
    for (unsigned int i = 0; i < table.GetNumEvents(); ++i) {
        const Kinema::MotionEvent& event = table.GetEvent(i);
        // Without a manager the index is set to the not-found value, so the next line never
        // touches the null pointer. Events whose type is not found all share one entry with an
        // empty name.
        const unsigned int at = manager ? manager->FindEventTypeIndex(event.mEventTypeID) : 0xFFFFFFFFu;
        const std::string type = at != 0xFFFFFFFFu ? manager->GetEventTypeString(at) : "";
        size_t t = 0;
        while (t < r.types.size() && r.types[t] != type) ++t;
        if (t == r.types.size()) r.types.push_back(type);
        r.events.push_back({event.mStartTime, event.mEndTime, static_cast<uint32_t>(t), event.mParameterIndex});
    }
    return r;
}

// Keys carry the track's 16-bit storage value instead of the expanded weight, so writing a motion
// loses nothing to a second rounding.
std::vector<MorphSubMotionRecord> MorphSubMotionRecords(const Kinema::PMorphMotion& motion) {
    std::vector<MorphSubMotionRecord> records;
    for (unsigned int i = 0; i < motion.GetNumSubMotions(); ++i) {
        const Kinema::PMorphSubMotion* sub = motion.GetSubMotion(i);
        MorphSubMotionRecord r;
        r.name = IDName(sub->GetID());
        r.poseWeight = sub->GetPoseWeight();
        r.phonemeSets = sub->GetPhonemeSets();
        const Kinema::CompressedFloatKeyTrack& track = sub->GetKeyTrack();
        for (unsigned short k = 0; k < track.GetNumKeys(); ++k)
            r.keys.push_back({track.GetKey(k).GetTime(), track.GetKey(k).GetStorageValue().value});
        records.push_back(r);
    }
    return records;
}

AnimFile WritePMorphMotionFile(const Kinema::PMorphMotion& motion, KCore::Endian::EEndianType endian,
                               const std::string& name) {
    Writer writer(FILE_MORPH, endian);
    MotionInfoRecord info;
    // Adding a half before the cast rounds to the nearest whole rate: 29.97 becomes 30, where the
    // cast alone would give 29.
    info.fps = static_cast<uint32_t>(motion.GetFPS() + 0.5f);
    info.originalFileName = name + ".xpm";
    info.motionName = name;
    writer.MorphInfoChunk(info);
    writer.MorphSubMotionsChunk(MorphSubMotionRecords(motion));
    if (motion.GetEventTable().GetNumEvents())
        writer.EventTableChunk(2, EventTableRecords(motion.GetEventTable()));
    return writer.TakeFile();
}


AnimFile WriteLipSyncFile(KCore::Endian::EEndianType endian, float seconds) {
    // Per target: its phoneme sets, the share of the motion it covers and its syllables' phase.
    struct Target {
        const char* name;
        uint32_t phonemes;
        float share, phase;
    };
    const Target targets[] = {{"mesh_morph_aa", 0x4, 1.0f, 0.0f},
                              {"mesh_morph_mbp", 0x2, 0.8f, 0.5f},
                              {"mesh_morph_jaw", 0, 0.6f, 0.25f}};
    const float syllable = 0.25f;  // seconds from one open mouth to the next
    std::vector<MorphSubMotionRecord> subs;
    for (const Target& t : targets) {
        MorphSubMotionRecord sub;
        sub.name = t.name;
        sub.phonemeSets = t.phonemes;
        sub.maxWeight = 0.5f;
        // The share shortens the track, rounded to whole frames. For 2 seconds the three targets
        // get 60, 48 and 36 frames, ending at 2.0, 1.6 and 1.2 s. The loop below includes the last
        // frame, so a track has one key more than it has frames.
        const unsigned int frames = static_cast<unsigned int>(seconds * t.share * 30.0f + 0.5f);
        for (unsigned int f = 0; f <= frames; ++f) {
            const float time = f / 30.0f;
            // A raised cosine that stays within [0, 1], so the cast to 16 bits cannot overflow. At
            // time 0 the phases 0, 0.5 and 0.25 give 0, 1 and 0.5: the "mbp" shape is fully on
            // while "aa" is off. The stored 65535 stands for the record's maxWeight of 0.5.
            const float open = 0.5f - 0.5f * std::cos(6.2831853f * (time / syllable + t.phase));
            sub.keys.push_back({time, static_cast<uint16_t>(open * 65535.0f)});
        }
        subs.push_back(sub);
    }
    Writer writer(FILE_MORPH, endian);
    MotionInfoRecord info;
    info.fps = 30;
    info.motionName = "lipsync";
    writer.MorphInfoChunk(info);
    writer.MorphSubMotionsChunk(subs);
    return writer.TakeFile();
}

AnimFile WriteSpeechLipSyncFile(KCore::Endian::EEndianType endian, const std::string& line) {
    uint32_t hash = 2166136261u;  // FNV-1a of the name
    // The cast to an unsigned byte keeps characters above 127 from being sign-extended, which
    // would make the hash depend on the platform's char type.
    for (char c : line) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    // The remainder 0 to 18 gives 1.2 to 3.0 s. The syllable length uses higher bits of the hash,
    // so that the two vary separately.
    const float seconds = 1.2f + static_cast<float>(hash % 19u) * 0.1f;
    const float syllable = 0.16f + static_cast<float>((hash >> 8) % 7u) * 0.02f;
    struct Shape {
        const char* name;
        uint32_t phonemes;
    };
    const Shape shapes[] = {{"mesh_morph_aa", 0x4},   {"mesh_morph_ee", 0x48}, {"mesh_morph_oo", 0x490},
                            {"mesh_morph_mbp", 0x2},  {"mesh_morph_fv", 0x100}, {"mesh_morph_th", 0xa20},
                            {"mesh_morph_jaw", 0},    {"mesh_morph_rest", 0x1}};
    // Positions in `shapes`. shapeOf returns positions in the same table, and `vowel` below relies
    // on the three vowel shapes being the first three, so reordering the table means changing all
    // of these.
    constexpr size_t kJaw = 6, kRest = 7;
    auto shapeOf = [](char c) -> size_t {
        switch (std::tolower(static_cast<unsigned char>(c))) {
            case 'a': return 0;
            case 'e': case 'i': case 'y': return 1;
            case 'o': case 'u': case 'w': return 2;
            case 'm': case 'b': case 'p': return 3;
            case 'f': case 'v': return 4;
            default: return 5;
        }
    };
    std::vector<MorphSubMotionRecord> subs(8);
    for (size_t s = 0; s < subs.size(); ++s) {
        subs[s].name = shapes[s].name;
        subs[s].phonemeSets = shapes[s].phonemes;
        subs[s].maxWeight = 0.8f;
    }
    // Stores a weight as a fraction of maxWeight, so the 0.8 here must equal the one set above. A
    // weight of 0.5 becomes 0.625 of the range, 40959. The clamp keeps a rounding excess at the
    // peak from wrapping around in 16 bits.
    auto key = [&](size_t s, float time, float weight) {
        subs[s].keys.push_back({time, static_cast<uint16_t>(std::min(1.0f, weight / 0.8f) * 65535.0f)});
    };
    // One syllable fewer than fit leaves time for the closing rest. With 1.2 s and syllables of
    // 0.28 s, 4 fit and 3 are spoken, ending at 0.84 s. The quotient is at least 4 for the lengths
    // chosen above, so the subtraction cannot wrap.
    const unsigned int count = std::max(1u, static_cast<unsigned int>(seconds / syllable) - 1);
    size_t letter = 0;
    for (unsigned int k = 0; k < count; ++k) {
        const float start = k * syllable, middle = start + syllable * 0.5f;
        // The letters are taken in turn and start over when the name is shorter than the syllable
        // count. An empty name uses 'a' throughout, which also avoids a remainder by zero.
        const char c = line.empty() ? 'a' : line[letter++ % line.size()];
        const size_t open = shapeOf(c);
        // One bit of the hash per syllable picks a peak of 0.5 or 0.8, so syllables differ in
        // strength but repeat for the same name.
        const float peak = 0.5f + 0.3f * static_cast<float>((hash >> (k % 24)) & 1u);
        for (size_t s = 0; s < kRest; ++s) {
            // Only the first syllable writes its start: each later one starts at the time of the
            // previous end key. With syllables of 0.2 s the keys fall at 0, 0.1, 0.2, 0.3, 0.4 and
            // so on, with no time twice.
            if (k == 0) key(s, 0.0f, 0.0f);
            const bool vowel = open <= 2;
            // Shapes other than the syllable's own get a zero key too, so every track has the same
            // key times. The jaw follows vowels at 0.6 of the peak, 0.3 or 0.48.
            const float weight = s == open ? peak : s == kJaw && vowel ? peak * 0.6f : 0.0f;
            key(s, middle, weight);
            key(s, start + syllable, 0.0f);
        }
    }
    // The mouth rests closed to the end.
    const float spoken = count * syllable;
    key(kRest, 0.0f, 0.0f);
    // This second zero key holds the rest shape off while syllables run; without it the weight
    // would climb slowly from time 0. It then rises to 0.5 within 0.1 s.
    key(kRest, spoken, 0.0f);
    key(kRest, std::min(seconds, spoken + 0.1f), 0.5f);
    // Brings all tracks to the same end. The rest shape holds its 0.5 and the others stay at 0.
    // The comparison avoids a second key at the end time.
    for (size_t s = 0; s < subs.size(); ++s)
        if (subs[s].keys.back().time < seconds) key(s, seconds, s == kRest ? 0.5f : 0.0f);
    Writer writer(FILE_MORPH, endian);
    MotionInfoRecord info;
    info.fps = 30;
    info.motionName = line;
    writer.MorphInfoChunk(info);
    writer.MorphSubMotionsChunk(subs);
    return writer.TakeFile();
}

}  // namespace animfile
