// Library objects as the writer's chunks (values as the library holds them): an actor's
// materials of a level, its details (information, node groups, limits, motion sources,
// attachment marks) and its lower levels of detail, each embedded as an actor file of its own;
// motion event tables (types by the names the motion event manager gives their IDs) and morph
// motions (weights as their stored 16-bit values over [0, 1]).
#pragma once

#include <string>
#include <vector>

#include "tools/lib/anim/animfile_writer.h"

namespace Kinema {
class Actor;
class Mesh;
class PMorphTargetStandard;
class MotionEventTable;
class PMorphMotion;
}  // namespace Kinema

namespace animfile {

// Material information and every material of the level (standard materials v2 with their
// layers, effect materials v2; none for a level without materials), then the level's geometry
// (WriteActorGeometryChunks, unless `geometry` is false) as the file's level 0.
void WriteActorLevelChunks(Writer& writer, Kinema::Actor& actor, unsigned int level, bool geometry = true);
// Every node's mesh and collision mesh of the level, the skin of each (version 3) and the level's
// morph targets (one chunk 12 for the file's level `fileLevel`).
void WriteActorGeometryChunks(Writer& writer, Kinema::Actor& actor, unsigned int level, uint32_t fileLevel);

// Library objects as records, in the writer's axes: a mesh with its layers' originals and
// sub-meshes, its skin (per original vertex), a standard morph target (deltas as stored,
// their components in the file's axes).
MeshRecord MeshRecordOf(Kinema::Mesh& mesh, uint32_t node, bool collision);
SkinRecord SkinRecordOf(Kinema::Mesh& mesh, uint32_t node, bool collision);
MorphTargetRecord MorphTargetRecordOf(const Kinema::PMorphTargetStandard& target, uint32_t lod, EAxes axes);
// Information v2, node groups, one limit chunk per limit attribute, motion sources and
// attachment nodes (each only when the actor has any).
void WriteActorDetailChunks(Writer& writer, Kinema::Actor& actor);
// The skeleton and the chunks of one level, as a mesh LOD chunk embeds it.
AnimFile WriteActorLevelFile(Kinema::Actor& actor, unsigned int level, KCore::Endian::EEndianType endian,
                             bool geometry = true);
// One mesh LOD chunk per level after the first.
void WriteLODChunks(Writer& writer, Kinema::Actor& actor, bool geometry = true);

EventTableRecord EventTableRecords(const Kinema::MotionEventTable& table);
std::vector<MorphSubMotionRecord> MorphSubMotionRecords(const Kinema::PMorphMotion& motion);
// Information, one sub-motions chunk and (when it has events) the event table v2.
AnimFile WritePMorphMotionFile(const Kinema::PMorphMotion& motion, KCore::Endian::EEndianType endian,
                               const std::string& name);


// A lip-sync morph motion for the coach's head as the demo disc plays it: a few syllables over
// the phoneme targets "mesh_morph_mbp" and "mesh_morph_aa" and the jaw ("mesh_morph_jaw"), whose
// tracks end at different times (the importer aligns them), weights over [0, 0.5], 30 frames per
// second, `seconds` long.
AnimFile WriteLipSyncFile(KCore::Endian::EEndianType endian, float seconds);
// The lip-sync of a speech line: syllables of 0.16 to 0.28 s over 1.2 to 3 s, both from the
// line's name (the same name gives the same file), each opening one mouth shape the name's letters
// choose in turn (vowels "mesh_morph_aa", "mesh_morph_ee" or "mesh_morph_oo", "m", "b", "p"
// "mesh_morph_mbp", "f", "v" "mesh_morph_fv", other letters "mesh_morph_th"), the jaw opening with
// the vowels and "mesh_morph_rest" closing the mouth at the end; each track a key at every
// syllable's start, middle and end, all ending at the line's length; weights up to 0.8.
AnimFile WriteSpeechLipSyncFile(KCore::Endian::EEndianType endian, const std::string& line);

}  // namespace animfile
