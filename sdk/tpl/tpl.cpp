/*
 * Turns a big-endian texture file in memory into host records and sets up graphics texture objects
 * from them. TPLHostInitPalette must come first, as it sets the image and its size; TPLBind then
 * checks the file and builds the records, and TPLGet and TPLGetGXTexObjFromPalette serve them. The
 * records point into the image for texels and palette entries, so the image must stay in place as
 * long as they are used. Binding is all or nothing: a single bad header leaves the palette
 * unbound.
 */
#include "sdk/tpl/tpl.h"

#include <cstring>

#include "sdk/os/os.h"

namespace {

// Reads byte by byte, so neither the host's byte order nor the alignment of p matters.
u32 Be32(const u8* p) {
    return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) | p[3];
}
u16 Be16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }

// The size check of [offset, offset + bytes) against the image, without overflow.
bool Inside(u32 offset, u64 bytes, u32 size) { return offset <= size && bytes <= size - offset; }

bool IsColourIndexed(u32 format) { return format == GX_TF_C4 || format == GX_TF_C8 || format == GX_TF_C14X2; }

// Offsets of the headers met so far, with the record made for each.
struct Seen {
    u32 offset;
    void* record;
    bool texture;
};

// The record already made for a header at offset; false when the offset was met as the other
// kind of header.
bool Find(const Seen* seen, u32 n, u32 offset, bool texture, void*& record) {
    // Gives three outcomes: true with a null record means the offset is new, true with a record
    // means it can be shared, and false means the offset already serves as the other kind of
    // header.
    record = nullptr;
    for (u32 i = 0; i < n; ++i)
        if (seen[i].offset == offset) {
            record = seen[i].record;
            return seen[i].texture == texture;
        }
    return true;
}

bool ReadTexture(const TPLPalette& pal, u32 offset, TPLHeader& h) {
    if (!Inside(offset, TPL_TEXTURE_HEADER_SIZE, pal.imageSize)) return false;
    const u8* p = pal.image + offset;
    h.height = Be16(p);
    h.width = Be16(p + 2);
    h.format = Be32(p + 4);
    const u32 data = Be32(p + 8);
    h.wrapS = Be32(p + 12);
    h.wrapT = Be32(p + 16);
    h.minFilter = Be32(p + 20);
    h.magFilter = Be32(p + 24);
    const u32 bias = Be32(p + 28);
    // Copies the bits into the float; a plain assignment would convert the integer's value
    // instead.
    std::memcpy(&h.LODBias, &bias, sizeof bias);
    h.edgeLODEnable = p[32];
    h.minLOD = p[33];
    h.maxLOD = p[34];
    h.unpacked = 1;
    const u32 bytes = TPLHostTextureBytes(&h);
    if (h.width == 0 || h.height == 0 || h.width > 1024 || h.height > 1024 || bytes == 0) return false;
    if (h.wrapS > GX_MIRROR || h.wrapT > GX_MIRROR || h.minFilter > GX_LIN_MIP_LIN || h.magFilter > GX_LINEAR)
        return false;
    // The largest side allowed is 1024, which is 2 to the power 10, so level 10 is already a
    // single texel and no further level can exist.
    if (h.minLOD > h.maxLOD || h.maxLOD > 10 || !Inside(data, bytes, pal.imageSize)) return false;
    h.data = pal.image + data;
    return true;
}

bool ReadClut(const TPLPalette& pal, u32 offset, TPLClutHeader& h) {
    if (!Inside(offset, TPL_PALETTE_HEADER_SIZE, pal.imageSize)) return false;
    const u8* p = pal.image + offset;
    h.numEntries = Be16(p);
    h.unpacked = 1;
    h.pad8 = 0;
    h.format = Be32(p + 4);
    const u32 data = Be32(p + 8);
    if (h.format > GX_TL_RGB5A3 || h.numEntries == 0 || h.numEntries > 16384) return false;
    // Each entry takes 2 bytes, so 256 entries need 512 bytes inside the image.
    if (!Inside(data, static_cast<u64>(h.numEntries) * 2, pal.imageSize)) return false;
    h.data = pal.image + data;
    return true;
}

}  // namespace

void TPLHostInitPalette(TPLPalette* pal, u8* image, u32 size) {
    if (!pal) return;
    pal->image = image;
    // A null image counts as size 0, which makes the reads below yield 0 and TPLBind return early.
    pal->imageSize = image ? size : 0;
    pal->versionNumber = pal->imageSize >= 4 ? Be32(image) : 0;
    pal->numDescriptors = pal->imageSize >= 8 ? Be32(image + 4) : 0;
    pal->descriptorArray = nullptr;
}

