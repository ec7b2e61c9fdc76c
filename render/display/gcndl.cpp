#include "render/display/gcndl.h"

#include <cstring>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "sdk/os/os.h"

unsigned int GCNDL::m_uiNbGCNDLs = 0;
int GCNDL::m_iFormatMask[GCNDL::kLayouts] = {};
int GCNDL::m_ngcVtxFormat[GCNDL::kLayouts] = {};
GXVtxDescList GCNDL::m_ngcVCD[GCNDL::kLayouts][GX_MAX_VTXDESCLIST_SZ] = {};
int GCNDL::m_ngcCurrentVtxFmt = 6;
bool GCNDL::m_bForceClearVtxFmt = true;

GCNDL g_oGCNDL[GCNDL::kMaxLists];

namespace {

alignas(32) unsigned char s_ucTmpDL[GCNDL::kBufferSize];
unsigned char* const s_pucTmpDL = s_ucTmpDL;

// Attribute mask bits of the registered layouts.
constexpr int kMaskPosition = 1 << 0;
constexpr int kMaskNormal = 1 << 1;
constexpr int kMaskNBT = 1 << 2;
constexpr int kMaskTex0 = 1 << 4;
constexpr int kMaskTex1 = 1 << 5;

}  // namespace

// Slot 0: position, normal and two texture coordinates, each by a 16-bit index (vertex format 2);
// slot 1: the same with normal, binormal and tangent in place of the normal (vertex format 3).
// Only the descriptor lists are kept here; the attribute formats reach the graphics library
// whenever a list sets its layout, so no state is written before the library starts.
void GCNDL::RegisterLayouts() {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    const struct {
        int iMask;
        int iFormat;
        GXAttr eNormal;
    } aoLayouts[2] = {
        {kMaskPosition | kMaskNormal | kMaskTex0 | kMaskTex1, GX_VTXFMT2, GX_VA_NRM},
        {kMaskPosition | kMaskNBT | kMaskTex0 | kMaskTex1, GX_VTXFMT3, GX_VA_NBT},
    };
    for (int i = 0; i < kLayouts; ++i) {
        m_iFormatMask[i] = 0;
        m_ngcVtxFormat[i] = 0;
        m_ngcVCD[i][0] = {GX_VA_NULL, GX_NONE};
    }
    for (int i = 0; i < 2; ++i) {
        m_iFormatMask[i] = aoLayouts[i].iMask;
        m_ngcVtxFormat[i] = aoLayouts[i].iFormat;
        GXVtxDescList* poList = m_ngcVCD[i];
        poList[0] = {GX_VA_POS, GX_INDEX16};
        poList[1] = {aoLayouts[i].eNormal, GX_INDEX16};
        poList[2] = {GX_VA_TEX0, GX_INDEX16};
        poList[3] = {GX_VA_TEX1, GX_INDEX16};
        poList[4] = {GX_VA_NULL, GX_NONE};
    }
}

// The saved list names the layout's attributes only: every other attribute is cleared first, as a
// complete saved list (the others as none) would do.
void GCNDL::SetLayout(int iSlot) {
    const GXVtxFmt eFormat = static_cast<GXVtxFmt>(m_ngcVtxFormat[iSlot]);
    GXClearVtxDesc();
    GXSetVtxDescv(m_ngcVCD[iSlot]);
    GXSetVtxAttrFmt(eFormat, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    if (m_ngcVCD[iSlot][1].attr == GX_VA_NBT)
        GXSetVtxAttrFmt(eFormat, GX_VA_NBT, GX_NRM_NBT, GX_F32, 0);
    else
        GXSetVtxAttrFmt(eFormat, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(eFormat, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxAttrFmt(eFormat, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
}

GCNDL::GCNDL() { RegisterLayouts(); }

GCNDL::~GCNDL() { m_uiNbGCNDLs = 0; }

int GCNDL::iIsFormatDefined(int iMask) {
    RegisterLayouts();
    for (int i = 0; i < kLayouts; ++i)
        if (m_iFormatMask[i] == iMask) return i;
    return -1;
}

void GCNDL::Start(int iMask) {
    const int iSlot = iIsFormatDefined(iMask);
    m_iVtxFormat = iSlot >= 0 ? m_ngcVtxFormat[iSlot] : kNoLayout;
    DCInvalidateRange(s_pucTmpDL, kBufferSize);
    std::memset(s_pucTmpDL, 0, kBufferSize);
    DCInvalidateRange(s_pucTmpDL, kBufferSize);
    GXBeginDisplayList(s_pucTmpDL, kBufferSize);
    GXResetWriteGatherPipe();
}

bool GCNDL::End() {
    const u32 uiSize = GXEndDisplayList();
    m_pucData = nullptr;
    m_uiSize = 0;
    if (uiSize == 0) {
        warning_expanded(ERR_FILE, __LINE__, "Display list larger than %u bytes: dropped", kBufferSize);
        return false;
    }
    unsigned char* pucData = static_cast<unsigned char*>(pAllocation(static_cast<int>(uiSize), ERR_FILE, __LINE__));
    if (!pucData) return false;
    std::memcpy(pucData, s_pucTmpDL, uiSize);
    DCFlushRange(pucData, uiSize);
    m_pucData = pucData;
    m_uiSize = uiSize;
    return true;
}

void GCNDL::Draw() {
    if (!m_pucData || m_uiSize == 0) return;
    if (m_bForceClearVtxFmt || m_ngcCurrentVtxFmt != m_iVtxFormat) {
        for (int i = 0; i < kLayouts; ++i) {
            if (m_ngcVtxFormat[i] == m_iVtxFormat && m_iFormatMask[i] != 0) {
                SetLayout(i);
                break;
            }
        }
        m_ngcCurrentVtxFmt = m_iVtxFormat;
        m_bForceClearVtxFmt = false;
    }
    GXCallDisplayList(m_pucData, m_uiSize);
}

void GCNDL::Dispose() {
    for (GCNDL& roList : g_oGCNDL) {
        roList.m_iVtxFormat = kNoLayout;
        roList.m_pucData = nullptr;
        roList.m_uiSize = 0;
    }
    m_uiNbGCNDLs = 0;
}
