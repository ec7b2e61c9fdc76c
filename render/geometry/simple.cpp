/*
 * Checks and takes over a geometry's vertex, index and strip lists, then sends them to GX either
 * directly or as a display list recorded once. Create starts a geometry afresh and forgets its
 * display list, so Compile has to come after it. SendPrimitives produces the same index stream for
 * both ways of drawing, and BindArrays supplies the lists those indices point into before each
 * draw. All geometries share the GCNDL table and its count, which Compile advances.
 */
#include "render/geometry/simple.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "render/display/gcndl.h"
#include "sdk/gx/gx.h"
#include "sdk/os/os.h"

namespace {

constexpr int kMaxVertices = 65536;    // what a 16-bit index reaches
// GXBegin takes its vertex count as 16 bits, so a longer primitive would be cut: 65536 would
// become 0.
constexpr int kMaxPrimitive = 65535;   // vertices a primitive's count holds

// Zero-filled storage of iCount elements of iSize bytes in the current block; null (reported
// by the blocks) when it cannot be had or its size does not fit an int.
void* pZeroed(long long iCount, int iSize) {
    // The product is formed in 64 bits so that the range test sees its true value: 2000000000
    // indices of 2 bytes make 4000000000, above INT_MAX, and give null. A count of 0 gives null
    // too.
    const long long iBytes = iCount * iSize;
    if (iBytes <= 0 || iBytes > INT_MAX) return nullptr;
    void* p = pAllocation(static_cast<int>(iBytes), ERR_FILE, __LINE__);
    if (p) std::memset(p, 0, static_cast<size_t>(iBytes));
    return p;
}

// Settles one list of Create. A clear flag leaves the list null and succeeds, even if a pointer
// was passed; with the flag set, only a failed allocation returns false.
template <class T>
bool bTake(bool bFlag, T* pPassed, long long iCount, int iSize, T*& roList) {
    roList = nullptr;
    if (!bFlag) return true;
    roList = pPassed ? pPassed : static_cast<T*>(pZeroed(iCount, iSize));
    return roList != nullptr;
}

}  // namespace

// ---- Set-up ------------------------------------------------------------------------------------------------

void GEOM_Simple::Clear() {
    // Material and name are set from outside, not by Create, so they survive the reset. Old lists
    // are only forgotten, not freed.
    GEOM_Mat* poMaterial = m_poMaterial;
    const char* szName = m_szName;
    *this = GEOM_Simple();
    m_poMaterial = poMaterial;
    m_szName = szName;
}

