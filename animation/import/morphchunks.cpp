/*
 * Reads morph targets from actor files, one per chunk or a counted group for one level, and links
 * them to the actor's morph setups and mesh deformers. Each target is a record and a name, then
 * its deform data, then its transformations. Deltas arrive as small integers over a range; they
 * are decoded, converted to the engine's coordinate system and encoded again. Each kept block of
 * deform data becomes a deform pass on its node's mesh, so a node without a mesh at that level by
 * then has its deltas skipped. A target joins its setup before its contents are read.
 */
#include "animation/import/morphchunks.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "animation/core/coordsys.h"
#include "animation/core/kmath.h"
#include "animation/core/system.h"
#include "animation/library/actor.h"
#include "animation/library/mesh.h"
#include "animation/library/meshdeformer.h"
#include "animation/library/node.h"
#include "animation/library/pmorphdeformer.h"
#include "animation/library/pmorphsetup.h"
#include "animation/library/pmorphtarget.h"

namespace Kinema {

namespace {

typedef KCore::TVector3<float> Vec3;
typedef PMorphTargetStandard::DeformData DeformData;

constexpr unsigned int kRecordSize = 24;
constexpr unsigned int kDeformSize = 16;
constexpr unsigned int kDeltaSize = 16;  // 6 + 3 + 3 + 4 bytes a vertex
constexpr unsigned int kTransformSize = 60;

const KCore::CoordinateSystem* System() { return KCore::gKCore ? KCore::gKCore->GetCoordinateSystem() : nullptr; }

bool Converts() { return System() && !System()->IsIdentityConversion(); }

Vec3 Converted(Vec3 v) {
    ChunkProcessor::ConvertVector3(&v);
    return v;
}

// Maps [minimum, maximum] to the integers 0 to `top`, dropping the fraction. Over [-1, 1] with top
// 255, v = 0 gives 1 * 127.5 = 127.5, stored as 127. Values outside the range end at 0 or `top`,
// because casting a float the integer type can't hold is undefined.
template <typename S>
S Encode(float v, float minimum, float maximum, float top) {
    float width = maximum - minimum;
    // An empty range would divide by zero and a reversed one would flip the scale; NaN lands here
    // too.
    if (!(width > 0.0f)) width = 1.0f;
    const float s = std::trunc((v - minimum) * (top / width));
    if (!(s > 0.0f)) return 0;  // also NaN
    return s >= top ? static_cast<S>(top) : static_cast<S>(s);
}

// The range of the position deltas once converted (see the header); the file's range when the
// system converts nothing or no delta is long enough to count.
void ConvertedRange(const unsigned short* deltas, unsigned int n, float& minimum, float& maximum) {
    if (!Converts()) return;
    // The converted values need their own range. If z is negated, a delta (1, 2, 3) from a file
    // range [0, 3] becomes (1, 2, -3), and -3 would be clamped to 0. The new range runs from -3 to
    // 2.
    float low = FLT_MAX, high = FLT_MIN;
    bool any = false;
    for (unsigned int k = 0; k < n; ++k) {
        // Decodes with the file's range, so `minimum` and `maximum` must keep their values until
        // the loop is over.
        const Vec3 v = Converted(DecodeMorphVector16(deltas + 3 * k, minimum, maximum));
        if (!(v.Length() > KCore::Math::epsilon)) continue;
        any = true;
        low = KCore::Min(low, KCore::Min3(v.x, v.y, v.z));
        high = KCore::Max(high, KCore::Max3(v.x, v.y, v.z));
    }
    if (!any) return;
    // A range narrower than 1 is widened to -1 below zero and 1 above it: -0.2 to 0.3 becomes -1
    // to 1, while -3 to 2 stays.
    if (high - low < 1.0f) {
        if (low > -1.0f && low < 0.0f) low = -1.0f;
        if (high > 0.0f && high < 1.0f) high = 1.0f;
    }
    minimum = low;
    maximum = high;
}

// Normal or tangent deltas: decoded over [-1, 1], converted, encoded again.
bool ReadUnitDeltas(ChunkReader& reader, DeformData& data, bool normals) {
    const unsigned int n = data.mNumVerts;
    KCore::Array<unsigned char> bytes(205);
    if (!bytes.Resize(n * 3)) return reader.Fail("out of memory for %u deltas", n);
    if (n && !reader.Read(bytes.GetPtr(), n * 3, normals ? "the normal deltas" : "the tangent deltas")) return false;
    for (unsigned int k = 0; k < n; ++k) {
        auto& out = normals ? data.mDeltas[k].mNormal : data.mDeltas[k].mTangent;
        unsigned char s[3];
        // Unlike positions, these deltas keep the fixed range [-1, 1], so no new range is worked
        // out after the conversion. Single bytes have no byte order to convert either.
        EncodeMorphVector8(Converted(DecodeMorphVector8(bytes.GetPtr() + 3 * k, -1.0f, 1.0f)), -1.0f, 1.0f, s);
        out.x = s[0];
        out.y = s[1];
        out.z = s[2];
    }
    return true;
}

// The file holds four runs one after another, not one record per vertex: positions, normals,
// tangents, vertex numbers. The passes over mDeltas follow that order.
bool ReadDeltas(ChunkReader& reader, DeformData& data, const Mesh& mesh) {
    const unsigned int n = data.mNumVerts;
    KCore::Array<unsigned short> positions(205);
    if (!positions.Resize(n * 3 + 1)) return reader.Fail("out of memory for %u deltas", n);
    if (n && !reader.Read(reinterpret_cast<unsigned char*>(positions.GetPtr()), n * 6, "the position deltas"))
        return false;
    KCore::Endian::ConvertUnsignedInt16(positions.GetPtr(), reader.GetEndian(), n * 3);
    // Copied first, because ConvertedRange overwrites the range in `data`. Decoding needs the
    // file's range, encoding the new one.
    const float fileMin = data.mMinValue, fileMax = data.mMaxValue;
    ConvertedRange(positions.GetPtr(), n, data.mMinValue, data.mMaxValue);
    for (unsigned int k = 0; k < n; ++k) {
        unsigned short s[3];
        EncodeMorphVector16(Converted(DecodeMorphVector16(positions.GetPtr() + 3 * k, fileMin, fileMax)),
                            data.mMinValue, data.mMaxValue, s);
        data.mDeltas[k].mPosition.x = s[0];
        data.mDeltas[k].mPosition.y = s[1];
        data.mDeltas[k].mPosition.z = s[2];
    }
    if (!ReadUnitDeltas(reader, data, true) || !ReadUnitDeltas(reader, data, false)) return false;
    for (unsigned int k = 0; k < n; ++k) {
        uint32_t vertex = 0;
        if (!reader.ReadU32(vertex, "a vertex number")) return false;
        if (vertex >= mesh.GetNumVertices())
            return reader.Fail("delta %u moves vertex %u, the mesh has %u", k, vertex, mesh.GetNumVertices());
        data.mDeltas[k].mVertexNr = vertex;
    }
    return true;
}

// The morph deformer first in the stack of the mesh's level, made (with room for `passes`) when
// missing.
PMorphMeshDeformer* MorphDeformer(Node* node, unsigned int lod, Mesh* mesh, unsigned int passes) {
    KCore::Pointer<MeshDeformerStack>& stack = node->GetMeshDeformerStack(lod);
    if (stack.IsNull()) stack = KCore::Pointer<MeshDeformerStack>(new MeshDeformerStack(mesh));
    if (stack.IsNull()) return nullptr;
    // Targets that move the same mesh share one deformer, each adding its pass. For a deformer
    // found here `passes` no longer matters.
    if (MeshDeformer* found = stack->FindDeformerByType(DEFORMER_PMORPH, 0))
        return static_cast<PMorphMeshDeformer*>(found);
    auto* deformer = new PMorphMeshDeformer(mesh);
    if (!deformer) return nullptr;
    if (passes) deformer->ReserveDeformPasses(passes);
    // At index 0, so morphing comes ahead of the deformers already in the stack.
    stack->InsertDeformer(0, deformer);
    return deformer;
}

bool ReadDeformData(ChunkReader& reader, Actor& actor, PMorphTargetStandard* target, unsigned int lod,
                    unsigned int passes) {
    unsigned char bytes[kDeformSize];
    if (!reader.Read(bytes, kDeformSize, "a deform data record")) return false;
    const FileRecord record(bytes, reader.GetEndian());
    const unsigned int nodeIndex = record.U32(0), n = record.U32(12);
    if (nodeIndex >= actor.GetNumNodes())
        return reader.Fail("deform data of node %u, the actor has %u", nodeIndex, actor.GetNumNodes());
    if (!reader.Fits(n, kDeltaSize, "morph delta")) return false;
    Node* node = actor.GetNode(nodeIndex);
    Mesh* mesh = lod < node->GetNumLODs() ? node->GetMesh(lod).GetPointer() : nullptr;
    // Not an error: without a mesh there is nothing to move. The deltas must still be passed over,
    // 1600 bytes for 100 of them, so that the next record is found.
    if (!mesh) return reader.Skip(static_cast<unsigned long long>(n) * kDeltaSize, "a deform data's deltas");

    // Owned here until AddDeformData takes it, so the failures in between free it.
    std::unique_ptr<DeformData> data(new DeformData(nodeIndex, n));
    if (!data || (n && !data->mDeltas)) return reader.Fail("out of memory for %u deltas", n);
    data->mMinValue = record.F32(4);
    data->mMaxValue = record.F32(8);
    if (!ReadDeltas(reader, *data, *mesh)) return false;
    PMorphMeshDeformer* deformer = MorphDeformer(node, lod, mesh, passes);
    if (!deformer) return reader.Fail("out of memory for a morph deformer");
    target->AddDeformData(data.release());
    // The pass names its data by position in the target, so the data must be added first; the
    // third block gets index 2.
    deformer->AddDeformPass(PMorphMeshDeformer::DeformPass(target, target->GetNumDeformDatas() - 1));
    return true;
}

bool ReadTransformation(ChunkReader& reader, const Actor& actor, PMorphTargetStandard* target) {
    unsigned char bytes[kTransformSize];
    if (!reader.Read(bytes, kTransformSize, "a transformation")) return false;
    const FileRecord record(bytes, reader.GetEndian());
    PMorphTargetStandard::Transformation t;
    t.mNodeIndex = record.U32(0);
    if (t.mNodeIndex >= actor.GetNumNodes())
        return reader.Fail("transformation of node %u, the actor has %u", t.mNodeIndex, actor.GetNumNodes());
    t.mRotation = record.Quat(4);
    t.mScaleRotation = record.Quat(20);
    t.mPosition = record.Vec3(36);
    t.mScale = record.Vec3(48);
    ChunkProcessor::ConvertVector3(&t.mPosition);
    ChunkProcessor::ConvertScale(&t.mScale);
    ChunkProcessor::ConvertQuaternion(&t.mRotation);
    ChunkProcessor::ConvertQuaternion(&t.mScaleRotation);
    target->AddTransformation(t);
    return true;
}

// The morph setup of a level, made when missing.
PMorphSetup* SetupOf(Actor& actor, unsigned int lod) {
    KCore::Pointer<PMorphSetup>& setup = actor.GetMorphSetup(lod);
    if (setup.IsNull()) actor.SetMorphSetup(lod, KCore::Pointer<PMorphSetup>(new PMorphSetup()));
    return actor.GetMorphSetup(lod).GetPointer();
}

// One target record into `setup` (null: the setup of the record's level). `passes`: the room a
// new morph deformer makes for passes (chunk 12's target count), 0 for none.
bool ReadTarget(ChunkReader& reader, Actor& actor, PMorphSetup* setup, bool reserveTransformations,
                unsigned int passes) {
    unsigned char bytes[kRecordSize];
    if (!reader.Read(bytes, kRecordSize, "a morph target record")) return false;
    const char* name = reader.ReadString("a morph target name");
    if (!name) return false;
    const FileRecord record(bytes, reader.GetEndian());
    const unsigned int lod = record.U32(8), numDeforms = record.U32(12), numTransforms = record.U32(16);
    if (lod >= actor.GetNumLODLevels())
        return reader.Fail("morph target \"%s\" is for level %u, the actor has %u", name, lod, actor.GetNumLODLevels());
    // The least these counts can take: 2 blocks of deform data and 1 transformation need 2 * 16 +
    // 60 = 92 bytes. Deltas come on top and are checked in ReadDeformData. 64 bits keep the
    // products from wrapping.
    const unsigned long long needed =
        static_cast<unsigned long long>(numDeforms) * kDeformSize + static_cast<unsigned long long>(numTransforms) * kTransformSize;
    if (needed > reader.Left())
        return reader.Fail("morph target \"%s\": %u deform datas and %u transformations need %llu bytes, %u are left",
                           name, numDeforms, numTransforms, needed, reader.Left());
    // A single target goes to the setup of its record's level. In a group the setup is that of the
    // chunk's level, while the record's level still picks the meshes in ReadDeformData.
    if (!setup) setup = SetupOf(actor, lod);
    auto* target = new PMorphTargetStandard(name);
    if (!setup || !target) {
        delete target;
        return reader.Fail("out of memory for morph target \"%s\"", name);
    }
    target->SetRangeMin(record.F32(0));
    target->SetRangeMax(record.F32(4));
    target->SetPhonemeSets(record.U32(20));
    // The setup takes the target here, so the failures below return without deleting it.
    setup->AddMorphTarget(target);
    target->ReserveDeformDatas(numDeforms);
    if (reserveTransformations) target->ReserveTransformations(numTransforms);
    for (unsigned int d = 0; d < numDeforms; ++d)
        if (!ReadDeformData(reader, actor, target, lod, passes)) return false;
    for (unsigned int t = 0; t < numTransforms; ++t)
        if (!ReadTransformation(reader, actor, target)) return false;
    return true;
}

}  // namespace

Vec3 DecodeMorphVector16(const unsigned short* s, float minimum, float maximum) {
    // The constant is about 1 / 65535, so 0 gives `minimum` and 65535 gives `maximum`, up to
    // rounding. Over [-2, 2] a step is about 0.00006.
    const float step = (maximum - minimum) * 0.000015259022f;
    return Vec3(minimum + s[0] * step, minimum + s[1] * step, minimum + s[2] * step);
}

Vec3 DecodeMorphVector8(const unsigned char* s, float minimum, float maximum) {
    // The same with about 1 / 255. Over [-1, 1] a zero, encoded as 127, comes back as about
    // -0.004.
    const float step = (maximum - minimum) * 0.0039215689f;
    return Vec3(minimum + s[0] * step, minimum + s[1] * step, minimum + s[2] * step);
}

void EncodeMorphVector16(const Vec3& v, float minimum, float maximum, unsigned short* out) {
    out[0] = Encode<unsigned short>(v.x, minimum, maximum, 65535.0f);
    out[1] = Encode<unsigned short>(v.y, minimum, maximum, 65535.0f);
    out[2] = Encode<unsigned short>(v.z, minimum, maximum, 65535.0f);
}

void EncodeMorphVector8(const Vec3& v, float minimum, float maximum, unsigned char* out) {
    out[0] = Encode<unsigned char>(v.x, minimum, maximum, 255.0f);
    out[1] = Encode<unsigned char>(v.y, minimum, maximum, 255.0f);
    out[2] = Encode<unsigned char>(v.z, minimum, maximum, 255.0f);
}

bool ChunkProcessorXACProgMorphTarget::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor,
                                               Motion*, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                               Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    return ReadTarget(reader, *actor, nullptr, false, 0);
}

bool ChunkProcessorXACProgMorphTargets::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor,
                                                Motion*, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                                Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    unsigned char bytes[8];
    if (!reader.Read(bytes, 8, "the morph targets header")) return false;
    const FileRecord record(bytes, endian);
    const unsigned int count = record.U32(0), lod = record.U32(4);
    if (lod >= actor->GetNumLODLevels())
        return reader.Fail("morph targets for level %u, the actor has %u", lod, actor->GetNumLODLevels());
    // Each target needs its 24-byte record and at least 4 bytes for the name. A count beyond that
    // ends the load before room is reserved for it.
    if (!reader.Fits(count, kRecordSize + 4, "morph target")) return false;
    PMorphSetup* setup = SetupOf(*actor, lod);
    if (!setup) return reader.Fail("out of memory for a morph setup");
    setup->ReserveMorphTargets(count);
    // `count` goes along as the room for passes in a new deformer, since each target may add a
    // pass to it.
    for (unsigned int i = 0; i < count; ++i)
        if (!ReadTarget(reader, *actor, setup, true, count)) return false;
    return true;
}

}  // namespace Kinema