void TPLBind(TPLPalette* pal) {
    // An already bound palette is left as it is. The 12 bytes are the version, the count and the
    // table offset, which is read below.
    if (!pal || pal->descriptorArray || !pal->image || pal->imageSize < 12) return;
    if (pal->versionNumber != TPL_VERSION) return;
    const u32 n = pal->numDescriptors;
    const u32 table = Be32(pal->image + 8);
    if (n == 0 || n > 0xFFFF || !Inside(table, static_cast<u64>(n) * 8, pal->imageSize)) return;

    // One block: descriptors, then at most n texture and n palette records, then the table of
    // headers already read.
    const u32 bytes = n * (sizeof(TPLDescriptor) + sizeof(TPLHeader) + sizeof(TPLClutHeader) + 2 * sizeof(Seen));
    // The arrays follow one another without padding. This keeps them aligned because each element
    // type holds a pointer, so its size is a multiple of the pointer's alignment.
    u8* block = static_cast<u8*>(OSAllocFromHeap(__OSCurrHeap, bytes));
    if (!block) return;
    // Zeroing leaves both pointers null in a descriptor whose offsets are 0.
    std::memset(block, 0, bytes);
    TPLDescriptor* descs = reinterpret_cast<TPLDescriptor*>(block);
    TPLHeader* textures = reinterpret_cast<TPLHeader*>(descs + n);
    TPLClutHeader* cluts = reinterpret_cast<TPLClutHeader*>(textures + n);
    Seen* seen = reinterpret_cast<Seen*>(cluts + n);
    // Each descriptor adds at most one texture, one palette and two seen entries, so these
    // counters cannot run past the space reserved for n descriptors.
    u32 nSeen = 0, nTextures = 0, nCluts = 0;

    bool ok = true;
    for (u32 i = 0; i < n && ok; ++i) {
        const u8* d = pal->image + table + i * 8;
        const u32 texOffset = Be32(d), clutOffset = Be32(d + 4);
        void* record = nullptr;
        if (texOffset) {
            // If descriptors 0 and 1 both name offset 64, the first pass reads the header into
            // textures[0] and notes it; the second finds that record and reads nothing.
            ok = Find(seen, nSeen, texOffset, true, record);
            if (ok && !record) {
                record = &textures[nTextures++];
                ok = ReadTexture(*pal, texOffset, *static_cast<TPLHeader*>(record));
                seen[nSeen++] = {texOffset, record, true};
            }
            descs[i].textureHeader = static_cast<TPLHeader*>(record);
        }
        if (clutOffset && ok) {
            // Find clears record first, so the texture record still held there cannot be taken for
            // a palette.
            ok = Find(seen, nSeen, clutOffset, false, record);
            if (ok && !record) {
                record = &cluts[nCluts++];
                ok = ReadClut(*pal, clutOffset, *static_cast<TPLClutHeader*>(record));
                seen[nSeen++] = {clutOffset, record, false};
            }
            descs[i].CLUTHeader = static_cast<TPLClutHeader*>(record);
        }
        // A colour-indexed texture needs its palette.
        if (ok && descs[i].textureHeader && IsColourIndexed(descs[i].textureHeader->format) && !descs[i].CLUTHeader)
            ok = false;
    }
    // Freeing the one block drops every record made so far, including those of earlier, valid
    // descriptors.
    if (!ok) {
        OSFreeToHeap(__OSCurrHeap, block);
        return;
    }
    pal->descriptorArray = descs;
}

TPLDescriptor* TPLGet(TPLPalette* pal, u32 id) {
    // The count alone is not enough, since numDescriptors is already set before binding and stays
    // set when binding fails.
    if (!pal || !pal->descriptorArray || id >= pal->numDescriptors) return nullptr;
    return &pal->descriptorArray[id];
}

void TPLGetGXTexObjFromPalette(TPLPalette* pal, GXTexObj* obj, u32 id) {
    const TPLDescriptor* d = TPLGet(pal, id);
    if (!d || !d->textureHeader || !obj) return;
    const TPLHeader& h = *d->textureHeader;
    const GXBool mipmap = h.maxLOD > 0 ? GX_TRUE : GX_FALSE;
    if (IsColourIndexed(h.format))
        GXInitTexObjCI(obj, h.data, h.width, h.height, static_cast<GXCITexFmt>(h.format),
                       static_cast<GXTexWrapMode>(h.wrapS), static_cast<GXTexWrapMode>(h.wrapT), mipmap, GX_TLUT0);
    else
        GXInitTexObj(obj, h.data, h.width, h.height, static_cast<GXTexFmt>(h.format),
                     static_cast<GXTexWrapMode>(h.wrapS), static_cast<GXTexWrapMode>(h.wrapT), mipmap);
    // Runs after the init call for either kind of texture, as it adds the filters and level range
    // to an object that must already be set up.
    GXInitTexObjLOD(obj, static_cast<GXTexFilter>(h.minFilter), static_cast<GXTexFilter>(h.magFilter), h.minLOD,
                    h.maxLOD, h.LODBias, GX_FALSE, h.edgeLODEnable ? GX_TRUE : GX_FALSE, GX_ANISO_1);
}

// The level count is maxLOD + 1: a maxLOD of 2 means three stored levels, and 0 means one level
// without mipmaps.
u32 TPLHostTextureBytes(const TPLHeader* h) {
    if (!h) return 0;
    // Levels 0 to maxLOD are stored.
    return GXGetTexBufferSize(h->width, h->height, h->format, h->maxLOD > 0 ? GX_TRUE : GX_FALSE,
                              static_cast<u8>(h->maxLOD + 1));
}

// The names are string literals, so the caller must not free them.
const char* TPLHostFormatName(u32 format) {
    switch (format) {
        case GX_TF_I4: return "i4";
        case GX_TF_I8: return "i8";
        case GX_TF_IA4: return "ia4";
        case GX_TF_IA8: return "ia8";
        case GX_TF_RGB565: return "rgb565";
        case GX_TF_RGB5A3: return "rgb5a3";
        case GX_TF_RGBA8: return "rgba8";
        case GX_TF_C4: return "c4";
        case GX_TF_C8: return "c8";
        case GX_TF_C14X2: return "c14x2";
        case GX_TF_CMPR: return "cmpr";
        default: return "?";
    }
}
