/*
 * Builds an actor's materials from chunk bodies. Each Process wraps the file in a ChunkReader,
 * reads fixed-size records into local buffers, decodes them through FileRecord in the file's byte
 * order and reads the strings stored beside them. Materials go into the actor's set 0, and layers
 * look up their target there by number, so a material must be added before its layers are read. A
 * failed read returns false, and nothing here takes back what was already added to the actor.
 */
#include "animation/import/materialchunks.h"

#include "animation/core/kstring.h"
#include "animation/core/log.h"
#include "animation/library/actor.h"
#include "animation/library/material.h"

namespace Kinema {

namespace {

typedef KCore::TRGBAColor<float> Color;

constexpr unsigned int kStdMaterialSize = 84;
constexpr unsigned int kLayerSize = 28;

// A colour of the record with alpha 1.0.
Color OpaqueColor(const FileRecord& record, unsigned int offset) {
    // Colours lie 16 bytes apart in the material record, but only the first 12 are used; the last
    // four are skipped in favour of the fixed alpha.
    return Color(record.F32(offset), record.F32(offset + 4), record.F32(offset + 8), 1.0f);
}

// A layer record and its texture file name, added to the standard material of its number when
// `add`; a number that names no standard material drops the layer.
bool ReadLayer(ChunkReader& reader, Actor* actor, bool withExtra, bool add) {
    unsigned char bytes[kLayerSize];
    if (!reader.Read(bytes, kLayerSize, "a layer record")) return false;
    const char* fileName = reader.ReadString("a layer's texture file name");
    // The name is read even when the layer is not wanted, because the reader must end up at the
    // next layer record. Only a failed read counts as an error here.
    if (!fileName || !add) return fileName != nullptr;
    const FileRecord record(bytes, reader.GetEndian());
    const unsigned int number = KCore::Endian::ReadUInt16(bytes + 24, reader.GetEndian());
    // The range test comes first, so GetMaterial is never called with a number outside the set:
    // with 3 materials, number 3 gives null.
    Material* target = number < actor->GetNumMaterials(0) ? actor->GetMaterial(0, number).GetPointer() : nullptr;
    if (!target || target->GetType() != MATERIAL_STANDARD) {
        KCore::LogWarning("ChunkProcessorXACStdMaterialLayer::Process: material %u of %u is not a standard material; "
                          "layer '%s' dropped",
                          number, actor->GetNumMaterials(0), fileName);
        // A dropped layer is still a success: its bytes have been consumed, so reading goes on
        // with whatever follows.
        return true;
    }
    StandardMaterialLayer layer(record.U8(26), fileName, record.F32(0));
    layer.mUOffset = record.F32(4);
    layer.mVOffset = record.F32(8);
    layer.mUTiling = record.F32(12);
    layer.mVTiling = record.F32(16);
    layer.mRotationRadians = record.F32(20);
    layer.mExtra = withExtra ? record.U8(27) : 0;
    static_cast<StandardMaterial*>(target)->AddLayer(layer);
    return true;
}

// The parameter kinds of effect materials in file order, with the least bytes each takes.
enum EParam { PARAM_INT, PARAM_FLOAT, PARAM_COLOR, PARAM_BOOL, PARAM_VECTOR3, PARAM_BITMAP, NUM_PARAMS };
// Each minimum is the value plus the 4-byte length of an empty name: a colour takes 16 + 4 = 20, a
// bool 1 + 4 = 5. A bitmap is two strings, hence 4 + 4 = 8.
constexpr unsigned int kParamMinSize[NUM_PARAMS] = {8, 8, 20, 5, 16, 8};
constexpr unsigned int kParamValueSize[NUM_PARAMS] = {4, 4, 16, 1, 12, 0};

bool ReadParameter(ChunkReader& reader, FXMaterial* material, EParam kind) {
    if (kind == PARAM_BITMAP) {
        const char* name = reader.ReadString("a bitmap parameter's name");
        if (!name) return false;
        // Copied before the second ReadString, so the name does not depend on the returned pointer
        // staying valid across that call.
        const KCore::String kept(name);
        const char* value = reader.ReadString("a bitmap parameter's value");
        if (!value) return false;
        material->AddStringParameter(kept.AsChar(), value);
        return true;
    }
    // Sized for the largest value, a colour of four floats. Bitmaps have returned by now, and for
    // the other kinds the value comes before the name.
    unsigned char bytes[16];
    if (!reader.Read(bytes, kParamValueSize[kind], "a parameter value")) return false;
    const char* name = reader.ReadString("a parameter name");
    if (!name) return false;
    const FileRecord value(bytes, reader.GetEndian());
    switch (kind) {
    case PARAM_INT: material->AddIntParameter(name, static_cast<int>(value.U32(0))); break;
    case PARAM_FLOAT: material->AddFloatParameter(name, value.F32(0)); break;
    case PARAM_COLOR:
        material->AddColorParameter(name, Color(value.F32(0), value.F32(4), value.F32(8), value.F32(12)));
        break;
    case PARAM_BOOL: material->AddBoolParameter(name, value.U8(0) != 0); break;
    case PARAM_VECTOR3: material->AddVector3Parameter(name, value.Vec3(0)); break;
    default: break;
    }
    return true;
}

}  // namespace

// Version 1 ends after the name; later versions take a layer count from the record's last byte and
// read that many layers. The material joins the actor before them, because ReadLayer finds its
// target through the actor and would otherwise drop a layer naming this material.
bool ChunkProcessorXACStdMaterialBase::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData,
                                               Actor* actor, Motion*, KCore::Endian::EEndianType endian,
                                               Importer::ActorSettings* actorSettings,
                                               Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    unsigned char bytes[kStdMaterialSize];
    if (!reader.Read(bytes, kStdMaterialSize, "the material record")) return false;
    const char* name = reader.ReadString("the material name");
    if (!name) return false;
    const FileRecord record(bytes, endian);
    StandardMaterial* material = new StandardMaterial(name);
    KCore::Pointer<Material> handle(material);
    if (handle.IsNull()) return reader.Fail("out of memory for material \"%s\"", name);
    material->mAmbient = OpaqueColor(record, 0);
    material->mDiffuse = OpaqueColor(record, 16);
    material->mSpecular = OpaqueColor(record, 32);
    material->mEmissive = OpaqueColor(record, 48);
    material->mShine = record.F32(64);
    material->mShineStrength = record.F32(68);
    material->mOpacity = record.F32(72);
    material->mIOR = record.F32(76);
    material->mDoubleSided = record.U8(80) != 0;
    material->mWireFrame = record.U8(81) != 0;
    actor->AddMaterial(0, handle);
    if (GetVersion() == 1) return true;