// The tests run before Clear, and the first refusal found is the one reported. A refused call
// still clears, so the previous geometry is lost.
bool GEOM_Simple::Create(int nVertices, E3D_EFaceType eFaceType, int iFlags, float* pfPoints, float* pfUVs,
                         float* pfUVs2, int* piColors, float* pfNormals, int nIndices, unsigned short* pusIndices,
                         int nStrips, int* piStripLengths) {
    const bool bIndices = (iFlags & FLAG_INDICES) != 0, bStrips = (iFlags & FLAG_STRIPS) != 0;
    char szRefusal[160] = "";
    if (nVertices < 1 || nVertices > kMaxVertices)
        std::snprintf(szRefusal, sizeof szRefusal, "Incorrect number of vertices (%d)", nVertices);
    else if (eFaceType != E3D_FT_TRIANGLES && eFaceType != E3D_FT_TRIANGLE_STRIP)
        std::snprintf(szRefusal, sizeof szRefusal, "face type %d is neither a triangle list nor a strip",
                      static_cast<int>(eFaceType));
    else if ((bIndices && nIndices < 0) || (bStrips && nStrips < 0))
        std::snprintf(szRefusal, sizeof szRefusal, "negative index or strip count");
    // An allocated list needs no check: it starts as zeros, which name vertex 0. With 4 vertices,
    // passed entries 0 to 3 are accepted and 4 is refused.
    if (!szRefusal[0] && bIndices && pusIndices) {
        for (int i = 0; i < nIndices; ++i)
            if (pusIndices[i] >= nVertices) {
                std::snprintf(szRefusal, sizeof szRefusal, "index %d of entry %d is not below the vertex count %d",
                              pusIndices[i], i, nVertices);
                break;
            }
    }
    // Strip lengths count entries of the index list when there is one, otherwise vertices: with 12
    // indices over 8 vertices, strips of 6 and 6 fit, but without indices they would exceed 8.
    const long long iListLength = bIndices ? nIndices : nVertices;
    if (!szRefusal[0] && bStrips && piStripLengths) {
        long long iCovered = 0;
        for (int s = 0; s < nStrips && !szRefusal[0]; ++s) {
            if (piStripLengths[s] < 0 || piStripLengths[s] > kMaxPrimitive)
                std::snprintf(szRefusal, sizeof szRefusal, "strip %d has a length of %d", s, piStripLengths[s]);
            iCovered += piStripLengths[s];
        }
        if (!szRefusal[0] && iCovered > iListLength)
            std::snprintf(szRefusal, sizeof szRefusal, "strips cover %lld entries, the list holds %lld", iCovered,
                          iListLength);
    }
    if (!szRefusal[0] && !bStrips && iListLength > kMaxPrimitive)
        std::snprintf(szRefusal, sizeof szRefusal, "one primitive of %lld vertices", iListLength);
    Clear();
    if (szRefusal[0]) {
        warning_expanded(ERR_FILE, __LINE__, "GEOM_Simple: %s: geometry refused\n", szRefusal);
        return false;
    }

    m_eFaceType = eFaceType;
    m_iFlags = iFlags;
    m_iNbVertices = nVertices;
    const int iUVSize = (iFlags & FLAG_UV4) ? 16 : 8;
    bool bOk = bTake((iFlags & FLAG_COLORS) != 0, piColors, nVertices, 4, m_piColors) &&
               bTake((iFlags & FLAG_POINTS) != 0, pfPoints, nVertices, 12, m_pfPoints) &&
               bTake((iFlags & FLAG_UVS) != 0, pfUVs, nVertices, iUVSize, m_pfUVs) &&
               bTake((iFlags & FLAG_NORMALS) != 0, pfNormals, nVertices, 12, m_pfNormals);
    m_pfUVs2 = (iFlags & FLAG_UVS2) ? pfUVs2 : nullptr;
    if (bOk && bIndices) {
        m_iNbIndices = nIndices;
        // Zero entries must skip bTake, since pZeroed answers null for an empty list and that
        // would count as lack of memory.
        bOk = nIndices == 0 || bTake(true, pusIndices, nIndices, 2, m_pusIndices);
    }
    if (bOk && bStrips) {
        m_iNbStrips = nStrips;
        bOk = nStrips == 0 || bTake(true, piStripLengths, nStrips, 4, m_piStripLengths);
    }
    if (!bOk) {
        Clear();
        warning_expanded(ERR_FILE, __LINE__, "GEOM_Simple: no memory for the lists: geometry refused\n");
    }
    return bOk;
}

bool GEOM_Simple::Create_Triangles(int nVertices, int iFlags, float* pfPoints, float* pfUVs, float* pfUVs2,
                                   int* piColors, float* pfNormals, int nIndices, unsigned short* pusIndices,
                                   int nStrips, int* piStripLengths) {
    return Create(nVertices, E3D_FT_TRIANGLES, iFlags, pfPoints, pfUVs, pfUVs2, piColors, pfNormals, nIndices,
                  pusIndices, nStrips, piStripLengths);
}

// The graphics processor reads the lists from main memory, so values written through the cache
// must be stored back before drawing; 100 vertices of 12 bytes store 1200 bytes.
void GEOM_Simple::UnLockPntLst() {
    if (m_pfPoints) DCStoreRange(m_pfPoints, static_cast<u32>(m_iNbVertices) * 12);
}

void GEOM_Simple::UnLockNrmLst() {
    if (m_pfNormals) DCStoreRange(m_pfNormals, static_cast<u32>(m_iNbVertices) * 12);
}

void GEOM_Simple::UnLockMapLst() {
    if (m_pfUVs) DCStoreRange(m_pfUVs, static_cast<u32>(m_iNbVertices) * 8);
}

// Call this after Create, which would clear both pointers, and once the normals are filled in,
// because the cross product reads them at once.
void GEOM_Simple::SetTangentAndBitangent(float* pfTangents, float* pfBitangents) {
    m_pfTangents = pfTangents;
    m_pfBitangents = pfBitangents;
    if (pfTangents && !pfBitangents && m_iNbVertices > 0) {
        if (!m_pfNormals) {
            warning_expanded(ERR_FILE, __LINE__, "GEOM_Simple: tangents without normals: no bitangents computed\n");
        } else if ((m_pfBitangents = static_cast<float*>(pZeroed(m_iNbVertices, 12)))) {
            for (int v = 0; v < m_iNbVertices; ++v) {
                const float* t = pfTangents + 4 * v;
                const float* n = m_pfNormals + 3 * v;
                // For t = (1, 0, 0), n = (0, 0, 1) and handedness 1 this gives (0, -1, 0);
                // handedness -1 flips it to (0, 1, 0).
                float b[3] = {(t[1] * n[2] - t[2] * n[1]) * t[3], (t[2] * n[0] - t[0] * n[2]) * t[3],
                              (t[0] * n[1] - t[1] * n[0]) * t[3]};
                const float fLength = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
                // Parallel or zero vectors, or a handedness of 0, give length 0; the bitangent
                // then stays zero instead of being divided by it.
                if (fLength > 0.0f)
                    for (float& c : b) c /= fLength;
                std::memcpy(m_pfBitangents + 3 * v, b, sizeof b);
            }
        }
    }
    m_bHasTangents = m_pfTangents && m_pfBitangents;
}

