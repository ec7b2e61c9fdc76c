// State calls of texture coordinate generation, texture objects, palettes and texture loads.
#include <cmath>
#include <cstring>

#include "sdk/gx/gx_regs.h"
#include "sdk/gx/gx_texture.h"

using gx::RegsW;
using gx::InRange;
using gx::MarkRasterDirty;

// ---- Texture coordinate generation ---------------------------------------------------------------------

void GXSetNumTexGens(u8 nTexGens) {
    // Coordinates at or above this count are not generated: BuildTevProgram treats a stage whose
    // texCoord is not below it as having no coordinate.
    RegsW().numTexGens = nTexGens > 8 ? 8 : nTexGens;
    MarkRasterDirty();
}

void GXSetTexCoordGen2(GXTexCoordID dst, GXTexGenType func, GXTexGenSrc src, u32 mtx, GXBool normalize,
                       u32 postMtx) {
    if (!InRange(dst, 8)) return;
    RegsW().texGen[dst] = {static_cast<u8>(func), static_cast<u8>(src), static_cast<u8>(normalize != 0), 0, mtx, postMtx};
    RegsW().curTexMtx[dst] = mtx;
}

void GXSetTexCoordScaleManually(GXTexCoordID coord, GXBool enable, u16 ss, u16 ts) {
    if (!InRange(coord, 8)) return;
    // While the flag is set, MakeSampler and StageScale take ss and ts as the size in texels, in
    // place of the texture's width and height.
    RegsW().texCoordScale[coord] = {static_cast<u8>(enable != 0), 0, ss, ts};
    MarkRasterDirty();
}

// ---- Textures and palettes -----------------------------------------------------------------------------

void GXInitTexObj(GXTexObj* obj, void* image, u16 width, u16 height, GXTexFmt format, GXTexWrapMode wrapS,
                  GXTexWrapMode wrapT, GXBool mipmap) {
    if (!obj) return;
    // Also clears what is not set below, such as the palette, LOD bias and user data, so user data
    // has to be attached after this call.
    std::memset(obj, 0, sizeof *obj);
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = format;
    obj->wrapS = static_cast<u8>(wrapS);
    obj->wrapT = static_cast<u8>(wrapT);
    obj->mipmap = mipmap != 0;
    // Defaults that GXInitTexObjLOD or GXInitTexObjFilter can replace afterwards.
    obj->minFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
    obj->magFilter = GX_LINEAR;
    // With mipmaps, every level down to 1 x 1.
    int levels = 0;
    // Counts the halvings of the larger side: 64 x 16 runs through 64, 32, 16, 8, 4 and 2, which
    // gives a maxLod of 6. Without mipmaps the loop ends at once and maxLod stays 0.
    for (u32 size = width > height ? width : height; mipmap && size > 1; size >>= 1) ++levels;
    obj->maxLod = static_cast<f32>(levels > 10 ? 10 : levels);
    obj->edgeLod = 0;
}

void GXInitTexObjCI(GXTexObj* obj, void* image, u16 width, u16 height, GXCITexFmt format, GXTexWrapMode wrapS,
                    GXTexWrapMode wrapT, GXBool mipmap, u32 tlut) {
    if (!obj) return;
    GXInitTexObj(obj, image, width, height, static_cast<GXTexFmt>(format), wrapS, wrapT, mipmap);
    // These come after GXInitTexObj, which clears the whole object and would wipe them.
    obj->ci = 1;
    obj->tlut = tlut;
}

void GXInitTexObjLOD(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt, f32 minLod, f32 maxLod, f32 lodBias,
                     GXBool biasClamp, GXBool doEdgeLod, GXAnisotropy maxAniso) {
    if (!obj) return;
    obj->minFilter = static_cast<u8>(minFilt);
    obj->magFilter = static_cast<u8>(magFilt);
    // The limits are stored as given; MakeSampler adjusts them when a program is built.
    obj->minLod = minLod;
    obj->maxLod = maxLod;
    obj->lodBias = lodBias;
    obj->biasClamp = biasClamp != 0;
    obj->edgeLod = doEdgeLod != 0;
    obj->maxAniso = static_cast<u8>(maxAniso);
}

void GXInitTexObjWrapMode(GXTexObj* obj, GXTexWrapMode s, GXTexWrapMode t) {
    if (!obj) return;
    obj->wrapS = static_cast<u8>(s);
    obj->wrapT = static_cast<u8>(t);
}

void GXInitTexObjFilter(GXTexObj* obj, GXTexFilter minFilt, GXTexFilter magFilt) {
    if (!obj) return;
    obj->minFilter = static_cast<u8>(minFilt);
    obj->magFilter = static_cast<u8>(magFilt);
}

void GXInitTexObjData(GXTexObj* obj, void* image) {
    if (obj) obj->image = image;
}
void GXInitTexObjTlut(GXTexObj* obj, u32 tlut) {
    if (obj) obj->tlut = tlut;
}
void GXInitTexObjUserData(GXTexObj* obj, void* userData) {
    if (obj) obj->userData = userData;
}
void* GXGetTexObjUserData(const GXTexObj* obj) { return obj ? obj->userData : nullptr; }
void* GXGetTexObjData(const GXTexObj* obj) { return obj ? obj->image : nullptr; }
u16 GXGetTexObjWidth(const GXTexObj* obj) { return obj ? obj->width : 0; }
u16 GXGetTexObjHeight(const GXTexObj* obj) { return obj ? obj->height : 0; }
GXTexFmt GXGetTexObjFmt(const GXTexObj* obj) { return obj ? static_cast<GXTexFmt>(obj->format) : GX_TF_I4; }

void GXLoadTexObj(const GXTexObj* obj, GXTexMapID id) {
    if (!obj || !InRange(id, 8)) return;
    // The object is copied, so later changes to obj take effect only when it is loaded again. The
    // image pointer in the copy still refers to the caller's memory.
    RegsW().texMap[id] = *obj;
    RegsW().texMapLoaded[id] = 1;
    MarkRasterDirty();
}

u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, GXBool mipmap, u8 maxLod) {
    int tw, th, bytes;
    if (!gx::TileShape(format, tw, th, bytes)) return 0;
    u32 total = 0;
    u32 w = width, h = height;
    // Here maxLod is a count of levels, held to 11. The l == 0 test in the loop still counts the
    // base level when maxLod is 0.
    const int levels = mipmap ? (maxLod > 11 ? 11 : maxLod) : 1;
    for (int l = 0; l < levels || l == 0; ++l) {
        // Sides round up to whole tiles: if a tile is 8 x 4 texels in 32 bytes, a 10 x 5 level
        // takes 2 x 2 tiles, or 128 bytes.
        total += ((w + tw - 1) / tw) * ((h + th - 1) / th) * static_cast<u32>(bytes);
        // Nothing follows the 1 x 1 level, so a larger maxLod adds no bytes: 4 x 4 has three
        // levels at most.
        if (w == 1 && h == 1) break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        if (!mipmap) break;
    }
    return total;
}

void GXInitTlutObj(GXTlutObj* tlut, void* lut, GXTlutFmt fmt, u16 nEntries) {
    if (!tlut) return;
    std::memset(tlut, 0, sizeof *tlut);  // padding too: loaded objects are compared byte by byte
    tlut->lut = lut;
    tlut->format = fmt;
    tlut->entries = nEntries;
}

void GXLoadTlut(const GXTlutObj* tlut, u32 tlutName) {
    if (!tlut || !InRange(tlutName, 20)) return;
    RegsW().tlut[tlutName] = *tlut;
    gx::LoadTlutCopy(tlutName, *tlut);
    MarkRasterDirty();
}
