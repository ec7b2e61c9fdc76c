// The morph-target chunks of actor files: one target (ID 9, version 1) or several for one level
// of detail (ID 12, version 1: u32 target count M, u32 level, then M target records, all added to
// that level's morph setup).
//
// Target record: weight range minimum and maximum (f32), level of detail, deform data count D,
// transformation count R, phoneme sets (u32), the name; then D deform data records, then R
// transformations.
// Deform data record: node index (u32), the position deltas' range minimum and maximum (f32),
//   vertex count N (u32); then N position deltas (3 x u16 over the range), N normal deltas and N
//   tangent deltas (3 x u8 over [-1, 1]) and N vertex numbers (u32).
// Transformation, 60 bytes: node index (u32), rotation and scale rotation (x y z w), position
//   and scale deltas (x y z).
//
// Every delta is decoded, passed through the library's axis conversion and encoded again; with a
// converting system the position range is made anew from the converted deltas longer than
// KCore::Math::epsilon (smallest and largest component; a span below 1 widened to -1 or 1 on the
// side that lies inside), and when none is that long the file's range stays. A deform data for a
// node without a mesh at the record's level is passed over. Each mesh deformed gets a morph
// deformer first in the deformer stack of the record's level (made when missing), with a pass
// per deform data.
//
// What ends the load: a level of detail the actor does not have, counts that cannot fit the
// bytes left, a node that is not the actor's, a vertex number beyond its mesh. A deform data or
// transformation joins its target only once read whole.
#pragma once

#include "animation/core/vector.h"
#include "animation/import/chunkprocessor.h"

namespace Kinema {

class ChunkProcessorXACProgMorphTarget : public ChunkProcessor {
public:
    ChunkProcessorXACProgMorphTarget() : ChunkProcessor(9, 1, KIND_ACTOR) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

class ChunkProcessorXACProgMorphTargets : public ChunkProcessor {
public:
    ChunkProcessorXACProgMorphTargets() : ChunkProcessor(12, 1, KIND_ACTOR) {}
    KINEMA_CHUNK_PROCESS_DECL;
};

// The file's compressed vectors. Decoding: minimum + s x ((maximum - minimum) x k), k the
// single-precision 1/65535 or 1/255. Encoding: (v - minimum) x (M / (maximum - minimum)) cut
// toward zero and held in [0, M] (M 65535 or 255); a range without width (or reversed) counts as
// one of width 1 from the minimum.
KCore::TVector3<float> DecodeMorphVector16(const unsigned short* s, float minimum, float maximum);
KCore::TVector3<float> DecodeMorphVector8(const unsigned char* s, float minimum, float maximum);
void EncodeMorphVector16(const KCore::TVector3<float>& v, float minimum, float maximum, unsigned short* out);
void EncodeMorphVector8(const KCore::TVector3<float>& v, float minimum, float maximum, unsigned char* out);

}  // namespace Kinema