// The mask follows the pointers, not m_iFlags: positions, normals and one uv list give 1 + 2 + 16
// = 19. Compile uses it to look up the vertex format.
int GEOM_Simple::iGetAttributeMask() const {
    return MASK_POSITION | (m_pfNormals ? MASK_NORMAL : 0) | (m_piColors ? MASK_COLOR : 0) | (m_pfUVs ? MASK_UV : 0) |
           (m_pfUVs2 ? MASK_UV2 : 0);
}

// ---- Drawing -----------------------------------------------------------------------------------------------

// Steps 1 and 2 of the vertex set-up: every present list by a 16-bit index, on vertex format 0.
void GEOM_Simple::SetUpVertices() const {
    // Descriptors stay in force between draws, so those of the previous geometry must go first, or
    // GX would expect indices that SendPrimitives does not send.
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    if (m_pfNormals) GXSetVtxDesc(GX_VA_NRM, GX_INDEX16);
    if (m_piColors) GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
    if (m_pfUVs) GXSetVtxDesc(GX_VA_TEX0, GX_INDEX16);
    if (m_pfUVs2) GXSetVtxDesc(GX_VA_TEX1, GX_INDEX16);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX1, GX_TEX_ST, GX_F32, 0);
}

// Step 3: the lists' bases and strides (they may have been rewritten or moved since the last draw).
// Each list holds m_iNbVertices elements.
void GEOM_Simple::BindArrays() const {
    const u32 n = m_iNbVertices > 0 ? static_cast<u32>(m_iNbVertices) : 0;
    GXHostSetArray(GX_VA_POS, m_pfPoints, 12, n * 12);
    if (m_pfNormals) GXHostSetArray(GX_VA_NRM, m_pfNormals, 12, n * 12);
    if (m_piColors) GXHostSetArray(GX_VA_CLR0, m_piColors, 4, n * 4);
    if (m_pfUVs) GXHostSetArray(GX_VA_TEX0, m_pfUVs, 8, n * 8);
    if (m_pfUVs2) GXHostSetArray(GX_VA_TEX1, m_pfUVs2, 8, n * 8);
}

// The primitives: one per strip, or one for the whole list; each vertex one 16-bit index per
// present list (position, normal, colour, uv, second uv), the same index for all.
void GEOM_Simple::SendPrimitives(int iVtxFormat) const {
    const GXPrimitive ePrimitive = m_eFaceType == E3D_FT_TRIANGLES ? GX_TRIANGLES : GX_TRIANGLESTRIP;
    const GXVtxFmt eFormat = static_cast<GXVtxFmt>(iVtxFormat);
    const bool bNormals = m_pfNormals, bColors = m_piColors, bUVs = m_pfUVs, bUVs2 = m_pfUVs2;
    auto Primitive = [&](int iFirst, int iCount) {
        if (iCount <= 0) return;
        GXBegin(ePrimitive, eFormat, static_cast<u16>(iCount));
        for (int k = iFirst; k < iFirst + iCount; ++k) {
            const u16 i = m_pusIndices ? m_pusIndices[k] : static_cast<u16>(k);
            // GX expects each vertex's indices in this fixed attribute order and exactly for the
            // attributes described, so these tests must mirror those in SetUpVertices.
            GXPosition1x16(i);
            if (bNormals) GXNormal1x16(i);
            if (bColors) GXColor1x16(i);
            if (bUVs) GXTexCoord1x16(i);
            if (bUVs2) GXTexCoord1x16(i);
        }
        GXEnd();
    };
    const int iLength = m_pusIndices ? m_iNbIndices : m_iNbVertices;
    if (!m_piStripLengths) {
        Primitive(0, iLength);
        return;
    }
    // Strips lie end to end in the list: lengths 4 and 3 draw entries 0 to 3, then 4 to 6.
    int iNext = 0;
    for (int s = 0; s < m_iNbStrips; ++s) {
        Primitive(iNext, m_piStripLengths[s]);
        iNext += m_piStripLengths[s];
    }
}

