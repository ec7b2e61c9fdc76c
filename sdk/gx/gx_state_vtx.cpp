// State calls of the vertex description: attributes, formats and arrays.
#include <cstring>

#include "sdk/gx/gx_regs.h"

using gx::RegsW;
using gx::InRange;
using gx::MarkRasterDirty;

// ---- Vertex description ---------------------------------------------------------------------------

void GXClearVtxDesc(void) {
    std::memset(RegsW().vtxDesc, 0, sizeof RegsW().vtxDesc);
    // The flag goes with the normal's slot, which NBT shares, so both are cleared together.
    RegsW().nbt = 0;
}

void GXSetVtxDesc(GXAttr attr, GXAttrType type) {
    if (type < GX_NONE || type > GX_INDEX16) return;
    if (attr == GX_VA_NBT) {
        // NBT has no slot of its own: it uses the normal's, and nbt tells the two apart. Setting
        // NBT to GX_NONE therefore removes the normal as well.
        RegsW().vtxDesc[GX_VA_NRM] = static_cast<u8>(type);
        RegsW().nbt = type != GX_NONE;
        return;
    }
    if (!InRange(attr, gx::kNumAttrs)) return;
    // Matrix indices are always sent directly.
    if (attr < GX_VA_POS && type != GX_NONE) type = GX_DIRECT;
    RegsW().vtxDesc[attr] = static_cast<u8>(type);
    // A plain normal ends NBT mode, so of the two the later call wins.
    if (attr == GX_VA_NRM) RegsW().nbt = 0;
}

void GXSetVtxDescv(const GXVtxDescList* list) {
    if (!list) return;
    // The index bound stops a list that lacks its GX_VA_NULL terminator. Attributes not listed
    // keep their type, so call GXClearVtxDesc first for a fresh description.
    for (int i = 0; i < GX_MAX_VTXDESCLIST_SZ * 2 && list[i].attr != GX_VA_NULL; ++i)
        GXSetVtxDesc(list[i].attr, list[i].type);
}

void GXGetVtxDesc(GXAttr attr, GXAttrType* type) {
    if (!type) return;
    // At most one of normal and NBT reports a type, since they share a slot; the other reads as
    // GX_NONE.
    if (attr == GX_VA_NBT)
        *type = RegsW().nbt ? static_cast<GXAttrType>(RegsW().vtxDesc[GX_VA_NRM]) : GX_NONE;
    else if (InRange(attr, gx::kNumAttrs))
        *type = (attr == GX_VA_NRM && RegsW().nbt) ? GX_NONE : static_cast<GXAttrType>(RegsW().vtxDesc[attr]);
    else
        *type = GX_NONE;
}

// Writes every attribute (GX_VA_PNMTXIDX .. GX_VA_TEX7, then GX_VA_NBT) and the terminator:
// 23 entries, within GX_MAX_VTXDESCLIST_SZ.
void GXGetVtxDescv(GXVtxDescList* list) {
    if (!list) return;
    int n = 0;
    for (int a = 0; a < gx::kNumAttrs; ++a) {
        list[n].attr = static_cast<GXAttr>(a);
        GXGetVtxDesc(list[n].attr, &list[n].type);
        ++n;
    }
    list[n].attr = GX_VA_NBT;
    GXGetVtxDesc(GX_VA_NBT, &list[n].type);
    ++n;
    // The caller's list needs room for kNumAttrs + 2 entries, as no size is passed in.
    list[n].attr = GX_VA_NULL;
    list[n].type = GX_NONE;
}

void GXSetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac) {
    if (!InRange(fmt, GX_MAX_VTXFMT)) return;
    if (attr == GX_VA_NBT) {
        RegsW().vtxFmt[fmt][GX_VA_NRM] = {static_cast<u8>(GX_NRM_NBT), static_cast<u8>(type), frac};
        // The normal's slot holds GX_NRM_NBT as its count, so the count the caller gave is kept
        // here for GXGetVtxAttrFmt to return.
        RegsW().nbtFmt[fmt] = static_cast<u8>(cnt);
        return;
    }
    // Attributes below GX_VA_POS are matrix indices, which have no format.
    if (!InRange(attr, gx::kNumAttrs) || attr < GX_VA_POS) return;
    // The fraction keeps five bits: 33 would be stored as 1.
    RegsW().vtxFmt[fmt][attr] = {static_cast<u8>(cnt), static_cast<u8>(type), static_cast<u8>(frac & 31)};
    if (attr == GX_VA_NRM && cnt != GX_NRM_XYZ) RegsW().nbtFmt[fmt] = static_cast<u8>(cnt);
}

void GXSetVtxAttrFmtv(GXVtxFmt fmt, const GXVtxAttrFmtList* list) {
    if (!list) return;
    for (int i = 0; i < GX_MAX_VTXATTRFMTLIST_SZ * 2 && list[i].attr != GX_VA_NULL; ++i)
        GXSetVtxAttrFmt(fmt, list[i].attr, list[i].cnt, list[i].type, list[i].frac);
}

void GXGetVtxAttrFmt(GXVtxFmt fmt, GXAttr attr, GXCompCnt* cnt, GXCompType* type, u8* frac) {
    // Zeros are what the caller gets for a format or attribute out of range.
    gx::AttrFmt f{0, 0, 0};
    if (InRange(fmt, GX_MAX_VTXFMT)) {
        if (attr == GX_VA_NBT) {
            f = RegsW().vtxFmt[fmt][GX_VA_NRM];
            f.cnt = RegsW().nbtFmt[fmt];
        } else if (InRange(attr, gx::kNumAttrs) && attr >= GX_VA_POS) {
            f = RegsW().vtxFmt[fmt][attr];
        }
    }
    if (cnt) *cnt = static_cast<GXCompCnt>(f.cnt);
    if (type) *type = static_cast<GXCompType>(f.type);
    if (frac) *frac = f.frac;
}

void GXGetVtxAttrFmtv(GXVtxFmt fmt, GXVtxAttrFmtList* list) {
    if (!list) return;
    int n = 0;
    for (int a = GX_VA_POS; a < gx::kNumAttrs; ++a, ++n) {
        list[n].attr = static_cast<GXAttr>(a);
        GXGetVtxAttrFmt(fmt, list[n].attr, &list[n].cnt, &list[n].type, &list[n].frac);
    }
    // Only attr marks the end; the other fields of the last entry are left as they were.
    list[n].attr = GX_VA_NULL;
}

void GXSetArray(GXAttr attr, const void* base, u8 stride) { GXHostSetArray(attr, base, stride, 0); }

void GXHostSetArray(GXAttr attr, const void* base, u8 stride, u32 sizeBytes) {
    // NBT vectors are fetched through the normal's array.
    if (attr == GX_VA_NBT) attr = GX_VA_NRM;
    if (!InRange(attr, gx::kNumArrays) || attr < GX_VA_POS) return;
    // The pointer is stored, not the data, so the array must stay valid while vertices are read
    // from it.
    RegsW().arrays[attr] = {static_cast<const u8*>(base), stride, sizeBytes};
}