    const unsigned int numLayers = record.U8(83);
    const bool loadLayers = !actorSettings || actorSettings->mLoadStandardMaterialLayers;
    // A layer takes at least its 28-byte record and a 4-byte string length, so 3 layers need 96
    // bytes left before any is read.
    if (!reader.Fits(numLayers, kLayerSize + 4, "material layer")) return false;
    if (loadLayers) material->mLayers.Reserve(numLayers);
    // Excluded layers are still read, since a body read to less than its size would end the load
    // as partial.
    for (unsigned int i = 0; i < numLayers; ++i)
        if (!ReadLayer(reader, actor, true, loadLayers)) return false;
    return true;
}

// Reads one layer that stands in a chunk of its own. Its target must come from an earlier chunk,
// and only version 2 takes the extra byte from the record.
bool ChunkProcessorXACStdMaterialLayerBase::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData,
                                                    Actor* actor, Motion*, KCore::Endian::EEndianType endian,
                                                    Importer::ActorSettings*, Importer::SkeletalMotionSettings*,
                                                    Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    return ReadLayer(reader, actor, GetVersion() == 2, true);
}

bool ChunkProcessorXACFXMaterialBase::Process(KCore::File* file, KCore::Array<SharedData*>& sharedData, Actor* actor,
                                              Motion*, KCore::Endian::EEndianType endian, Importer::ActorSettings*,
                                              Importer::SkeletalMotionSettings*, Importer::PMorphMotionSettings*) {
    ChunkReader reader(file, sharedData, endian);
    const bool v2 = GetVersion() == 2;
    // The counts in file order: v1 has no bool and vector3 parameters.
    static const EParam kOrderV1[] = {PARAM_INT, PARAM_FLOAT, PARAM_COLOR, PARAM_BITMAP};
    static const EParam kOrderV2[] = {PARAM_INT, PARAM_FLOAT, PARAM_COLOR, PARAM_BOOL, PARAM_VECTOR3, PARAM_BITMAP};
    const EParam* order = v2 ? kOrderV2 : kOrderV1;
    const unsigned int numKinds = v2 ? 6 : 4;
    // Indexed by kind, not by file position. The zeros matter for version 1, whose missing bool
    // and vector3 counts then add nothing to the size check and read no parameters.
    uint32_t counts[NUM_PARAMS] = {0};
    for (unsigned int k = 0; k < numKinds; ++k)
        if (!reader.ReadU32(counts[order[k]], "the parameter counts")) return false;
    const char* name = reader.ReadString("the material name");
    if (!name) return false;
    const KCore::String materialName(name);
    const char* effect = reader.ReadString("the effect file name");
    if (!effect) return false;
    const KCore::String effectFile(effect);
    // Version 1 stores no technique; the non-null literal keeps the null test below meaning a
    // failed read only.
    const char* technique = v2 ? reader.ReadString("the shader technique") : "";
    if (!technique) return false;
    // Summed in 64 bits because a 32-bit product could wrap: 536870912 ints of 8 bytes make
    // 4294967296, which would become 0 and pass the check.
    unsigned long long needed = 0;
    for (unsigned int k = 0; k < NUM_PARAMS; ++k)
        needed += static_cast<unsigned long long>(counts[k]) * kParamMinSize[k];
    if (needed > reader.Left())
        return reader.Fail("the parameters of effect material \"%s\" need at least %llu bytes, %u are left",
                           materialName.AsChar(), needed, reader.Left());

    FXMaterial* material = new FXMaterial(materialName.AsChar());
    KCore::Pointer<Material> handle(material);
    if (handle.IsNull()) return reader.Fail("out of memory for material \"%s\"", materialName.AsChar());
    // Added before its parameters are read, so a damaged parameter leaves the actor with this
    // material and the parameters read up to that point.
    actor->AddMaterial(0, handle);
    material->SetEffectFile(effectFile.AsChar());
    if (v2) material->SetShaderTechnique(technique);
    // Parameters are grouped by kind in the same order as the counts: 2 ints and 1 colour are read
    // as int, int, colour.
    for (unsigned int k = 0; k < numKinds; ++k)
        for (unsigned int i = 0; i < counts[order[k]]; ++i)
            if (!ReadParameter(reader, material, order[k])) return false;
    return true;
}

}  // namespace Kinema
