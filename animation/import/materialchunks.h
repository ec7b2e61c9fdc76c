// The material chunks of actor files: standard materials (ID 3, versions 1 and 2), standard
// material layers (ID 4, versions 1 and 2) and effect materials (ID 5, versions 1 and 2). Each
// material is appended to the actor's level-0 material list; its position there is its number.
//
// Standard material record, 84 bytes: ambient, diffuse, specular and emissive colours (r g b a
//   floats; the alpha read is not used, it becomes 1.0), shine, shine strength, opacity, index of
//   refraction (f32), double sided, wireframe (u8, non-zero = true), a reserved byte and (v2) the
//   number of layers that follow. Then the name; v2: the layers, each a layer record and its
//   texture file name (read past when the settings leave layers out).
// Layer record, 28 bytes: amount, u offset, v offset, u tiling, v tiling, rotation (f32), the
//   number of the material it belongs to (u16), map type (u8) and an extra byte (layer chunk v2
//   and layers inside materials; 0 for layer chunk v1). Then the texture file name. A layer whose
//   material number is not a standard material of the list is dropped with a warning.
// Effect material v1: counts of int, float, colour and bitmap parameters (u32), the name and the
//   effect file name. v2: counts of int, float, colour, bool, vector3 and bitmap parameters, the
//   name, the effect file name and the shader technique. Then the parameters kind by kind, each
//   its value and then its name (int32, f32, 4 floats, u8, 3 floats), a bitmap its name and then
//   its value (kept as a string parameter). Counts that cannot fit the bytes left end the load.
#pragma once

#include "animation/import/chunkprocessor.h"

namespace Kinema {

class ChunkProcessorXACStdMaterialBase : public ChunkProcessor {
public:
    KINEMA_CHUNK_PROCESS_DECL;

protected:
    explicit ChunkProcessorXACStdMaterialBase(unsigned int version) : ChunkProcessor(3, version, KIND_ACTOR) {}
};

class ChunkProcessorXACStdMaterial : public ChunkProcessorXACStdMaterialBase {
public:
    ChunkProcessorXACStdMaterial() : ChunkProcessorXACStdMaterialBase(1) {}
};

class ChunkProcessorXACStdMaterial2 : public ChunkProcessorXACStdMaterialBase {
public:
    ChunkProcessorXACStdMaterial2() : ChunkProcessorXACStdMaterialBase(2) {}
};

class ChunkProcessorXACStdMaterialLayerBase : public ChunkProcessor {
public:
    KINEMA_CHUNK_PROCESS_DECL;

protected:
    explicit ChunkProcessorXACStdMaterialLayerBase(unsigned int version) : ChunkProcessor(4, version, KIND_ACTOR) {}
};

class ChunkProcessorXACStdMaterialLayer : public ChunkProcessorXACStdMaterialLayerBase {
public:
    ChunkProcessorXACStdMaterialLayer() : ChunkProcessorXACStdMaterialLayerBase(1) {}
};

class ChunkProcessorXACStdMaterialLayer2 : public ChunkProcessorXACStdMaterialLayerBase {
public:
    ChunkProcessorXACStdMaterialLayer2() : ChunkProcessorXACStdMaterialLayerBase(2) {}
};

class ChunkProcessorXACFXMaterialBase : public ChunkProcessor {
public:
    KINEMA_CHUNK_PROCESS_DECL;

protected:
    explicit ChunkProcessorXACFXMaterialBase(unsigned int version) : ChunkProcessor(5, version, KIND_ACTOR) {}
};

class ChunkProcessorXACFXMaterial : public ChunkProcessorXACFXMaterialBase {
public:
    ChunkProcessorXACFXMaterial() : ChunkProcessorXACFXMaterialBase(1) {}
};

class ChunkProcessorXACFXMaterial2 : public ChunkProcessorXACFXMaterialBase {
public:
    ChunkProcessorXACFXMaterial2() : ChunkProcessorXACFXMaterialBase(2) {}
};

}  // namespace Kinema