void GEOM_Simple::Render_NotCompiled() {
    if (bIsEmpty()) return;
    SetUpVertices();
    BindArrays();
    SendPrimitives(GX_VTXFMT0);
    GCNDL::m_bForceClearVtxFmt = true;
}

void GEOM_Simple::Render_Compiled(int) {
    if (bIsEmpty()) return;
    // An uncompiled geometry has slot -1 and takes the immediate path, so a direct call is valid
    // before Compile.
    if (m_iDisplayList < 0 || m_iDisplayList >= GCNDL::kMaxLists) {
        Render_NotCompiled();
        return;
    }
    GCNDL& roList = g_oGCNDL[m_iDisplayList];
    if (roList.m_iVtxFormat == GCNDL::kNoLayout) SetUpVertices();
    // The recorded stream holds indices, not vertex data, so the arrays must be bound before Draw
    // replays it.
    BindArrays();
    roList.Draw();
}

void GEOM_Simple::CleanRender() {
    if (m_iCompiled == 1)
        Render_Compiled(0);
    else
        Render_NotCompiled();
}

// Records into the slot numbered by the current count. Compiling again takes a new slot instead of
// reusing the geometry's own, so repeated calls use up the table.
void GEOM_Simple::Compile(bool) {
    if (bIsEmpty()) return;
    // The table's last record stays free: 4095 lists at most until it is emptied.
    if (GCNDL::m_uiNbGCNDLs + 1 >= static_cast<unsigned int>(GCNDL::kMaxLists)) {
        warning_expanded(ERR_FILE, __LINE__, "GEOM_Simple: MAX Number of DLs reached: geometry drawn uncompiled\n");
        return;
    }
    if (gDC) gDC->EnterMutex();
    const int iMask = iGetAttributeMask();
    const bool bRegistered = GCNDL::iIsFormatDefined(iMask) >= 0;
    if (!bRegistered) SetUpVertices();
    const unsigned int uiSlot = GCNDL::m_uiNbGCNDLs;
    GCNDL& roList = g_oGCNDL[uiSlot];
    roList.Start(iMask);
    SendPrimitives(bRegistered ? roList.m_iVtxFormat : GX_VTXFMT0);
    // A list that did not fit is dropped (with its warning): the geometry draws immediately.
    if (roList.End()) {
        // The count moves only on success, so a dropped recording leaves its slot for the next
        // geometry.
        m_iDisplayList = static_cast<int>(uiSlot);
        GCNDL::m_uiNbGCNDLs = uiSlot + 1;
        m_iCompiled = 1;
    }
    if (gDC) gDC->ExitMutex();
}

// ---- Groups --------------------------------------------------------------------------------------------------

bool GEOM_CompositeGeometry::Init(const char* szName, int nParts, int nRecords0, int nRecords1, int nRecords2, int,
                                  int) {
    if (!szName) szName = "";
    if (std::strlen(szName) > MAX_NAME_LENGTH) {
        warning_expanded(ERR_FILE, __LINE__, "Creating a GEOM_Group: Name too long (%s): refused\n", szName);
        return false;
    }
    if (nParts < 0 || nRecords0 < 0 || nRecords1 < 0 || nRecords2 < 0) {
        warning_expanded(ERR_FILE, __LINE__, "Creating a GEOM_Group: negative count: %s refused\n", szName);
        return false;
    }
    GEOM_Simple* poParts = nullptr;
    if (nParts > 0) {
        void* pStorage = pZeroed(nParts, static_cast<int>(sizeof(GEOM_Simple)));
        if (!pStorage) {
            warning_expanded(ERR_FILE, __LINE__, "Creating a GEOM_Group: no memory for %d parts: %s refused\n", nParts,
                             szName);
            return false;
        }
        poParts = static_cast<GEOM_Simple*>(pStorage);
        // Zero bytes are not a default part: m_iDisplayList must be -1, as 0 would name the
        // table's first slot.
        for (int i = 0; i < nParts; ++i) new (&poParts[i]) GEOM_Simple();
    }
    std::snprintf(m_szName, sizeof m_szName, "%s", szName);
    m_poParts = poParts;
    m_iNbParts = nParts;
    m_aiNbRecords[0] = nRecords0;
    m_aiNbRecords[1] = nRecords1;
    m_aiNbRecords[2] = nRecords2;
    return true;
}

void GEOM_CompositeGeometry::Compile() {
    for (int i = 0; i < m_iNbParts; ++i) m_poParts[i].Compile(false);
}
