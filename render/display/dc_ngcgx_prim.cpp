// The GX context's immediate mode and array drawing.
#include <algorithm>
#include <cstring>

#include "foundation/error.h"
#include "foundation/memblock.h"
#include "platform/rvl_system.h"
#include "render/display/dc_ngcgx.h"
#include "render/display/drawntexts.h"
#include "render/display/gcndl.h"

namespace {

// Sends n vertices as primitives of the given type, each GXBegin carrying at most 65,535 of them:
// lists are cut at whole primitives, strips and fans start again where the previous part ended.
template <typename EmitFn>
void SendVertices(GXPrimitive ePrimitive, GXVtxFmt eFormat, int n, EmitFn emit) {
    constexpr int kMax = DC_NgcGX::kMaxBeginVertices;
    auto part = [&](int iFirst, int iCount, bool bCentre) {
        GXBegin(ePrimitive, eFormat, static_cast<u16>(iCount + (bCentre ? 1 : 0)));
        if (bCentre) emit(0);
        for (int i = 0; i < iCount; ++i) emit(iFirst + i);
        GXEnd();
    };
    if (n <= 0) return;
    if (n <= kMax) {
        part(0, n, false);
        return;
    }
    switch (ePrimitive) {
        case GX_TRIANGLESTRIP: {
            // Parts of even length that overlap by two vertices keep the winding.
            const int iLength = kMax - kMax % 2;
            for (int s = 0; s + 2 < n; s += iLength - 2) part(s, std::min(iLength, n - s), false);
            break;
        }
        case GX_TRIANGLEFAN: {
            part(0, kMax, false);
            for (int iLast = kMax - 1; iLast < n - 1;) {
                const int iCount = std::min(kMax - 1, n - iLast);
                part(iLast, iCount, true);
                iLast += iCount - 1;
            }
            break;
        }
        case GX_LINESTRIP:
            for (int s = 0; s + 1 < n; s += kMax - 1) part(s, std::min(kMax, n - s), false);
            break;
        default: {
            const int iGroup = ePrimitive == GX_TRIANGLES ? 3 : ePrimitive == GX_QUADS ? 4 : ePrimitive == GX_LINES ? 2 : 1;
            const int iStep = kMax - kMax % iGroup;
            for (int s = 0; s < n; s += iStep) part(s, std::min(iStep, n - s), false);
            break;
        }
    }
}

// The vertex description of immediate primitives (format 0, direct) and of indexed drawing
// (format 3, 16-bit indices): position, then normal, colour 0 and texture coordinate 0 as asked;
// three floats, three floats, four bytes, two floats. Display lists set their own descriptions
// again after this (format 3 is also one of their layouts).
void DeclareVertices(GXVtxFmt eFormat, GXAttrType eType, bool bNormals, bool bColors, bool bTexCoords) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, eType);
    GXSetVtxAttrFmt(eFormat, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    if (bNormals) {
        GXSetVtxDesc(GX_VA_NRM, eType);
        GXSetVtxAttrFmt(eFormat, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    }
    if (bColors) {
        GXSetVtxDesc(GX_VA_CLR0, eType);
        GXSetVtxAttrFmt(eFormat, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    }
    if (bTexCoords) {
        GXSetVtxDesc(GX_VA_TEX0, eType);
        GXSetVtxAttrFmt(eFormat, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    }
    GCNDL::m_bForceClearVtxFmt = true;
}

bool bFaceTypePrimitive(E3D_EFaceType eType, GXPrimitive& ePrimitive) {
    switch (eType) {
        case E3D_FT_TRIANGLE_STRIP: ePrimitive = GX_TRIANGLESTRIP; return true;
        case E3D_FT_TRIANGLE_FAN: ePrimitive = GX_TRIANGLEFAN; return true;
        case E3D_FT_TRIANGLES: ePrimitive = GX_TRIANGLES; return true;
        case E3D_FT_QUADS: ePrimitive = GX_QUADS; return true;
        case E3D_FT_LINES: ePrimitive = GX_LINES; return true;
        default: return false;
    }
}

// The bytes an array declared with a count and stride spans (an element size when the stride is 0).
u32 uiArrayBytes(int iCount, int iStride, int iElement) {
    if (iCount <= 0) return 0;
    return static_cast<u32>(iCount) * static_cast<u32>(iStride > 0 ? iStride : iElement);
}

}  // namespace

template <typename T>
void DC_NgcGX::Append(Buffer<T>& roBuffer, const T* ptValues, int iCount) {
    if (roBuffer.count + iCount >= roBuffer.capacity) {
        if (m_iMemBlock < 0) return;
        const int iCapacity = roBuffer.capacity + kGrowth;
        T* ptData = nullptr;
        {
            CMemBlockScope oBlock(m_iMemBlock);
            ptData = static_cast<T*>(pRealloc(roBuffer.data, iCapacity * static_cast<int>(sizeof(T))));
        }
        if (!ptData) return;
        roBuffer.data = ptData;
        roBuffer.capacity = iCapacity;
    }
    std::memcpy(roBuffer.data + roBuffer.count, ptValues, sizeof(T) * static_cast<size_t>(iCount));
    roBuffer.count += iCount;
}

void DC_NgcGX::Begin(E3D_EFaceType eKind) {
    m_iPrimitiveKind = eKind;
    m_oPositions.count = m_oNormals.count = m_oColors.count = m_oTexCoords.count = 0;
}

void DC_NgcGX::BeginPrimitive(unsigned char ucKind) {
    switch (ucKind) {
        case 0: BeginPoint(); break;
        case 1: BeginLine(); break;
        case 4: BeginTriangle(); break;
        case 5: BeginStrip(); break;
        case 6: BeginFan(); break;
        default: break;
    }
}

void DC_NgcGX::EndPrimitive(unsigned char ucKind) {
    switch (ucKind) {
        case 0: EndPoint(); break;
        case 1: EndLine(); break;
        case 4: EndTriangle(); break;
        case 5: EndStrip(); break;
        case 6: EndFan(); break;
        default: break;
    }
}

void DC_NgcGX::Vertex(float fX, float fY, float fZ) {
    const float af[3] = {fX, fY, fZ};
    Append(m_oPositions, af, 3);
    if (DRAWNTEXT_bOpen()) CoverText(fX, fY, fZ);
}

// The vertex of a text through the current matrices and viewport to its frame-buffer pixel, with
// its colour's alpha (the last colour given).
void DC_NgcGX::CoverText(float fX, float fY, float fZ) {
    const Mtx& m = m_aModelView[m_iModelView];
    const Mtx44& p = m_aProjection[m_iProjection];
    float e[4];
    for (int r = 0; r < 3; ++r) e[r] = m[r][0] * fX + m[r][1] * fY + m[r][2] * fZ + m[r][3];
    e[3] = 1.0f;
    float c[4];
    for (int r = 0; r < 4; ++r) c[r] = p[r][0] * e[0] + p[r][1] * e[1] + p[r][2] * e[2] + p[r][3] * e[3];
    const float w = m_aeProjectionType[m_iProjection] == GX_ORTHOGRAPHIC ? 1.0f : c[3];
    if (w <= 0.0f) return;
    E3D_CRect oView = roViewport();
    if (oView.right <= oView.left || oView.bottom <= oView.top)
        oView.Set(0, 0, RVL_RenderMode::s_pgxRMode->fbWidth, RVL_RenderMode::s_pgxRMode->efbHeight);
    const float fPixelX = oView.left + (c[0] / w + 1.0f) * 0.5f * static_cast<float>(oView.right - oView.left);
    const float fPixelY = oView.top + (1.0f - c[1] / w) * 0.5f * static_cast<float>(oView.bottom - oView.top);
    const int nColors = std::min(m_oColors.count, m_oColors.capacity) / 4;
    const unsigned char ucAlpha = nColors > 0 ? m_oColors.data[4 * nColors - 1] : m_bColorSet ? m_aucColor[3] : 255;
    DRAWNTEXT_Cover(fPixelX, fPixelY, ucAlpha);
}

void DC_NgcGX::Vertex2f(float fX, float fY) { Vertex(fX, fY, -1.0f); }

void DC_NgcGX::Normal(const MTH_CPoint3& n) {
    const float af[3] = {n.x, n.y, n.z};
    Append(m_oNormals, af, 3);
}

void DC_NgcGX::TexCoord(float fU, float fV) {
    const float af[2] = {fU, fV};
    Append(m_oTexCoords, af, 2);
}

void DC_NgcGX::Color(const E3D_Color& c) {
    const unsigned char auc[4] = {E3D_ucChannel(c.r), E3D_ucChannel(c.g), E3D_ucChannel(c.b), E3D_ucChannel(c.a)};
    if (m_iPrimitiveKind != -1) {
        Append(m_oColors, auc, 4);
    } else {
        std::memcpy(m_aucColor, auc, 4);
        m_bColorSet = 1;
    }
}

// Closes the primitive: the vertex count comes from the positions; a primitive given fewer
// normals, colours or texture coordinates than vertices repeats its last one (a colour: the
// current colour when one is set).
void DC_NgcGX::End(GXPrimitive ePrimitive) {
    m_iVtxFormat = 0;
    m_iPrimitiveKind = -1;
    // Array declarations set the counts too: never read past a buffer.
    const int nPositions = std::min(m_oPositions.count, m_oPositions.capacity) / 3;
    const int nNormals = std::min(m_oNormals.count, m_oNormals.capacity) / 3;
    const int nColors = std::min(m_oColors.count, m_oColors.capacity) / 4;
    const int nTexCoords = std::min(m_oTexCoords.count, m_oTexCoords.capacity) / 2;
    const bool bNormals = nNormals != 0, bColors = nColors != 0 || m_bColorSet, bTexCoords = nTexCoords != 0;

    DeclareVertices(GX_VTXFMT0, GX_DIRECT, bNormals, bColors, bTexCoords);

    const bool bLines = ePrimitive == GX_LINES;
    if (bLines) {
        if (bTexCoords) {
            GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
            GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
            GXSetNumTevStages(1);
            GXSetNumTexGens(1);
        } else {
            GXSetNumTexGens(0);
            GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        }
    }

    const float* pfPositions = m_oPositions.data;
    const float* pfNormals = m_oNormals.data;
    const unsigned char* pucColors = m_oColors.data;
    const float* pfTexCoords = m_oTexCoords.data;
    SendVertices(ePrimitive, GX_VTXFMT0, nPositions, [&](int i) {
        const float* p = pfPositions + 3 * i;
        GXPosition3f32(p[0], p[1], p[2]);
        if (bNormals) {
            const float* n = pfNormals + 3 * std::min(i, nNormals - 1);
            GXNormal3f32(n[0], n[1], n[2]);
        }
        if (bColors) {
            const unsigned char* c = i < nColors   ? pucColors + 4 * i
                                     : m_bColorSet ? m_aucColor
                                                   : pucColors + 4 * (nColors - 1);
            GXColor4u8(c[0], c[1], c[2], c[3]);
        }
        if (bTexCoords) {
            const float* t = pfTexCoords + 2 * std::min(i, nTexCoords - 1);
            GXTexCoord2f32(t[0], t[1]);
        }
    });

    // Stage 0 back as the texturing setting has it: modulating texture map 0 when texturing is
    // on, passing the colour through when it is off (untextured drawing after lines would
    // otherwise be modulated by whatever texture map 0 holds).
    if (bLines && !bTexCoords && bIsEnabled(E3D_S_TEXTURE)) {
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        GXSetNumTexGens(1);
    }
    m_oPositions.count = m_oNormals.count = m_oColors.count = m_oTexCoords.count = 0;
}

// ---- Arrays --------------------------------------------------------------------------------------------

void DC_NgcGX::VertexArray(float* pfData, int iCount, int iStride) {
    GXHostSetArray(GX_VA_POS, pfData, static_cast<u8>(iStride), uiArrayBytes(iCount, iStride, 12));
    m_oPositions.count = iCount;
}

void DC_NgcGX::NormalArray(float* pfData, int iCount, int) {
    GXHostSetArray(GX_VA_NRM, pfData, 12, uiArrayBytes(iCount, 12, 12));
    m_oNormals.count = iCount;
}

void DC_NgcGX::TexCoordArray(float* pfData, int iCount, int iStride, int iUnit) {
    if (iUnit < 0 || iUnit > 7) return;
    GXHostSetArray(static_cast<GXAttr>(GX_VA_TEX0 + iUnit), pfData, static_cast<u8>(iStride),
                   uiArrayBytes(iCount, iStride, 8));
    m_oTexCoords.count = iCount;
}

void DC_NgcGX::ColorArray(unsigned char* pucData, int iCount, int iStride) {
    GXHostSetArray(GX_VA_CLR0, pucData, static_cast<u8>(iStride), uiArrayBytes(iCount, iStride, 4));
    m_oColors.count = iCount;
}

void DC_NgcGX::ColorArray(float* pfData, int iCount, int iStride) {
    const int iComponents = iStride / 4;
    m_oColors.count = 0;
    if (pfData && (iComponents == 3 || iComponents == 4)) {
        for (int i = 0; i < iCount; ++i) {
            const float* f = pfData + static_cast<size_t>(i) * iComponents;
            const unsigned char auc[4] = {E3D_ucChannel(f[0]), E3D_ucChannel(f[1]), E3D_ucChannel(f[2]),
                                          iComponents == 4 ? E3D_ucChannel(f[3]) : static_cast<unsigned char>(255)};
            Append(m_oColors, auc, 4);
        }
    }
    GXHostSetArray(GX_VA_CLR0, m_oColors.data, 4, static_cast<u32>(m_oColors.count));
    m_oColors.count = iCount;
}

void DC_NgcGX::DrawArrays(E3D_EFaceType eType, int iFirst, int iCount) {
    // Indices travel as 16 bits.
    if (iFirst < 0 || iFirst > 0xFFFF) return;
    iCount = std::min(iCount, 0x10000 - iFirst);
    DrawIndexed(nullptr, iFirst, iCount, eType);
}

void DC_NgcGX::DrawIndexedVertexSet(unsigned short* pusIndices, int iCount, int, E3D_EFaceType eType, E3D_EBinding,
                                    E3D_EBinding) {
    if (pusIndices) DrawIndexed(pusIndices, 0, iCount, eType);
}

// The indices pusIndices[0 .. iCount - 1], or iFirst, iFirst + 1, ... without a list.
void DC_NgcGX::DrawIndexed(const unsigned short* pusIndices, int iFirst, int iCount, E3D_EFaceType eType) {
    m_iVtxFormat = 3;
    const bool bNormals = bIsEnabled(E3D_S_NORMAL_ARRAY), bColors = bIsEnabled(E3D_S_COLOR_ARRAY),
               bTexCoords = bIsEnabled(E3D_S_TEXCOORD_ARRAY);
    DeclareVertices(GX_VTXFMT3, GX_INDEX16, bNormals, bColors, bTexCoords);

    GXPrimitive ePrimitive;
    if (!bFaceTypePrimitive(eType, ePrimitive)) return;
    SendVertices(ePrimitive, GX_VTXFMT3, iCount, [&](int i) {
        const u16 uiIndex = pusIndices ? pusIndices[i] : static_cast<u16>(iFirst + i);
        GXPosition1x16(uiIndex);
        if (bNormals) GXNormal1x16(uiIndex);
        if (bColors) GXColor1x16(uiIndex);
        if (bTexCoords) GXTexCoord1x16(uiIndex);
    });
}
